#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace merivand {

// The program's code page: every text value is bytes in it.  932 (Shift
// JIS) unless [Default] CodePage selects 65001 (UTF-8) at start.
enum class CodePage { ShiftJis = 932, Utf8 = 65001 };

CodePage activeCodePage();
void setActiveCodePage(CodePage page);
// 65001 gives Utf8; anything else ShiftJis.
CodePage codePageFromNumber(long number);

// True when `byte` starts a double-byte character in the active code page
// (Shift JIS lead bytes 0x81-0x9F and 0xE0-0xFC; never for UTF-8, whose
// multibyte sequences hold no ASCII bytes).
bool isLeadByte(unsigned char byte);

// Program bytes to UTF-8 for display; bytes that do not decode become U+FFFD.
std::string toDisplayUtf8(std::string_view programBytes);
// UTF-8 (from a widget) to program bytes; characters without a form in the
// code page become "?".
std::string fromDisplayUtf8(std::string_view utf8);

// The first character of `utf8` (a widget's text) that has no form in the
// code page, as its UTF-8 bytes; none when every character has one (always
// with UTF-8).  A character that converts one way only has a form: "¥" is
// Shift JIS 0x5C, which the platform's fonts draw as a yen sign.
std::optional<std::string> firstCharacterWithoutForm(std::string_view utf8);

// Program bytes to a host file name (the locale's encoding, UTF-8), or
// nothing when the bytes do not decode.
std::optional<std::string> toHostName(std::string_view programBytes);
// Host file name to program bytes, or nothing when the name has no form in
// the code page that converts back to the very same host name.
std::optional<std::string> fromHostName(std::string_view hostName);
// A host path as program bytes; what has no form in the code page becomes
// "?".
std::string programPathBytes(std::string_view hostPath);

// Program code-page text for a UTF-8 literal of the program's own (messages,
// captions).  Every such literal has a form in both code pages.
std::string programText(std::string_view utf8Literal);

} // namespace merivand
