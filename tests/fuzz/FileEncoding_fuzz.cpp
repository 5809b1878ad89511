// The encoding detection of [Search] DetectEncoding on any bytes.  The
// input is one control byte (whether the bytes are the whole file) and the
// start of a file, handed over in a buffer of exactly its size, so that a
// read past its end is caught.
//
// Properties: detection and the binary test read nothing past their input
// (ASan); they give the same answer every time and on a copy elsewhere in
// memory; a byte-order mark counted is one the bytes begin with, of the
// encoding given; a file that begins with a UTF-16 mark is never binary.

#include "FuzzCheck.h"

#include "scan/FileEncoding.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

std::string_view markOf(merivand::FileEncoding encoding)
{
    using merivand::FileEncoding;
    switch (encoding) {
    case FileEncoding::Utf8:
        return "\xEF\xBB\xBF";
    case FileEncoding::Utf16Le:
        return "\xFF\xFE";
    case FileEncoding::Utf16Be:
        return "\xFE\xFF";
    default:
        return {};
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace merivand;
    if (size == 0)
        return 0;
    const bool wholeFile = (data[0] & 1) != 0;
    const std::size_t length = size - 1;
    // A buffer of its own, exactly as long as the bytes.
    std::unique_ptr<char[]> bytes(new char[length == 0 ? 1 : length]);
    std::memcpy(bytes.get(), data + 1, length);
    const std::string_view start(bytes.get(), length);

    const Detection first = detectEncoding(start, wholeFile);
    const bool binary = looksBinary(start, wholeFile);

    std::unique_ptr<char[]> copy(new char[length == 0 ? 1 : length]);
    std::memcpy(copy.get(), bytes.get(), length);
    const Detection again = detectEncoding(std::string_view(copy.get(), length), wholeFile);
    FUZZ_REQUIRE(again.encoding == first.encoding && again.byteOrderMark == first.byteOrderMark);
    FUZZ_REQUIRE(looksBinary(std::string_view(copy.get(), length), wholeFile) == binary);

    FUZZ_REQUIRE(first.byteOrderMark <= length);
    if (first.byteOrderMark > 0) {
        const std::string_view mark = markOf(first.encoding);
        FUZZ_REQUIRE(mark.size() == first.byteOrderMark);
        FUZZ_REQUIRE(start.substr(0, mark.size()) == mark);
    }
    if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF"))
        FUZZ_REQUIRE(!binary);
    return 0;
}
