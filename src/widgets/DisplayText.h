#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace merivand {

// Program code-page bytes as a widget shows them (bytes that do not decode
// show as U+FFFD), and a widget's text back as program bytes (characters
// without a form in the code page become "?").
QString displayText(std::string_view programBytes);
std::string programBytes(const QString& shown);
// The first character of `shown` that has no form in the program's code
// page (UTF-8), which programBytes would make "?"; none when all have one.
std::optional<std::string> characterWithoutForm(const QString& shown);

// An entry of a list as one row: displayText with every control character
// (TAB, LF, CR, 0x1A, DEL and the others) and every line or paragraph
// separator shown as a visible mark of its own, so that nothing breaks the
// row and no byte is hidden.  C0 controls and DEL become their control
// pictures (U+2400 to U+241F, U+2421), the others the newline symbol U+2424.
QString listRowText(std::string_view programBytes);

// The columns a character takes in a row of a fixed-width font: 2 for the
// wide and full-width characters of East Asian scripts, 1 for the others.
int displayColumns(QChar c);
// The columns of a whole text.
int displayColumns(const QString& text);

// An entry as a row with tab stops: every TAB becomes the spaces that reach
// the next multiple of `tabWidth` columns (counted by displayColumns from
// the entry's start); every other control character stays a mark, as in
// listRowText.
QString tabbedRowText(std::string_view programBytes, int tabWidth = 8);

// Where `needle` occurs in `row`, as (first character, length) pairs, left
// to right and not overlapping; without `matchCase` ASCII letters match
// either case, as the search run compares them.  None for an empty needle.
std::vector<std::pair<qsizetype, qsizetype>> markedRanges(const QString& row, const QString& needle, bool matchCase);

// Byte ranges [first, second) of an entry's program bytes, and where they
// lie in the entry's row (listRowText, or with `tabStops` tabbedRowText) as
// (first character, length) pairs: a range begins where the row of the
// bytes in front of it ends.
using ByteRanges = std::vector<std::pair<std::size_t, std::size_t>>;
std::vector<std::pair<qsizetype, qsizetype>> rowRanges(
    std::string_view programBytes, const ByteRanges& ranges, bool tabStops);

// A window title that is shown as it stands.  Qt takes "[*]" in a title for
// its place of the "modified" mark and removes it; a doubled "[*][*]" it
// shows as one literal "[*]", so every "[*]" is doubled here.
QString literalWindowTitle(QString title);

// The text of one widget kept as exact bytes: what was put there reads back
// as the very same bytes while the widget still shows it, even where the
// display form would not convert back (invalid Shift JIS, a cut double-byte
// character).  Text the user typed since reads back through programBytes.
class ExactText {
public:
    // The bytes to keep, however many; returns what the widget is to show.
    const QString& set(std::string_view bytes);
    // The bytes of what the widget shows now.
    std::string get(const QString& shown) const;
    // The first character of what the widget shows now that the bytes read
    // back cannot hold (none while it shows what was put there).
    std::optional<std::string> characterWithoutForm(const QString& shown) const;

private:
    std::string bytes_;
    QString shown_;
};

} // namespace merivand
