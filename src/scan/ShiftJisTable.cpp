#include "scan/ShiftJisTable.h"

#include "platform/CharacterBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <mutex>

namespace merivand {

namespace {

// What iconv `descriptor` makes of `bytes`, when it converts them whole.
bool convertWhole(iconv_t descriptor, std::string_view bytes, std::array<char, 4>& out, std::uint8_t& size)
{
    ::iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inSize = bytes.size();
    char buffer[16];
    char* to = buffer;
    std::size_t toSize = sizeof buffer;
    const std::size_t result = ::iconv(descriptor, &in, &inSize, &to, &toSize);
    const auto made = static_cast<std::size_t>(to - buffer);
    if (result == static_cast<std::size_t>(-1) || inSize != 0 || made == 0 || made > out.size())
        return false;
    std::copy(buffer, to, out.begin());
    size = static_cast<std::uint8_t>(made);
    return true;
}

// The bytes of the character at the start of `rest` as EncodingConverter
// passes it over (its characterLength for Shift JIS).
std::size_t characterLength(std::string_view rest)
{
    const auto lead = static_cast<unsigned char>(rest[0]);
    const auto next = static_cast<unsigned char>(rest.size() > 1 ? rest[1] : 0);
    return isShiftJisLeadByte(lead) && next >= 0x40 && next != 0x7F && next <= 0xFC && rest.size() > 1 ? 2 : 1;
}

} // namespace

const ShiftJisTable* ShiftJisTable::get()
{
    static std::once_flag once;
    static std::unique_ptr<ShiftJisTable> table;
    std::call_once(once, [] {
        auto made = std::make_unique<ShiftJisTable>();
        if (made->build())
            table = std::move(made);
    });
    return table.get();
}

bool ShiftJisTable::build()
{
    const iconv_t descriptor = ::iconv_open("UTF-8", "CP932");
    if (descriptor == reinterpret_cast<iconv_t>(-1))
        return false;
    const iconv_t back = ::iconv_open("CP932", "UTF-8");
    if (back == reinterpret_cast<iconv_t>(-1)) {
        ::iconv_close(descriptor);
        return false;
    }
    // Whether `form` converts back to `bytes`.
    const auto reversible = [&](const Form& form, std::string_view bytes) {
        std::array<char, 4> again{};
        std::uint8_t size = 0;
        return form.size > 0 && convertWhole(back, std::string_view(form.bytes.data(), form.size), again, size)
            && std::string_view(again.data(), size) == bytes;
    };
    bool asciiKept = true;
    for (unsigned byte = 0; byte < 256; ++byte) {
        const char one[1] = {static_cast<char>(byte)};
        Form& form = single_[byte];
        convertWhole(descriptor, std::string_view(one, 1), form.bytes, form.size);
        form.reversible = reversible(form, std::string_view(one, 1));
        if (byte < 0x80)
            asciiKept = asciiKept && form.size == 1 && form.bytes[0] == one[0] && form.reversible;
        if (byte < 0x80 || form.size > 0)
            continue;
        for (unsigned second = 0; second < 256; ++second) {
            const char two[2] = {static_cast<char>(byte), static_cast<char>(second)};
            Form& pair = pairs_[byte - 0x80][second];
            convertWhole(descriptor, std::string_view(two, 2), pair.bytes, pair.size);
            pair.reversible = reversible(pair, std::string_view(two, 2));
        }
    }
    ::iconv_close(back);
    ::iconv_close(descriptor);
    return asciiKept;
}

// Runs of ASCII are copied as they are (ASCII maps to itself); every other
// character goes by its form, or, when it has none (or its form is not
// reversible and `onRefused` asks for reversible ones only), by
// `onRefused(at, end, to)`, which moves `at` and `to` on and says whether
// to go on.  `room` bytes are enough for the output.
template <typename OnRefused>
void ShiftJisTable::convertWith(std::string_view text, std::string& out, std::size_t room, OnRefused onRefused) const
{
    const std::size_t start = out.size();
    out.resize(start + room);
    char* to = out.data() + start;
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end) {
        const char* ascii = at;
        while (ascii + 8 <= end) {
            std::uint64_t word;
            std::memcpy(&word, ascii, 8);
            if (word & 0x8080808080808080u)
                break;
            ascii += 8;
        }
        while (ascii < end && static_cast<unsigned char>(*ascii) < 0x80)
            ++ascii;
        std::memcpy(to, at, static_cast<std::size_t>(ascii - at));
        to += ascii - at;
        at = ascii;
        if (at == end)
            break;
        const auto lead = static_cast<unsigned char>(*at);
        const Form* form = &single_[lead];
        std::size_t size = 1;
        if (form->size == 0 && at + 1 < end) {
            form = &pairs_[lead - 0x80][static_cast<unsigned char>(at[1])];
            size = 2;
        }
        if (form->size > 0 && (form->reversible || !onRefused.reversibleOnly)) {
            std::memcpy(to, form->bytes.data(), form->size);
            to += form->size;
            at += size;
        } else if (!onRefused(at, end, to)) {
            break;
        }
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}

namespace {

// What the stream does with a sequence that does not convert: the
// replacement, one character passed over.
struct PutReplacement {
    static constexpr bool reversibleOnly = false;
    std::string_view replacement;
    bool operator()(const char*& at, const char* end, char*& to) const
    {
        std::memcpy(to, replacement.data(), replacement.size());
        to += replacement.size();
        at += characterLength(std::string_view(at, static_cast<std::size_t>(end - at)));
        return true;
    }
};

struct StopThere {
    static constexpr bool reversibleOnly = true;
    bool& stopped;
    bool operator()(const char*&, const char*, char*&) const
    {
        stopped = true;
        return false;
    }
};

} // namespace

// No character's form is longer than three times its bytes, nor the
// replacement's written so.
void ShiftJisTable::convert(std::string_view text, std::string_view replacement, std::string& out) const
{
    convertWith(text, out, text.size() * std::max<std::size_t>(3, replacement.size()), PutReplacement{replacement});
}

bool ShiftJisTable::convertReversibly(std::string_view text, std::string& out) const
{
    bool stopped = false;
    convertWith(text, out, text.size() * 3, StopThere{stopped});
    return !stopped;
}

} // namespace merivand
