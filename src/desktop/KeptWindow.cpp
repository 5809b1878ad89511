/*
 * Turns the window's kept state into "key=value" lines and back, and reads and writes them as a
 * private file. keptWindowLines() and takeValue() must agree on the keys: one added to the first
 * alone would be written and then passed over on reading. Reading starts from a default
 * KeptWindow, so whatever a file lacks keeps its default.
 */
#include "desktop/KeptWindow.h"

#include "search/SearchHistoryFile.h"

#include <string_view>

namespace merivand {

namespace {

std::string flag(bool on)
{
    return on ? "1" : "0";
}

// Anything but "1" or "0", such as "true" or an empty value, gives nullopt, which leaves the
// choice to the settings or, for "case", becomes false.
std::optional<bool> readFlag(std::string_view value)
{
    if (value == "1")
        return true;
    if (value == "0")
        return false;
    return std::nullopt;
}

// A repeated key overwrites the earlier value, except "excluded", which adds an entry each time.
// Past kKeptExclusions entries its condition fails, no later branch matches, and the line is
// dropped.
void takeValue(KeptWindow& kept, std::string_view key, std::string_view value)
{
    if (key == "search")
        kept.searchText = value;
    else if (key == "case")
        kept.matchCase = readFlag(value).value_or(false);
    else if (key == "regex")
        kept.regex = readFlag(value);
    else if (key == "word")
        kept.wholeWord = readFlag(value);
    else if (key == "width")
        kept.foldWidth = readFlag(value);
    else if (key == "kana")
        kept.foldKana = readFlag(value);
    else if (key == "index")
        kept.index = readFlag(value);
    else if (key == "mask")
        kept.mask = value;
    else if (key == "exclude")
        kept.exclusions = value;
    else if (key == "excluded" && kept.exclusionHistory.size() < kKeptExclusions)
        kept.exclusionHistory.emplace_back(value);
    else if (key == "geometry")
        kept.geometry = value;
    else if (key == "splitter")
        kept.splitter = value;
    else if (key == "header")
        kept.header = value;
}

} // namespace

std::vector<std::string> keptWindowLines(const KeptWindow& kept)
{
    std::vector<std::string> lines{"search=" + kept.searchText, "case=" + flag(kept.matchCase)};
    // An unset flag gets no line, so that it is read back as unset rather than as false.
    if (kept.regex)
        lines.push_back("regex=" + flag(*kept.regex));
    if (kept.wholeWord)
        lines.push_back("word=" + flag(*kept.wholeWord));
    if (kept.foldWidth)
        lines.push_back("width=" + flag(*kept.foldWidth));
    if (kept.foldKana)
        lines.push_back("kana=" + flag(*kept.foldKana));
    if (kept.index)
        lines.push_back("index=" + flag(*kept.index));
    lines.push_back("mask=" + kept.mask);
    lines.push_back("exclude=" + kept.exclusions);
    // One line an entry, in list order, which keeps the newest first when read back.
    for (const std::string& exclusions : kept.exclusionHistory)
        lines.push_back("excluded=" + exclusions);
    lines.push_back("geometry=" + kept.geometry);
    lines.push_back("splitter=" + kept.splitter);
    lines.push_back("header=" + kept.header);
    return lines;
}

KeptWindow readKeptWindowLines(const std::vector<std::string>& lines)
{
    KeptWindow kept;
    for (const std::string& line : lines) {
        // The first "=" separates, so a value may hold more of them: "mask=a=b" gives the key
        // "mask" and the value "a=b".
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            takeValue(kept, std::string_view(line).substr(0, equals), std::string_view(line).substr(equals + 1));
    }
    return kept;
}

std::string keptWindowPath()
{
    const std::string folder = stateFolderPath();
    // An empty folder stays empty instead of becoming "/window" in the root folder.
    return folder.empty() ? folder : folder + "/window";
}

KeptWindow readKeptWindow(const std::string& path)
{
    return readKeptWindowLines(readPrivateLines(path));
}

bool writeKeptWindow(const std::string& path, const KeptWindow& kept)
{
    return writePrivateLines(path, keptWindowLines(kept));
}

} // namespace merivand
