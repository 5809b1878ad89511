#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// The hits of the result list as the JointFile names them, for the file and
// line columns: the files in the order of their first hit, each path
// relative to the directory searched, and each hit's file and line number.
struct ListedHits {
    struct Hit {
        std::uint32_t file = 0; // index into files
        std::int64_t line = 0;
    };
    std::vector<std::string> files; // program bytes
    std::vector<Hit> hits;
};

// `path` relative to `directory` when it lies below it ("/d" and "/d/s/a.c"
// give "s/a.c"), else `path` as it is.  Program bytes.
std::string relativePath(std::string_view directory, std::string_view path);

// Every record of the JointFile at `jointPath` (read whole, however long),
// its path made relative to `directory`.  A record without a line number
// after its last comma counts as line 0.  Throws EInOutError as a channel
// does.
ListedHits readListedHits(std::string_view jointPath, std::string_view directory);

// The record at 0-based `index` of the JointFile at `jointPath`, read whole
// and without touching the work files' channels; nothing past the end.
std::optional<std::string> readHitLocationAt(std::string_view jointPath, int index);

// The result list's caption with the counts (UTF-8): "検索文字列リスト —
// 1,234 行 / 56 ファイル", with "（中止）" after it when the run was stopped.
std::string resultCaption(std::size_t lines, std::size_t files, bool stopped);

// `number` in decimal with a comma between groups of three digits.
std::string groupedNumber(std::size_t number);

// A hit as `grep -n` prints it, which editors read: the hit location's
// path, ":", its line number, ":", the line's text (program bytes).  A
// location without a comma is taken as the path alone.
std::string grepLine(std::string_view hitLocation, std::string_view lineText);

} // namespace merivand
