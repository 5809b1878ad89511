#pragma once

#include <cstddef>
#include <string>

namespace merivand {

class Tfrm_QUARVEL;

// The click on Btn_Exec: the search run over the main window's controls,
// then the result list, shown modally.
void runSearchCommand(Tfrm_QUARVEL& window);

// The note of what a run passed over below the chosen directory, for
// instance "読み込めないサブフォルダー 2 個とファイル 3 個は検索しませんでした"
// (program bytes).
std::string skippedText(std::size_t directories, std::size_t files);

// The note of the files a run passed over as binary: "バイナリファイル 4 個は
// 検索しませんでした" (program bytes).
std::string binaryText(std::size_t files);

} // namespace merivand
