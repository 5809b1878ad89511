/*
 * Fills Qt's font substitution table, which is consulted when a font's family is not installed,
 * and builds fonts by face name on top of it.
 */
#include "widgets/Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace merivand {

void installFontSubstitutions()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QFont::insertSubstitutions(faces::gothic, {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP")});
    QFont::insertSubstitutions(faces::mincho, {QStringLiteral("IPAMincho"), QStringLiteral("Noto Serif CJK JP")});
    // Asks the desktop's theme, so the application object must exist by now.
    const QString desktopFace = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    // Skips an empty family and a desktop font itself named "System", which would be its own
    // substitute.
    if (!desktopFace.isEmpty() && desktopFace != faces::system)
        QFont::insertSubstitution(faces::system, desktopFace);
}

QFont designFont(const QString& face, int pixelSize)
{
    // A window made before the program registered the substitutes (a test's)
    // still finds its faces.
    installFontSubstitutions();
    QFont font(face);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace merivand
