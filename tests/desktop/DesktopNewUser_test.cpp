// The desktop window as a new user meets it: the settings file that
// scripts/settings-file.sh makes (CodePage=65001, [View] Desktop on), read
// as the program reads it at start.  A yen sign finds the yen line alone,
// a backslash is drawn as one; and in Shift JIS a search string that the
// code page cannot hold is refused by name, nothing written.
#include "desktop/DesktopRun.h"
#include "desktop/HitTableModel.h"
#include "desktop/MainWindow.h"

#include "app/ProgramState.h"
#include "app/StartCodePage.h"
#include "settings/StartSettings.h"
#include "support/FindChild.h"
#include "support/GlyphInk.h"
#include "support/RecordingMessageBoxes.h"
#include "support/SearchSettings.h"
#include "support/TempDir.h"
#include "widgets/Fonts.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace merivand {
namespace {

using test::child;

class DesktopNewUser : public ::testing::Test {
protected:
    // The window makes the folder it shows the process's directory; the
    // test's folder goes when the test ends.
    void TearDown() override
    {
        window.reset();
        setActiveCodePage(CodePage::ShiftJis);
        installFontSubstitutions();
        std::filesystem::current_path(previousDirectory_);
    }

    // The new user's settings file, made by the shipped script.
    void makeNewUsersSettings()
    {
        ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
        const std::string command = "env -u XDG_DATA_HOME HOME='" + home + "' bash '" MERIVAND_SOURCE_DIR
                                    "/scripts/settings-file.sh' '" + settingsFile + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // Starts as the program does: the code page and the start keys of the
    // settings file, then the window.
    void start()
    {
        setActiveCodePage(readStartCodePage(settingsFile));
        installFontSubstitutions();
        state = std::make_unique<ProgramState>();
        state->start = readStartSettings(settingsFile);
        ASSERT_TRUE(state->start.desktop);
        state->start.historyFile = tmp.file("state/history");
        window = std::make_unique<MainWindow>(*state, settingsFile, desktopRun, tmp.file("state/window"));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QComboBox& searchBox() const { return *child<QComboBox>(*window, "SearchBox"); }
    QTableView& table() const { return *child<QTableView>(*window, "HitTable"); }
    QString status() const { return child<QLabel>(*window, "CountLabel")->text(); }

    // Commits `text` into the search box, where the focus is, as an input
    // method hands it over, and presses Return there.
    void typeAndReturn(const QString& text)
    {
        searchBox().setFocus(Qt::OtherFocusReason);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(focus, &commit);
        QTest::keyClick(focus, Qt::Key_Return);
    }

    test::TempDir tmp;
    test::RecordingMessageBoxes boxes;
    std::string home = tmp.file("home");
    std::string settingsFile = tmp.file("merivand.INI");
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<MainWindow> window;

private:
    std::filesystem::path previousDirectory_ = std::filesystem::current_path();
};

TEST_F(DesktopNewUser, AYenSignFindsOnlyTheYenLine)
{
    makeNewUsersSettings();
    test::writeFile(home + "/prices.txt", "\u00a51000 yen\n\\1000 backslash\n");
    start();
    EXPECT_EQ(activeCodePage(), CodePage::Utf8);
    typeAndReturn(QStringLiteral("\u00a51000"));
    QTRY_VERIFY_WITH_TIMEOUT(!window->searching() && !status().isEmpty(), 20000);
    ASSERT_EQ(table().model()->rowCount(), 1);
    EXPECT_EQ(table().model()->index(0, HitTableModel::TextColumn).data().toString(), QStringLiteral("\u00a51000 yen"));
    EXPECT_TRUE(boxes.errors.empty());
}

// The search box draws a typed backslash as a backslash, not the yen sign
// of a Japanese desktop's IPA Gothic.
TEST_F(DesktopNewUser, ABackslashInTheSearchBoxIsDrawnAsOne)
{
    makeNewUsersSettings();
    // A Japanese desktop's font, before the program starts.
    const QFont before = QApplication::font();
    QFont desktops = before;
    desktops.setFamilies({QStringLiteral("IPAGothic")});
    QApplication::setFont(desktops);
    start();
    QLineEdit& line = *searchBox().lineEdit();
    table().setFocus(Qt::OtherFocusReason);
    const QImage empty = line.grab().toImage().convertToFormat(QImage::Format_RGB32);
    line.setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(&line, QStringLiteral("\\"));
    line.deselect();
    table().setFocus(Qt::OtherFocusReason);
    const QImage typed = line.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage drawn = test::inkOf(typed, empty);
    ASSERT_FALSE(drawn.isNull());
    EXPECT_TRUE(test::looksLikeABackslash(drawn, QFontInfo(line.font()).pixelSize()))
        << QFontInfo(line.font()).family().toStdString();
    window.reset();
    setActiveCodePage(CodePage::ShiftJis);
    installFontSubstitutions();
    QApplication::setFont(before);
}

TEST_F(DesktopNewUser, InShiftJisHangulIsRefusedByName)
{
    const std::string docs = tmp.file("docs");
    const std::string work = tmp.file("work");
    for (const std::string& d : {docs, work})
        ASSERT_EQ(::mkdir(d.c_str(), 0700), 0);
    test::writeFile(docs + "/a.txt", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 ???\r\n");
    test::writeFile(settingsFile, test::searchSettings(docs, work, "[View]\r\nDesktop=1\r\n"));
    start();
    EXPECT_EQ(activeCodePage(), CodePage::ShiftJis);
    typeAndReturn(QStringLiteral("\ud55c\uad6d\uc5b4"));
    ASSERT_EQ(boxes.errors.size(), 1u) << testing::PrintToString(boxes.errors);
    EXPECT_EQ(boxes.errors[0], "\"\ud55c\" (U+D55C) \u306f\u73fe\u5728\u306e\u30b3\u30fc\u30c9\u30da\u30fc\u30b8 "
                               "(Shift JIS) \u3067\u8868\u305b\u306a\u3044\u305f\u3081\u691c\u7d22\u3067\u304d\u307e"
                               "\u305b\u3093\u3002CodePage=65001 \u306b\u3059\u308b\u3068\u691c\u7d22\u3067\u304d"
                               "\u307e\u3059");
    EXPECT_FALSE(window->searching());
    EXPECT_EQ(table().model()->rowCount(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(work));
    EXPECT_EQ(searchBox().currentText(), QStringLiteral("\ud55c\uad6d\uc5b4"));
}

} // namespace
} // namespace merivand
