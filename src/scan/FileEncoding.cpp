#include "scan/FileEncoding.h"

#include "platform/CharacterBytes.h"
#include "scan/PlainUtf16.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace merivand {

namespace {

bool startsWith(std::string_view bytes, std::string_view prefix)
{
    return bytes.substr(0, prefix.size()) == prefix;
}

// Characters from 0x80 on that are enough to decide: past them an encoding
// that is still valid is taken without reading on.  Text in any of the
// other encodings fails each test within its first few characters.
constexpr std::size_t kEnough = 1024;

unsigned char byteAt(std::string_view bytes, std::size_t i)
{
    return static_cast<unsigned char>(bytes[i]);
}

// The first byte from 0x80 on, or the size when there is none; eight bytes
// at a time, as most files begin with long runs of ASCII.
std::size_t firstHighByte(std::string_view bytes)
{
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080ull)
            break;
    }
    while (i < bytes.size() && byteAt(bytes, i) < 0x80)
        ++i;
    return i;
}

// A well-formed UTF-8 sequence cut off at the end of the bytes seen: its
// lead and the bytes after it fit the start of one.
bool isUtf8Start(std::string_view rest)
{
    const unsigned char lead = byteAt(rest, 0);
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
        : lead >= 0xF0 && lead <= 0xF4                       ? 4
                                                             : 0;
    if (length == 0 || rest.size() >= length)
        return false;
    // Completed with the smallest continuation bytes the lead allows.
    std::string completed(rest);
    while (completed.size() < length)
        completed += static_cast<char>(completed.size() == 1 && lead == 0xE0 ? 0xA0
                : completed.size() == 1 && lead == 0xF0                       ? 0x90
                                                                              : 0x80);
    return wellFormedUtf8Length(completed) == length;
}

bool isUtf8(std::string_view bytes, bool wholeFile)
{
    std::size_t i = firstHighByte(bytes);
    for (std::size_t sequences = 0; i < bytes.size() && sequences < kEnough;) {
        const std::size_t length = wellFormedUtf8Length(bytes.substr(i));
        if (length == 0)
            return !wholeFile && isUtf8Start(bytes.substr(i));
        i += length;
        if (length == 1)
            i += firstHighByte(bytes.substr(i));
        else
            ++sequences;
    }
    return true;
}

bool isShiftJisTrail(unsigned char byte)
{
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// CP932's lead bytes that begin characters it defines: 0x85, 0x86, 0xEB,
// 0xEC and 0xEF begin none, and of 0xFC only the trails up to 0x4B.
bool isCp932Pair(unsigned char lead, unsigned char trail)
{
    if (lead == 0x85 || lead == 0x86 || lead == 0xEB || lead == 0xEC || lead == 0xEF)
        return false;
    return isShiftJisTrail(trail) && (lead != 0xFC || trail <= 0x4B);
}

// A half-width katakana that a voiced (ﾞ, 0xDE) or semi-voiced (ﾟ, 0xDF)
// sound mark follows and that takes it: ｳ, ｶ to ﾄ, ﾊ to ﾎ.
bool takesVoicedMark(unsigned char kana, unsigned char mark)
{
    const bool ha = kana >= 0xCA && kana <= 0xCE;
    return (mark == 0xDE && (kana == 0xB3 || (kana >= 0xB6 && kana <= 0xC4) || ha)) || (mark == 0xDF && ha);
}

struct Reading {
    bool valid = true;
    bool onlyHalfWidthKana = true; // Shift JIS: every byte >= 0x80 is 0xA1-0xDF
    std::size_t voiced = 0;        // Shift JIS: half-width kana with a voiced sound mark after them
    std::size_t characters = 0;    // characters from 0x80 on (EUC-JP: of two or three bytes)
    std::size_t kana = 0;          // EUC-JP: of those, kana and punctuation (rows 1, 4, 5)
};

Reading readShiftJis(std::string_view bytes, bool wholeFile)
{
    Reading reading;
    for (std::size_t i = 0; i < bytes.size() && reading.characters < kEnough; ++i) {
        const unsigned char byte = byteAt(bytes, i);
        if (byte < 0x80) {
            i += firstHighByte(bytes.substr(i)) - 1; // on to the byte before the next high one
            continue;
        }
        ++reading.characters;
        if (byte >= 0xA1 && byte <= 0xDF && i + 1 < bytes.size())
            reading.voiced += takesVoicedMark(byte, byteAt(bytes, i + 1));
        if (byte >= 0xA1 && byte <= 0xDF)
            continue;
        reading.onlyHalfWidthKana = false;
        if (!isShiftJisLeadByte(byte) || (i + 1 == bytes.size() && wholeFile))
            return {.valid = false};
        if (i + 1 < bytes.size() && !isCp932Pair(byte, byteAt(bytes, i + 1)))
            return {.valid = false};
        ++i;
    }
    return reading;
}

bool isEucByte(unsigned char byte)
{
    return byte >= 0xA1 && byte <= 0xFE;
}

Reading readEucJp(std::string_view bytes, bool wholeFile)
{
    Reading reading;
    for (std::size_t i = 0; i < bytes.size() && reading.characters < kEnough; ++i) {
        const unsigned char byte = byteAt(bytes, i);
        if (byte < 0x80) {
            i += firstHighByte(bytes.substr(i)) - 1;
            continue;
        }
        // The bytes that follow the lead: half-width katakana after 0x8E,
        // JIS X 0212 after 0x8F, JIS X 0208 after 0xA1-0xFE.
        const std::size_t follow = byte == 0x8F ? 2 : 1;
        if (byte != 0x8E && byte != 0x8F && !isEucByte(byte))
            return {.valid = false};
        for (std::size_t k = 1; k <= follow; ++k) {
            if (i + k >= bytes.size()) {
                if (wholeFile)
                    return {.valid = false};
                break;
            }
            const unsigned char next = byteAt(bytes, i + k);
            if (byte == 0x8E ? !(next >= 0xA1 && next <= 0xDF) : !isEucByte(next))
                return {.valid = false};
        }
        ++reading.characters;
        reading.kana += byte == 0xA1 || byte == 0xA4 || byte == 0xA5;
        i += follow;
    }
    return reading;
}

// A file this short (its bytes from the first high one on) that is valid
// in several encodings is told by the characters each reading gives.
constexpr std::size_t kShortFile = 32;

// A character that a UTF-8 reading of a short Japanese file gives by
// chance rather than by intent: C1 controls (U+0080-U+009F), the Latin
// letters beyond Latin-1, the IPA and the combining marks (U+0100-U+036F),
// the Coptic letters of the Greek block (U+03E2-U+03FF), and the scripts
// from Armenian to NKo (U+0530-U+07FF): two-byte sequences that are kanji
// of EUC-JP (物, CA AA, is U+02AA).  The Latin-1 letters and signs (é, ¥,
// £), Greek and Cyrillic are not rare: a short file of them stays UTF-8.
bool isRareUtf8Character(unsigned code)
{
    return (code >= 0x80 && code <= 0x9F) || (code >= 0x100 && code <= 0x36F) || (code >= 0x3E2 && code <= 0x3FF)
        || (code >= 0x530 && code <= 0x7FF);
}

bool holdsRareUtf8Character(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = std::max<std::size_t>(wellFormedUtf8Length(bytes.substr(i)), 1);
        if (length == 2 && isRareUtf8Character((byteAt(bytes, i) & 0x1Fu) << 6 | (byteAt(bytes, i + 1) & 0x3Fu)))
            return true;
        i += length;
    }
    return false;
}

FileEncoding shiftJisOrEucJp(std::string_view bytes, bool wholeFile)
{
    const Reading shiftJis = readShiftJis(bytes, wholeFile);
    const Reading eucJp = readEucJp(bytes, wholeFile);
    if (shiftJis.valid && eucJp.valid)
        return shiftJis.onlyHalfWidthKana && shiftJis.voiced > 0 && eucJp.kana * 2 < eucJp.characters
            ? FileEncoding::ShiftJis
            : FileEncoding::EucJp;
    if (shiftJis.valid)
        return FileEncoding::ShiftJis;
    if (eucJp.valid)
        return FileEncoding::EucJp;
    return FileEncoding::AsIs;
}

// Whether 7-bit bytes hold an escape sequence of ISO-2022-JP that switches
// to a Japanese character set (a NUL says they are no text).
bool switchesToJapanese(std::string_view bytes)
{
    if (bytes.find('\0') != std::string_view::npos)
        return false;
    for (std::size_t at = bytes.find('\x1B'); at != std::string_view::npos; at = bytes.find('\x1B', at + 1)) {
        const std::string_view sequence = bytes.substr(at + 1, 3);
        if (sequence.starts_with("$@") || sequence.starts_with("$B") || sequence.starts_with("(I"))
            return true;
        if (sequence.size() == 3 && sequence.starts_with("$(") && std::string_view("DOPQ").find(sequence[2]) != std::string_view::npos)
            return true;
    }
    return false;
}

} // namespace

Detection detectEncoding(std::string_view start, bool wholeFile)
{
    if (startsWith(start, "\xEF\xBB\xBF"))
        return {FileEncoding::Utf8, 3};
    if (startsWith(start, "\xFF\xFE"))
        return {FileEncoding::Utf16Le, 2};
    if (startsWith(start, "\xFE\xFF"))
        return {FileEncoding::Utf16Be, 2};
    if (const std::optional<FileEncoding> utf16 = plainUtf16Encoding(start, wholeFile))
        return {*utf16, 0};
    const std::size_t high = firstHighByte(start);
    if (high == start.size())
        return {switchesToJapanese(start) ? FileEncoding::Iso2022Jp : FileEncoding::AsIs, 0};
    // Only the bytes from the first high one on can tell encodings apart.
    const std::string_view rest = start.substr(high);
    if (isUtf8(rest, wholeFile)) {
        // A short file that reads as rare characters in UTF-8 and as Japanese
        // in Shift JIS or EUC-JP is taken for the Japanese.
        if (wholeFile && rest.size() <= kShortFile && holdsRareUtf8Character(rest))
            if (const FileEncoding japanese = shiftJisOrEucJp(rest, wholeFile); japanese != FileEncoding::AsIs)
                return {japanese, 0};
        return {FileEncoding::Utf8, 0};
    }
    return {shiftJisOrEucJp(rest, wholeFile), 0};
}

bool looksBinary(std::string_view start, bool wholeFile)
{
    return !startsWith(start, "\xFF\xFE") && !startsWith(start, "\xFE\xFF")
        && start.find('\0') != std::string_view::npos && !plainUtf16Encoding(start, wholeFile);
}

const char* iconvName(FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::AsIs:
        return nullptr;
    case FileEncoding::Utf8:
        return "UTF-8";
    case FileEncoding::ShiftJis:
        return "CP932";
    case FileEncoding::EucJp:
        // The Microsoft form, whose characters map as CP932's do (～, −).
        return "EUC-JP-MS";
    case FileEncoding::Utf16Le:
        return "UTF-16LE";
    case FileEncoding::Utf16Be:
        return "UTF-16BE";
    case FileEncoding::Iso2022Jp:
        // With JIS X 0212 and the half-width katakana of ESC ( I.
        return "ISO-2022-JP-2";
    }
    return nullptr;
}

} // namespace merivand
