// The search-string history: the walk that runs each time the focus moves
// into ComboBox1 from another control of the window.
#include "support/MainWindowFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace merivand {
namespace {

using Entries = std::vector<std::string>;

class SearchHistory : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        open();
        ASSERT_TRUE(showAndActivate());
    }

    // Types `programBytes` into the box, then moves the focus into it from
    // Btn_Exec, as Tab or a click would.
    void enterWith(const std::string& programBytes)
    {
        window->findChild<QPushButton*>(QStringLiteral("Btn_Exec"))->setFocus(Qt::TabFocusReason);
        box().setEditText(QString::fromStdString(toDisplayUtf8(programBytes)));
        box().setFocus(Qt::TabFocusReason);
    }
};

std::string sjis(const char* utf8)
{
    return programText(utf8);
}

TEST_F(SearchHistory, EachEntryAddsTheTextOnceUnlessItIsThere)
{
    struct Case {
        const char* name;
        Entries typed;    // the text at each entry into the box
        Entries expected; // the entries afterwards
    };
    const std::string longText(300, 'x');
    const Case cases[] = {
        {"the first entry of an empty text joins", {""}, {""}},
        {"an empty text joins again only once", {"", ""}, {""}},
        {"a text already there is not added again", {"abc", "def", "abc"}, {"abc", "def"}},
        {"duplicates anywhere in the list", {"a", "b", "c", "b", "a", "c"}, {"a", "b", "c"}},
        {"letter case counts", {"abc", "ABC", "abc"}, {"abc", "ABC"}},
        {"double-byte text", {sjis("検索"), sjis("検索"), sjis("検査")}, {sjis("検索"), sjis("検査")}},
        {"a text longer than 255 bytes is cut", {longText, longText}, {std::string(255, 'x')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box().clear();
        for (const std::string& text : c.typed) {
            const int before = box().count();
            enterWith(text);
            const ShortString cut(text);
            // The walk counted every entry with the file index, selected none
            // and left the text as typed (cut at 255 bytes).
            EXPECT_EQ(state.fileIndex, before);
            EXPECT_EQ(box().currentIndex(), -1);
            EXPECT_EQ(window->searchText(), cut);
            EXPECT_EQ(box().currentText().toStdString(), toDisplayUtf8(cut.view()));
        }
        EXPECT_EQ(entries(), c.expected);
    }
}

TEST_F(SearchHistory, TextCutInsideADoubleByteCharacterStaysOneEntry)
{
    // 128 two-byte characters: the 255-byte cut splits the last one.
    std::string text;
    for (int i = 0; i < 128; ++i)
        text += sjis("あ");
    enterWith(text);
    enterWith(window->searchText().bytes());
    box().setFocus(Qt::TabFocusReason);
    window->findChild<QPushButton*>(QStringLiteral("Btn_Exec"))->setFocus(Qt::TabFocusReason);
    box().setFocus(Qt::TabFocusReason);

    ASSERT_EQ(entries().size(), 1u);
    EXPECT_EQ(entries()[0], text.substr(0, 255));
    EXPECT_EQ(window->searchText().bytes(), text.substr(0, 255));
}

TEST_F(SearchHistory, FocusComingBackFromAnotherWindowDoesNotWalk)
{
    enterWith("abc");
    ASSERT_EQ(entries(), (Entries{"abc"}));
    box().setEditText(QStringLiteral("typed meanwhile"));

    // Another window takes the focus, then the main window is active again.
    QLineEdit elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    elsewhere.setFocus();
    ASSERT_TRUE(activate());

    EXPECT_TRUE(box().hasFocus() || box().isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(entries(), (Entries{"abc"}));
    EXPECT_EQ(box().currentText(), QStringLiteral("typed meanwhile"));
}

} // namespace
} // namespace merivand
