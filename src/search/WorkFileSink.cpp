#include "search/WorkFileSink.h"

#include "app/ProgramState.h"
#include "search/SearchProgress.h"
#include "workfiles/HitLocation.h"

#include <algorithm>
#include <cstddef>

namespace merivand {

void WorkFileSink::formHit(
    std::string_view path, std::string_view line, std::int64_t lineNumber, OrderedScan::Hits& hits)
{
    hits.lines.append(line);
    hits.lines += "\r\n";
    appendHitLocation(hits.locations, path, lineNumber);
    hits.locations += "\r\n";
    hits.endHit();
}

// The hits that fit into both work files' buffers go in at once; a hit that
// fills a buffer is written line, then location.
void WorkFileSink::write(const OrderedScan::Hits& hits)
{
    const std::string_view lines = hits.lines;
    const std::string_view locations = hits.locations;
    OrderedScan::Hits::End from{0, 0};
    std::size_t next = 0;
    while (next < hits.count()) {
        const std::size_t dataRoom = state_.dataFile.roomInBuffer();
        const std::size_t jointRoom = state_.jointFile.roomInBuffer();
        // The ends grow hit by hit, so the first hit that does not fit is
        // found by halving.
        const auto fits = [&](const OrderedScan::Hits::End& to) {
            return to.line - from.line < dataRoom && to.location - from.location < jointRoom;
        };
        std::size_t end = static_cast<std::size_t>(
            std::partition_point(hits.ends.begin() + static_cast<std::ptrdiff_t>(next), hits.ends.end(), fits)
            - hits.ends.begin());
        if (end == next)
            ++end;
        const OrderedScan::Hits::End to = hits.ends[end - 1];
        state_.dataFile.writeLines(lines.substr(from.line, to.line - from.line));
        state_.jointFile.writeLines(locations.substr(from.location, to.location - from.location));
        progress_.hits += static_cast<std::int64_t>(end - next);
        from = to;
        next = end;
    }
}

} // namespace merivand
