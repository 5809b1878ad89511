/*
 * Words the counts of what a search left out as one line, in Japanese for the program and in
 * English for the command line. leftOutText() and leftOutLine() join a files part and a folders
 * part, each built by its own helper from the four reasons. Callers should ask any() first: with
 * nothing counted, only the opening words come out.
 */
#include "exclude/LeftOutCount.h"

#include "platform/CodePage.h"

#include <utility>

namespace merivand {

namespace {

// "ファイル 7 個 (除外 3、無視ファイル 4)": the reasons with a count.
std::string countText(const char* what, const LeftOutCount::Reasons& reasons)
{
    // The order here is the order in the text. The fields are those total() adds up, so the counts
    // shown always sum to the number in front.
    const std::pair<const char*, std::size_t> parts[] = {
        {"除外 ", reasons.name},
        {"無視ファイル ", reasons.ignoreFile},
        {"サイズ ", reasons.size},
        {"更新日時 ", reasons.date},
    };
    // Each literal goes through programText(); the digits and the closing ")" are ASCII and are
    // added as they are.
    std::string text = programText(what) + std::to_string(reasons.total()) + programText(" 個 (");
    bool first = true;
    for (const auto& [reason, count] : parts) {
        if (count == 0)
            continue;
        if (!first)
            text += programText("、");
        text += programText(reason) + std::to_string(count);
        first = false;
    }
    return text + ")";
}

// "7 files (3 by name, 4 by an ignore file)".
std::string countLine(const char* what, const LeftOutCount::Reasons& reasons)
{
    const std::pair<const char*, std::size_t> parts[] = {
        {" by name", reasons.name},
        {" by an ignore file", reasons.ignoreFile},
        {" by size", reasons.size},
        {" by date", reasons.date},
    };
    // Only a total of 1 goes without the "s": "1 folder (1 by name)".
    std::string text = std::to_string(reasons.total()) + " " + what + (reasons.total() == 1 ? "" : "s") + " (";
    bool first = true;
    for (const auto& [reason, count] : parts) {
        if (count == 0)
            continue;
        text += (first ? "" : ", ") + std::to_string(count) + reason;
        first = false;
    }
    return text + ")";
}

} // namespace

std::string leftOutLine(const LeftOutCount& count)
{
    std::string text = "left out ";
    // A kind with no count is skipped, as countLine() would give "0 files ()" for it; " and "
    // appears only between two parts.
    if (count.files.total() > 0)
        text += countLine("file", count.files);
    if (count.files.total() > 0 && count.folders.total() > 0)
        text += " and ";
    if (count.folders.total() > 0)
        text += countLine("folder", count.folders);
    return text;
}

std::string leftOutText(const LeftOutCount& count)
{
    std::string text = programText("除外したため検索しなかったもの: ");
    if (count.files.total() > 0)
        text += countText("ファイル ", count.files);
    if (count.files.total() > 0 && count.folders.total() > 0)
        text += programText("、");
    if (count.folders.total() > 0)
        text += countText("フォルダー ", count.folders);
    return text;
}

} // namespace merivand
