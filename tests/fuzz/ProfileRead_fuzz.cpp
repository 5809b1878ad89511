// The profile reader and the settings object's three reads on a fuzzed
// settings file.  The input is a section name, a key name (each a length
// byte and that many bytes) and then the file's text.
//
// Properties: nothing crashes or reads past a buffer; the profile reader
// gives what a plain in-memory reading of the profile rules gives; a text
// read is at most 255 bytes and is the reader's value (up to a NUL) or the
// default; names are cut at 127 bytes; the integer read is the conversion
// of the text read ("0x" taken as "$") or its default; the boolean read is
// the integer read with 1 or 0 as default, compared with 0.

#include "FuzzCheck.h"

#include "platform/CodePage.h"
#include "platform/ProfileFile.h"
#include "platform/StrToInt.h"
#include "settings/TIniFile.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using merivand::isLeadByte;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\x1A';
}

std::string_view trimmed(std::string_view s, bool left, bool right)
{
    while (left && !s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (right && !s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A name in the form in which two names that match are equal: ASCII letters
// lowered, double-byte characters kept whole.
std::string folded(std::string_view name)
{
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (isLeadByte(c) && i + 1 < name.size()) {
            out += name[i];
            out += name[++i];
            out += '\x01'; // keeps a pair apart from the same two bytes read singly
        } else {
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c);
        }
    }
    return out;
}

// The closing "]" of a header line: the last one that is not the second
// byte of a double-byte character.
std::optional<std::size_t> closingBracket(std::string_view line)
{
    std::optional<std::size_t> at;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (isLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size())
            ++i;
        else if (line[i] == ']')
            at = i;
    }
    return at;
}

std::optional<std::string> referenceRead(std::string_view text, std::string_view section, std::string_view key)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    const std::string wantedSection = folded(trimmed(section, true, true));
    const std::string wantedKey = folded(trimmed(key, true, true));

    enum { Before, Inside, After } where = Before;
    for (std::string_view raw : lines) {
        std::string_view line = trimmed(raw, true, true);
        if (line.empty())
            continue;
        if (line.front() == '[') {
            if (auto close = closingBracket(line)) {
                if (where == Inside)
                    where = After;
                else if (where == Before && folded(trimmed(line.substr(1, *close - 1), true, true)) == wantedSection)
                    where = Inside;
                continue;
            }
        }
        if (where != Inside)
            continue;
        std::size_t equals = line.find('=');
        std::string_view name = equals == std::string_view::npos ? line : trimmed(line.substr(0, equals), false, true);
        if (folded(name) != wantedKey)
            continue;
        if (equals == std::string_view::npos)
            return std::nullopt;
        std::string_view value = trimmed(line.substr(equals + 1), true, false);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::string(value);
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const merivand::fuzz::ScratchFile file;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string section(merivand::fuzz::takePiece(input, 200));
    const std::string key(merivand::fuzz::takePiece(input, 200));
    file.write(input);

    const std::optional<std::string> raw = merivand::readProfileString(file.path(), section, key);
    const std::optional<std::string> expected = referenceRead(input, section, key);
    FUZZ_REQUIRE(raw == expected);

    const merivand::TIniFile settings(file.path());
    const merivand::ShortString text = settings.readString(section, key, "Error");
    FUZZ_REQUIRE(text.size() <= 255);

    // Names reach the reader cut at 127 bytes.
    const std::optional<std::string> cutRead =
        merivand::readProfileString(file.path(), std::string_view(section).substr(0, 127),
                                    std::string_view(key).substr(0, 127));
    if (!cutRead) {
        FUZZ_REQUIRE(text == std::string_view("Error"));
    } else {
        std::string_view value(*cutRead);
        value = value.substr(0, value.find('\0'));
        FUZZ_REQUIRE(text == value.substr(0, 255));
    }

    std::string numberText = settings.readString(section, key, "").bytes();
    if (numberText.size() >= 2 && numberText[0] == '0' && (numberText[1] == 'x' || numberText[1] == 'X'))
        numberText.replace(0, 2, "$");
    const std::optional<std::int32_t> converted = merivand::tryStrToInt(numberText);
    for (std::int32_t fallback : {0, 1, -7, 2147483647}) {
        FUZZ_REQUIRE(settings.readInteger(section, key, fallback) == converted.value_or(fallback));
    }
    FUZZ_REQUIRE(settings.readBool(section, key, true) == (converted.value_or(1) != 0));
    FUZZ_REQUIRE(settings.readBool(section, key, false) == (converted.value_or(0) != 0));
    return 0;
}
