#include "scan/Encoding.h"

#include "platform/CharacterBytes.h"
#include "scan/WholeWord.h"

namespace merivand {

std::size_t Encoding::characterLength(std::string_view bytes) const
{
    if (bytes.empty())
        return 1;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const auto next = static_cast<unsigned char>(bytes.size() > 1 ? bytes[1] : 0);
    switch (id_) {
    case FileEncoding::Utf8:
        return utf8CharacterLength(bytes);
    case FileEncoding::ShiftJis:
        return isShiftJisLeadByte(lead) && next >= 0x40 && next != 0x7F && next <= 0xFC ? 2 : 1;
    case FileEncoding::EucJp:
        // A lead takes the bytes after it only where they can follow it.
        return next < 0xA1 || next == 0xFF ? 1 : lead == 0x8F ? 3 : lead >= 0x80 ? 2 : 1;
    case FileEncoding::Utf16Le:
    case FileEncoding::Utf16Be: {
        // A high surrogate takes the unit after it along.
        const unsigned char high = id_ == FileEncoding::Utf16Le ? next : lead;
        return high >= 0xD8 && high <= 0xDB ? 4 : 2;
    }
    case FileEncoding::AsIs:
    case FileEncoding::Iso2022Jp: // its characters depend on the escapes before
        break;
    }
    return 1;
}

bool Encoding::isBoundary(std::string_view line, std::size_t at) const
{
    return isCharacterBoundary(line, at, searchesUtf8());
}

} // namespace merivand
