/*
 * Lists the byte forms that a fold treats as the same character, so that a search can look for
 * each of them directly. foldableCharacters produces the candidates of an encoding, formsByKey
 * groups them by the key CharacterFold::at gives them, and characterForms looks up one group. The
 * groups are kept for the life of the process and shared between threads.
 */
#include "scan/CharacterForms.h"

#include <map>
#include <mutex>
#include <unordered_map>

namespace merivand {

namespace {

// Writes at most three bytes, so codes must stay below 0x10000; those listed here end at U+FF9F.
// U+3042 becomes E3 81 82.
void appendUtf8(char32_t code, std::string& out)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Every character that a fold can make one with another, in the encoding:
// ASCII, the kana and the full- and half-width blocks (UTF-8), or the
// characters of the rows read as code points (Shift JIS); and each
// half-width letter with each mark.
std::vector<std::string> foldableCharacters(bool utf8)
{
    std::vector<std::string> all;
    const auto add = [&](std::initializer_list<char32_t> codes) {
        std::string bytes;
        for (char32_t code : codes)
            appendUtf8(code, bytes);
        all.push_back(bytes);
    };
    if (utf8) {
        for (char32_t code = 0x20; code < 0x7F; ++code)
            add({code});
        add({0x3000});
        for (char32_t code = 0x3041; code <= 0x30FF; ++code)
            add({code});
        for (char32_t code = 0xFF01; code <= 0xFF9F; ++code)
            add({code});
        for (char32_t letter = 0xFF66; letter <= 0xFF9D; ++letter)
            for (char32_t mark : {U'\uFF9E', U'\uFF9F'})
                if (voicedFullWidth(letter, mark))
                    add({letter, mark});
        return all;
    }
    // Leaves out control bytes and the bytes from 0x7F to 0xA0; 0xA1 to 0xDF are the single-byte
    // katakana and signs.
    for (int byte = 0x20; byte <= 0xDF; ++byte)
        if (byte < 0x7F || byte >= 0xA1)
            all.emplace_back(1, static_cast<char>(byte));
    for (int lead = 0x81; lead <= 0xFC; ++lead)
        if (shiftJisLeadDecoded(static_cast<unsigned char>(lead)))
            for (int second = 0x40; second <= 0xFC; ++second)
                if (second != 0x7F)
                    all.push_back({static_cast<char>(lead), static_cast<char>(second)});
    for (int letter = 0xA6; letter <= 0xDD; ++letter)
        for (int mark : {0xDE, 0xDF})
            if (voicedFullWidth(0xFF61 + (letter - 0xA1), 0xFF61 + (mark - 0xA1)))
                all.push_back({static_cast<char>(letter), static_cast<char>(mark)});
    return all;
}

using FormsByKey = std::unordered_map<char32_t, std::vector<std::string>>;

// The foldable characters by their key under `fold`'s options: made once
// for each set of options and kept, for every search to share.
const FormsByKey& formsByKey(const CharacterFold& fold)
{
    static std::mutex lock;
    static std::map<int, FormsByKey> made;
    const CharacterFold::Options& options = fold.options();
    // One bit for each option: width, kana and UTF-8 without case sensitivity give 1 + 2 + 8 = 11.
    // An option without a bit of its own would make different folds share one map.
    const int which = options.width | options.kana << 1 | options.caseSensitive << 2 | options.utf8 << 3;
    // Held while the map is filled, so a second search waits for the complete one. The reference
    // returned outlives the lock because std::map does not move its elements and a filled map is
    // not changed again.
    const std::lock_guard<std::mutex> locked(lock);
    const auto [at, added] = made.try_emplace(which);
    if (added) {
        for (std::string& bytes : foldableCharacters(options.utf8)) {
            const CharacterFold::Folded one = fold.at(bytes);
            // Without width, a letter with its mark is read as the letter alone, so the two are no
            // single form and are dropped.
            if (one.size == bytes.size())
                at->second[one.key].push_back(std::move(bytes));
        }
    }
    return at->second;
}

} // namespace

std::vector<std::string> characterForms(std::string_view typed, char32_t key, const CharacterFold& fold)
{
    std::vector<std::string> forms{std::string(typed)};
    const FormsByKey& all = formsByKey(fold);
    // A character outside the list, such as a kanji, has only its typed form. With width and kana,
    // が gives が, ガ and ｶﾞ.
    if (const auto found = all.find(key); found != all.end())
        for (const std::string& bytes : found->second)
            if (bytes != typed)
                forms.push_back(bytes);
    return forms;
}

std::vector<std::string> foldableSingleCharacters(bool utf8)
{
    std::vector<std::string> all = foldableCharacters(utf8);
    const CharacterFold plain({.utf8 = utf8});
    // The length of a letter with its mark covers the letter only, 3 of 6 bytes in UTF-8, so those
    // pairs go.
    std::erase_if(all, [&](const std::string& bytes) { return plain.length(bytes) != bytes.size(); });
    return all;
}

} // namespace merivand
