#pragma once

#include <oniguruma.h>

#include <string>

namespace merivand {

// What is wrong with a pattern, in Japanese, for each error the pattern
// engine can raise while it compiles one; `info` names the group or the
// property concerned where the engine gives it.
std::string patternErrorText(int error, const OnigErrorInfo& info);

} // namespace merivand
