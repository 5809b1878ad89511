// A search with the settings file that scripts/settings-file.sh makes for a
// new user (the installed launcher's first start), read as the program
// reads it at start: its code page, then the window over it.
#include "app/StartCodePage.h"
#include "results/Tfrm_STREDIT.h"
#include "support/MainWindowFixture.h"
#include "support/WhenShown.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <string>

namespace merivand {
namespace {

class NewUserSearch : public test::MainWindowFixture {
protected:
    std::string home = tmp.file("home");
    std::string data = home + "/.local/share/merivand";

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        makeDirectory(home);
        const std::string command = "env -u XDG_DATA_HOME HOME='" + home + "' bash '" MERIVAND_SOURCE_DIR
                                    "/scripts/settings-file.sh' '" + settingsFile + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // Starts as the program does: the code page of the settings file first,
    // then the main window.
    void start()
    {
        setActiveCodePage(readStartCodePage(settingsFile));
        open();
        ASSERT_TRUE(showAndActivate());
    }

    // Types `text` into the search box and clicks Execute; the hit lines the
    // run wrote.
    std::string search(const char* text)
    {
        QLineEdit& line = *box().lineEdit();
        QTest::mouseClick(&line, Qt::LeftButton);
        line.selectAll();
        QTest::keyClicks(&line, QString::fromUtf8(text));
        test::WhenShown<Tfrm_STREDIT> list;
        QTest::mouseClick(window->findChild<QPushButton*>("Btn_Exec"), Qt::LeftButton);
        EXPECT_EQ(list.shown, 1);
        return test::readFile(data + "/DATA.TXT");
    }
};

// The new user's file is UTF-8: "¥1000" finds the line with the yen sign
// only.  In Shift JIS, the code page without the key, the yen sign is the
// byte 0x5C, a backslash, and the same search found the other line.
TEST_F(NewUserSearch, AYenSignFindsOnlyTheYenLine)
{
    test::writeFile(home + "/prices.txt", "\u00a51000 yen\n\\1000 backslash\n");
    start();
    EXPECT_EQ(activeCodePage(), CodePage::Utf8);
    EXPECT_EQ(search("\u00a51000"), "\u00a51000 yen\r\n");
}

TEST_F(NewUserSearch, InShiftJisAYenSignIsABackslash)
{
    test::writeFile(home + "/prices.txt", "\u00a51000 yen\n\\1000 backslash\n");
    std::string text = test::readFile(settingsFile);
    const std::string key = "\nCodePage=65001\n";
    ASSERT_NE(text.find(key), std::string::npos);
    text.replace(text.find(key), key.size(), "\n;CodePage=65001\n");
    test::writeFile(settingsFile, text);
    start();
    EXPECT_EQ(activeCodePage(), CodePage::ShiftJis);
    EXPECT_EQ(search("\u00a51000"), "\\1000 backslash\r\n");
}

} // namespace
} // namespace merivand
