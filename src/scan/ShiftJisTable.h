#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace merivand {

// Shift JIS (CP932) to UTF-8 by table: what iconv makes of every one- and
// two-byte sequence, asked once, so that a hit line is converted without a
// call into iconv for each of its pieces.  The result is exactly iconv's
// with EncodingConverter's replacement rule: a sequence iconv refuses
// becomes the replacement and one character (EncodingConverter::
// characterLength) is passed over; a lead byte cut off by the end of the
// text is replaced.
class ShiftJisTable {
public:
    // The table, made on first use (thread-safe); nullptr where iconv has
    // no CP932 or maps ASCII to anything but itself.
    static const ShiftJisTable* get();

    // Appends `text` converted to `out`.
    void convert(std::string_view text, std::string_view replacement, std::string& out) const;
    // Appends `text` converted to `out` when every character of it converts
    // and iconv turns its UTF-8 form back into the very same bytes (of
    // CP932's characters with two codes, such as the NEC and IBM forms of
    // one kanji, only the one iconv writes does); false otherwise.
    bool convertReversibly(std::string_view text, std::string& out) const;

private:
    // The UTF-8 form of one sequence: up to 4 bytes, size 0 for one iconv
    // refuses.
    struct Form {
        std::array<char, 4> bytes{};
        std::uint8_t size = 0;
        bool reversible = false; // iconv writes the form back as the same bytes
    };

    bool build();
    template <typename OnRefused>
    void convertWith(std::string_view text, std::string& out, std::size_t room, OnRefused onRefused) const;

    std::array<Form, 256> single_{};
    // Two-byte sequences by lead (0x80 to 0xFF) and second byte.
    std::array<std::array<Form, 256>, 128> pairs_{};
};

} // namespace merivand
