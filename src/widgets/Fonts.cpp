#include "widgets/Fonts.h"

#include "platform/CodePage.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

#include <optional>

namespace merivand {

namespace {

// The substitutes of each design face, first choice first.
struct FaceMapping {
    QStringList gothic;
    QStringList mincho;
    QString system; // empty: the desktop's own
};

// Shift JIS: IPA's faces, which draw 0x5C as the yen sign it is there.
// UTF-8: faces that draw U+005C as a backslash, "¥" being a character of
// its own there.
FaceMapping mappingFor(CodePage page)
{
    if (page == CodePage::Utf8)
        return {{QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("IPAGothic")},
                {QStringLiteral("Noto Serif CJK JP"), QStringLiteral("IPAMincho")},
                QStringLiteral("Noto Sans CJK JP")};
    return {{QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP")},
            {QStringLiteral("IPAMincho"), QStringLiteral("Noto Serif CJK JP")},
            {}};
}

// The application's own font, which message boxes and every widget without
// a design font take: with UTF-8 its family becomes the proportional face,
// as the desktop's (IPA Gothic under a Japanese locale) may draw U+005C as
// a yen sign; with Shift JIS the desktop's families come back.
void useApplicationFace(const QString& family)
{
    static std::optional<QStringList> desktops; // while UTF-8's face is in use
    QFont font = QGuiApplication::font();
    if (!family.isEmpty()) {
        if (!desktops)
            desktops = font.families();
        font.setFamilies({family});
    } else if (desktops) {
        font.setFamilies(*desktops);
        desktops.reset();
    } else {
        return;
    }
    QGuiApplication::setFont(font);
}

} // namespace

void installFontSubstitutions()
{
    static std::optional<CodePage> installedFor;
    const CodePage page = activeCodePage();
    if (installedFor == page)
        return;
    installedFor = page;
    for (const QString& face : {faces::gothic, faces::mincho, faces::system})
        QFont::removeSubstitutions(face);
    const FaceMapping mapping = mappingFor(page);
    QFont::insertSubstitutions(faces::gothic, mapping.gothic);
    QFont::insertSubstitutions(faces::mincho, mapping.mincho);
    const QString systemFace =
        mapping.system.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family() : mapping.system;
    if (!systemFace.isEmpty() && systemFace != faces::system)
        QFont::insertSubstitution(faces::system, systemFace);
    useApplicationFace(mapping.system);
}

QFont designFont(const QString& face, int pixelSize)
{
    // A window made before the program registered the substitutes (a test's)
    // still finds its faces, those of the code page in use.
    installFontSubstitutions();
    QFont font(face);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace merivand
