#include "widgets/DisplayText.h"

#include "platform/CodePage.h"

namespace merivand {

QString displayText(std::string_view programBytes)
{
    const std::string utf8 = toDisplayUtf8(programBytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString listRowText(std::string_view programBytes)
{
    QString row = displayText(programBytes);
    for (QChar& c : row) {
        const char16_t code = c.unicode();
        if (code < 0x20)
            c = QChar(char16_t(0x2400 + code));
        else if (code == 0x7F)
            c = QChar(char16_t(0x2421));
        else if ((code >= 0x80 && code < 0xA0) || code == 0x2028 || code == 0x2029)
            c = QChar(char16_t(0x2424));
    }
    return row;
}

QString literalWindowTitle(QString title)
{
    return title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

std::string programBytes(const QString& shown)
{
    const QByteArray utf8 = shown.toUtf8();
    return fromDisplayUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

const QString& ExactText::set(std::string_view bytes)
{
    bytes_ = bytes;
    shown_ = displayText(bytes);
    return shown_;
}

std::string ExactText::get(const QString& shown) const
{
    if (shown == shown_)
        return bytes_;
    return programBytes(shown);
}

} // namespace merivand
