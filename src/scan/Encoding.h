#pragma once

#include "platform/CodePage.h"
#include "scan/FileEncoding.h"

#include <cstddef>
#include <string_view>

namespace merivand {

// One text encoding as every part that handles its bytes needs it, in one
// place: the converter's name for it, how long its characters are and
// where they begin, whether its bytes are searched as they stand or
// through their UTF-8 form, and how the pattern engine reads the bytes
// searched.  The rules of a run carry the program's own (SearchRules::
// encoding); a file read in its own encoding has its own beside it.
class Encoding {
public:
    constexpr explicit Encoding(FileEncoding id) : id_(id) {}
    static constexpr Encoding shiftJis() { return Encoding(FileEncoding::ShiftJis); }
    static constexpr Encoding utf8() { return Encoding(FileEncoding::Utf8); }
    // The encoding of a code page's bytes.
    static constexpr Encoding ofCodePage(CodePage page) { return page == CodePage::Utf8 ? utf8() : shiftJis(); }

    constexpr FileEncoding id() const { return id_; }
    // iconv's name for it (nullptr for AsIs: bytes searched as they are).
    const char* converterName() const { return iconvName(id_); }
    // Whether its bytes are searched as they stand (UTF-8, Shift JIS, AsIs)
    // or through their UTF-8 form (EUC-JP, UTF-16), whose lines and ASCII
    // letters are its own.
    constexpr bool searchedNatively() const { return !isReadAsUtf8(id_); }
    // Whether the characters of the bytes searched are UTF-8's, else Shift
    // JIS's: where a piece of a line is cut, where the whole-character and
    // whole-word tests find boundaries.
    constexpr bool searchesUtf8() const { return id_ == FileEncoding::Utf8 || !searchedNatively(); }
    // The encoding the pattern engine reads the bytes searched in.
    constexpr FileEncoding patternEncoding() const
    {
        return searchesUtf8() ? FileEncoding::Utf8 : FileEncoding::ShiftJis;
    }
    // The bytes of the character of its own (not its UTF-8 form) that
    // begins `bytes`: at least 1, a byte that begins none standing alone.
    std::size_t characterLength(std::string_view bytes) const;
    // Whether a character of the bytes searched begins at `at` of `line`
    // (its start and its end included).
    bool isBoundary(std::string_view line, std::size_t at) const;

    friend constexpr bool operator==(Encoding, Encoding) = default;

private:
    FileEncoding id_;
};

} // namespace merivand
