/*
 * Turns JointFile records into what the result window shows and copies: the file and line columns,
 * one hit in grep form, and the caption text. Both readers open a channel of their own, so the
 * run's shared channels keep their position. splitHitLocation gives the comma's position counted
 * from 1, and 0, for no comma, makes the whole record the path.
 */
#include "results/ListedHits.h"

#include "workfiles/HitLocation.h"
#include "workfiles/TextChannel.h"

#include <map>

namespace merivand {

namespace {

// JointFile records as the search run writes them: CR LF ends each, and a
// record is read whole.
const SearchRules kWholeRecords{.wholeLine = true};

} // namespace

std::string relativePath(std::string_view directory, std::string_view path)
{
    std::string prefix(directory);
    // The closing slash keeps "/d" from matching "/dx/a.c".
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    // A path equal to the prefix stays whole, since cutting it would leave an empty name.
    if (path.size() > prefix.size() && path.substr(0, prefix.size()) == prefix)
        return std::string(path.substr(prefix.size()));
    return std::string(path);
}

ListedHits readListedHits(std::string_view jointPath, std::string_view directory)
{
    ListedHits listed;
    std::map<std::string, std::uint32_t, std::less<>> fileIndex;
    TextChannel joint;
    joint.bind(jointPath);
    joint.openForReading();
    while (!joint.atEnd()) {
        const std::string record = joint.readLine(kWholeRecords);
        const SplitHitLocation location = splitHitLocation(record);
        const bool hasLine = location.commaPosition > 0;
        const std::string& path = hasLine ? location.path : record;
        // The next free index is offered but kept only for a new path, so records of a, b, a get
        // files 0, 1, 0.
        auto [at, added] = fileIndex.try_emplace(path, static_cast<std::uint32_t>(listed.files.size()));
        if (added)
            listed.files.push_back(relativePath(directory, path));
        listed.hits.push_back({at->second, hasLine ? location.lineNumber.value_or(0) : 0});
    }
    joint.close();
    return listed;
}

std::optional<std::string> readHitLocationAt(std::string_view jointPath, int index)
{
    if (index < 0)
        return std::nullopt;
    TextChannel joint;
    joint.bind(jointPath);
    joint.openForReading();
    for (int i = 0; !joint.atEnd(); ++i) {
        std::string record = joint.readLine(kWholeRecords);
        if (i == index)
            return record;
    }
    return std::nullopt;
}

std::string groupedNumber(std::size_t number)
{
    std::string digits = std::to_string(number);
    // Going from the right leaves the positions still to come unmoved: 1234567 becomes 1234,567
    // and then 1,234,567.
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

std::string resultCaption(std::size_t lines, std::size_t files, bool stopped)
{
    std::string caption = "検索文字列リスト — " + groupedNumber(lines) + " 行 / " + groupedNumber(files) + " ファイル";
    if (stopped)
        caption += "（中止）";
    return caption;
}

std::string grepLine(std::string_view hitLocation, std::string_view lineText)
{
    const SplitHitLocation split = splitHitLocation(hitLocation);
    if (split.commaPosition == 0)
        return std::string(hitLocation) + ":" + std::string(lineText);
    // In "a.c,12" the comma position is 4: the path is the first 3 bytes and the number starts at
    // offset 4.
    const std::string path(hitLocation.substr(0, split.commaPosition - 1));
    const std::string line(hitLocation.substr(split.commaPosition));
    return path + ":" + line + ":" + std::string(lineText);
}

} // namespace merivand
