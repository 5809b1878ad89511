#pragma once

#include "desktop/BackgroundSearch.h"
#include "desktop/ListedHit.h"

#include <cstddef>
#include <string>
#include <vector>

namespace merivand {

// The texts the desktop window makes of its hits.  Those it shows are
// UTF-8; those it copies are program bytes, as the clipboard of the
// result list takes them.

// The status bar's count: "1,234 行 / 56 ファイル（0.21 秒）", "（中止）"
// after it for a stopped run (UTF-8).
std::string hitCountText(std::size_t lines, std::size_t files, double seconds, bool stopped);

// The status bar's note of what a run passed over, empty when it passed
// over nothing: "読めないもの 3 個・バイナリ 2 個は検索しませんでした"
// (UTF-8).  A run without hits says so first.
std::string passedOverText(std::size_t unreadable, std::size_t binary);
// The details behind that note (UTF-8): the note, then the paths of the
// first unreadable files named, one a line, "…" after them when there
// were more; empty when nothing was passed over.
std::string passedOverDetails(const FoundHits::PassedOver& passed);

// The hits at `rows` (indexes into `hits`) as `grep -n` prints them, one a
// line, each ending in LF: the full path, ":", the line number, ":", the
// text (program bytes).
std::string grepLines(const std::vector<ListedHit>& hits, const std::vector<std::size_t>& rows);

// Every hit as `grep -n` text in UTF-8 (paths and text converted from the
// program's code page).
std::string grepExport(const std::vector<ListedHit>& hits);

// Every hit as tab-separated values in UTF-8: a header "file	line	text",
// then a row a hit; a TAB, CR or LF inside a field becomes a space, so
// that every row has its three fields.
std::string tsvExport(const std::vector<ListedHit>& hits);

// The widths of the file and the text column in a table `viewWidth`
// pixels wide, the line column taking `lineWidth`: the file column is as
// wide as its widest entry (`fileWanted`), but leaves the text column at
// least a third of the view, and is never narrower than `fileMinimum`.
struct HitColumnWidths {
    int file = 0;
    int text = 0;
};
HitColumnWidths hitColumnWidths(int viewWidth, int lineWidth, int fileWanted, int fileMinimum);

} // namespace merivand
