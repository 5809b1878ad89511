#pragma once

#include <cstddef>
#include <string_view>

namespace merivand {

// The encodings a searched file is read in when each file is read in its
// own ([Search] DetectEncoding).  AsIs: bytes below 0x80 alone, or bytes
// valid in none of the others: the file is searched as it is, in the
// program's code page.
enum class FileEncoding { AsIs, Utf8, ShiftJis, EucJp, Utf16Le, Utf16Be, Iso2022Jp };

// What the first bytes of a file say of it.
struct Detection {
    FileEncoding encoding = FileEncoding::AsIs;
    std::size_t byteOrderMark = 0; // bytes of the mark at the start, passed over when read
};

// The bytes detection looks at: the start of a file, up to this many.
constexpr std::size_t kDetectionBytes = 64 * 1024;

// The encoding of the file that begins with `start` (its first
// kDetectionBytes, or the whole file when `wholeFile`).  A byte-order mark
// decides (UTF-8, UTF-16 LE, UTF-16 BE); then bytes that are plainly
// UTF-16 without one (scan/PlainUtf16.h) are.  Otherwise: bytes below 0x80 alone
// are AsIs; bytes that are well-formed UTF-8 are UTF-8; then those that are
// valid in only one of Shift JIS (CP932) and EUC-JP are in that one.  Each
// test reads no further than its first 1,024 characters from 0x80 on: an
// encoding still valid there is taken.  Bytes
// valid in both are EUC-JP unless they read in Shift JIS as half-width
// katakana alone (every byte from 0x80 on is 0xA1-0xDF) with a voiced sound
// mark after a kana that takes it, and the EUC-JP reading is not mostly
// kana and punctuation.  Real Shift JIS text uses the leads 0x81-0x9F,
// which EUC-JP never has, unless it is half-width katakana alone, and that
// has ﾞ or ﾟ within a few words; EUC-JP kanji read as half-width katakana
// seldom put one after a kana that takes it.  Bytes valid in
// none are AsIs.  A character cut off by the
// end of `start` counts as valid unless `wholeFile`.
// Bytes below 0x80 alone that switch to a Japanese character set by the
// escape sequences of ISO-2022-JP (ESC $ @, ESC $ B, ESC $ ( D, ESC $ ( O,
// ESC $ ( P, ESC $ ( Q, ESC ( I: mail and old news) are ISO-2022-JP, read
// as EUC-JP is, through UTF-8.  A file of at most 32 bytes from its first
// high one that is valid UTF-8 but reads as a rare character there (a C1
// control, a letter beyond Latin-1, IPA, a combining mark, Coptic, a
// script from Armenian to NKo) and is valid Shift JIS or EUC-JP is in the
// one of those that the rules above pick.
Detection detectEncoding(std::string_view start, bool wholeFile);

// True for a file to pass over as binary ([Search] SkipBinary): its first
// bytes hold a NUL and it does not begin with a UTF-16 byte-order mark, nor
// is it plainly UTF-16 without one (scan/PlainUtf16.h; `wholeFile` as for
// detectEncoding).
bool looksBinary(std::string_view start, bool wholeFile = false);

// True for the encodings a scan reads through their UTF-8 form (EUC-JP,
// UTF-16); the others are searched in their own bytes.
constexpr bool isReadAsUtf8(FileEncoding encoding)
{
    return encoding == FileEncoding::EucJp || encoding == FileEncoding::Utf16Le || encoding == FileEncoding::Utf16Be
        || encoding == FileEncoding::Iso2022Jp;
}

// The iconv name of an encoding (AsIs: none, nullptr).
const char* iconvName(FileEncoding encoding);

} // namespace merivand
