#pragma once

#include "scan/LineMatcher.h"

#include <string>
#include <string_view>

namespace merivand {

// The plain search string as a LineMatcher, by the occurrence test of the
// run: byte for byte, or with ASCII letters folded; with wholeCharacters
// only where it begins and ends on characters of the code page (in Shift
// JIS, case-insensitive, the second bytes of its double-byte characters as
// typed); with wholeWord only between word boundaries (WholeWord.h).  The
// confirm step on a line at hand: the spans of a hit line, the marks of the
// result list and the viewer.
class LiteralMatcher final : public LineMatcher {
public:
    struct Options {
        bool caseSensitive = true;
        bool wholeCharacters = false;
        bool wholeWord = false;
        bool utf8 = false; // characters are UTF-8, else Shift JIS
    };

    // `needle` as typed; an empty one matches nowhere.
    LiteralMatcher(std::string_view needle, const Options& options);

    std::optional<MatchSpan> find(std::string_view line, std::size_t from) const override;

private:
    bool matchesAt(std::string_view line, std::size_t at) const;
    bool occursAt(std::string_view line, std::size_t at) const;
    bool fitsCharacters(std::string_view line, std::size_t at) const;

    std::string needle_;
    Options options_;
};

} // namespace merivand
