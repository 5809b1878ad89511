#include "scan/EncodingConverter.h"

#include "platform/CharacterBytes.h"
#include "scan/Encoding.h"
#include "scan/ShiftJisTable.h"
#include "scan/WellFormedUtf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>

namespace merivand {

namespace {

iconv_t descriptorOf(void* descriptor)
{
    return static_cast<iconv_t>(descriptor);
}

// The value iconv_open returns when it fails; it is not a null pointer.
const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

// `text` converted by `convertSome`, which converts the start of what is
// left into the room it is given and says whether the text converts so
// far; nothing once it says no.  The room is the string itself, grown
// when it is full: glibc's converters of two steps (CP932 and EUC-JP
// through UCS-4) convert again the part of their inner buffer that did not
// fit, so a small output block would make them convert much of the text
// twice.
template <typename ConvertSome>
std::optional<std::string> convertWhole(std::string_view text, ConvertSome convertSome)
{
    std::string converted(text.size() + text.size() / 2 + 64, '\0');
    const char* in = text.data();
    std::size_t inSize = text.size();
    std::size_t used = 0;
    while (inSize > 0) {
        char* out = converted.data() + used;
        std::size_t outSize = converted.size() - used;
        const bool converts = convertSome(in, inSize, out, outSize);
        used = static_cast<std::size_t>(out - converted.data());
        if (!converts)
            return std::nullopt;
        if (inSize > 0)
            converted.resize(converted.size() * 2);
    }
    converted.resize(used);
    return converted;
}

bool isAscii(std::string_view text)
{
    const char* at = text.data();
    const char* const end = at + text.size();
    std::uint64_t high = 0;
    for (; at + 8 <= end; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        high |= word;
    }
    for (; at < end; ++at)
        high |= static_cast<unsigned char>(*at);
    return (high & 0x8080808080808080u) == 0;
}

} // namespace

EncodingConverter::EncodingConverter(FileEncoding from, FileEncoding to)
    : from_(from), to_(to), descriptor_(::iconv_open(Encoding(to).converterName(), Encoding(from).converterName())),
      byTable_(from == FileEncoding::ShiftJis && to == FileEncoding::Utf8)
{
}

// Made on the first text converted: a search whose Shift JIS files hold
// no hit converts nothing, and the making takes milliseconds, which every
// thread's first such file would otherwise wait for.
const ShiftJisTable* EncodingConverter::table()
{
    if (byTable_) {
        table_ = ShiftJisTable::get();
        byTable_ = false;
    }
    return table_;
}

EncodingConverter::~EncodingConverter()
{
    if (descriptorOf(descriptor_) != kNoDescriptor)
        ::iconv_close(descriptorOf(descriptor_));
}

std::size_t EncodingConverter::characterLength(std::string_view bytes) const
{
    return std::min(Encoding(from_).characterLength(bytes), std::max<std::size_t>(bytes.size(), 1));
}

EncodingConverter::Stop EncodingConverter::step(const char*& in, std::size_t& inSize, char*& out, std::size_t& outSize)
{
    if (descriptorOf(descriptor_) == kNoDescriptor) {
        // Cannot happen with glibc's converters; the text then converts to nothing.
        in += inSize;
        inSize = 0;
        return Stop::Done;
    }
    char* from = const_cast<char*>(in);
    const std::size_t result = ::iconv(descriptorOf(descriptor_), &from, &inSize, &out, &outSize);
    // Saved at once, before another library call can change errno.
    const int error = errno;
    in = from;
    if (result != static_cast<std::size_t>(-1))
        return Stop::Done;
    if (error == E2BIG)
        return Stop::OutputFull;
    // EINVAL means the input ends inside a character, which more bytes may complete; the other
    // errors count as bytes that do not convert.
    return error == EINVAL ? Stop::Cut : Stop::Invalid;
}

void EncodingConverter::convertStream(const char*& in, std::size_t& inSize, char*& out, std::size_t& outSize,
    std::string_view replacement, bool last)
{
    while (inSize > 0) {
        const Stop stop = step(in, inSize, out, outSize);
        if (stop == Stop::Done || stop == Stop::OutputFull || (stop == Stop::Cut && !last))
            return;
        // The input still stands at the failed character, so the next call, with more room, meets
        // it again and replaces it then.
        if (outSize < replacement.size())
            return;
        std::memcpy(out, replacement.data(), replacement.size());
        out += replacement.size();
        outSize -= replacement.size();
        // A cut character at the very end is everything that is left, so one replacement stands
        // for all of it.
        const std::size_t skip = stop == Stop::Cut ? inSize : characterLength(std::string_view(in, inSize));
        in += skip;
        inSize -= skip;
        ::iconv(descriptorOf(descriptor_), nullptr, nullptr, nullptr, nullptr);
    }
}

std::string EncodingConverter::convert(std::string_view text, std::string_view replacement)
{
    if (const ShiftJisTable* table = this->table()) {
        std::string converted;
        table->convert(text, replacement, converted);
        return converted;
    }
    ::iconv(descriptorOf(descriptor_), nullptr, nullptr, nullptr, nullptr);
    return *convertWhole(text, [&](const char*& in, std::size_t& inSize, char*& out, std::size_t& outSize) {
        convertStream(in, inSize, out, outSize, replacement, true);
        return true;
    });
}

void EncodingConverter::convertInto(std::string_view text, std::string_view replacement, std::string& out)
{
    out.clear();
    if (const ShiftJisTable* table = this->table())
        table->convert(text, replacement, out);
    else
        out = convert(text, replacement);
}

std::string_view EncodingConverter::converted(std::string_view text, std::string_view replacement, std::string& out)
{
    // The table maps ASCII to itself (ShiftJisTable::get).
    if (table() && isAscii(text))
        return text;
    convertInto(text, replacement, out);
    return out;
}

std::optional<std::string> EncodingConverter::convertExactly(std::string_view text)
{
    // UTF-8 into itself: the text as it is, when it is well-formed.
    if (from_ == FileEncoding::Utf8 && to_ == FileEncoding::Utf8) {
        if (!isWellFormedUtf8(text))
            return std::nullopt;
        return std::string(text);
    }
    ::iconv(descriptorOf(descriptor_), nullptr, nullptr, nullptr, nullptr);
    return convertWhole(text, [&](const char*& in, std::size_t& inSize, char*& out, std::size_t& outSize) {
        const Stop stop = step(in, inSize, out, outSize);
        return stop != Stop::Invalid && stop != Stop::Cut;
    });
}

std::optional<std::string> EncodingConverter::convertReversibly(std::string_view text)
{
    if (const ShiftJisTable* table = this->table()) {
        std::string converted;
        if (!table->convertReversibly(text, converted))
            return std::nullopt;
        return converted;
    }
    std::optional<std::string> converted = convertExactly(text);
    if (!converted || (from_ == FileEncoding::Utf8 && to_ == FileEncoding::Utf8))
        return converted;
    const std::optional<std::string> back = EncodingConverter(to_, from_).convertExactly(*converted);
    if (!back || *back != text)
        return std::nullopt;
    return converted;
}

} // namespace merivand
