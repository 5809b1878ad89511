/*
 * Turns a search string into the trigrams a file must hold to be worth reading, and decides which
 * form of the string applies to an indexed file. queriesFor prepares one query for each way of
 * reading, and readingOf picks the way for one record, whose number is then the place in that
 * array. Where nothing can be concluded, a query keeps its default `everything`, so the file is
 * read and no hit is lost.
 */
#include "index/IndexQuery.h"

#include "scan/EncodingConverter.h"
#include "scan/FoldedMatcher.h"
#include "scan/LiteralSet.h"
#include "scan/PatternMatcher.h"

#include <optional>
#include <string>

namespace merivand {

namespace {

// The runs one of which every match holds, as the pattern scan finds its
// prefilters (scan/PatternSearch.h).
std::vector<std::string> requiredRuns(std::string_view pattern, FileEncoding encoding)
{
    std::string literal = requiredLiteral(pattern, encoding);
    if (!literal.empty())
        return {literal};
    return requiredLiteralSet(pattern, encoding);
}

// Each run becomes one alternative of the query. A single run under three bytes spoils the whole:
// with "abcd" and "xy" a file may match by "xy" alone, which has no trigram to look for.
TrigramQuery queryOf(std::string_view searched, const SearchRules& rules, Encoding encoding)
{
    const std::vector<std::string> runs =
        rules.regex ? requiredRuns(searched, encoding.patternEncoding()) : std::vector{std::string(searched)};
    TrigramQuery query;
    if (runs.empty())
        return query;
    for (const std::string& run : runs) {
        if (run.size() < 3)
            return TrigramQuery{};
        query.anyOf.push_back(trigramsOf(run));
    }
    query.everything = false;
    return query;
}

} // namespace

Reading readingOf(const FileRecord& record, const SearchRules& rules)
{
    if (rules.skipBinary && record.binary)
        return Reading::Binary;
    // A record made without the UTF-8 form, of a file that detection would read through UTF-8,
    // gives false != true and is Unindexed; with detection off it gives false != false and stays
    // usable.
    if (record.partial || record.utf8Form != (rules.detectEncoding && isReadAsUtf8(record.encoding)))
        return Reading::Unindexed; // its trigrams are not those of the bytes searched
    if (!rules.detectEncoding || record.encoding == FileEncoding::AsIs)
        return Reading::AsTyped;
    if (record.encoding == FileEncoding::ShiftJis)
        return rules.encoding == Encoding::utf8() ? Reading::AsShiftJis : Reading::AsTyped;
    // UTF-8, or its UTF-8 form.
    return rules.encoding == Encoding::utf8() ? Reading::AsTyped : Reading::AsUtf8;
}

std::array<TrigramQuery, kReadings> queriesFor(std::string_view searchString, const SearchRules& given)
{
    const SearchRules rules = rulesForFolds(given, searchString);
    // Only the first three readings have a place here; Unindexed and Binary lie past the end and
    // must be handled before a lookup.
    std::array<TrigramQuery, kReadings> queries{};
    if (rules.foldWidth || rules.foldKana)
        return queries;
    queries[static_cast<std::size_t>(Reading::AsTyped)] = queryOf(searchString, rules, rules.encoding);
    const FileEncoding program = rules.encoding.id();
    for (const FileEncoding other : {FileEncoding::Utf8, FileEncoding::ShiftJis}) {
        // The place of the program's own encoding keeps its default; readingOf answers AsTyped for
        // such files.
        if (other == program)
            continue;
        const std::optional<std::string> converted = EncodingConverter(program, other).convertExactly(searchString);
        const Reading reading = other == FileEncoding::Utf8 ? Reading::AsUtf8 : Reading::AsShiftJis;
        if (converted)
            queries[static_cast<std::size_t>(reading)] = queryOf(*converted, rules, Encoding(other));
    }
    return queries;
}

} // namespace merivand
