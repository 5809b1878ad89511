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

// Registers the substitutes once per process, before any window is made:
// "ＭＳ ゴシック" -> IPAGothic, then Noto Sans CJK JP; "ＭＳ 明朝" ->
// IPAMincho, then Noto Serif CJK JP; "System" -> the desktop's default UI
// font.  Once per process; later calls do nothing.
void installFontSubstitutions();

// A design font: the face at a character height in pixels.  Registers the
// substitutes first when that has not happened yet.
QFont designFont(const QString& face, int pixelSize);

} // namespace merivand
