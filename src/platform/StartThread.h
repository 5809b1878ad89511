#pragma once

#include "platform/Errors.h"

#include <system_error>
#include <thread>
#include <utility>

namespace merivand {

// A thread running `body`.  One the host cannot make (memory or its task
// limit run out) raises "not enough memory" (8), the program's own error,
// rather than the library's.
template <class Body>
std::thread startThread(Body&& body)
{
    try {
        return std::thread(std::forward<Body>(body));
    } catch (const std::system_error&) {
        throw EInOutError(io::kNotEnoughMemory);
    }
}

} // namespace merivand
