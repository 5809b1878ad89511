// The main window's design: controls, fonts, tab order, menu, focus, place
// and size; the exit command; the About box opened from the menu.
#include "support/MainWindowFixture.h"

#include "about/Tfrm_Virsion.h"
#include "support/FindChild.h"
#include "support/WhenShown.h"
#include "widgets/ProgramIcon.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

namespace merivand {
namespace {

using Tfrm_QUARVELTest = test::MainWindowFixture;

// Searches the window's whole tree of children by object name and returns null when no widget has
// it, so the table-driven tests assert on the result before using it.
QWidget* control(QWidget& window, const char* name)
{
    return window.findChild<QWidget*>(QString::fromLatin1(name));
}

// The first cast that fits decides. Push buttons and check boxes both answer as QAbstractButton,
// and a widget of none of these kinds, such as a directory list, gives an empty string.
QString textOf(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentText();
    return {};
}

TEST_F(Tfrm_QUARVELTest, HasEveryControlOfItsDesign)
{
    struct Case {
        const char* name;
        const char* kind;
        QRect place;
        bool visible;
        const char* text;
        const char* hint;
    };
    // Each place is x, y, width and height relative to the control's parent, so Btn_Exec covers x
    // 336 to 432.
    const Case cases[] = {
        {"Lbl_Dir", "QLabel", {40, 8, 56, 16}, true, "Lbl_Dir", ""},
        {"Label1", "QLabel", {264, 8, 112, 16}, true, "検索する文字列", ""},
        {"Btn_Exec", "QPushButton", {336, 182, 97, 35}, true, "実 行",
         "指定したディレクトリ配下のファイルに対し文字列検索を行います"},
        {"DirLstBox", "merivand::DirectoryListBox", {39, 32, 194, 201}, true, "", "対象のディレクトリを指定します"},
        {"FileLstBox", "merivand::FileListBox", {261, 184, 36, 33}, false, "", ""},
        {"DrvCmbBox", "merivand::DriveComboBox", {40, 256, 193, 22}, true, "/ (ext4)", "対象のドライブを指定します"},
        {"Edit1", "QLineEdit", {264, 248, 33, 23}, false, "Edit1", ""},
        {"Btn_Exit", "QPushButton", {336, 240, 97, 33}, true, "終 了", ""},
        {"ComboBox1", "QComboBox", {264, 32, 193, 24}, true, "", ""},
        {"CheckBox1", "QCheckBox", {264, 80, 209, 25}, true, "大文字/小文字を区別する", ""},
    };
    // A settings file that fails the restore keeps "Lbl_Dir" as the label.
    writeSettings("[Default]\nDefaultDir=" + tmp.file("missing") + "\n");
    // The settings must be on disk before this call, because the window's label depends on what
    // the restore finds there.
    Tfrm_QUARVEL& w = open();
    // Children report isVisible() as false until their window is shown. After this, false for
    // FileLstBox and Edit1 means that the controls themselves are hidden.
    w.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* widget = control(w, c.name);
        ASSERT_NE(widget, nullptr);
        // inherits() compares class names through the meta-object and accepts base classes too, so
        // the table needs the namespace in names such as merivand::FileListBox.
        EXPECT_TRUE(widget->inherits(c.kind));
        EXPECT_EQ(widget->geometry(), c.place);
        EXPECT_EQ(widget->isVisible(), c.visible);
        EXPECT_EQ(textOf(widget), QString::fromUtf8(c.text));
        EXPECT_EQ(widget->toolTip(), QString::fromUtf8(c.hint));
    }
    EXPECT_TRUE(test::child<QComboBox>(w, "ComboBox1")->isEditable());
    EXPECT_EQ(test::child<QComboBox>(w, "ComboBox1")->count(), 0);
    EXPECT_FALSE(test::child<QCheckBox>(w, "CheckBox1")->isChecked());
    EXPECT_FALSE(qobject_cast<QPushButton*>(control(w, "Btn_Exec"))->isDefault());
    EXPECT_FALSE(qobject_cast<QPushButton*>(control(w, "Btn_Exit"))->isDefault());
}

TEST_F(Tfrm_QUARVELTest, UsesTheDesignFontsThroughTheirSubstitutes)
{
    struct Case {
        const char* name;
        // The family the design asks for. QFont::family() returns this requested name even when
        // another font is drawn in its place.
        QString face;
        QStringList substitutes;
    };
    const Case cases[] = {
        {"Btn_Exec", QStringLiteral("ＭＳ ゴシック"), {"IPAGothic", "Noto Sans CJK JP"}},
        {"ComboBox1", QStringLiteral("ＭＳ ゴシック"), {"IPAGothic", "Noto Sans CJK JP"}},
        {"Label1", QStringLiteral("ＭＳ ゴシック"), {"IPAGothic", "Noto Sans CJK JP"}},
        {"DirLstBox", QStringLiteral("ＭＳ 明朝"), {"IPAMincho", "Noto Serif CJK JP"}},
        {"FileLstBox", QStringLiteral("ＭＳ 明朝"), {"IPAMincho", "Noto Serif CJK JP"}},
    };
    Tfrm_QUARVEL& w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* widget = control(w, c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->font().family(), c.face);
        // pixelSize() is -1 for a font sized in points, so this also proves that the size was set
        // in pixels.
        EXPECT_EQ(widget->font().pixelSize(), 16);
        // QFontInfo tells which font was really matched. Either substitute will do, since the
        // match depends on the fonts installed, and a failure prints the one found.
        EXPECT_TRUE(c.substitutes.contains(QFontInfo(widget->font()).family())) << QFontInfo(widget->font()).family().toStdString();
        EXPECT_EQ(widget->palette().color(QPalette::WindowText), QColor(Qt::black));
    }
}

TEST_F(Tfrm_QUARVELTest, TabOrderFollowsTheDesignAndTheFocusStartsOnExecute)
{
    Tfrm_QUARVEL& w = open();
    const QStringList order{"Btn_Exec", "DirLstBox", "FileLstBox", "DrvCmbBox", "Edit1", "Btn_Exit", "ComboBox1", "CheckBox1"};
    QStringList chain;
    QWidget* widget = control(w, "Btn_Exec");
    // The focus chain is a ring that also holds widgets outside the list, so only names from the
    // list are collected. The walk ends once all eight are found; the guard stops it after 200
    // steps if one is missing.
    for (int guard = 0; widget && guard < 200 && chain.size() < order.size(); ++guard) {
        if (order.contains(widget->objectName()) && !chain.contains(widget->objectName()))
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    }
    EXPECT_EQ(chain, order);

    w.show();
    w.activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // checks have to wait for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(QApplication::focusWidget(), control(w, "Btn_Exec"));
    // Hidden controls are skipped: Tab goes from the directory list to the drive box.
    control(w, "DirLstBox")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), control(w, "DrvCmbBox"));
}

TEST_F(Tfrm_QUARVELTest, WindowHasItsCaptionPlaceSizeMenuAndIcon)
{
    Tfrm_QUARVEL& w = open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("検索ディレクトリ指定"));
    // The outer size, frame included.
    EXPECT_EQ(w.frameGeometry(), QRect(276, 215, 481, 359));
    // QImage equality also compares the pixel format, hence the conversion before the two images
    // are compared.
    EXPECT_EQ(w.windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32),
              programIconImage());

    auto* menuBar = w.findChild<QMenuBar*>(QStringLiteral("MainMenu1"));
    ASSERT_NE(menuBar, nullptr);
    auto* help = w.findChild<QMenu*>(QStringLiteral("K1"));
    ASSERT_NE(help, nullptr);
    ASSERT_EQ(menuBar->actions().size(), 1);
    EXPECT_EQ(menuBar->actions().front(), help->menuAction());
    EXPECT_EQ(help->title(), QStringLiteral("ヘルプ"));
    ASSERT_EQ(help->actions().size(), 2);
    EXPECT_EQ(help->actions()[0]->objectName(), QStringLiteral("K2"));
    EXPECT_EQ(help->actions()[0]->text(), QStringLiteral("バージョン"));
    EXPECT_EQ(help->actions()[1]->objectName(), QStringLiteral("K3"));
    EXPECT_EQ(help->actions()[1]->text(), QStringLiteral("終了"));

    // Resizing leaves every control where it was.
    const QRect exec = control(w, "Btn_Exec")->geometry();
    const QRect dirs = control(w, "DirLstBox")->geometry();
    // Grows the window in both directions, which would move or stretch controls held by a layout
    // or anchored to an edge.
    w.resize(700, 520);
    EXPECT_EQ(control(w, "Btn_Exec")->geometry(), exec);
    EXPECT_EQ(control(w, "DirLstBox")->geometry(), dirs);
}

TEST_F(Tfrm_QUARVELTest, ExitButtonAndMenuFreeTheSettingsAndClose)
{
    const std::string triggers[] = {"Btn_Exit", "Enter on Btn_Exit", "keypad Enter on Btn_Exit", "K3"};
    for (const std::string& trigger : triggers) {
        SCOPED_TRACE(trigger);
        // Every trigger closes its window and empties the settings, so each round needs its own
        // state and window.
        ProgramState caseState;
        window = std::make_unique<Tfrm_QUARVEL>(caseState, settingsFile, mounts);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Without this, the check after the exit could pass on settings that were never loaded.
        ASSERT_TRUE(caseState.settings.has_value());
        QWidget* exit = control(*window, "Btn_Exit");
        if (trigger == "Btn_Exit") {
            QTest::mouseClick(exit, Qt::LeftButton);
        } else if (trigger == "K3") {
            window->findChild<QAction*>(QStringLiteral("K3"))->trigger();
        } else {
            exit->setFocus(Qt::TabFocusReason);
            // The keypad's Enter arrives as Key_Enter with the keypad modifier and the main one as
            // Key_Return, so a handler for one alone would fail a round.
            const bool keypad = trigger.starts_with("keypad");
            QTest::keyClick(exit, keypad ? Qt::Key_Enter : Qt::Key_Return, keypad ? Qt::KeypadModifier : Qt::NoModifier);
        }
        EXPECT_FALSE(caseState.settings.has_value());
        EXPECT_FALSE(window->isVisible());
        // The window was built on caseState, so it is destroyed before that goes out of scope at
        // the end of the round.
        window.reset();
    }
}

// Enter on Execute runs the search (with nothing typed: the warning); Esc
// on either button does nothing.
TEST_F(Tfrm_QUARVELTest, EnterPressesTheFocusedButtonAndEscDoesNothing)
{
    Tfrm_QUARVEL& w = open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (const char* name : {"Btn_Exec", "Btn_Exit"}) {
        SCOPED_TRACE(name);
        control(w, name)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control(w, name), Qt::Key_Escape);
        EXPECT_TRUE(w.isVisible());
        // Settings still held show that Esc did not run the exit command, which would have freed
        // them.
        EXPECT_TRUE(state.settings.has_value());
    }
    // Execute with nothing typed gives a warning, so an empty list proves that Esc did not press
    // it either.
    EXPECT_TRUE(boxes.warnings.empty());

    control(w, "Btn_Exec")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(control(w, "Btn_Exec"), Qt::Key_Return);
    EXPECT_EQ(boxes.warnings.size(), 1u);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(Tfrm_QUARVELTest, CloseBoxClosesWithoutFreeingTheSettings)
{
    Tfrm_QUARVEL& w = open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Closes the window without the exit command, so unlike Btn_Exit and K3 it must leave the
    // settings in place.
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(state.settings.has_value());
    EXPECT_TRUE(boxes.errors.empty());
}

TEST_F(Tfrm_QUARVELTest, VersionMenuOpensAFreshCentredAboutBoxEachTime)
{
    Tfrm_QUARVEL& w = open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    // Holds what is true only while the box is open, for checking after it has closed. The
    // QPointer turns null by itself when its box is destroyed.
    struct Seen {
        QPointer<Tfrm_Virsion> box;
        bool modal = false;
        bool mainWindowBlocked = false;
        bool referenceSet = false;
        QString focus;
        QRect outer;
    };
    std::vector<Seen> seen;
    // Set up before the first trigger so that both openings are caught; the callback also has to
    // close the box.
    test::WhenShown<Tfrm_Virsion> whenShown([&](Tfrm_Virsion& box) {
        Seen s;
        s.box = &box;
        s.modal = QApplication::activeModalWidget() == &box;
        s.mainWindowBlocked = !w.isEnabled() || QApplication::activeModalWidget() != nullptr;
        s.referenceSet = w.session().windows().frm_Virsion == &box;
        // Asks the box for its own focus child, which is known even if the box is not the active
        // window.
        s.focus = box.focusWidget() ? box.focusWidget()->objectName() : QString();
        s.outer = box.frameGeometry();
        seen.push_back(s);
        // Enter closes the box.
        QTest::keyClick(&box, Qt::Key_Return);
    });

    QAction* version = w.findChild<QAction*>(QStringLiteral("K2"));
    version->trigger();
    // The second opening shows that the menu works again after the first box has closed and its
    // reference was cleared.
    version->trigger();

    ASSERT_EQ(seen.size(), 2u);
    // Uses the whole screen, not just the area free of panels. On a screen 800 wide, a box 301
    // wide would start at 499 / 2 = 249.
    const QSize screen = w.screen()->geometry().size();
    for (const Seen& s : seen) {
        EXPECT_TRUE(s.modal);
        EXPECT_TRUE(s.mainWindowBlocked);
        EXPECT_TRUE(s.referenceSet);
        EXPECT_EQ(s.focus, QStringLiteral("OKButton"));
        // Centred by the outer size, in integer division.
        EXPECT_EQ(s.outer.topLeft(),
                  QPoint((screen.width() - s.outer.width()) / 2, (screen.height() - s.outer.height()) / 2));
    }
    // After each opening the reference is cleared and the box released.
    EXPECT_EQ(w.session().windows().frm_Virsion.data(), nullptr);
    // qWaitFor keeps the event loop running, so a box whose deletion is deferred to the loop still
    // has time to go.
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen[0].box.isNull() && seen[1].box.isNull(); }));
    EXPECT_TRUE(boxes.errors.empty());
}

} // namespace
} // namespace merivand
