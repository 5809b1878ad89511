#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace merivand {

// When the ordered scan wakes or starts a worker thread.  Waking a thread
// costs the waker more than most small files cost to scan, so every rule
// here wakes as few as keep the work going.

// The workers to start for `files` files just admitted, `waiting` workers
// waiting for work when they were and `running` started of at most
// `threads`: one for each file that no waiting worker is free for.
constexpr std::size_t workersToStart(std::size_t files, std::size_t waiting, std::size_t running, std::size_t threads)
{
    const std::size_t wanted = files > waiting ? files - waiting : 0;
    const std::size_t free = threads > running ? threads - running : 0;
    return wanted < free ? wanted : free;
}

// Whether a worker that just took up a file wakes another waiting for work:
// waiting workers are woken one by one, each by the one before, so that the
// thread admitting the files does not wake them all.
constexpr bool wakesAnotherWorker(bool filesUnstarted, std::size_t waitingForWork)
{
    return filesUnstarted && waitingForWork > 0;
}

// Which file's worker is woken when room for held hits is made, of the
// files whose workers wait for room (`waiting`, by index): the earliest
// after the head (`head`), while the room all files share (`held` of
// `heldBytes`) has some.  Its hits are the next to be handed over; woken
// all at once, the others would find the room taken again by the first.
// The head's own worker is woken apart from this.
inline std::optional<std::size_t> fileToWakeForRoom(
    std::size_t head, std::size_t held, std::size_t heldBytes, const std::vector<std::size_t>& waiting)
{
    if (held >= heldBytes)
        return std::nullopt;
    std::optional<std::size_t> earliest;
    for (const std::size_t index : waiting)
        if (index > head && (!earliest || index < *earliest))
            earliest = index;
    return earliest;
}

} // namespace merivand
