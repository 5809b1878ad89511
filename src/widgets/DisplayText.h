#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace merivand {

// Program code-page bytes as a widget shows them (bytes that do not decode
// show as U+FFFD), and a widget's text back as program bytes (characters
// without a form in the code page become "?").
QString displayText(std::string_view programBytes);
std::string programBytes(const QString& shown);

// An entry of a list as one row: displayText with every control character
// (TAB, LF, CR, 0x1A, DEL and the others) and every line or paragraph
// separator shown as a visible mark of its own, so that nothing breaks the
// row and no byte is hidden.  C0 controls and DEL become their control
// pictures (U+2400 to U+241F, U+2421), the others the newline symbol U+2424.
QString listRowText(std::string_view programBytes);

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

private:
    std::string bytes_;
    QString shown_;
};

} // namespace merivand
