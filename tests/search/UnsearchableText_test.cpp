// A search string that the code page cannot hold is refused before the run,
// by name, whatever way the search is started; nothing is written.
#include "results/Tfrm_STREDIT.h"
#include "support/SearchWindowFixture.h"
#include "support/WhenShown.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

namespace merivand {
namespace {

// The files of a directory, by name.
std::vector<std::string> namesIn(const std::string& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    return names;
}

const std::string kRefusal = " \u306f\u73fe\u5728\u306e\u30b3\u30fc\u30c9\u30da\u30fc\u30b8 (Shift JIS) \u3067"
                             "\u8868\u305b\u306a\u3044\u305f\u3081\u691c\u7d22\u3067\u304d\u307e\u305b\u3093\u3002"
                             "CodePage=65001 \u306b\u3059\u308b\u3068\u691c\u7d22\u3067\u304d\u307e\u3059";

class UnsearchableText : public test::SearchWindowFixture {
protected:
    void start(const std::string& more)
    {
        // The Korean line in UTF-8: a run that searched "???" or the
        // UTF-8 bytes would list something.
        test::writeFile(docs + "/a.txt", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 ???\r\n");
        writeSettings(settings(more));
        open();
        ASSERT_TRUE(showAndActivate());
    }

    QLineEdit& line() { return *box().lineEdit(); }

    // Types `text` over the box's text as an input method hands a person's
    // text to it: committed whole, as a Korean or Japanese input method
    // commits what was composed.
    void typeIntoTheBox(const char* text)
    {
        QTest::mouseClick(&line(), Qt::LeftButton);
        line().selectAll();
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8(text));
        QApplication::sendEvent(&line(), &commit);
    }
};

TEST_F(UnsearchableText, IsRefusedByNameAndNothingIsWritten)
{
    struct Case {
        const char* name;
        const char* more; // settings sections
        const char* typed;
        const char* named;
        bool byReturn; // Return in the box (desktop) instead of a click on Execute
    };
    const Case cases[] = {
        {"Hangul, clicked", "", "\ud55c\uad6d\uc5b4", "\"\ud55c\" (U+D55C)", false},
        {"after Shift JIS text", "", "caf\u00e9 \u30ab\u30d5\u30a7", "\"\u00e9\" (U+00E9)", false},
        {"a kanji beyond Shift JIS, by Return", "[View]\r\nDesktop=1\r\n", "\U00020bb7\u91ce\u5bb6",
            "\"\U00020bb7\" (U+20BB7)", true},
        {"a pattern", "[Search]\r\nRegex=1\r\n", "[\ud55c\uad6d]+", "\"\ud55c\" (U+D55C)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.start.desktop = c.byReturn; // read at start, as the program does
        start(c.more);
        const std::vector<std::string> before = namesIn(work);
        test::WhenShown<Tfrm_STREDIT> list;
        typeIntoTheBox(c.typed);
        if (c.byReturn)
            QTest::keyClick(&line(), Qt::Key_Return);
        else
            clickExec();
        ASSERT_EQ(boxes.errors.size(), 1u);
        EXPECT_EQ(boxes.errors[0], c.named + kRefusal);
        EXPECT_EQ(list.shown, 0);
        EXPECT_EQ(namesIn(work), before);
        // The text stays as typed, and out of the history.
        EXPECT_EQ(line().text(), QString::fromUtf8(c.typed));
        QTest::mouseClick(&line(), Qt::LeftButton);
        for (const std::string& entry : entries())
            EXPECT_EQ(entry.find('?'), std::string::npos) << entry;
        boxes.errors.clear();
        window.reset();
    }
}

// What the code page holds is searched as before, a yen sign as 0x5C.
TEST_F(UnsearchableText, TextTheCodePageHoldsIsSearched)
{
    test::writeFile(docs + "/b.txt", "\x83\x74\x83\x40\x83\x43\x83\x8B \\1000\r\n");
    start("");
    test::WhenShown<Tfrm_STREDIT> list;
    typeIntoTheBox("\u30d5\u30a1\u30a4\u30eb \u00a51000");
    clickExec();
    EXPECT_TRUE(boxes.errors.empty());
    EXPECT_EQ(list.shown, 1);
    EXPECT_EQ(workFile("DATA.TXT"), "\x83\x74\x83\x40\x83\x43\x83\x8B \\1000\r\n");
}

} // namespace
} // namespace merivand
