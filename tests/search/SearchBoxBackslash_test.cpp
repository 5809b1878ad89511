// A backslash typed into the search box, as it is drawn: with the UTF-8
// code page a backslash, with Shift JIS the yen sign that 0x5C is there.
// The box's pixels are compared with renderings of the two glyphs.
#include "support/GlyphInk.h"
#include "support/SearchWindowFixture.h"
#include "widgets/Fonts.h"
#include "widgets/StandardBoxes.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace merivand {
namespace {

using test::inkOf;
using test::looksLikeABackslash;

class SearchBoxBackslash : public test::SearchWindowFixture {
protected:
    // The backslash the box draws once typed into it: its pixels with the
    // character less those of the empty box, the focus elsewhere both times.
    QImage typedBackslash(CodePage page)
    {
        setActiveCodePage(page);
        writeSettings(settings());
        open();
        EXPECT_TRUE(showAndActivate());
        QLineEdit& line = *box().lineEdit();
        QPushButton& exit = *window->findChild<QPushButton*>(QStringLiteral("Btn_Exit"));
        exit.setFocus(Qt::OtherFocusReason);
        const QImage empty = line.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QTest::mouseClick(&line, Qt::LeftButton);
        QTest::keyClicks(&line, QStringLiteral("\\"));
        EXPECT_EQ(line.text(), QStringLiteral("\\"));
        exit.setFocus(Qt::OtherFocusReason);
        const QImage typed = line.grab().toImage().convertToFormat(QImage::Format_RGB32);
        pixels_ = line.font().pixelSize();
        return inkOf(typed, empty);
    }

    int pixels_ = 0;
};

TEST_F(SearchBoxBackslash, IsABackslashWithUtf8AndAYenSignWithShiftJis)
{
    for (const CodePage page : {CodePage::Utf8, CodePage::ShiftJis}) {
        SCOPED_TRACE(page == CodePage::Utf8 ? "UTF-8" : "Shift JIS");
        const QImage drawn = typedBackslash(page);
        ASSERT_FALSE(drawn.isNull()) << "nothing drawn";
        EXPECT_EQ(looksLikeABackslash(drawn, pixels_), page == CodePage::Utf8);
        window.reset();
    }
}

// A message box, in the application's font: with UTF-8 its backslash is
// one too, whatever face the desktop's locale would give (IPA Gothic for a
// Japanese one draws a yen sign).
TEST_F(SearchBoxBackslash, AMessageBoxDrawsABackslashWithUtf8)
{
    // A Japanese desktop's font, before the program starts.
    setActiveCodePage(CodePage::ShiftJis);
    installFontSubstitutions();
    const QFont before = QApplication::font();
    QFont desktops = before;
    desktops.setFamilies({QStringLiteral("IPAGothic")});
    QApplication::setFont(desktops);
    struct PutBack {
        QFont font;
        ~PutBack()
        {
            setActiveCodePage(CodePage::ShiftJis);
            installFontSubstitutions();
            QApplication::setFont(font);
        }
    } putBack{before};
    typedBackslash(CodePage::Utf8); // the program's start: its window made
    const std::unique_ptr<QMessageBox> box = makeNoteBox("\\");
    box->show();
    QLabel* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->text(), QStringLiteral("\\"));
    const QImage typed = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    label->setText(QString());
    const QImage empty = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage drawn = inkOf(typed, empty);
    ASSERT_FALSE(drawn.isNull());
    const QFontInfo shown(label->font());
    SCOPED_TRACE(shown.family().toStdString());
    EXPECT_TRUE(looksLikeABackslash(drawn, shown.pixelSize()));
}

} // namespace
} // namespace merivand
