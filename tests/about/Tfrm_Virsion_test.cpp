// The About box: its design, its keys and how it ends, its place.
#include "about/Tfrm_Virsion.h"

#include "widgets/BevelPanel.h"
#include "widgets/BitButton.h"
#include "widgets/OuterFrame.h"
#include "widgets/ProgramIcon.h"
#include "widgets/SixteenColours.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace merivand {
namespace {

// Finds a child at any depth by both its class and its object name, and gives nullptr when either
// does not match. The default type serves callers that need only the widget itself.
template <typename T = QWidget>
T* part(QWidget& box, const char* name)
{
    return box.findChild<T*>(QString::fromLatin1(name));
}

// The box is never shown here, so the sizes and places checked are those it has from its
// construction.
TEST(Tfrm_Virsion, HasItsDesign)
{
    Tfrm_Virsion box;
    EXPECT_EQ(box.objectName(), QStringLiteral("frm_Virsion"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("バージョン情報"));
    EXPECT_EQ(box.size(), QSize(314, 275));
    EXPECT_EQ(box.minimumSize(), box.maximumSize()); // not sizeable
    EXPECT_FALSE(box.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(box.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(box.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_EQ(box.font().family(), QStringLiteral("System"));
    EXPECT_EQ(box.font().pixelSize(), 13);

    auto* panel = part<BevelPanel>(box, "Panel1");
    // Asserted, not just expected: the checks below are made against this panel, and a null one
    // would make them meaningless.
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->geometry(), QRect(16, 16, 281, 185));

    struct Label {
        const char* name;
        QPoint place;
        QString text; // empty: any text of our own
    };
    const Label labels[] = {
        {"ProductName", {66, 30}, QStringLiteral("Kestrane")},
        {"Version", {130, 55}, QStringLiteral("Ver 0.00 for Win3.1")},
        {"Copyright", {43, 87}, {}},
        {"Label1", {64, 120}, {}},
        {"Label2", {64, 144}, {}},
    };
    for (const Label& l : labels) {
        SCOPED_TRACE(l.name);
        auto* label = part<QLabel>(box, l.name);
        ASSERT_NE(label, nullptr);
        // pos() counts from the parent, so the places in the table hold only inside the panel:
        // ProductName at (66, 30) lies at (82, 46) in the box.
        EXPECT_EQ(label->parentWidget(), panel);
        EXPECT_EQ(label->pos(), l.place);
        EXPECT_EQ(label->size(), label->sizeHint()); // sized to its text
        if (l.text.isEmpty())
            EXPECT_FALSE(label->text().isEmpty());
        else
            EXPECT_EQ(label->text(), l.text);
    }

    auto* icon = part<QLabel>(box, "ProgramIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->parentWidget(), panel);
    EXPECT_EQ(icon->geometry(), QRect(19, 19, 30, 30));
    // The picture is 32 pixels square and the label 30, so without scaling its edges would be cut
    // off.
    EXPECT_TRUE(icon->hasScaledContents());
    // A pixmap may hold its pixels in another format, and images of different formats can compare
    // unequal though they look alike. Converting first leaves only the pixels to compare.
    EXPECT_EQ(icon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32), programIconImage());

    auto* ok = part<BitButton>(box, "OKButton");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->parentWidget(), &box);
    EXPECT_EQ(ok->geometry(), QRect(178, 214, 106, 38));
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(ok->glyph().isNull());
    // The glyph 2 pixels from the left edge, the caption centred in the rest.
    EXPECT_EQ(ok->glyphRect(ok->rect()).left(), 2);
    EXPECT_EQ(ok->captionRect(ok->rect()).left(), 2 + ok->glyph().width());
    // QRect::right() is the last column inside the rectangle, so equal values mean that the
    // caption's area reaches the button's edge exactly.
    EXPECT_EQ(ok->captionRect(ok->rect()).right(), ok->rect().right());
}

TEST(Tfrm_Virsion, OpensWithTheFocusOnOkCentredOnTheScreen)
{
    Tfrm_Virsion box;
    box.show();
    box.activateWindow();
    // Keyboard focus is given only in an active window; before that focusWidget() could still be
    // null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    EXPECT_EQ(QApplication::focusWidget(), part(box, "OKButton"));
    const QRect screen = box.screen()->geometry();
    const QRect outer = box.frameGeometry();
    // The frame, title bar included, is what is centred, on the full screen geometry. Adding the
    // screen's own corner keeps the check right on a screen that does not start at (0, 0).
    EXPECT_EQ(outer.topLeft(), screen.topLeft() + OuterFrame::centredTopLeft(screen.size(), outer.size()));
}

// The difference is halved, not each size: (480 - 301) / 2 is 89, where 240 - 150 would give 90.
// The last case fixes the rounding of negatives towards zero: (200 - 275) / 2 is -37, not -38.
TEST(Tfrm_Virsion, CentresByIntegerDivisionWithTheOuterSize)
{
    struct Case {
        QSize screen;
        QSize outer;
        QPoint expected;
    };
    const Case cases[] = {
        {{640, 480}, {320, 301}, {160, 89}},
        {{1024, 768}, {321, 300}, {351, 234}},
        {{800, 600}, {318, 301}, {241, 149}},
        {{200, 200}, {314, 275}, {-57, -37}}, // larger than the screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height());
        EXPECT_EQ(OuterFrame::centredTopLeft(c.screen, c.outer), c.expected);
    }
}

TEST(Tfrm_Virsion, EnterClosesEscDoesNothing)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    };
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, true},
        {Qt::Key_Enter, Qt::KeypadModifier, true},
        {Qt::Key_Escape, Qt::NoModifier, false},
        {Qt::Key_Escape, Qt::ShiftModifier, false},
        {Qt::Key_A, Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        // Each case gets a box of its own, since a key that closes it would leave nothing for the
        // next one to act on.
        Tfrm_Virsion box;
        QSignalSpy finished(&box, &QDialog::finished);
        box.show();
        box.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        // The key goes to whichever widget has the focus, as a real key press would, so the way
        // from there to the dialog is tested too.
        QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
        EXPECT_EQ(box.isVisible(), !c.closes);
        // Counting the signal as well as looking at visibility catches a box that ends twice, or
        // that reports an end while it stays open.
        EXPECT_EQ(finished.count(), c.closes ? 1 : 0);
    }
}

TEST(Tfrm_Virsion, OkButtonAndCloseBoxBothEndTheBox)
{
    for (const bool byCloseBox : {false, true}) {
        SCOPED_TRACE(byCloseBox ? "close box" : "OK button");
        Tfrm_Virsion box;
        QSignalSpy finished(&box, &QDialog::finished);
        box.show();
        // Being exposed is enough here: neither a mouse click nor close() depends on the keyboard
        // focus, so the box need not be active.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        if (byCloseBox)
            box.close();
        else
            QTest::mouseClick(part(box, "OKButton"), Qt::LeftButton);
        EXPECT_FALSE(box.isVisible());
        // Both ways must report the end exactly once, so code waiting on the signal need not know
        // which was used.
        EXPECT_EQ(finished.count(), 1);
    }
}

} // namespace
} // namespace merivand
