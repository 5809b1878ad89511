#include "scan/Utf8Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace merivand {
namespace {

// `bytes` read through the stream, the file handing out `readSize` bytes a
// call and the stream asked for `takeSize` a call.
std::string throughStream(FileEncoding from, const std::string& bytes, std::size_t readSize, std::size_t takeSize)
{
    Utf8Stream stream(from);
    std::size_t position = 0;
    const Utf8Stream::ReadBlock read = [&](char* into, std::size_t size) {
        const std::size_t n = std::min({size, readSize, bytes.size() - position});
        std::copy_n(bytes.data() + position, n, into);
        position += n;
        return n;
    };
    stream.start(read);
    std::string out;
    std::string piece(takeSize, '\0');
    while (const std::size_t n = stream.read(piece.data(), piece.size()))
        out.append(piece.data(), n);
    return out;
}

TEST(Utf8Stream, ReadsAFileAsUtf8WhereverItsReadsCutItsCharacters)
{
    // ファ, CR, LF, a surrogate pair (U+1F600), 0x1A, then a lone surrogate.
    const std::string utf16Le("\xD5\x30\xA1\x30\r\0\n\0\x3D\xD8\x00\xDE\x1A\0\x3D\xD8", 16);
    const std::string eucJp = "\xA5\xD5\xA5\xA1\r\n\x8E\xB1\x8F\xB0\xA1\x1A\xA5";
    const struct {
        const char* name;
        FileEncoding from;
        const std::string& bytes;
        std::string expected;
    } cases[] = {
        {"UTF-16 LE", FileEncoding::Utf16Le, utf16Le,
            "\xE3\x83\x95\xE3\x82\xA1\r\n\xF0\x9F\x98\x80\x1A\xEF\xBF\xBD"},
        // ｱ (half-width), 丂 (JIS X 0212), and a lead the file's end cuts off.
        {"EUC-JP", FileEncoding::EucJp, eucJp, "\xE3\x83\x95\xE3\x82\xA1\r\n\xEF\xBD\xB1\xE4\xB8\x82\x1A\xEF\xBF\xBD"},
    };
    for (const auto& c : cases)
        for (std::size_t readSize : {std::size_t{1}, std::size_t{3}, std::size_t{1 << 20}})
            for (std::size_t takeSize : {std::size_t{1}, std::size_t{5}, std::size_t{1 << 16}}) {
                SCOPED_TRACE(std::string(c.name) + " read " + std::to_string(readSize) + " take " + std::to_string(takeSize));
                EXPECT_EQ(throughStream(c.from, c.bytes, readSize, takeSize), c.expected);
            }
}

TEST(Utf8Stream, ALongFileComesThroughWhole)
{
    std::string utf16Be;
    std::string expected;
    for (int i = 0; i < 100000; ++i) {
        utf16Be += std::string("\x30\xA2\0\n", 4); // ア LF
        expected += "\xE3\x82\xA2\n";
    }
    EXPECT_EQ(throughStream(FileEncoding::Utf16Be, utf16Be, 4096, 65536), expected);
}

} // namespace
} // namespace merivand
