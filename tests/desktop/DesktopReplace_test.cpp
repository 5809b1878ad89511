// The desktop window's replace with its real widgets, used as a person
// does: the replacement typed into its box, 置換 clicked, the plan shown
// with each file and line before and after and the count, a file unticked
// by a click on its box, 置換する clicked, and 元に戻す; a file changed
// meanwhile and a replacement a file's encoding cannot hold are reported.
// Vim's Japanese tutor is the text, iconv makes each file's bytes.
#include "desktop/DesktopRun.h"
#include "desktop/HitTableModel.h"
#include "desktop/MainWindow.h"
#include "desktop/ReplacePlanDialog.h"

#include "app/ProgramState.h"
#include "support/FindChild.h"
#include "support/IconvText.h"
#include "support/RecordingMessageBoxes.h"
#include "support/SearchSettings.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace merivand {
namespace {

using test::byIconv;
using test::child;
using test::readFile;
using test::replacedAll;
using test::writeFile;

const char* const kTutor = "/usr/share/vim/vim90/tutor/tutor.ja.utf-8";

// lstat describes a symlink itself, so a file swapped for a link would show another inode than
// before.
struct stat statusOf(const std::string& path)
{
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status;
}

// Counts without overlap, since the next look starts behind the match just found: "aa" is in "aaa"
// once. `of` must not be empty, or the position would stand still and the loop not end.
std::size_t occurrences(const std::string& text, const std::string& of)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(of); at != std::string::npos; at = text.find(of, at + of.size()))
        ++count;
    return count;
}

// Each test writes its files into docs, calls open() and drives the window's widgets by their
// object names. Searching, planning and writing go on while the window answers, so the tests wait
// on searching(), replacing() and the note before they compare bytes on disk.
class DesktopReplace : public ::testing::Test {
protected:
    void SetUp() override
    {
        setActiveCodePage(CodePage::Utf8);
        for (const std::string& d : {docs, work})
            ASSERT_EQ(::mkdir(d.c_str(), 0700), 0);
        // DetectEncoding lets one search find the word in UTF-8, EUC-JP and Shift JIS files alike;
        // AnyLineEnd takes the LF and the CRLF files the tests write.
        test::writeFile(settingsFile, test::searchSettings(docs, work,
            "[View]\r\nDesktop=1\r\n[Search]\r\nAnyLineEnd=1\r\nWholeLine=1\r\nDetectEncoding=1\r\n"));
    }
    void TearDown() override
    {
        // The window goes while the test's code page is still active. The code page belongs to the
        // process, so it is put back for the next test.
        window.reset();
        setActiveCodePage(CodePage::ShiftJis);
    }

    void open()
    {
        // The start keys are set by hand, and history and window state go under tmp, apart from
        // those of the user who runs the tests.
        state = std::make_unique<ProgramState>();
        state->start.desktop = true;
        state->start.historyFile = tmp.file("state/history");
        window = std::make_unique<MainWindow>(*state, settingsFile, desktopRun, tmp.file("state/window"));
        window->show();
        // Focus and typed keys need an active window. A failed ASSERT leaves just this method,
        // hence the ASSERT_NO_FATAL_FAILURE around its calls.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Japanese comes as an input method commits it.
    static void type(QLineEdit& box, const QString& text)
    {
        box.setFocus();
        // The committed text replaces a selection or goes in at the cursor; other text in the box
        // stays.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(&box, &commit);
    }

    // Searches for `text` as typed into the search box with Return, then
    // types `replacement` into the replace box and clicks 置換: the plan.
    // `afterSearch` is done between the two.
    ReplacePlanDialog* searchAndReplace(const QString& text, const QString& replacement,
                                        const std::function<void()>& afterSearch = {})
    {
        QComboBox& search = *child<QComboBox>(*window, "SearchBox");
        type(*search.lineEdit(), text);
        QTest::keyClick(search.lineEdit(), Qt::Key_Return);
        // Both conditions count: searching() is also false before a search has begun, and hits may
        // come while one still runs. ASSERT cannot be used in a function that returns a value, so
        // after a timeout the steps go on with the failure recorded.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->searching() && !window->hits().hits().empty(); }, 20000));
        if (afterSearch)
            afterSearch();
        QComboBox& replace = *child<QComboBox>(*window, "ReplaceBox");
        QTest::mouseClick(replace.lineEdit(), Qt::LeftButton);
        // With the old text selected, the commit in type() takes its place; otherwise a second
        // replacement could be joined to the first.
        replace.lineEdit()->selectAll();
        type(*replace.lineEdit(), replacement);
        QTest::mouseClick(child<QPushButton>(*window, "ReplaceButton"), Qt::LeftButton);
        ReplacePlanDialog* plan = nullptr;
        // The dialog appears some time after the click, so it is looked up again at each poll.
        // After a timeout the result may be null, which callers check first.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            plan = window->findChild<ReplacePlanDialog*>();
            return plan && plan->isVisible();
        }, 20000));
        return plan;
    }

    // The file's row of the plan, found by the name it starts with.
    static QTreeWidgetItem* fileRow(QTreeWidget& tree, const QString& name)
    {
        // After the name a row's text goes on with a count or a reason, as in "b.txt（3 箇所）", so
        // just the start is compared. The first fit wins: names that begin with one another would
        // be mixed up.
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            if (tree.topLevelItem(i)->text(0).startsWith(name))
                return tree.topLevelItem(i);
        ADD_FAILURE() << "no row for " << name.toStdString();
        return nullptr;
    }

    // A click on the box of a file's row, where the style draws it, the
    // row scrolled into view first.
    static void clickBox(QTreeWidget& tree, QTreeWidgetItem* row)
    {
        // visualItemRect depends on the present scroll position, so the scrolling has to come
        // first.
        tree.scrollToItem(row);
        QStyleOptionViewItem option;
        option.initFrom(&tree);
        option.rect = tree.visualItemRect(row);
        // Without HasCheckIndicator the style reserves no room for a box, and there would be no
        // rectangle to click.
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        const QRect box = tree.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box.center());
    }

    // Relies on replacing() being true when the click returns, else the wait would end at once.
    // Undo is waited for by the same flag as the replace.
    void clickAndWait(const char* button)
    {
        QTest::mouseClick(child<QPushButton>(*window, button), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->replacing(); }, 30000));
    }

    QString note() const { return child<QLabel>(*window, "NoteLabel")->text(); }

    test::TempDir tmp, scratch;
    test::RecordingMessageBoxes boxes;
    // Built from tmp in its initialiser, like work and settingsFile, so all three must be declared
    // after it.
    std::string docs = tmp.file("docs");
    std::string work = tmp.file("work");
    std::string settingsFile = tmp.file("merivand.INI");
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<MainWindow> window;
};

TEST_F(DesktopReplace, ThePlanIsConfirmedAnUntickedFileStaysAndUndoPutsTheFilesBack)
{
    const std::string tutor = readFile(kTutor);
    writeFile(docs + "/a.txt", tutor);
    // Two more encodings and both line ends in one plan. b.txt has three matches and c.txt one,
    // which are the 4 added to the tutor's count below; without c.txt it is 3.
    writeFile(docs + "/b.txt", byIconv(scratch, "ファイル one\nno\nファイル two ファイル\n", "EUC-JP"));
    writeFile(docs + "/c.txt", byIconv(scratch, "ファイル\r\n", "SHIFT_JIS"));
    const std::string oldA = readFile(docs + "/a.txt"), oldB = readFile(docs + "/b.txt"), oldC = readFile(docs + "/c.txt");
    const struct stat c = statusOf(docs + "/c.txt");
    const std::size_t inTutor = occurrences(tutor, "ファイル");
    ASSERT_GT(inTutor, 10u);
    ASSERT_NO_FATAL_FAILURE(open());

    ReplacePlanDialog* plan = searchAndReplace(QStringLiteral("ファイル"), QStringLiteral("書類"));
    ASSERT_TRUE(plan);
    QTreeWidget& tree = *child<QTreeWidget>(*plan, "ReplacePlanTree");
    QLabel& count = *child<QLabel>(*plan, "ReplaceCountLabel");
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    EXPECT_EQ(count.text(), QStringLiteral("3 ファイルの %1 箇所を置換します").arg(inTutor + 4));
    // Each line before and after, the matches marked in both.
    QTreeWidgetItem* b = fileRow(tree, QStringLiteral("b.txt"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->text(0), QStringLiteral("b.txt（3 箇所）"));
    ASSERT_EQ(b->childCount(), 2);
    EXPECT_EQ(b->child(1)->text(0), QStringLiteral("3"));
    EXPECT_EQ(b->child(1)->text(1), QStringLiteral("ファイル two ファイル"));
    EXPECT_EQ(b->child(1)->text(2), QStringLiteral("書類 two 書類"));
    // A mark is a QPoint of start and length in UTF-16 units. The five units of " two " put the
    // second word at 4 + 5 = 9 in the old line and at 2 + 5 = 7 in the new one.
    EXPECT_EQ(b->child(1)->data(1, HitTableModel::MarkedRangesRole).toList(),
              (QVariantList{QPoint(0, 4), QPoint(9, 4)}));
    EXPECT_EQ(b->child(1)->data(2, HitTableModel::MarkedRangesRole).toList(),
              (QVariantList{QPoint(0, 2), QPoint(7, 2)}));

    // Unticked by a click on its box: the count follows, the file stays.
    QTreeWidgetItem* cRow = fileRow(tree, QStringLiteral("c.txt"));
    clickBox(tree, cRow);
    EXPECT_EQ(cRow->checkState(0), Qt::Unchecked);
    EXPECT_EQ(count.text(), QStringLiteral("2 ファイルの %1 箇所を置換します").arg(inTutor + 3));
    QTest::mouseClick(child<QPushButton>(*plan, "ReplaceConfirmButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->replacing() && !note().isEmpty(); }, 30000));

    EXPECT_EQ(readFile(docs + "/a.txt"), replacedAll(tutor, "ファイル", "書類"));
    EXPECT_EQ(readFile(docs + "/b.txt"), byIconv(scratch, "書類 one\nno\n書類 two 書類\n", "EUC-JP"));
    EXPECT_EQ(readFile(docs + "/c.txt"), oldC);
    // A file rewritten with its own contents would have equal bytes too; the same inode and
    // modification time show that c.txt was left alone.
    EXPECT_EQ(statusOf(docs + "/c.txt").st_ino, c.st_ino);
    EXPECT_EQ(statusOf(docs + "/c.txt").st_mtim.tv_nsec, c.st_mtim.tv_nsec);
    EXPECT_EQ(note(), QStringLiteral("2 ファイルの %1 箇所を置換しました").arg(inTutor + 3));
    // The old bytes are kept for the user alone.
    EXPECT_EQ(statusOf(tmp.file("state/undo")).st_mode & 0777, 0700u);

    QPushButton& undo = *child<QPushButton>(*window, "UndoButton");
    ASSERT_TRUE(undo.isVisible());
    ASSERT_NO_FATAL_FAILURE(clickAndWait("UndoButton"));
    EXPECT_EQ(readFile(docs + "/a.txt"), oldA);
    EXPECT_EQ(readFile(docs + "/b.txt"), oldB);
    EXPECT_EQ(note(), QStringLiteral("2 ファイルを置換前に戻しました"));
    EXPECT_FALSE(undo.isVisible());
}

// One of the four files can be written. Shift JIS cannot hold the emoji for s.txt, e.txt changes
// between search and plan, and d.txt changes while the plan is open.
TEST_F(DesktopReplace, AChangedFileAndAReplacementAFileCannotHoldAreReported)
{
    writeFile(docs + "/a.txt", "ファイル a\n");
    writeFile(docs + "/d.txt", "ファイル d\n");
    writeFile(docs + "/e.txt", "ファイル e\n");
    const std::string sjis = byIconv(scratch, "ファイル s\r\n", "SHIFT_JIS");
    writeFile(docs + "/s.txt", sjis);
    ASSERT_NO_FATAL_FAILURE(open());

    // Written by another program after the search, before 置換.
    ReplacePlanDialog* plan = searchAndReplace(QStringLiteral("ファイル"), QStringLiteral("😀"),
                                               [&] { writeFile(docs + "/e.txt", "ファイル e, changed\n"); });
    ASSERT_TRUE(plan);
    QTreeWidget& tree = *child<QTreeWidget>(*plan, "ReplacePlanTree");
    QTreeWidgetItem* s = fileRow(tree, QStringLiteral("s.txt"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->text(0), QStringLiteral("s.txt — 置換後の文字列をこのファイルの文字コードで表せません"));
    EXPECT_EQ(s->checkState(0), Qt::Unchecked);
    clickBox(tree, s);
    EXPECT_EQ(s->checkState(0), Qt::Unchecked) << "a file that cannot be written was ticked";
    QTreeWidgetItem* e = fileRow(tree, QStringLiteral("e.txt"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->text(0), QStringLiteral("e.txt — 検索の後で変更されています"));
    EXPECT_EQ(e->checkState(0), Qt::Unchecked);
    // These are a.txt and d.txt. d.txt is still unchanged here, so its refusal has to come from
    // another check at the time of writing.
    EXPECT_EQ(child<QLabel>(*plan, "ReplaceCountLabel")->text(), QStringLiteral("2 ファイルの 2 箇所を置換します"));

    // Written by another program while the plan is shown.
    writeFile(docs + "/d.txt", "ファイル d, changed\n");
    QTest::mouseClick(child<QPushButton>(*plan, "ReplaceConfirmButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->replacing() && !note().isEmpty(); }, 30000));

    EXPECT_EQ(readFile(docs + "/a.txt"), "😀 a\n");
    EXPECT_EQ(readFile(docs + "/d.txt"), "ファイル d, changed\n");
    EXPECT_EQ(readFile(docs + "/s.txt"), sjis);
    EXPECT_EQ(readFile(docs + "/e.txt"), "ファイル e, changed\n");
    // The three are s.txt and e.txt, refused in the plan, and d.txt, refused in the writing.
    EXPECT_TRUE(note().startsWith(QStringLiteral("1 ファイルの 1 箇所を置換しました。3 ファイルは書き換えていません")))
        << note().toStdString();
    EXPECT_TRUE(boxes.notes.empty()) << "a box before the details were asked for";
    // Stands for a click on the note's link; emitting the signal saves finding the link's place in
    // the label.
    emit child<QLabel>(*window, "NoteLabel")->linkActivated("details");
    ASSERT_EQ(boxes.notes.size(), 1u);
    EXPECT_NE(boxes.notes[0].find("s.txt: 置換後の文字列をこのファイルの文字コードで表せません"), std::string::npos)
        << boxes.notes[0];
    EXPECT_NE(boxes.notes[0].find("d.txt: 検索の後で変更されています"), std::string::npos) << boxes.notes[0];
    EXPECT_NE(boxes.notes[0].find("e.txt: 検索の後で変更されています"), std::string::npos) << boxes.notes[0];
}

TEST_F(DesktopReplace, UndoLeavesAFileChangedSinceTheReplaceAndSaysWhich)
{
    writeFile(docs + "/a.txt", "ファイル a\n");
    writeFile(docs + "/b.txt", "ファイル b\n");
    ASSERT_NO_FATAL_FAILURE(open());
    ReplacePlanDialog* plan = searchAndReplace(QStringLiteral("ファイル"), QStringLiteral("書類"));
    ASSERT_TRUE(plan);
    QTest::mouseClick(child<QPushButton>(*plan, "ReplaceConfirmButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->replacing() && !note().isEmpty(); }, 30000));
    ASSERT_EQ(readFile(docs + "/b.txt"), "書類 b\n");

    // An undo that put the old bytes back without looking would lose this edit.
    writeFile(docs + "/b.txt", "書類 b, edited since\n");
    ASSERT_NO_FATAL_FAILURE(clickAndWait("UndoButton"));
    EXPECT_EQ(readFile(docs + "/a.txt"), "ファイル a\n");
    EXPECT_EQ(readFile(docs + "/b.txt"), "書類 b, edited since\n");
    EXPECT_EQ(note(), QStringLiteral("1 ファイルを置換前に戻しました。1 ファイルは戻していません <a href=\"details\">詳細</a>"));
    emit child<QLabel>(*window, "NoteLabel")->linkActivated("details");
    ASSERT_EQ(boxes.notes.size(), 1u);
    EXPECT_EQ(boxes.notes[0], "b.txt: 置換の後で変更されています\n");
}

TEST_F(DesktopReplace, WithTheShiftJisCodePageTheTypedTextsAreReplacedInEachFilesEncoding)
{
    // Overrides SetUp's UTF-8 before the window is made. u.txt then differs from the active code
    // page, and must still be found and written as UTF-8.
    setActiveCodePage(CodePage::ShiftJis);
    const std::string sjis = byIconv(scratch, "ファイル s\r\n", "SHIFT_JIS");
    writeFile(docs + "/s.txt", sjis);
    writeFile(docs + "/u.txt", "ファイル u\n");
    ASSERT_NO_FATAL_FAILURE(open());
    ReplacePlanDialog* plan = searchAndReplace(QStringLiteral("ファイル"), QStringLiteral("書類"));
    ASSERT_TRUE(plan);
    EXPECT_EQ(child<QLabel>(*plan, "ReplaceCountLabel")->text(), QStringLiteral("2 ファイルの 2 箇所を置換します"));
    QTest::mouseClick(child<QPushButton>(*plan, "ReplaceConfirmButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->replacing() && !note().isEmpty(); }, 30000));
    EXPECT_EQ(readFile(docs + "/s.txt"), byIconv(scratch, "書類 s\r\n", "SHIFT_JIS"));
    EXPECT_EQ(readFile(docs + "/u.txt"), "書類 u\n");
}

TEST_F(DesktopReplace, ALongLineShowsFromALittleBeforeItsMatch)
{
    const std::string line = std::string(5000, 'x') + "ファイル" + std::string(5000, 'y');
    writeFile(docs + "/a.txt", line + "\n");
    ASSERT_NO_FATAL_FAILURE(open());
    ReplacePlanDialog* plan = searchAndReplace(QStringLiteral("ファイル"), QStringLiteral("書類"));
    ASSERT_TRUE(plan);
    QTreeWidgetItem* row = child<QTreeWidget>(*plan, "ReplacePlanTree")->topLevelItem(0)->child(0);
    const QString before = row->text(1);
    // Of the line's 10,004 characters 1000 are shown, with an ellipsis at either end for what is
    // cut: 100 x, the 4 of the word and 896 y.
    EXPECT_EQ(before.size(), 1 + 1000 + 1);
    EXPECT_EQ(before.left(101), QStringLiteral("…") + QString(100, u'x'));
    EXPECT_TRUE(before.endsWith(QStringLiteral("y…")));
    // The ellipsis and 100 x put the match at 101: marks count in the shortened text, not in the
    // file's line.
    EXPECT_EQ(row->data(1, HitTableModel::MarkedRangesRole).toList(), QVariantList{QPoint(101, 4)});
    // The new text is cut at the same place, so its match starts at 101 too; 書類 fills 101 and 102,
    // and y follows at 103.
    EXPECT_EQ(row->text(2).mid(101, 3), QStringLiteral("書類y"));
    EXPECT_EQ(row->data(2, HitTableModel::MarkedRangesRole).toList(), QVariantList{QPoint(101, 2)});
}

TEST_F(DesktopReplace, StopEndsTheWritingAfterAWholeFileAndSaysSo)
{
    // Many files, so that the stop can come before the last is written. Adding 1000 keeps the
    // names equally long, f1000 to f1299.
    constexpr int kFiles = 300;
    for (int i = 0; i < kFiles; ++i)
        writeFile(docs + "/f" + std::to_string(1000 + i) + ".txt", "ファイル " + std::to_string(i) + "\n");
    ASSERT_NO_FATAL_FAILURE(open());
    ReplacePlanDialog* plan = searchAndReplace(QStringLiteral("ファイル"), QStringLiteral("書類"));
    ASSERT_TRUE(plan);
    QTest::mouseClick(child<QPushButton>(*plan, "ReplaceConfirmButton"), Qt::LeftButton);
    // The writing goes on on its own thread: the window answers, shows
    // where it is and takes 中止.
    EXPECT_TRUE(window->replacing());
    EXPECT_TRUE(child<QLabel>(*window, "CountLabel")->text().startsWith(QStringLiteral("置換中…")));
    QPushButton& stop = *child<QPushButton>(*window, "StopButton");
    ASSERT_TRUE(stop.isVisible());
    QTest::mouseClick(&stop, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->replacing(); }, 30000));

    int written = 0;
    for (int i = 0; i < kFiles; ++i) {
        const std::string text = readFile(docs + "/f" + std::to_string(1000 + i) + ".txt");
        const std::string number = std::to_string(i) + "\n";
        // A file is wholly old or wholly new; a cut-off or mixed text would match neither.
        EXPECT_TRUE(text == "ファイル " + number || text == "書類 " + number) << i << ": " << text;
        written += text == "書類 " + number ? 1 : 0;
    }
    // How far the writing gets depends on timing, so the number is counted from the files, and
    // zero would pass as well.
    EXPECT_LT(written, kFiles) << "the stop was not heeded";
    // arg() fills both %1 with the same number, which fits because each file has one match.
    EXPECT_EQ(note(), QStringLiteral("%1 ファイルの %1 箇所を置換しました（中止）").arg(written));
    EXPECT_FALSE(stop.isVisible());
}

TEST_F(DesktopReplace, StopWhileThePlanIsMadeShowsNoPlanAndWritesNothing)
{
    writeFile(docs + "/a.txt", "ファイル a\n");
    ASSERT_NO_FATAL_FAILURE(open());
    // The steps of searchAndReplace are written out because that method waits for the plan, and
    // the stop has to come before there is one.
    QComboBox& search = *child<QComboBox>(*window, "SearchBox");
    type(*search.lineEdit(), QStringLiteral("ファイル"));
    QTest::keyClick(search.lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->searching() && !window->hits().hits().empty(); }, 20000));
    type(*child<QComboBox>(*window, "ReplaceBox")->lineEdit(), QStringLiteral("書類"));
    QTest::mouseClick(child<QPushButton>(*window, "ReplaceButton"), Qt::LeftButton);
    EXPECT_TRUE(child<QLabel>(*window, "CountLabel")->text().startsWith(QStringLiteral("置換の準備中…")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->replacing(); }, 30000));
    EXPECT_EQ(note(), QStringLiteral("置換を中止しました。ファイルは書き換えていません"));
    EXPECT_FALSE(window->findChild<ReplacePlanDialog*>());
    EXPECT_EQ(readFile(docs + "/a.txt"), "ファイル a\n");
    EXPECT_TRUE(child<QPushButton>(*window, "ReplaceButton")->isEnabled());
}

TEST_F(DesktopReplace, TheFolderSearchedIsTheOneWrittenInThoughItsPathNamesAnotherSince)
{
    writeFile(docs + "/a.txt", "ファイル a\n");
    // Has a file of the same name with a match in it, so a write that followed the path would find
    // something to change.
    const test::TempDir elsewhere;
    writeFile(elsewhere.file("a.txt"), "ファイル elsewhere\n");
    ASSERT_NO_FATAL_FAILURE(open());
    ReplacePlanDialog* plan = searchAndReplace(QStringLiteral("ファイル"), QStringLiteral("書類"), [&] {
        // rename changes the folder's name and leaves its files as they are; the symlink then
        // leads the old path to elsewhere. An ASSERT that fails here leaves the lambda, not the
        // test.
        ASSERT_EQ(::rename(docs.c_str(), tmp.file("searched").c_str()), 0);
        ASSERT_EQ(::symlink(elsewhere.path().c_str(), docs.c_str()), 0);
    });
    ASSERT_TRUE(plan);
    QTest::mouseClick(child<QPushButton>(*plan, "ReplaceConfirmButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->replacing() && !note().isEmpty(); }, 30000));
    EXPECT_EQ(readFile(tmp.file("searched/a.txt")), "書類 a\n");
    EXPECT_EQ(readFile(elsewhere.file("a.txt")), "ファイル elsewhere\n");
}

TEST_F(DesktopReplace, TheReplaceBoxKeepsItsHistoryNewestFirst)
{
    writeFile(docs + "/a.txt", "one two\n");
    ASSERT_NO_FATAL_FAILURE(open());
    for (const QString& replacement : {QStringLiteral("first"), QStringLiteral("second")}) {
        ReplacePlanDialog* plan = searchAndReplace(QStringLiteral("o"), replacement);
        ASSERT_TRUE(plan);
        // Cancelling shows that a replacement enters the history without being carried out.
        QTest::mouseClick(child<QPushButton>(*plan, "ReplaceCancelButton"), Qt::LeftButton);
        // The old dialog must be gone before the next round, as findChild in searchAndReplace
        // could return it instead of the new one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->findChild<ReplacePlanDialog*>(); }, 5000));
        // type() does not clear the box, so an "o" left here could make the next search "oo".
        child<QComboBox>(*window, "SearchBox")->lineEdit()->clear();
    }
    EXPECT_EQ(readFile(docs + "/a.txt"), "one two\n") << "a cancelled plan wrote";
    // The file is written oldest first, one replacement to a line; the box lists them the other
    // way round.
    EXPECT_EQ(readFile(tmp.file("state/replace-history")), "first\nsecond\n");
    // The next start lists them newest first, the box itself empty.
    ASSERT_NO_FATAL_FAILURE(open());
    QComboBox& replace = *child<QComboBox>(*window, "ReplaceBox");
    ASSERT_EQ(replace.count(), 2);
    EXPECT_EQ(replace.itemText(0), QStringLiteral("second"));
    EXPECT_EQ(replace.itemText(1), QStringLiteral("first"));
    EXPECT_EQ(replace.currentText(), QString());
    QTest::keyClick(replace.lineEdit(), Qt::Key_Down);
    EXPECT_EQ(replace.currentText(), QStringLiteral("second"));
}

} // namespace
} // namespace merivand
