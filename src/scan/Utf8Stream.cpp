/*
 * Turns a file into UTF-8 on demand. read() hands out converted bytes; once they are used up,
 * fill() adds file bytes behind the unconverted rest and convertToUtf8() refills the output.
 * start() must come before the first read().
 */
#include "scan/Utf8Stream.h"

#include <algorithm>
#include <cstring>

namespace merivand {

Utf8Stream::Utf8Stream(FileEncoding from)
    : converter_(from, FileEncoding::Utf8), input_(kUtf8InputSize), output_(kUtf8OutputSize)
{
}

void Utf8Stream::start(const ReadBlock& read)
{
    // Only the address is kept, so the caller's function must outlive the reads of this file.
    read_ = &read;
    begin_ = end_ = 0;
    outBegin_ = outEnd_ = 0;
    atEnd_ = false;
    converter_.convert({}, {}); // back to the initial state
}

// Reads more of the file behind the bytes not yet converted; false at its end.
bool Utf8Stream::fill()
{
    if (atEnd_)
        return false;
    // A character cut by the block's end moves to the front, where the next bytes complete it.
    std::memmove(input_.data(), input_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    const std::size_t got = (*read_)(input_.data() + end_, input_.size() - end_);
    end_ += got;
    atEnd_ = got == 0;
    return got > 0;
}

std::size_t convertToUtf8(EncodingConverter& converter, const std::vector<char>& input, std::size_t& begin,
    std::size_t end, std::vector<char>& output, bool last)
{
    const char* in = input.data() + begin;
    std::size_t inSize = end - begin;
    char* out = output.data();
    std::size_t outSize = output.size();
    converter.convertStream(in, inSize, out, outSize, kUtf8Replacement, last);
    begin = static_cast<std::size_t>(in - input.data());
    return static_cast<std::size_t>(out - output.data());
}

std::size_t Utf8Stream::read(char* into, std::size_t size)
{
    // Repeats because a block may yield no output, such as the first byte alone of a two-byte
    // character, and returning 0 would signal the end of the file.
    while (outBegin_ == outEnd_) {
        const bool more = fill();
        if (!more && begin_ == end_)
            return 0;
        outBegin_ = 0;
        outEnd_ = convertToUtf8(converter_, input_, begin_, end_, output_, !more);
    }
    const std::size_t n = std::min(size, outEnd_ - outBegin_);
    std::memcpy(into, output_.data() + outBegin_, n);
    outBegin_ += n;
    return n;
}

} // namespace merivand
