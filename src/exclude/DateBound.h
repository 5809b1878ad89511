#pragma once

#include <ctime>
#include <optional>
#include <string_view>

namespace merivand {

// A moment as written for ModifiedAfter and ModifiedBefore, in local time:
// "YYYY-MM-DD" (the day's start), "YYYY-MM-DD HH:MM" or
// "YYYY-MM-DD HH:MM:SS" ("T" may stand for the space); white space around
// it is allowed.  Nothing for any other text or a day or time that does
// not exist (2027-02-30, 24:00).
std::optional<std::time_t> parseDateBound(std::string_view text);

} // namespace merivand
