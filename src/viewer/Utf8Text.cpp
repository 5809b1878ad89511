/*
 * Turns a file into UTF-8 with two decoders on one descriptor: next_ runs forward for readNext,
 * reread_ jumps back for readAt. They can share the descriptor because pread leaves its file
 * position alone. readNext notes a place before each piece it converts, and readAt starts from the
 * nearest place at or before its offset, so it reaches only text whose piece has been begun by
 * readNext.
 */
#include "viewer/Utf8Text.h"

#include "platform/Errors.h"
#include "scan/Utf8Stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace merivand {

Utf8Text::Decoder::Decoder(int fd, FileEncoding encoding, std::uint64_t limit)
    : fd_(fd), limit_(limit), converter_(encoding, FileEncoding::Utf8), input_(kUtf8InputSize), output_(kUtf8OutputSize)
{
}

void Utf8Text::Decoder::startAt(Place place)
{
    begin_ = end_ = 0;
    fileAt_ = place.file;
    textAt_ = place.text;
    atEnd_ = false;
}

Utf8Text::Place Utf8Text::Decoder::place() const
{
    // fileAt_ lies behind the bytes read ahead, so the unconverted ones are taken off: with 1000
    // bytes read and 1 left over, the next piece begins at 999.
    return {textAt_, fileAt_ - (end_ - begin_)};
}

// Reads more of the file behind the bytes not yet converted; false at its
// end (or, unless `reportFailure`, at a failing read).
bool Utf8Text::Decoder::fill(bool reportFailure)
{
    if (atEnd_)
        return false;
    // The unconverted tail moves to the front, so that a character cut by the last read is joined
    // to its remaining bytes.
    std::memmove(input_.data(), input_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    for (;;) {
        // The inner min keeps the subtraction from wrapping below zero: with limit 100 and fileAt_
        // 120 it gives 0, which counts as the end.
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(input_.size() - end_, limit_ - std::min(limit_, fileAt_)));
        const ssize_t got = want == 0 ? 0 : ::pread(fd_, input_.data() + end_, want, static_cast<off_t>(fileAt_));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && reportFailure)
            throw inOutErrorForErrno(errno, "");
        atEnd_ = got <= 0;
        if (atEnd_)
            return false;
        end_ += static_cast<std::size_t>(got);
        fileAt_ += static_cast<std::uint64_t>(got);
        return true;
    }
}

// As Utf8Stream converts: a character cut by the end of the bytes read
// waits for the next ones, unless the file has ended.
std::string_view Utf8Text::Decoder::next(bool reportFailure)
{
    for (;;) {
        const bool more = fill(reportFailure);
        if (!more && begin_ == end_)
            return {};
        const std::size_t size = convertToUtf8(converter_, input_, begin_, end_, output_, !more);
        textAt_ += size;
        // Input that yields no text yet, such as half a character, goes round for more, because an
        // empty piece means the end to the callers.
        if (size > 0)
            return {output_.data(), size};
    }
}

Utf8Text::Utf8Text(int fd, FileEncoding encoding, std::uint64_t start, std::uint64_t limit)
    : next_(fd, encoding, limit), reread_(fd, encoding, limit)
{
    next_.startAt({0, start});
}

std::size_t Utf8Text::readNext(char* into, std::size_t size)
{
    if (pending_.empty()) {
        // Taken before next() moves the decoder on, so that it names the start of the piece.
        const Place place = next_.place();
        pending_ = next_.next(true);
        if (pending_.empty())
            return 0;
        const std::lock_guard lock(placesMutex_);
        places_.push_back(place);
    }
    const std::size_t n = std::min(size, pending_.size());
    std::memcpy(into, pending_.data(), n);
    pending_.remove_prefix(n);
    return n;
}

std::size_t Utf8Text::readAt(char* into, std::size_t size, std::uint64_t offset) const
{
    Place from{};
    {
        const std::lock_guard lock(placesMutex_);
        // Finds the first place behind the offset; the one before it covers the offset. With
        // places at text 0, 100 and 250, offset 180 finds 250 and steps back to 100.
        const auto after = std::upper_bound(places_.begin(), places_.end(), offset,
                                            [](std::uint64_t at, const Place& p) { return at < p.text; });
        if (after == places_.begin())
            return 0;
        from = *(after - 1);
    }
    const std::lock_guard lock(rereadMutex_);
    reread_.startAt(from);
    std::uint64_t at = from.text; // where the next piece begins
    std::size_t done = 0;
    while (done < size) {
        const std::string_view piece = reread_.next(false);
        if (piece.empty())
            break;
        const std::uint64_t wanted = offset + done;
        if (at + piece.size() > wanted) {
            // Continuing that example, a piece of 150 bytes from 100 on is entered at skip 80 and
            // gives up to 70 bytes; the following piece is then used from its first byte.
            const auto skip = static_cast<std::size_t>(wanted - at);
            const std::size_t n = std::min(size - done, piece.size() - skip);
            std::memcpy(into + done, piece.data() + skip, n);
            done += n;
        }
        at += piece.size();
    }
    return done;
}

} // namespace merivand
