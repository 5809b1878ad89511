#pragma once

#include "scan/EncodingConverter.h"
#include "scan/FileEncoding.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <vector>

namespace merivand {

// The text of a file in UTF-16 as UTF-8, converted as a search run
// converts it (Utf8Stream: a code unit that begins no character becomes
// U+FFFD), from a byte of the file on (past its byte-order mark), so that
// its lines are cut as the run cuts them.  The text is read once in order,
// by the finder of its lines, which notes where in the file each block of
// the text comes from (one place per 64 KiB of the file); any part of it is
// read again by converting the file anew from the last place noted before
// it.  The file descriptor is the caller's, open while this is used.
class Utf8Text {
public:
    Utf8Text(int fd, FileEncoding encoding, std::uint64_t start, std::uint64_t limit);

    // The next bytes of the text, up to `size`: 0 at its end.  One thread
    // reads in order; a failing read raises EInOutError.
    std::size_t readNext(char* into, std::size_t size);
    // Up to `size` bytes of the text from `offset` on, as the file holds
    // them now (fewer where it ends; a failing read ends it too).  Any
    // thread.
    std::size_t readAt(char* into, std::size_t size, std::uint64_t offset) const;

private:
    struct Place {
        std::uint64_t text;
        std::uint64_t file;
    };
    // Converts the file from one place on, a block at a time.
    class Decoder {
    public:
        Decoder(int fd, FileEncoding encoding, std::uint64_t limit);
        void startAt(Place place);
        // Where the next piece begins, in the text and in the file.
        Place place() const;
        // The next piece of the text, empty at its end.
        std::string_view next(bool reportFailure);

    private:
        bool fill(bool reportFailure);

        int fd_;
        std::uint64_t limit_;
        EncodingConverter converter_;
        std::vector<char> input_;
        std::vector<char> output_;
        std::size_t begin_ = 0; // input_[begin_, end_) is read and not yet converted
        std::size_t end_ = 0;
        std::uint64_t fileAt_ = 0; // the file offset of input_[end_]
        std::uint64_t textAt_ = 0; // the text offset of the next piece
        bool atEnd_ = false;
    };

    Decoder next_;
    std::string_view pending_; // of the last piece, what readNext has not handed on
    std::uint64_t textRead_ = 0;

    mutable std::mutex placesMutex_;
    std::deque<Place> places_;
    mutable std::mutex rereadMutex_;
    mutable Decoder reread_;
};

} // namespace merivand
