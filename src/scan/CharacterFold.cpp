/*
 * Turns the character at the front of some bytes into a key, so that characters the options treat
 * as one get equal keys. The method at decodes one character, joins a half-width letter with a
 * following voiced mark where width is on, and passes the result through fold. Shift JIS pairs go
 * through a table shared by all folds, filled once through iconv; a pair without a code point
 * there is keyed by its bytes.
 */
#include "scan/CharacterFold.h"

#include "platform/CharacterBytes.h"
#include "scan/Encoding.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <memory>
#include <string>

namespace merivand {

namespace {

// The top bit lies above U+10FFFF, so a raw key equals no code point, and no range in fold touches
// it. Double-byte pairs without a code point use it too: 88 9F becomes 0x8000889F.
constexpr char32_t kRawByte = 0x80000000; // a key of a byte that begins no character
constexpr char32_t kVoicedMark = 0xFF9E;
constexpr char32_t kSemiVoicedMark = 0xFF9F;

// U+FF61 to U+FF9F in order.
constexpr std::array<char16_t, 63> kFullWidthOfHalf = {u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ',
    u'ェ', u'ォ', u'ャ', u'ュ', u'ョ', u'ッ', u'ー', u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ',
    u'サ', u'シ', u'ス', u'セ', u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ', u'ネ', u'ノ', u'ハ', u'ヒ',
    u'フ', u'ヘ', u'ホ', u'マ', u'ミ', u'ム', u'メ', u'モ', u'ヤ', u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ',
    u'ン', u'゛', u'゜'};

// The Unicode code point of a Shift JIS double-byte character of a row
// the fold decodes (shiftJisLeadDecoded), by lead (0x80 to 0xFF) and second
// byte; 0 for a pair with none.  Asked of iconv for those rows alone on
// first use.
class ShiftJisCodes {
public:
    static const ShiftJisCodes& get()
    {
        static const ShiftJisCodes codes;
        return codes;
    }
    char32_t of(unsigned char lead, unsigned char second) const { return codes_[(lead - 0x80) * 256 + second]; }

private:
    ShiftJisCodes() : codes_(std::make_unique<char32_t[]>(128 * 256))
    {
        // The table starts out as zeros, so if the converter cannot be opened every double-byte
        // pair keeps its bytes as its key.
        const iconv_t descriptor = ::iconv_open("UTF-32LE", "CP932");
        if (descriptor == reinterpret_cast<iconv_t>(-1))
            return;
        // A row that fails as a whole is asked again pair by pair, which overwrites whatever
        // decodeRow had already stored for it.
        for (int lead = 0x81; lead <= 0xFC; ++lead)
            if (shiftJisLeadDecoded(static_cast<unsigned char>(lead)) && !decodeRow(descriptor, lead))
                for (int second = 0x40; second <= 0xFC; ++second)
                    codes_[(lead - 0x80) * 256 + second] = decodeOne(descriptor, lead, second);
        ::iconv_close(descriptor);
    }

    static char32_t codeOf(const unsigned char* utf32)
    {
        const char32_t code = utf32[0] | utf32[1] << 8 | utf32[2] << 16 | static_cast<char32_t>(utf32[3]) << 24;
        return code < 0x80 ? 0 : code;
    }

    // The pairs of one row (second bytes 0x40 to 0xFC) in as few calls as
    // it takes, a pair iconv refuses passed over; false where a pair did
    // not come out as one code point, to be asked pair by pair instead.
    bool decodeRow(iconv_t descriptor, int lead)
    {
        constexpr std::size_t kPairs = 0xFC - 0x40 + 1;
        char pairs[2 * kPairs];
        for (std::size_t i = 0; i < kPairs; ++i) {
            pairs[2 * i] = static_cast<char>(lead);
            pairs[2 * i + 1] = static_cast<char>(0x40 + i);
        }
        unsigned char out[4 * kPairs];
        // Each round converts up to the first refused pair, stores what came out and resumes
        // behind that pair. If the pair at index 63 (second byte 0x7F) is refused, the round
        // stores 63 codes, sets entry 63 to 0 and goes on at index 64.
        for (std::size_t done = 0; done < kPairs;) {
            char* in = pairs + 2 * done;
            char* to = reinterpret_cast<char*>(out);
            std::size_t inSize = 2 * (kPairs - done);
            std::size_t toSize = sizeof out;
            ::iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
            const std::size_t result = ::iconv(descriptor, &in, &inSize, &to, &toSize);
            const auto taken = static_cast<std::size_t>(in - (pairs + 2 * done));
            const std::size_t made = (sizeof out - toSize) / 4;
            // Codes are matched to pairs by position alone, so one pair that gave two code points,
            // or a stop in the middle of a pair, would shift every later entry of the row.
            if (taken % 2 != 0 || made != taken / 2)
                return false;
            for (std::size_t k = 0; k < made; ++k)
                codes_[(lead - 0x80) * 256 + 0x40 + done + k] = codeOf(out + 4 * k);
            done += made;
            if (result == static_cast<std::size_t>(-1)) {
                // Only a refused or incomplete pair may be skipped; after any other error the
                // position says nothing about the pair itself.
                if (errno != EILSEQ && errno != EINVAL)
                    return false;
                codes_[(lead - 0x80) * 256 + 0x40 + done] = 0; // refused
                ++done;
            }
        }
        return true;
    }

    // The one code point iconv makes of the pair, else 0 (also for ASCII:
    // a pair is never an ASCII character).
    static char32_t decodeOne(iconv_t descriptor, int lead, int second)
    {
        char pair[2] = {static_cast<char>(lead), static_cast<char>(second)};
        // Room for two code points, so that a pair that makes two is seen by its size and gets 0.
        unsigned char out[8];
        char* in = pair;
        char* to = reinterpret_cast<char*>(out);
        std::size_t inSize = 2;
        std::size_t toSize = sizeof out;
        ::iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
        if (::iconv(descriptor, &in, &inSize, &to, &toSize) == static_cast<std::size_t>(-1) || inSize != 0
            || toSize != sizeof out - 4)
            return 0;
        return codeOf(out);
    }

    std::unique_ptr<char32_t[]> codes_;
};

char32_t decodeUtf8(std::string_view bytes, std::size_t size)
{
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[i])); };
    if (size == 1)
        return byte(0) < 0x80 ? byte(0) : kRawByte | byte(0);
    // The shift leaves the payload bits of the first byte: 0x1F for size 2, 0x0F for 3, 0x07 for
    // 4. E3 82 AC gives 3, then 0xC2, then 0x30AC. The size must come from utf8CharacterLength, as
    // nothing is checked here.
    char32_t code = byte(0) & (0xFF >> (size + 1));
    for (std::size_t i = 1; i < size; ++i)
        code = (code << 6) | (byte(i) & 0x3F);
    return code;
}

bool isHalfWidthKana(char32_t code)
{
    return code >= 0xFF61 && code <= 0xFF9F;
}

} // namespace

char32_t fullWidthKana(char32_t halfWidth)
{
    // The caller must pass U+FF61 to U+FF9F, since the index is not checked. U+FF76 is index 21,
    // カ.
    return kFullWidthOfHalf[halfWidth - 0xFF61];
}

char32_t voicedFullWidth(char32_t halfWidth, char32_t mark)
{
    const bool voiced = mark == kVoicedMark;
    // In Unicode the voiced letter follows its plain one, and in the ハ row the semi-voiced one
    // comes next: ハ U+30CF, バ U+30D0, パ U+30D1. The カ to ト range has no semi-voiced letters, hence
    // 0 there.
    if ((halfWidth >= 0xFF76 && halfWidth <= 0xFF84) || (halfWidth >= 0xFF8A && halfWidth <= 0xFF8E))
        return voiced || halfWidth >= 0xFF8A ? fullWidthKana(halfWidth) + (voiced ? 1 : 2) : 0;
    if (!voiced)
        return 0;
    switch (halfWidth) {
    case 0xFF73: return U'ヴ';
    case 0xFF9C: return U'ヷ';
    case 0xFF66: return U'ヺ';
    default: return 0;
    }
}

CharacterFold::CharacterFold(const Options& options) : options_(options)
{
    // Fills the shared table now, so that no search pays for it at its first double-byte
    // character.
    if (!options_.utf8)
        ShiftJisCodes::get();
}

// One character of the encoding as a code point (a byte that begins none
// as a raw key).
CharacterFold::Folded CharacterFold::decode(std::string_view bytes) const
{
    if (options_.utf8) {
        const std::size_t size = utf8CharacterLength(bytes);
        return {decodeUtf8(bytes, size), size};
    }
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80)
        return {lead, 1};
    // Single-byte katakana follow the order of the Unicode block: B6 is 0xFF61 + 0x15 = U+FF76.
    if (lead >= 0xA1 && lead <= 0xDF)
        return {static_cast<char32_t>(0xFF61 + (lead - 0xA1)), 1};
    const std::size_t size = Encoding::shiftJis().characterLength(bytes);
    if (size == 2) {
        const char32_t code =
            shiftJisLeadDecoded(lead) ? ShiftJisCodes::get().of(lead, static_cast<unsigned char>(bytes[1])) : 0;
        return {code != 0 ? code : kRawByte | (lead << 8) | static_cast<unsigned char>(bytes[1]), 2};
    }
    return {kRawByte | lead, 1};
}

std::size_t CharacterFold::length(std::string_view bytes) const
{
    if (options_.utf8)
        return utf8CharacterLength(bytes);
    // Must split the bytes as decode does, or the two would disagree on where the next character
    // begins.
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80 || (lead >= 0xA1 && lead <= 0xDF))
        return 1;
    return Encoding::shiftJis().characterLength(bytes) == 2 ? 2 : 1;
}

char32_t CharacterFold::fold(char32_t code) const
{
    // Width comes before case, because ａ (U+FF41) must first become a (0x61) to be raised to A
    // (0x41).
    if (options_.width) {
        if (code >= 0xFF01 && code <= 0xFF5E)
            code -= 0xFEE0;
        else if (code == 0x3000)
            code = U' ';
        else if (isHalfWidthKana(code))
            code = fullWidthKana(code);
    }
    if (options_.kana) {
        if (code >= 0x3041 && code <= 0x3096)
            code += 0x60;
        else if (code == 0x309D || code == 0x309E)
            code += 0x60;
    }
    if (!options_.caseSensitive && code >= U'a' && code <= U'z')
        code -= 0x20;
    return code;
}

CharacterFold::Folded CharacterFold::at(std::string_view bytes) const
{
    Folded one = decode(bytes);
    // In Shift JIS, B6 DE decodes to U+FF76 and U+FF9E and yields ガ with size 2. Where the letter
    // takes no such mark, as in ｱﾞ, the letter is returned alone and the mark is left as the next
    // character. The size test keeps decode from being given empty bytes.
    if (options_.width && isHalfWidthKana(one.key) && one.size < bytes.size()) {
        const Folded mark = decode(bytes.substr(one.size));
        if (mark.key == kVoicedMark || mark.key == kSemiVoicedMark) {
            if (const char32_t voiced = voicedFullWidth(one.key, mark.key))
                return {fold(voiced), one.size + mark.size};
        }
    }
    one.key = fold(one.key);
    return one;
}

} // namespace merivand
