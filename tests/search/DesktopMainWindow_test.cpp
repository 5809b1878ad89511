// The search window with [View] Desktop on, used as a person does: Return
// searches, the file-name box holds the mask, the history is kept across
// starts, the directory list grows with the window.
#include "results/Tfrm_STREDIT.h"
#include "support/FindChild.h"
#include "support/SearchWindowFixture.h"
#include "support/WhenShown.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>

#include <gtest/gtest.h>

namespace merivand {
namespace {

using Strings = std::vector<std::string>;

class DesktopMainWindow : public test::SearchWindowFixture {
protected:
    void SetUp() override
    {
        SearchWindowFixture::SetUp();
        test::writeFile(docs + "/A.TXT", "one find\r\ntwo\r\n");
        test::writeFile(docs + "/B.C", "find in c\r\n");
        test::writeFile(docs + "/C.H", "find in h\r\n");
        state.start.historyFile = tmp.file("state/merivand/history");
    }

    // Opens the window with the desktop behaviour on or off and gives
    // ComboBox1 the focus, as a click into it does.
    void openAndEnterTheSearchBox(bool desktop, const std::string& defaultDir = "")
    {
        state.start.desktop = desktop;
        writeSettings(defaultDir.empty() ? settings() : test::searchSettings(defaultDir, work));
        open();
        ASSERT_TRUE(showAndActivate());
        QTest::mouseClick(box().lineEdit(), Qt::LeftButton);
        QTRY_VERIFY(box().lineEdit()->hasFocus());
    }

    // Types `text` into ComboBox1 and presses Return; says how many result
    // lists opened.
    int typeAndReturn(const std::string& text)
    {
        test::WhenShown<Tfrm_STREDIT> list;
        box().lineEdit()->selectAll();
        QTest::keyClicks(&box(), QString::fromStdString(text));
        QTest::keyClick(&box(), Qt::Key_Return);
        return list.shown;
    }
};

TEST_F(DesktopMainWindow, ReturnInTheSearchBoxSearchesOnlyWithTheKeyOn)
{
    for (bool desktop : {false, true}) {
        SCOPED_TRACE(desktop);
        window.reset();
        test::writeFile(work + "/DATA.TXT", "");
        openAndEnterTheSearchBox(desktop);
        EXPECT_EQ(typeAndReturn("find"), desktop ? 1 : 0);
        EXPECT_EQ(workFile("DATA.TXT"), desktop ? "one find\r\nfind in c\r\nfind in h\r\n" : "");
        EXPECT_TRUE(boxes.errors.empty());
    }
}

TEST_F(DesktopMainWindow, ASearchWithoutHitsSaysSoInsteadOfAnEmptyList)
{
    openAndEnterTheSearchBox(true);
    EXPECT_EQ(typeAndReturn("nowhere"), 0);
    EXPECT_EQ(boxes.notes, Strings{"見つかりませんでした"});
    EXPECT_EQ(workFile("DATA.TXT"), "");
}

TEST_F(DesktopMainWindow, TheFileNameBoxHoldsTheMaskAndRefillsTheFileList)
{
    openAndEnterTheSearchBox(true, docs + "/*.C");
    QComboBox& masks = *test::child<QComboBox>(*window, "CmbBox_FileName");
    EXPECT_TRUE(masks.isVisible());
    EXPECT_EQ(masks.currentText(), QStringLiteral("*.C"));
    EXPECT_EQ(shownFileNames(), Strings{"B.C"});

    // The person types two patterns and presses Return there.
    QTest::mouseClick(masks.lineEdit(), Qt::LeftButton);
    masks.lineEdit()->selectAll();
    QTest::keyClicks(masks.lineEdit(), QStringLiteral("*.h;*.txt"));
    QTest::keyClick(masks.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(window->session().fileList().mask(), "*.h;*.txt");
    EXPECT_EQ(shownFileNames(), (Strings{"A.TXT", "C.H"}));
    // The box keeps the masks used, and a search goes by the new one.
    EXPECT_EQ(masks.count(), 2);
    EXPECT_EQ(masks.itemText(0), QStringLiteral("*.C"));
    QTest::mouseClick(box().lineEdit(), Qt::LeftButton);
    EXPECT_EQ(typeAndReturn("find"), 1);
    EXPECT_EQ(workFile("DATA.TXT"), "one find\r\nfind in h\r\n");

    // An empty box stands for every file.
    QTest::mouseClick(masks.lineEdit(), Qt::LeftButton);
    masks.lineEdit()->clear();
    QTest::keyClick(masks.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(window->session().fileList().mask(), "*.*");
    EXPECT_EQ(shownFileNames().size(), 3u);
}

TEST_F(DesktopMainWindow, WithTheKeyOffThereIsNoFileNameBox)
{
    openAndEnterTheSearchBox(false, docs + "/*.C");
    EXPECT_FALSE(test::child<QComboBox>(*window, "CmbBox_FileName")->isVisible());
    EXPECT_EQ(shownFileNames(), Strings{"B.C"});
}

TEST_F(DesktopMainWindow, TheHistoryIsKeptFromOneStartToTheNext)
{
    openAndEnterTheSearchBox(true);
    typeAndReturn("find");
    typeAndReturn("in c");
    window.reset();
    EXPECT_TRUE(test::fileExists(state.start.historyFile));

    // The next start: the strings are there, oldest first (the empty one
    // the first entering added is not kept), and the walk goes on as
    // before (a string already there is not added again).
    openAndEnterTheSearchBox(true);
    const Strings kept = entries();
    ASSERT_GE(kept.size(), 2u);
    EXPECT_EQ(Strings(kept.begin(), kept.begin() + 2), (Strings{"find", "in c"}));
    typeAndReturn("find");
    EXPECT_EQ(entries(), kept);
    typeAndReturn("more");
    EXPECT_EQ(entries().back(), "more");
}

// Whatever the key: a directory on the command line takes DefaultDir's
// place, and the mask DefaultDir ends in still applies.
TEST_F(DesktopMainWindow, ADirectoryOnTheCommandLineOpensThereWithTheMaskOfDefaultDir)
{
    const std::string other = tmp.file("other docs");
    makeDirectory(other);
    test::writeFile(other + "/X.C", "");
    test::writeFile(other + "/Y.TXT", "");
    for (bool desktop : {false, true}) {
        SCOPED_TRACE(desktop);
        window.reset();
        state.start.directory = other;
        openAndEnterTheSearchBox(desktop, docs + "/*.C");
        EXPECT_EQ(window->session().directoryList().directory(), other);
        EXPECT_EQ(window->session().fileList().mask(), "*.C");
        EXPECT_EQ(shownFileNames(), Strings{"X.C"});
        EXPECT_EQ(label(), other);
        EXPECT_TRUE(boxes.errors.empty());
    }
}

TEST_F(DesktopMainWindow, TheDirectoryListGrowsWithTheWindow)
{
    openAndEnterTheSearchBox(true);
    QWidget& list = *test::child<QWidget>(*window, "DirLstBox");
    const QRect opened = list.geometry();
    // It opens where it was designed, the drive box below it in view.
    EXPECT_EQ(opened.topLeft(), QPoint(39, 32));
    EXPECT_LE(std::abs(opened.height() - 201), 8);
    EXPECT_LT(test::child<QWidget>(*window, "DrvCmbBox")->geometry().bottom(), window->centralWidget()->height());
    const int driveBoxFromList = test::child<QWidget>(*window, "DrvCmbBox")->y() - opened.bottom();
    window->resize(window->size() + QSize(0, 200));
    QTRY_COMPARE(list.height(), opened.height() + 200);
    EXPECT_EQ(list.pos(), opened.topLeft());
    EXPECT_EQ(test::child<QWidget>(*window, "DrvCmbBox")->y() - list.geometry().bottom(), driveBoxFromList);
}

} // namespace
} // namespace merivand
