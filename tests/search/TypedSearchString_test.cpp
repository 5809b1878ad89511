// The search string is what the person typed into ComboBox1: keys typed into
// the box's line edit, Execute clicked with the mouse or pressed from the
// keyboard, with history entries that share the typed start or differ only
// in letter case.
#include "results/Tfrm_STREDIT.h"
#include "support/FindChild.h"
#include "support/SearchWindowFixture.h"
#include "support/WhenShown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace merivand {
namespace {

using Entries = std::vector<std::string>;

// A main window over a directory of one file whose lines share a start and
// differ in letter case, its work files in a directory of their own.
class TypedSearchString : public test::SearchWindowFixture {
protected:
    void SetUp() override
    {
        SearchWindowFixture::SetUp();
        test::writeFile(docs + "/a.txt", "abc\r\nabcdef\r\nABC\r\nxyz\r\n");
        writeSettings(settings());
        open();
        ASSERT_TRUE(showAndActivate());
    }

    QLineEdit& line() { return *box().lineEdit(); }
    QPushButton& exec() { return *window->findChild<QPushButton*>(QStringLiteral("Btn_Exec")); }

    // Clicks into the box's text, selects what it holds and types `text`
    // over it.
    void typeIntoTheBox(const char* text)
    {
        QTest::mouseClick(&line(), Qt::LeftButton);
        EXPECT_TRUE(line().hasFocus());
        line().selectAll();
        QTest::keyClicks(&line(), QString::fromUtf8(text));
    }

    enum class Press { MouseOnExecute, KeysToExecute };

    // Starts the run as the person does; returns the hit lines the run wrote.
    std::string execute(Press press)
    {
        test::WhenShown<Tfrm_STREDIT> list;
        if (press == Press::MouseOnExecute) {
            clickExec();
        } else {
            // Tab from the box to the case box, Tab round to Execute, Space.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), &exec());
            QTest::keyClick(&exec(), Qt::Key_Space);
        }
        EXPECT_EQ(list.shown, 1);
        // The offscreen platform has no window manager to hand the
        // activation back once the result list has gone.
        EXPECT_TRUE(activate());
        return workFile("DATA.TXT");
    }
};

TEST_F(TypedSearchString, TheRunSearchesTheTypedTextAndTheHistoryKeepsItExactly)
{
    struct Case {
        const char* name;
        const char* earlier; // typed and searched first, so it is in the history
        const char* typed;
        bool matchCase;
        Press press;
        const char* data;     // what the run over the typed text writes
        Entries history;      // the entries once the box is entered again (the
                              // first entry into the empty box added "")
    };
    const Case cases[] = {
        {"an entry that starts with the typed text, clicked", "abcdef", "abc", false, Press::MouseOnExecute,
            "abc\r\nabcdef\r\nABC\r\n", {"", "abcdef", "abc"}},
        {"an entry that starts with the typed text, by keys", "abcdef", "abc", false, Press::KeysToExecute,
            "abc\r\nabcdef\r\nABC\r\n", {"", "abcdef", "abc"}},
        {"an entry in other letter case, clicked", "abc", "ABC", true, Press::MouseOnExecute, "ABC\r\n",
            {"", "abc", "ABC"}},
        {"an entry in other letter case, by keys", "abc", "ABC", true, Press::KeysToExecute, "ABC\r\n",
            {"", "abc", "ABC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box().clear();
        box().setEditText(QString());
        test::child<QCheckBox>(*window, "CheckBox1")->setChecked(c.matchCase);
        exec().setFocus(Qt::OtherFocusReason);

        typeIntoTheBox(c.earlier);
        execute(Press::MouseOnExecute);
        typeIntoTheBox(c.typed);
        EXPECT_EQ(line().text().toStdString(), c.typed);
        EXPECT_EQ(execute(c.press), c.data);
        EXPECT_EQ(window->searchText().bytes(), c.typed);

        // Entering the box again adds the searched text as typed.
        QTest::mouseClick(&line(), Qt::LeftButton);
        EXPECT_EQ(entries(), c.history);
        EXPECT_EQ(line().text().toStdString(), c.typed);
    }
}

// Entering the box by Tab or Shift+Tab selects its whole text, so typing
// replaces it; a click into the text places the cursor and selects nothing.
TEST_F(TypedSearchString, TabIntoTheBoxSelectsItsWholeText)
{
    typeIntoTheBox("abcdef");
    execute(Press::MouseOnExecute);
    struct Case {
        const char* name;
        QWidget* from;
        Qt::Key key;
    };
    QWidget* exit = window->findChild<QPushButton*>(QStringLiteral("Btn_Exit"));
    const Case cases[] = {
        {"Tab from Exit", exit, Qt::Key_Tab},
        {"Shift+Tab from the case box", test::child<QCheckBox>(*window, "CheckBox1"), Qt::Key_Backtab},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.from->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(c.from, c.key, c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_TRUE(line().hasFocus());
        EXPECT_EQ(line().selectedText(), QStringLiteral("abcdef"));
        QTest::keyClicks(&line(), QStringLiteral("xyz"));
        EXPECT_EQ(window->searchText().bytes(), "xyz");
        EXPECT_EQ(execute(Press::MouseOnExecute), "xyz\r\n");
        line().setText(QStringLiteral("abcdef"));
    }

    exec().setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(&line(), Qt::LeftButton);
    EXPECT_FALSE(line().hasSelectedText());
}

} // namespace
} // namespace merivand
