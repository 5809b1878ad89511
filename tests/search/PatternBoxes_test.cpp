#include "search/SearchCommand.h"

#include "results/Tfrm_STREDIT.h"
#include "settings/StartSettings.h"
#include "support/FindChild.h"
#include "support/SearchWindowFixture.h"
#include "support/WhenShown.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace merivand {
namespace {

// A main window over one file, its settings with `more` sections; the
// result list closed as soon as it is shown.
class PatternBoxes : public test::SearchWindowFixture {
protected:
    void openWith(const std::string& more)
    {
        test::writeFile(docs + "/A.TXT", "find\r\nfond\r\nfinder\r\nf.nd\r\n");
        writeSettings(settings(more));
        // [View] Desktop is read before the window is made, as the program
        // reads it.
        state.start = readStartSettings(settingsFile);
        open();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QCheckBox* box(const char* name) const { return test::child<QCheckBox>(*window, name); }

    // A click on the box's square, as a person clicks it.
    static void click(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }

    // The hit lines of a run for `searchString` started with a click.
    std::string search(const std::string& searchString)
    {
        test::WhenShown<Tfrm_STREDIT> list([](Tfrm_STREDIT& w) { QTest::mouseClick(test::child<QPushButton>(w, "Btn_Exit"), Qt::LeftButton); });
        window->setSearchText(ShortString(searchString));
        clickExec();
        return workFile("DATA.TXT");
    }
};

TEST_F(PatternBoxes, WithoutTheDesktopViewTheyAreHiddenAndTheKeysDecide)
{
    openWith("[Search]\r\nRegex=1\r\n");
    ASSERT_NE(box("CheckBox2"), nullptr);
    ASSERT_NE(box("CheckBox3"), nullptr);
    EXPECT_FALSE(box("CheckBox2")->isVisible());
    EXPECT_FALSE(box("CheckBox3")->isVisible());
    EXPECT_EQ(search("f.nd"), "find\r\nfond\r\nfinder\r\nf.nd\r\n");
    // Read at every run.
    writeSettings(settings("[Search]\r\nRegex=0\r\nWholeWord=1\r\n"));
    EXPECT_EQ(search("f.nd"), "f.nd\r\n");
}

TEST_F(PatternBoxes, UnderTheDesktopViewClicksOnThemChooseTheRunsRules)
{
    openWith("[View]\r\nDesktop=1\r\n");
    QCheckBox* regex = box("CheckBox2");
    QCheckBox* wholeWord = box("CheckBox3");
    ASSERT_TRUE(regex->isVisible());
    ASSERT_TRUE(wholeWord->isVisible());
    EXPECT_EQ(regex->text(), QString::fromUtf8("正規表現"));
    EXPECT_EQ(wholeWord->text(), QString::fromUtf8("単語単位"));
    // Under the case box, one below the other.
    EXPECT_GT(regex->y(), box("CheckBox1")->y());
    EXPECT_GT(wholeWord->y(), regex->y());
    EXPECT_FALSE(regex->isChecked());
    EXPECT_FALSE(wholeWord->isChecked());

    EXPECT_EQ(search("f.nd"), "f.nd\r\n");
    click(regex);
    ASSERT_TRUE(regex->isChecked());
    EXPECT_EQ(search("f.nd"), "find\r\nfond\r\nfinder\r\nf.nd\r\n");
    click(wholeWord);
    ASSERT_TRUE(wholeWord->isChecked());
    EXPECT_EQ(search("f.nd"), "find\r\nfond\r\nf.nd\r\n");
    click(regex);
    EXPECT_EQ(search("find"), "find\r\n");
    EXPECT_TRUE(boxes.errors.empty());
}

TEST_F(PatternBoxes, TheyStartAsTheKeysHaveThem)
{
    openWith("[View]\r\nDesktop=1\r\n[Search]\r\nRegex=1\r\nWholeWord=1\r\n");
    EXPECT_TRUE(box("CheckBox2")->isChecked());
    EXPECT_TRUE(box("CheckBox3")->isChecked());
}

TEST_F(PatternBoxes, AnInvalidPatternShowsTheErrorBoxAndLeavesTheWorkFiles)
{
    openWith("[View]\r\nDesktop=1\r\n");
    test::writeFile(work + "/DATA.TXT", "old\r\n");
    click(box("CheckBox2"));
    test::WhenShown<Tfrm_STREDIT> list([](Tfrm_STREDIT& w) { QTest::mouseClick(test::child<QPushButton>(w, "Btn_Exit"), Qt::LeftButton); });
    window->setSearchText(ShortString("f(nd"));
    clickExec();
    EXPECT_EQ(list.shown, 0);
    ASSERT_EQ(boxes.errors.size(), 1u);
    EXPECT_EQ(boxes.errors[0], "正規表現に誤りがあります（終わり）: ( が ) で閉じられていません");
    EXPECT_EQ(workFile("DATA.TXT"), "old\r\n");
}

} // namespace
} // namespace merivand
