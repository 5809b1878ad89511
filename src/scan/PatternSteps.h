#pragma once

#include "scan/PatternMatcher.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace merivand {

// The length of the pattern character at the start of `text` (not empty)
// in `encoding`: a byte that begins no character of it is one.
std::size_t patternCharacterLength(std::string_view text, FileEncoding encoding);

// What one try of a pattern at one place of a line may take without going
// back: the characters its counted repetitions step through.  Each
// character, class or escape is one step; a repetition {n}, {n,} or {n,m}
// takes what it repeats n times over (the tries beyond n go back when they
// fail, which the engine counts itself); a sequence adds its parts up, an
// alternation takes its largest alternative.  `*`, `+` and `?` take one.
struct CountedSteps {
    std::uint64_t steps = 1;
    // The characters up to and including the repetition that made the
    // steps of its sequence pass `limit`, or 0 when none did.
    std::size_t where = 0;
};
CountedSteps countedSteps(std::string_view pattern, FileEncoding encoding, std::uint64_t limit);

} // namespace merivand
