/*
 * Turns program bytes into the text a widget shows and back, with UTF-8 as the step between the
 * code page and QString. The row builders start from displayText and replace controls one for one,
 * so positions in listRowText and displayText agree; rowRanges relies on this when it maps byte
 * offsets by measuring decoded prefixes. ExactText keeps both forms from its last set and converts
 * only when the text shown differs.
 */
#include "widgets/DisplayText.h"

#include "platform/CodePage.h"

#include <algorithm>

namespace merivand {

QString displayText(std::string_view programBytes)
{
    const std::string utf8 = toDisplayUtf8(programBytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

namespace {

void markControls(QString& row)
{
    for (QChar& c : row) {
        const char16_t code = c.unicode();
        // Adding the code to U+2400 finds its mark: LF, 0x0A, becomes U+240A. One unit replaces
        // one unit, so the row keeps its length.
        if (code < 0x20)
            c = QChar(char16_t(0x2400 + code));
        else if (code == 0x7F)
            c = QChar(char16_t(0x2421));
        else if ((code >= 0x80 && code < 0xA0) || code == 0x2028 || code == 0x2029)
            c = QChar(char16_t(0x2424));
    }
}

} // namespace

QString listRowText(std::string_view programBytes)
{
    QString row = displayText(programBytes);
    markControls(row);
    return row;
}

int displayColumns(QChar c)
{
    const char16_t u = c.unicode();
    const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF && u != 0x303F) ||
                      (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                      (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) || (u >= 0xFFE0 && u <= 0xFFE6);
    return wide ? 2 : 1;
}

int displayColumns(const QString& text)
{
    int columns = 0;
    // Counts UTF-16 units: the two surrogates of a character beyond U+FFFF lie outside the wide
    // ranges and add 1 each, 2 together.
    for (QChar c : text)
        columns += displayColumns(c);
    return columns;
}

QString tabbedRowText(std::string_view programBytes, int tabWidth)
{
    const QString text = displayText(programBytes);
    QString row;
    row.reserve(text.size());
    int column = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('\t')) {
            // A TAB takes at least one space: with width 8, column 3 gives 5 and column 8 gives 8.
            // tabWidth is the divisor, so it must not be zero.
            const int spaces = tabWidth - column % tabWidth;
            row.append(QString(spaces, QLatin1Char(' ')));
            column += spaces;
        } else {
            row.append(c);
            column += displayColumns(c);
        }
    }
    // Must follow the TAB expansion; run earlier, it would turn each TAB into U+2409 and no stop
    // would be found.
    markControls(row);
    return row;
}

std::vector<std::pair<qsizetype, qsizetype>> markedRanges(const QString& row, const QString& needle, bool matchCase)
{
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    if (needle.isEmpty())
        return ranges;
    const auto fold = [matchCase](QChar c) {
        const char16_t u = c.unicode();
        return !matchCase && u >= 'a' && u <= 'z' ? char16_t(u - 'a' + 'A') : u;
    };
    for (qsizetype at = 0; at + needle.size() <= row.size();) {
        qsizetype i = 0;
        while (i < needle.size() && fold(row[at + i]) == fold(needle[i]))
            ++i;
        if (i == needle.size()) {
            ranges.emplace_back(at, needle.size());
            // Steps past the whole match: "aa" in "aaaa" gives (0, 2) and (2, 2), without (1, 2).
            at += needle.size();
        } else {
            ++at;
        }
    }
    return ranges;
}

std::vector<std::pair<qsizetype, qsizetype>> rowRanges(
    std::string_view programBytes, const ByteRanges& ranges, bool tabStops)
{
    // Offsets past the end count as the end. For "a", TAB, "b" with tab stops, 1 byte measures 1
    // and 2 bytes measure 8, so the range [1, 2) becomes (1, 7).
    const auto rowLength = [&](std::size_t bytes) {
        const std::string_view front = programBytes.substr(0, std::min(bytes, programBytes.size()));
        return tabStops ? tabbedRowText(front).size() : displayText(front).size();
    };
    std::vector<std::pair<qsizetype, qsizetype>> shown;
    shown.reserve(ranges.size());
    for (const auto& [begin, end] : ranges) {
        const qsizetype first = rowLength(begin);
        const qsizetype last = rowLength(end);
        if (last > first)
            shown.emplace_back(first, last - first);
    }
    return shown;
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

std::optional<std::string> characterWithoutForm(const QString& shown)
{
    const QByteArray utf8 = shown.toUtf8();
    return firstCharacterWithoutForm(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

const QString& ExactText::set(std::string_view bytes)
{
    bytes_ = bytes;
    shown_ = displayText(bytes);
    return shown_;
}

std::string ExactText::get(const QString& shown) const
{
    // Compares the text, not whether it was edited: typing a change and undoing it still returns
    // the stored bytes.
    if (shown == shown_)
        return bytes_;
    return programBytes(shown);
}

std::optional<std::string> ExactText::characterWithoutForm(const QString& shown) const
{
    if (shown == shown_)
        return std::nullopt;
    return merivand::characterWithoutForm(shown);
}

} // namespace merivand
