#include "platform/CodePage.h"

#include "platform/CharacterBytes.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace merivand {

namespace {

std::atomic<CodePage> activePage{CodePage::ShiftJis};

// What to do with input that does not convert.
enum class OnInvalid {
    Fail,       // the whole conversion gives nothing
    Replace,    // the bad bytes become one replacement text
};

// One iconv descriptor, opened on first use and kept for the process.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(::iconv_open(to, from))
    {
        std::string ascii;
        for (char c = 1; c < 0x7F; ++c)
            ascii += c;
        ascii += '\x7F';
        keepsAscii_ = convertEach(ascii, OnInvalid::Fail, {}, [](std::string_view) { return std::size_t{1}; }) == ascii;
    }
    ~Converter()
    {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            ::iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Whether `input` is ASCII, without 0 bytes, that converts to itself.
    bool keepsAscii(std::string_view input) const
    {
        return keepsAscii_ && std::all_of(input.begin(), input.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte >= 1 && byte <= 0x7F;
        });
    }

    // Converts `input`.  At a sequence that does not convert, `badLength`
    // tells how many input bytes to skip, and `replacement` is put out in
    // their place (OnInvalid::Replace) or the result is nothing (Fail).
    template <typename BadLength>
    std::optional<std::string> convert(std::string_view input, OnInvalid onInvalid, std::string_view replacement,
                                       BadLength badLength)
    {
        // Most names and texts are ASCII, which both code pages hold byte
        // for byte; those need not wait on the one converter every thread
        // shares (the search run names each file through it).
        if (keepsAscii(input))
            return std::string(input);
        return convertEach(input, onInvalid, replacement, badLength);
    }

private:
    // Converts `input` through iconv, one sequence after the other.
    template <typename BadLength>
    std::optional<std::string> convertEach(std::string_view input, OnInvalid onInvalid, std::string_view replacement,
                                           BadLength badLength)
    {
        std::lock_guard lock(mutex_);
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return std::nullopt;
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string output;
        char block[256];
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        while (inLeft > 0) {
            char* out = block;
            std::size_t outLeft = sizeof block;
            const std::size_t result = ::iconv(cd_, &in, &inLeft, &out, &outLeft);
            const int error = errno;
            output.append(block, static_cast<std::size_t>(out - block));
            if (result != static_cast<std::size_t>(-1))
                continue;
            if (error == E2BIG)
                continue;
            // EILSEQ or EINVAL (a sequence cut off by the end of the input).
            if (onInvalid == OnInvalid::Fail)
                return std::nullopt;
            const std::size_t skip = std::min(inLeft, std::max<std::size_t>(1, badLength(std::string_view(in, inLeft))));
            in += skip;
            inLeft -= skip;
            output.append(replacement);
            ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return output;
    }

    iconv_t cd_;
    std::mutex mutex_;
    bool keepsAscii_ = false; // every byte from 1 to 0x7F converts to itself
};

Converter& shiftJisToUtf8()
{
    static Converter converter("UTF-8", "CP932");
    return converter;
}

Converter& utf8ToShiftJis()
{
    static Converter converter("CP932", "UTF-8");
    return converter;
}

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD"; // U+FFFD

bool isShiftJisTrailByte(unsigned char byte)
{
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// A Shift JIS character that does not decode: a lead byte with a fitting
// second byte is one unknown character; any other byte is one on its own.
std::size_t badShiftJisLength(std::string_view rest)
{
    if (isShiftJisLeadByte(static_cast<unsigned char>(rest[0])) && rest.size() >= 2 && isShiftJisTrailByte(static_cast<unsigned char>(rest[1])))
        return 2;
    return 1;
}

// A UTF-8 character that has no Shift JIS form, or bytes that are no UTF-8:
// the whole character is skipped, or one bad byte.
std::size_t badUtf8Length(std::string_view rest)
{
    return utf8CharacterLength(rest);
}

// UTF-8 with every ill-formed byte replaced.
std::string sanitisedUtf8(std::string_view text, std::string_view replacement)
{
    std::string output;
    output.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = wellFormedUtf8Length(text);
        if (length == 0) {
            output.append(replacement);
            text.remove_prefix(1);
        } else {
            output.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return output;
}

} // namespace

CodePage activeCodePage()
{
    return activePage.load();
}

void setActiveCodePage(CodePage page)
{
    activePage.store(page);
}

CodePage codePageFromNumber(long number)
{
    return number == 65001 ? CodePage::Utf8 : CodePage::ShiftJis;
}

bool isLeadByte(unsigned char byte)
{
    return activeCodePage() != CodePage::Utf8 && isShiftJisLeadByte(byte);
}

std::string toDisplayUtf8(std::string_view programBytes)
{
    if (activeCodePage() == CodePage::Utf8)
        return sanitisedUtf8(programBytes, kReplacementCharacter);
    auto text = shiftJisToUtf8().convert(programBytes, OnInvalid::Replace, kReplacementCharacter, badShiftJisLength);
    return text ? *std::move(text) : sanitisedUtf8(programBytes, kReplacementCharacter);
}

std::string fromDisplayUtf8(std::string_view utf8)
{
    if (activeCodePage() == CodePage::Utf8)
        return sanitisedUtf8(utf8, "?");
    auto bytes = utf8ToShiftJis().convert(utf8, OnInvalid::Replace, "?", badUtf8Length);
    return bytes ? *std::move(bytes) : std::string();
}

std::optional<std::string> firstCharacterWithoutForm(std::string_view utf8)
{
    if (activeCodePage() == CodePage::Utf8)
        return std::nullopt;
    while (!utf8.empty()) {
        const std::string_view character = utf8.substr(0, utf8CharacterLength(utf8));
        utf8.remove_prefix(character.size());
        if (!utf8ToShiftJis().convert(character, OnInvalid::Fail, {}, badUtf8Length))
            return std::string(character);
    }
    return std::nullopt;
}

std::optional<std::string> toHostName(std::string_view programBytes)
{
    // No host name can hold a NUL byte.
    if (programBytes.find('\0') != std::string_view::npos)
        return std::nullopt;
    // With the UTF-8 code page program names are host names, byte for byte.
    if (activeCodePage() == CodePage::Utf8)
        return std::string(programBytes);
    return shiftJisToUtf8().convert(programBytes, OnInvalid::Fail, {}, badShiftJisLength);
}

std::optional<std::string> fromHostName(std::string_view hostName)
{
    if (hostName.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (activeCodePage() == CodePage::Utf8)
        return std::string(hostName);
    // An ASCII name, the most common, converts to itself both ways: it needs
    // no round trip (a listing asks this of every name).
    if (utf8ToShiftJis().keepsAscii(hostName) && shiftJisToUtf8().keepsAscii(hostName))
        return std::string(hostName);
    auto bytes = utf8ToShiftJis().convert(hostName, OnInvalid::Fail, {}, badUtf8Length);
    if (!bytes)
        return std::nullopt;
    // Some characters convert one way only ("¥" becomes the byte 0x5C, which
    // reads back as "\"): such a name would open some other file, or none.
    const auto back = shiftJisToUtf8().convert(*bytes, OnInvalid::Fail, {}, badShiftJisLength);
    if (!back || *back != hostName)
        return std::nullopt;
    return bytes;
}

std::string programPathBytes(std::string_view hostPath)
{
    if (std::optional<std::string> bytes = fromHostName(hostPath))
        return *bytes;
    return fromDisplayUtf8(hostPath);
}

std::string programText(std::string_view utf8Literal)
{
    if (activeCodePage() == CodePage::Utf8)
        return std::string(utf8Literal);
    return fromDisplayUtf8(utf8Literal);
}

} // namespace merivand
