// Hit locations: formed from a directory, a file name and a line number,
// and split again.  The input is a control byte, eight bytes of line
// number, a directory and a name (each a length byte and that many bytes);
// the rest is split as it stands, as a PointerFile line.
//
// Properties: no read past any buffer (the sanitizers watch); a location
// is held whole, however long, and splits back into the very path and the
// line number in decimal, whatever bytes (commas included) the path holds;
// any text splits into a path and a line text that, joined by the comma,
// give the text again.

#include "FuzzCheck.h"

#include "platform/CodePage.h"
#include "platform/StrToInt.h"
#include "workfiles/HitLocation.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.size() < 9)
        return 0;
    const unsigned control = static_cast<unsigned char>(input[0]);
    merivand::setActiveCodePage((control & 1) ? merivand::CodePage::Utf8 : merivand::CodePage::ShiftJis);
    std::uint64_t bits = 0;
    for (int i = 1; i <= 8; ++i)
        bits = (bits << 8) | static_cast<unsigned char>(input[i]);
    input.remove_prefix(9);
    // Line numbers as the search run counts them: from 1, in 64 bits; bit 1
    // keeps them small, as they mostly are.
    std::int64_t lineNumber = static_cast<std::int64_t>(bits & 0x3FFFFFFFFFFFFFFFull);
    if (control & 2)
        lineNumber %= 40000;
    lineNumber += 1;
    const std::string_view directory = merivand::fuzz::takePiece(input, 255);
    const std::string_view name = merivand::fuzz::takePiece(input, 255);

    const std::string path = merivand::fullPathIn(directory, name);
    // The path is the directory, a "/" unless it ends with one, and the name.
    FUZZ_REQUIRE(path == std::string(directory) + "/" + std::string(name)
                 || path == std::string(directory) + std::string(name));

    const std::string location = merivand::formHitLocation(path, lineNumber);
    const std::string number = std::to_string(lineNumber);
    FUZZ_REQUIRE(location == path + "," + number);

    // Whole, however long: it splits back into the very path and number.
    const merivand::SplitHitLocation split = merivand::splitHitLocation(location);
    FUZZ_REQUIRE(split.path == path);
    FUZZ_REQUIRE(split.lineText == number);
    FUZZ_REQUIRE(split.commaPosition == path.size() + 1);
    if (lineNumber <= 2147483647)
        FUZZ_REQUIRE(merivand::tryStrToInt(split.lineText) == static_cast<std::int32_t>(lineNumber));

    // Any PointerFile line.
    const std::string_view line = input;
    const merivand::SplitHitLocation any = merivand::splitHitLocation(line);
    if (any.commaPosition == 0) {
        FUZZ_REQUIRE(any.path.empty() && any.lineText == line);
        FUZZ_REQUIRE(line.find(',') == std::string_view::npos);
    } else {
        FUZZ_REQUIRE(line[any.commaPosition - 1] == ',');
        FUZZ_REQUIRE(any.path + "," + any.lineText == line);
        FUZZ_REQUIRE(any.lineText.find(',') == std::string::npos);
    }
    return 0;
}
