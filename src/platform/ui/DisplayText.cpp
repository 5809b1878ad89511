/*
 * Converts text between the program's code page and Qt strings, going through UTF-8 in both
 * directions.
 */
#include "platform/ui/DisplayText.h"

#include "platform/CodePage.h"

namespace merivand {

QString displayText(std::string_view programBytes)
{
    const std::string utf8 = toDisplayUtf8(programBytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string programBytes(const QString& shown)
{
    const QByteArray utf8 = shown.toUtf8();
    return fromDisplayUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

const QString& ExactText::set(const ShortString& bytes)
{
    bytes_ = bytes;
    shown_ = displayText(bytes.view());
    return shown_;
}

ShortString ExactText::get(const QString& shown) const
{
    // Text still equal to what set() showed gives back the stored bytes themselves, even where
    // converting it back would yield different ones.
    if (shown == shown_)
        return bytes_;
    return ShortString(programBytes(shown));
}

} // namespace merivand
