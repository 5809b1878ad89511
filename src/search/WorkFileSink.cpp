#include "search/WorkFileSink.h"

#include "app/ProgramState.h"
#include "platform/Errors.h"
#include "workfiles/WorkFileCheck.h"
#include "workfiles/HitLocation.h"

#include <algorithm>
#include <cstddef>

namespace merivand {

void WorkFileSink::formHit(
    std::string_view path, std::string_view line, std::int64_t lineNumber, OrderedScan::Hits& hits)
{
    appendHitRecords(hits.lines, hits.locations, path, line, lineNumber);
    hits.endHit();
}

// The hits are written in steps, each up to the first hit whose line or
// location fills its file's buffer, so that every buffer goes out when
// writing each hit's line, then its location, in turn would send it, with
// the other file holding what it would hold then: the other file takes its
// part of the hits before that one, the filled file its part up to and with
// it (the buffer goes out from the hits' own bytes), then the other file
// that hit's part.  Hits that fill no buffer go in at the end.
void WorkFileSink::write(const OrderedScan::Hits& hits)
{
    using End = OrderedScan::Hits::End;
    const std::size_t count = hits.count();
    // Where the line and the location of hit `hit` begin.
    const auto start = [&](std::size_t hit) { return hit == 0 ? End{0, 0} : hits.ends[hit - 1]; };
    const auto putLines = [&](std::size_t first, std::size_t end) {
        state_.dataFile.writeLines(
            std::string_view(hits.lines).substr(start(first).line, start(end).line - start(first).line));
    };
    const auto putLocations = [&](std::size_t first, std::size_t end) {
        state_.jointFile.writeLines(
            std::string_view(hits.locations).substr(start(first).location, start(end).location - start(first).location));
    };
    for (std::size_t next = 0; next < count;) {
        const End from = start(next);
        // The first hit from `next` whose part fills the buffer of `room`
        // bytes; the ends grow hit by hit, so it is found by halving.
        const auto firstFilling = [&](std::size_t End::*part, std::size_t room) {
            const auto fits = [&](const End& to) { return to.*part - from.*part < room; };
            return static_cast<std::size_t>(
                std::partition_point(hits.ends.begin() + static_cast<std::ptrdiff_t>(next), hits.ends.end(), fits)
                - hits.ends.begin());
        };
        const std::size_t dataFull = firstFilling(&End::line, state_.dataFile.roomInBuffer());
        const std::size_t jointFull = firstFilling(&End::location, state_.jointFile.roomInBuffer());
        std::size_t end = count;
        if (dataFull == count && jointFull == count) {
            putLines(next, count);
            putLocations(next, count);
        } else if (dataFull <= jointFull) {
            end = dataFull + 1;
            putLocations(next, dataFull);
            putLines(next, end);
            putLocations(dataFull, end);
        } else {
            end = jointFull + 1;
            putLines(next, end);
            putLocations(next, end);
        }
        next = end;
    }
}

void openWorkFiles(ProgramState& state)
{
    requireUsableWorkFiles(state.paths);
    state.jointFile.bind(state.paths.jointFile.view());
    state.dataFile.bind(state.paths.dataFile.view());
    state.pointerFile.bind(state.paths.pointerFile.view());
    state.jointFile.openForWriting(TextChannel::Blocks::Large, TextChannel::Emptying::Meanwhile);
    try {
        state.dataFile.openForWriting(TextChannel::Blocks::Large, TextChannel::Emptying::Meanwhile);
    } catch (...) {
        abandonRun(state, std::current_exception());
    }
}

void closeWorkFiles(ProgramState& state, const SearchOutcome& outcome)
{
    if (outcome.end == SearchOutcome::End::Failed)
        abandonRun(state, outcome.error);
    try {
        state.dataFile.flush();
        state.jointFile.flush();
    } catch (...) {
        abandonRun(state, std::current_exception());
    }
    state.dataFile.close();
    state.jointFile.close();
}

void abandonRun(ProgramState& state, std::exception_ptr failure)
{
    std::exception_ptr writeFailure;
    for (TextChannel* channel : {&state.dataFile, &state.jointFile}) {
        try {
            channel->writeWholeBuffers();
        } catch (const ProgramError&) {
            if (!writeFailure)
                writeFailure = std::current_exception();
        }
    }
    std::rethrow_exception(writeFailure ? writeFailure : failure);
}

} // namespace merivand
