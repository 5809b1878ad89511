/*
 * Turns a test's UTF-8 text into the bytes a file in another encoding would hold.
 */
#include "support/EncodedText.h"

#include "scan/EncodingConverter.h"

namespace merivand::test {

std::string encoded(const std::string& utf8, FileEncoding encoding)
{
    if (encoding == FileEncoding::Utf8 || encoding == FileEncoding::AsIs)
        return utf8;
    // U+FEFF in each byte order: FF FE puts the low byte first; other encodings get no mark.
    const std::string mark = encoding == FileEncoding::Utf16Le ? "\xFF\xFE"
        : encoding == FileEncoding::Utf16Be                    ? "\xFE\xFF"
                                                               : "";
    return mark + *EncodingConverter(FileEncoding::Utf8, encoding).convertExactly(utf8);
}

} // namespace merivand::test
