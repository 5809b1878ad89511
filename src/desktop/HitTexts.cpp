/*
 * Builds the texts made from a hit list (counts, notes on what was passed over, grep and TSV
 * lines) and divides the table's width among its columns. The exports convert paths and text to
 * UTF-8 for display, while grepLines keeps the program's own bytes.
 */
#include "desktop/HitTexts.h"

#include "platform/CodePage.h"
#include "results/ListedHits.h"

#include <algorithm>
#include <cstdio>

namespace merivand {

namespace {

std::string grepLine(const ListedHit& hit)
{
    return hit.path + ':' + std::to_string(hit.line) + ':' + hit.text + '\n';
}

// A field of a TSV row: no TAB, CR or LF of its own.
std::string tsvField(std::string text)
{
    // A separator inside a field would split the row, so each becomes one space.
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    return text;
}

} // namespace

std::string hitCountText(std::size_t lines, std::size_t files, double seconds, bool stopped)
{
    char time[32];
    std::snprintf(time, sizeof time, "%.2f", seconds);
    std::string text = groupedNumber(lines) + " 行 / " + groupedNumber(files) + " ファイル（" + time + " 秒）";
    if (stopped)
        text += "（中止）";
    return text;
}

std::string passedOverText(std::size_t unreadable, std::size_t binary)
{
    std::string parts;
    if (unreadable > 0)
        parts = "読めないもの " + groupedNumber(unreadable) + " 個";
    // The dot joins the two parts only when both exist: 2 and 3 give "読めないもの 2 個・バイナリ 3
    // 個は検索しませんでした".
    if (binary > 0)
        parts += (parts.empty() ? "" : "・") + std::string("バイナリ ") + groupedNumber(binary) + " 個";
    return parts.empty() ? parts : parts + "は検索しませんでした";
}

std::string passedOverDetails(const FoundHits::PassedOver& passed)
{
    std::string details = passedOverText(passed.unreadable, passed.binary);
    if (details.empty())
        return details;
    for (const std::string& path : passed.firstUnreadable)
        details += '\n' + toDisplayUtf8(path);
    // The ellipsis tells that more were unreadable than are named, as with 5 names out of 8.
    if (!passed.firstUnreadable.empty() && passed.firstUnreadable.size() < passed.unreadable)
        details += "\n…";
    return details;
}

std::string grepLines(const std::vector<ListedHit>& hits, const std::vector<std::size_t>& rows)
{
    // Rows come out in the order given, and a row past the end of the hits is skipped.
    std::string text;
    for (const std::size_t row : rows)
        if (row < hits.size())
            text += grepLine(hits[row]);
    return text;
}

std::string grepExport(const std::vector<ListedHit>& hits)
{
    std::string text;
    for (const ListedHit& hit : hits)
        text += toDisplayUtf8(hit.path) + ':' + std::to_string(hit.line) + ':' + toDisplayUtf8(hit.text) + '\n';
    return text;
}

std::string tsvExport(const std::vector<ListedHit>& hits)
{
    std::string text = "file\tline\ttext\n";
    for (const ListedHit& hit : hits)
        text += tsvField(toDisplayUtf8(hit.file)) + '\t' + std::to_string(hit.line) + '\t' +
                tsvField(toDisplayUtf8(hit.text)) + '\n';
    return text;
}

HitColumnWidths hitColumnWidths(int viewWidth, int lineWidth, int fileWanted, int fileMinimum)
{
    const int rest = std::max(0, viewWidth - lineWidth);
    // The file column leaves at least a third of the rest to the text, unless its minimum needs
    // more. A view of 900 with a line column of 60 leaves 840; 700 wanted with a minimum of 100
    // becomes 560, and the text gets 280. In a view of 100 the file column keeps its 100 and the
    // text gets 0.
    const int fileMost = std::max(fileMinimum, rest - std::max(rest / 3, 0));
    const int file = std::clamp(fileWanted, fileMinimum, std::max(fileMinimum, fileMost));
    return {file, std::max(0, rest - file)};
}

} // namespace merivand
