#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace merivand {

class Tfrm_QUARVEL;

// The click on Btn_Exec: the search run over the main window's controls,
// then the result list, shown modally.
void runSearchCommand(Tfrm_QUARVEL& window);

// The note of what a run passed over in the tree, for instance
// "読み込めないサブフォルダー 2 個とファイル 3 個は検索しませんでした"
// (program bytes), then the paths of the first files passed over, one a
// line, and "..." on a line of its own when there were more.
std::string skippedText(std::size_t directories, std::size_t files, const std::vector<std::string>& firstFiles);

// The note of the files a run passed over as binary: "バイナリファイル 4 個は
// 検索しませんでした" (program bytes).
std::string binaryText(std::size_t files);

} // namespace merivand
