#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace merivand::test {

// Asks `done` again, `every` apart, until it answers true (true), or until
// `limit` has passed with no such answer (false).  The one wait of the
// tests that watch another process: the limit only keeps a broken program
// from hanging the test, it is no timing assertion.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
                      std::chrono::milliseconds every = std::chrono::milliseconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(every);
    }
    return true;
}

} // namespace merivand::test
