#pragma once

#include <functional>
#include <stop_token>
#include <utility>

namespace merivand {

// The one way a search run is stopped early.  The run asks it at its
// checkpoints, always on the thread that called runSearch: before each
// file, before each read of a file's bytes (on one thread), every 64
// directories its walk finds without a file, and, on several threads,
// before each file's hits go to the sink and at least every 20 ms while
// they are awaited; the scanning threads then give up their files.  A stop
// ends the run with whole files' hits and the hits of the file it was in
// up to its last read, as SearchOutcome says.
//
// A front end that runs the search on a thread of its own stops it from
// any thread through a std::stop_source; a caller that watches the run on
// the run's own thread answers each checkpoint itself.
class StopToken {
public:
    // Never stops.
    StopToken() = default;
    // Stops once `token`'s source asks for it.
    StopToken(std::stop_token token) : token_(std::move(token)) {}
    // Stops when `question`, asked at each checkpoint on the run's thread,
    // says so.
    explicit StopToken(std::function<bool()> question) : question_(std::move(question)) {}

    bool stopRequested() const { return token_.stop_requested() || (question_ && question_()); }

private:
    std::stop_token token_;
    std::function<bool()> question_;
};

} // namespace merivand
