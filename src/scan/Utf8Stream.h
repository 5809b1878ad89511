#pragma once

#include "scan/EncodingConverter.h"
#include "scan/FileEncoding.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace merivand {

// How a file's bytes become UTF-8, shared by the run and the viewer so that
// both cut the same lines: the block read at a time, the room its UTF-8
// takes (each character of the sources becomes at most 4 bytes of UTF-8
// for 2), and what stands for bytes that do not convert (U+FFFD).
inline constexpr std::size_t kUtf8InputSize = 64 * 1024;
inline constexpr std::size_t kUtf8OutputSize = 2 * kUtf8InputSize + 16;
inline constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";

// Converts input[begin, end) into `output` with `converter`, as a stream
// that ends with the bytes when `last` (convertStream, kUtf8Replacement):
// moves `begin` past what it took and gives the bytes put at the start of
// `output`.
std::size_t convertToUtf8(EncodingConverter& converter, const std::vector<char>& input, std::size_t& begin,
    std::size_t end, std::vector<char>& output, bool last);

// The bytes of a file in one encoding, read as UTF-8: a scan reads a file
// in EUC-JP, UTF-16 or ISO-2022-JP through it and searches it as UTF-8.  Every character
// converts to one character, so the line ends, a 0x1A and the ASCII letters
// of the file (in UTF-16 its code units) are those of the stream; bytes
// that begin no character become U+FFFD.
class Utf8Stream {
public:
    using ReadBlock = std::function<std::size_t(char* into, std::size_t size)>;

    explicit Utf8Stream(FileEncoding from);

    // Starts on the next file, read through `read`.
    void start(const ReadBlock& read);
    // Up to `size` bytes of UTF-8 into `into`; 0 at the end of the file.
    std::size_t read(char* into, std::size_t size);

private:
    bool fill();

    EncodingConverter converter_;
    const ReadBlock* read_ = nullptr;
    std::vector<char> input_;
    std::size_t begin_ = 0; // input_[begin_, end_) is read and not yet converted
    std::size_t end_ = 0;
    bool atEnd_ = false;    // the file has no more bytes
    std::vector<char> output_;
    std::size_t outBegin_ = 0; // output_[outBegin_, outEnd_) is converted and not yet taken
    std::size_t outEnd_ = 0;
};

} // namespace merivand
