#pragma once

#include <utility>

namespace merivand {

void reportError(); // shows the error in flight, see Guard.cpp

// Runs one handler inside the guard: a ProgramError (or any other
// exception) is shown in the error message box and swallowed, so Qt never
// sees a C++ exception and the program goes on.
template <typename Handler>
void guarded(Handler&& handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        reportError();
    }
}

} // namespace merivand
