#pragma once

#include <QFont>
#include <QString>

namespace merivand {

// The faces the windows' designs name.  None of them exists on this host;
// installFontSubstitutions() maps them onto installed fonts.
namespace faces {
inline const QString gothic = QStringLiteral("ＭＳ ゴシック");
inline const QString mincho = QStringLiteral("ＭＳ 明朝");
inline const QString system = QStringLiteral("System");
} // namespace faces

// Registers the substitutes of the code page in use, before any window is
// made.  Shift JIS (932): "ＭＳ ゴシック" -> IPAGothic, then Noto Sans CJK
// JP; "ＭＳ 明朝" -> IPAMincho, then Noto Serif CJK JP; "System" -> the
// desktop's default UI font: IPA's faces draw 0x5C as the yen sign it is in
// Shift JIS.  UTF-8 (65001): "ＭＳ ゴシック" -> Noto Sans Mono CJK JP,
// "ＭＳ 明朝" -> Noto Serif CJK JP, "System" -> Noto Sans CJK JP (each IPA
// face after it where there is one), which draw U+005C as a backslash.
// With UTF-8 the application's font (message boxes) takes Noto Sans CJK JP
// too.  Later calls do nothing until the code page changes.
void installFontSubstitutions();

// A design font: the face at a character height in pixels.  Registers the
// substitutes first when that has not happened yet.
QFont designFont(const QString& face, int pixelSize);

} // namespace merivand
