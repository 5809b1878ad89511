// The desktop window with its real widgets, used as a person does: typed
// keys go into the search box, Return searches, the hits come into the
// same window with their counts, Ctrl+C copies, the history and the last
// choices are kept, the file column leaves the text in view.
#include "desktop/HitTableModel.h"
#include "desktop/MainWindow.h"
#include "desktop/DesktopRun.h"

#include "app/ProgramState.h"
#include "support/FindChild.h"
#include "support/RecordingMessageBoxes.h"
#include "support/SearchSettings.h"
#include "support/TempDir.h"
#include "platform/DetachedStart.h"
#include "widgets/LineList.h"
#include "widgets/LineListModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QTimer>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace merivand {
namespace {

using test::child;

// Every test works on a temporary directory of its own, with a settings file that names docs as
// the folder to search and work as the work folder. A test first writes its files, then calls
// open(), and may call open() again to see what a new window reads back from disk.
class DesktopWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The active code page is shared by the whole process, so TearDown() has to set it back.
        // The strings typed and compared in these tests are UTF-8.
        setActiveCodePage(CodePage::Utf8);
        for (const std::string& d : {docs, work})
            ASSERT_EQ(::mkdir(d.c_str(), 0700), 0);
        // Tests that need further keys write this file again before open(), which hands the window
        // only the path.
        test::writeFile(settingsFile, test::searchSettings(docs, work, "[View]\r\nDesktop=1\r\n"));
    }
    void TearDown() override
    {
        // The window goes while UTF-8 is still active, so nothing in its destruction runs under
        // the other code page.
        window.reset();
        setActiveCodePage(CodePage::ShiftJis);
    }

    // Builds a new window on a new ProgramState, so on a second call whatever it remembers has
    // come from the settings, history or window file. `run` turns a request into the run itself:
    // the default, desktopRun, searches the real files, while a test may pass a run that lasts
    // until it is stopped.
    MainWindow& open(MainWindow::MakeRun run = desktopRun)
    {
        // The old window was built on *state, and the next line destroys that state, so the window
        // has to go first.
        window.reset();
        state = std::make_unique<ProgramState>();
        state->start.desktop = true;
        state->start.historyFile = tmp.file("state/history");
        window = std::make_unique<MainWindow>(*state, settingsFile, std::move(run), tmp.file("state/window"));
        window->show();
        // Without an active window QApplication::focusWidget() is null and typed keys have nowhere
        // to go. This is an EXPECT because an ASSERT can't stand in a function that returns a
        // value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }

    QComboBox& searchBox() const { return *child<QComboBox>(*window, "SearchBox"); }
    QTableView& table() const { return *child<QTableView>(*window, "HitTable"); }
    QString status() const { return child<QLabel>(*window, "CountLabel")->text(); }

    // Types `text` where the focus is and presses Return; waits for the run's end.
    void typeAndReturn(const QString& text)
    {
        // The keys go to whatever has the focus, so a test that has clicked or dropped something
        // calls setFocus() first. A failed ASSERT here leaves only this helper, not the test.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClicks(focus, text);
        QTest::keyClick(focus, Qt::Key_Return);
        // Waits for the run to be over and for its count to be in the status label. The macro
        // processes events while it waits, which the window needs to take in the run's hits and
        // its end.
        QTRY_VERIFY_WITH_TIMEOUT(!window->searching() && !status().isEmpty(), 20000);
    }

    // The order of these members matters. The paths below are initialised from tmp, so it comes
    // before them; destruction runs backwards, so the window goes before the state it was built
    // on, and the directory goes after both.
    test::TempDir tmp;
    test::RecordingMessageBoxes boxes;
    std::string docs = tmp.file("docs");
    std::string work = tmp.file("work");
    std::string settingsFile = tmp.file("merivand.INI");
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<MainWindow> window;
};

TEST_F(DesktopWindow, TypedKeysSearchWithReturnAndCtrlCCopiesTheFirstHit)
{
    test::writeFile(docs + "/A.TXT", "one\rtwo\tfind\r");
    test::writeFile(docs + "/B.TXT", "find me\r");
    open();
    EXPECT_TRUE(QApplication::focusWidget() == &searchBox() || QApplication::focusWidget() == searchBox().lineEdit());
    typeAndReturn("find");
    EXPECT_EQ(table().model()->rowCount(), 2);
    // The full-width bracket opens the part with the seconds, which differ from run to run, so
    // only the text before it is compared.
    EXPECT_EQ(status().left(status().indexOf(QChar(u'（'))), QStringLiteral("2 行 / 2 ファイル"));
    // Counts the visible top-level windows. The main window is the one expected; a result window
    // or a message box would make it two.
    int shown = 0;
    for (const QWidget* w : QApplication::topLevelWidgets())
        shown += w->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 1) << "another window opened";
    // Ctrl+C with the focus still in the search box copies the first hit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    // The copy has the full path, the line number and the text with its real tab, unlike the
    // table, which shows the tab as spaces. No line end follows a single hit.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(docs + "/A.TXT:2:two\tfind"));
    // The match is marked in the text column, past the tab stop.
    const QModelIndex text = table().model()->index(0, HitTableModel::TextColumn);
    EXPECT_EQ(text.data().toString(), QStringLiteral("two     find"));
    // Each QPoint is a range, x its start and y its length. In the file "find" starts at character
    // 4, after "two" and the tab; as shown, the tab fills up to column 8, so the range starts
    // there.
    EXPECT_EQ(text.data(HitTableModel::MarkedRangesRole).toList(), QVariantList{QPoint(8, 4)});
}

TEST_F(DesktopWindow, SeveralSelectedHitsCopyAndF3WalksThem)
{
    test::writeFile(docs + "/A.TXT", "find 1\rfind 2\rfind 3\r");
    open();
    typeAndReturn("find");
    QTest::keyClick(&table(), Qt::Key_F3);
    // One F3 leads to row 1, so row 0 was already current when the run ended.
    EXPECT_EQ(table().currentIndex().row(), 1);
    QTest::keyClick(&table(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(table().currentIndex().row(), 0);
    table().selectAll();
    QTest::keyClick(&table(), Qt::Key_C, Qt::ControlModifier);
    const std::string a = docs + "/A.TXT";
    // Several hits are joined by LF, with none after the last.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              a + ":1:find 1\n" + a + ":2:find 2\n" + a + ":3:find 3");
}

TEST_F(DesktopWindow, ThePreviewShowsTheHitInItsFileNumbered)
{
    std::string text;
    for (int i = 1; i <= 40; ++i)
        text += (i == 20 ? "the find" : "line " + std::to_string(i)) + "\r";
    test::writeFile(docs + "/A.TXT", text);
    open();
    typeAndReturn("find");
    LineList& preview = *child<LineList>(*window, "PreviewList");
    // The preview may be filled after the run has ended, so its selection is waited for rather
    // than read at once.
    QTRY_COMPARE(preview.selectedIndex(), 19);
    EXPECT_TRUE(preview.lineNumbers());
    // A mark is a start and a length: "the " takes characters 0 to 3, so "find" is {4, 4}.
    EXPECT_EQ(preview.rowMarks(19, QStringLiteral("the find")), (std::vector<std::pair<qsizetype, qsizetype>>{{4, 4}}));
    // The CR after the last line ends it and doesn't begin a 41st.
    EXPECT_EQ(preview.count(), 40);
}

// With 正規表現 or 単語単位 ticked the preview marks what the run matched:
// the pattern's match, a whole word only where it stands alone.
TEST_F(DesktopWindow, ThePreviewMarksWhatTheRunMatched)
{
    // `box` is the object name of the one check box to be ticked, and `hitLine` becomes the second
    // of three lines. `marks` are starts and lengths in characters of the QString, not in bytes.
    struct Case {
        const char* box;
        QString typed;
        std::string hitLine;
        std::vector<std::pair<qsizetype, qsizetype>> marks;
    };
    // In "axb and a.b" the pattern matches at 0 and again at 8. In "concatenate cat" the "cat" at
    // 3 is inside a word, so only the one at 12 counts. In the last case the match is characters 2
    // and 3, which in UTF-8 would be bytes 6 to 11.
    const std::vector<Case> cases = {
        {"RegexBox", QStringLiteral("a.b"), "axb and a.b", {{0, 3}, {8, 3}}},
        {"WordBox", QStringLiteral("cat"), "concatenate cat", {{12, 3}}},
        {"RegexBox", QStringLiteral("検."), "全文検索", {{2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        test::writeFile(docs + "/A.TXT", "first\r" + c.hitLine + "\rlast\r");
        open();
        // The choices of the window before come back in this one, so a box is clicked only when
        // its state differs from the one wanted. In the third case, for example, WordBox is still
        // ticked from the second and has to be cleared.
        for (const char* name : {"RegexBox", "WordBox"}) {
            QCheckBox& box = *child<QCheckBox>(*window, name);
            if (box.isChecked() != (std::string(name) == c.box))
                QTest::mouseClick(&box, Qt::LeftButton);
        }
        // The box also starts with the text searched last; it is cleared so that the committed
        // text stands alone.
        searchBox().lineEdit()->setFocus();
        searchBox().lineEdit()->clear();
        // Japanese comes as an input method commits it.
        QInputMethodEvent commit;
        commit.setCommitString(c.typed);
        QApplication::sendEvent(searchBox().lineEdit(), &commit);
        // The text is already in the box, so the empty string means that only Return is pressed.
        typeAndReturn(QString());
        // A line is one row however many matches it has: the first case has two matches and still
        // one row.
        ASSERT_EQ(table().model()->rowCount(), 1);
        LineList& preview = *child<LineList>(*window, "PreviewList");
        QTRY_COMPARE(preview.selectedIndex(), 1);
        const QString row = preview.model()->index(1, 0).data(LineListModel::TextRole).toString();
        // The row's text is read from the preview's own model, so the marks are checked against
        // what is really shown.
        EXPECT_EQ(preview.rowMarks(1, row), c.marks);
        EXPECT_TRUE(preview.rowMarks(0, QStringLiteral("first")).empty());
        window->close();
    }
}

TEST_F(DesktopWindow, TheHistoryRunsNewestFirstAndTheLastChoicesComeBack)
{
    test::writeFile(docs + "/A.TXT", "alpha beta\r");
    open();
    typeAndReturn("alpha");
    // The click and the mask change the choices between the two searches, so what comes back later
    // must be those of the second search and not of the first.
    searchBox().lineEdit()->selectAll();
    QTest::mouseClick(child<QCheckBox>(*window, "CaseBox"), Qt::LeftButton);
    child<QComboBox>(*window, "MaskBox")->setEditText("*.TXT");
    searchBox().lineEdit()->setFocus();
    // The first key typed replaces the selected text. Without the selection "beta" would be added
    // to "alpha" still in the box.
    searchBox().lineEdit()->selectAll();
    typeAndReturn("beta");
    window->close();

    open();
    // The list comes from the history file, while the ticked box and the mask checked below were
    // kept by the window that was closed.
    ASSERT_EQ(searchBox().count(), 2);
    EXPECT_EQ(searchBox().itemText(0), QStringLiteral("beta"));
    EXPECT_EQ(searchBox().itemText(1), QStringLiteral("alpha"));
    EXPECT_EQ(searchBox().currentText(), QStringLiteral("beta"));
    EXPECT_TRUE(child<QCheckBox>(*window, "CaseBox")->isChecked());
    EXPECT_EQ(child<QComboBox>(*window, "MaskBox")->currentText(), QStringLiteral("*.TXT"));
    // The file has the strings in the order they were searched, oldest first, which is the reverse
    // of the list in the box.
    EXPECT_EQ(test::readFile(tmp.file("state/history")), "alpha\nbeta\n");
}

TEST_F(DesktopWindow, TheExclusionsLeaveNamesOutAndAreKept)
{
    ASSERT_EQ(::mkdir((docs + "/build").c_str(), 0700), 0);
    test::writeFile(docs + "/A.TXT", "find\r");
    test::writeFile(docs + "/B.O", "find\r");
    test::writeFile(docs + "/build/C.TXT", "find\r");
    // With Subfolders=1 the search goes down into build, so C.TXT is missing from the hits only
    // because it was excluded.
    test::writeFile(settingsFile, test::searchSettings(docs, work, "[View]\r\nDesktop=1\r\n[Search]\r\n"
                                                                  "Subfolders=1\r\nExclude=*.O\r\n"));
    open();
    QComboBox& exclusions = *child<QComboBox>(*window, "ExcludeBox");
    EXPECT_EQ(exclusions.currentText(), QStringLiteral("*.O")); // as the key has it
    // Entries are separated by ";". Here "build/" leaves out a folder and "*.O" leaves out files
    // by name, so A.TXT is the one left of three files that contain the word.
    exclusions.setEditText("build/;*.O");
    searchBox().lineEdit()->setFocus();
    typeAndReturn("find");
    ASSERT_EQ(table().model()->rowCount(), 1);
    EXPECT_EQ(window->hits().hits()[0].file, "A.TXT");
    window->close();

    open();
    // The settings file still says *.O, so the text kept from the last window takes precedence
    // over the key.
    EXPECT_EQ(child<QComboBox>(*window, "ExcludeBox")->currentText(), QStringLiteral("build/;*.O"));
}

TEST_F(DesktopWindow, AClickOnAHeaderSortsTheHits)
{
    test::writeFile(docs + "/B.TXT", "x\rfind b2\r");
    test::writeFile(docs + "/A.TXT", "x\rx\rfind a3\r");
    test::writeFile(docs + "/C.TXT", "find c1\r");
    open();
    typeAndReturn("find");
    // Reads a column through the table's own model, so the entries come in the order in which the
    // table shows them.
    const auto column = [&](int c) {
        std::vector<std::string> shown;
        for (int row = 0; row < table().model()->rowCount(); ++row)
            shown.push_back(table().model()->index(row, c).data().toString().toStdString());
        return shown;
    };
    QHeaderView& header = *table().horizontalHeader();
    // The click goes to the header's viewport, in whose coordinates the section positions are
    // given. It lands in the middle of the section, since a press near an edge would start a
    // resize instead of sorting.
    const auto clickHeader = [&](int c) {
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                          QPoint(header.sectionViewportPosition(c) + header.sectionSize(c) / 2, header.height() / 2));
    };
    clickHeader(HitTableModel::LineColumn);
    EXPECT_EQ(column(HitTableModel::LineColumn), (std::vector<std::string>{"1", "2", "3"}));
    clickHeader(HitTableModel::FileColumn);
    EXPECT_EQ(column(HitTableModel::FileColumn), (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT"}));
    // Ctrl+C copies the hit selected as sorted.
    table().selectRow(2);
    QTest::keyClick(&table(), Qt::Key_C, Qt::ControlModifier);
    // Sorted by file, row 2 is C.TXT; in the order by line it would have been A.TXT.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), docs + "/C.TXT:1:find c1");
}

TEST_F(DesktopWindow, TheWindowsSizeSplitterAndColumnsAreKept)
{
    test::writeFile(docs + "/A.TXT", "find\r");
    open();
    window->resize(900, 640);
    QSplitter& splitter = *child<QSplitter>(*window, "HitSplitter");
    splitter.setSizes({300, 500});
    // A splitter fits the sizes asked for to the room it has, so the sizes it settled on are
    // compared later, not 300 and 500.
    const QList<int> sizes = splitter.sizes();
    table().horizontalHeader()->resizeSection(HitTableModel::FileColumn, 123);
    window->close();

    open();
    EXPECT_EQ(window->size(), QSize(900, 640));
    EXPECT_EQ(child<QSplitter>(*window, "HitSplitter")->sizes(), sizes);
    EXPECT_EQ(table().horizontalHeader()->sectionSize(HitTableModel::FileColumn), 123);
    // A search keeps the width chosen.
    typeAndReturn("find");
    EXPECT_EQ(table().horizontalHeader()->sectionSize(HitTableModel::FileColumn), 123);
}

// Fills in the save dialog that the next command opens: `name`, with the
// filter whose text starts with `filter`.
void answerSaveDialog(const std::string& name, const QString& filter)
{
    // This has to be called before the click that opens the dialog, because that click doesn't
    // return until the dialog is closed. The timer then fires in the dialog's own event loop. The
    // name and filter are captured by copy, as this function has returned by then.
    QTimer::singleShot(0, [name, filter] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog) << "no save dialog";
        // The dialog selects a filter by its whole text, so that text is looked up here by its
        // beginning.
        for (const QString& f : dialog->nameFilters())
            if (f.startsWith(filter))
                dialog->selectNameFilter(f);
        dialog->selectFile(QString::fromStdString(name));
        // accept() is protected in QFileDialog, but as a slot it can be invoked by name.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

TEST_F(DesktopWindow, TheHitsAreExportedAsGrepTextOrTsvInUtf8)
{
    test::writeFile(docs + "/A.TXT", "x\rthe\tfind\r");
    open();
    typeAndReturn("find");
    answerSaveDialog(tmp.file("hits.txt"), "grep");
    QTest::mouseClick(child<QPushButton>(*window, "ExportButton"), Qt::LeftButton);
    // The grep form has the full path and keeps the tab of the text.
    EXPECT_EQ(test::readFile(tmp.file("hits.txt")), docs + "/A.TXT:2:the\tfind\n");
    answerSaveDialog(tmp.file("hits.tsv"), "TSV");
    QTest::mouseClick(child<QPushButton>(*window, "ExportButton"), Qt::LeftButton);
    // Tabs separate the columns here, so the one inside the text becomes a space. The file is
    // named relative to the folder searched.
    EXPECT_EQ(test::readFile(tmp.file("hits.tsv")), "file\tline\ttext\nA.TXT\t2\tthe find\n");
    EXPECT_TRUE(boxes.errors.empty());
}

TEST_F(DesktopWindow, ALongPathLeavesTheTextColumnInView)
{
    std::string deep = docs;
    // The path is built from six nested folders because a single name of 600 bytes is beyond what
    // file systems usually take. They add 6 * 101 = 606 bytes, and "/X.TXT" another 6. mkdir makes
    // one level at a time, so they are made from the top down.
    for (int i = 0; i < 6; ++i) {
        deep += "/" + std::string(100, static_cast<char>('a' + i));
        ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
    }
    test::writeFile(deep + "/X.TXT", "find deep\r");
    test::writeFile(docs + "/A.TXT", "find short\r");
    ASSERT_GE(deep.size() - docs.size() + 6, 600u); // the relative path: 600 bytes or more
    test::writeFile(settingsFile, test::searchSettings(docs, work, "[View]\r\nDesktop=1\r\n[Search]\r\nSubfolders=1\r\n"));
    open();
    typeAndReturn("find");
    ASSERT_EQ(table().model()->rowCount(), 2);
    const QHeaderView& header = *table().horizontalHeader();
    const int textStart = header.sectionViewportPosition(HitTableModel::TextColumn);
    EXPECT_GT(textStart, 0);
    // The file column may take at most about two thirds of the view, with the line column beside
    // it. In a view 900 wide with a line column of 60, the text would have to start before 660.
    EXPECT_LT(textStart, table().viewport()->width() * 2 / 3 + header.sectionSize(HitTableModel::LineColumn));
    // Eliding in the middle leaves both the start of a long path and its file name readable.
    EXPECT_EQ(table().textElideMode(), Qt::ElideMiddle);
}

TEST_F(DesktopWindow, EscStopsARunAndTheHitsSoFarStay)
{
    test::writeFile(docs + "/A.TXT", "x\r");
    // The outer function takes the request and returns the run. This run reports one hit and then
    // goes on until `stop` is set, so the test doesn't depend on how fast a real search is.
    open([](const DesktopRequest&) {
        return [](FoundHits& found, const std::atomic<bool>& stop) {
            found.hit({.path = "/d/a", .file = "a", .line = 1, .text = "find", .spans = {{0, 4}}});
            while (!stop)
                std::this_thread::yield();
        };
    });
    // typeAndReturn() would wait for the end of the run, which here comes only with Esc.
    QTest::keyClicks(searchBox().lineEdit(), "find");
    QTest::keyClick(searchBox().lineEdit(), Qt::Key_Return);
    QTRY_COMPARE(table().model()->rowCount(), 1); // listed while the run goes on
    EXPECT_TRUE(window->searching());
    EXPECT_TRUE(child<QPushButton>(*window, "StopButton")->isVisible());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!window->searching());
    // The mark for a stopped run comes last, after the count and the seconds.
    EXPECT_TRUE(status().endsWith(QStringLiteral("（中止）"))) << status().toStdString();
    EXPECT_EQ(table().model()->rowCount(), 1);
}

TEST_F(DesktopWindow, AWindowClosedDuringARunStopsItAndClosesOnceItHasEnded)
{
    // With no hits and no end of its own, this run can be ended only by the close() below.
    open([](const DesktopRequest&) {
        return [](FoundHits&, const std::atomic<bool>& stop) {
            while (!stop)
                std::this_thread::yield();
        };
    });
    QTest::keyClicks(searchBox().lineEdit(), "find");
    QTest::keyClick(searchBox().lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(window->searching());
    // Closing during a run asks it to stop and leaves the window open for now. No events are
    // processed before the next check, so the run's end can't have arrived yet.
    window->close();
    EXPECT_TRUE(window->isVisible()); // the run ends first
    // While this waits, the end of the run is processed and the window closes by itself; the test
    // doesn't call close() again.
    QTRY_VERIFY(!window->isVisible());
    EXPECT_FALSE(window->searching());
}

TEST_F(DesktopWindow, NothingFoundIsANoteInTheStatusBarNotABox)
{
    test::writeFile(docs + "/A.TXT", "x\r");
    open();
    typeAndReturn("nowhere");
    EXPECT_EQ(child<QLabel>(*window, "NoteLabel")->text(), QStringLiteral("見つかりませんでした"));
    EXPECT_TRUE(boxes.notes.empty());
    EXPECT_TRUE(boxes.errors.empty());
}

TEST_F(DesktopWindow, ContextLinesSetsTheLinesAboveTheHitInThePreview)
{
    std::string text;
    for (int i = 1; i <= 200; ++i)
        text += (i == 100 ? "the find" : "line " + std::to_string(i)) + "\r";
    test::writeFile(docs + "/A.TXT", text);
    // Each pair is a line for the settings and the number of rows expected above the hit. Without
    // the key the number is 3.
    for (const auto& [more, above] : {std::pair<std::string, int>{"", 3}, {"ContextLines=10\r\n", 10}}) {
        SCOPED_TRACE(above);
        test::writeFile(settingsFile, test::searchSettings(docs, work, "[View]\r\nDesktop=1\r\n" + more));
        open();
        EXPECT_EQ(child<QSpinBox>(*window, "ContextLines")->value(), above);
        typeAndReturn("find");
        LineList& preview = *child<LineList>(*window, "PreviewList");
        QTRY_COMPARE(preview.selectedIndex(), 99);
        // The scroll bar counts in rows, so its value is the topmost row: 99 - 3 = 96, then 99 -
        // 10 = 89.
        EXPECT_EQ(preview.verticalScrollBar()->value(), 99 - above);
    }
}

TEST_F(DesktopWindow, ReturnOnAHitOpensItInTheEditorWhenTheSettingsSaySo)
{
    test::writeFile(docs + "/A.TXT", "one\rthe find\r");
    ASSERT_EQ(::mkdir(tmp.file("editor").c_str(), 0700), 0);
    std::string settings = test::searchSettings(docs, work, "[View]\r\nDesktop=1\r\n[Error]\r\nEditorDir=" +
                                                              tmp.file("editor") + "/\r\nEditorPGM=E\r\n"
                                                              "MacroFileName=M\r\nStartParam=%EditFile% %LineNo%\r\n");
    // The settings already have the key with 0, so the 11 characters of "EditorUse=0" are
    // exchanged in place. If they weren't there, replace() would throw instead of leaving the
    // editor off unnoticed.
    settings.replace(settings.find("EditorUse=0"), 11, "EditorUse=1");
    test::writeFile(settingsFile, settings);
    std::vector<StartRequest> started;
    // Start requests are collected here; the editor folder is empty, so there is no program E to
    // run. `started` is declared first because the lambda refers to it and must not outlive it.
    ScopedStarter recording([&](const StartRequest& request) { started.push_back(request); });
    open();
    typeAndReturn("find");
    // In the search box Return would search again; in the table it opens the current hit.
    table().setFocus();
    QTest::keyClick(&table(), Qt::Key_Return);
    ASSERT_EQ(started.size(), 1u);
    // %EditFile% and %LineNo% become two separate arguments, the path and the line number.
    EXPECT_EQ(started[0].arguments, (std::vector<std::string>{docs + "/A.TXT", "2"}));
    // The same position is also written to a file in the work folder, as path, comma, line and
    // CRLF.
    EXPECT_EQ(test::readFile(work + "/POINTER.TXT"), docs + "/A.TXT,2\r\n");
    EXPECT_TRUE(boxes.errors.empty());

    // このフォルダを開く: the hit's folder in the file manager.
    QTest::mouseClick(child<QPushButton>(*window, "OpenFolderButton"), Qt::LeftButton);
    // The editor's start is still the first entry, so the folder's is the second.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].program, "xdg-open");
    EXPECT_EQ(started[1].arguments, std::vector<std::string>{docs});
}

TEST_F(DesktopWindow, WhatWasPassedOverIsANoteWithTheFilesNamedBehindItsLink)
{
    // Root can read a file whatever its mode, so C.TXT is then searched like the others and the
    // note mentions only the binary file.
    const bool root = ::geteuid() == 0; // reads every file
    test::writeFile(docs + "/A.TXT", "find\r");
    // The length is given because the text has a NUL in it; without it the string would end after
    // "find".
    test::writeFile(docs + "/B.BIN", std::string("find\0\r", 6));
    test::writeFile(docs + "/C.TXT", "find\r");
    ASSERT_EQ(::chmod((docs + "/C.TXT").c_str(), 0), 0);
    test::writeFile(settingsFile, test::searchSettings(docs, work, "[View]\r\nDesktop=1\r\n[Search]\r\n"
                                                                  "Subfolders=1\r\nSkipBinary=1\r\n"));
    open();
    typeAndReturn("find");
    QLabel& note = *child<QLabel>(*window, "NoteLabel");
    const QString said = root ? QStringLiteral("バイナリ 1 個は検索しませんでした")
                              : QStringLiteral("読めないもの 1 個・バイナリ 1 個は検索しませんでした");
    // Only the beginning is compared, since the link follows the counts in the same label.
    EXPECT_TRUE(note.text().startsWith(said)) << note.text().toStdString();
    EXPECT_TRUE(boxes.notes.empty()) << "a box before the list";
    if (root)
        return;
    // Emits the label's signal directly, which does what a click on the link would, without having
    // to find where the link is drawn.
    emit note.linkActivated("details");
    ASSERT_EQ(boxes.notes.size(), 1u);
    // The box repeats the note's text and then names the unreadable file. The binary file is
    // counted but not named.
    EXPECT_EQ(boxes.notes[0], said.toStdString() + "\n" + docs + "/C.TXT");
}

TEST_F(DesktopWindow, AFolderDroppedOnTheWindowIsTheFolderSearched)
{
    ASSERT_EQ(::mkdir(tmp.file("dropped").c_str(), 0700), 0);
    test::writeFile(tmp.file("dropped") + "/D.TXT", "find dropped\r");
    open();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(tmp.file("dropped")))});
    // A drop is preceded by a drag that enters the window, and the window has to accept that for
    // the drop to follow. Both events are sent by hand here and handled before sendEvent()
    // returns, so `data` may live on the stack.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    EXPECT_EQ(child<QLineEdit>(*window, "FolderEdit")->text().toStdString(), tmp.file("dropped"));
    searchBox().lineEdit()->setFocus();
    typeAndReturn("find");
    ASSERT_EQ(table().model()->rowCount(), 1);
    // The settings still name docs, so a hit in the dropped folder shows that the folder box
    // decides where to search.
    EXPECT_EQ(window->hits().hits()[0].path, tmp.file("dropped") + "/D.TXT");
}

// The 除外 box starts as [Search] Exclude has it and decides each search;
// what it left out is one line of the status bar's note.
TEST_F(DesktopWindow, TheExcludeBoxDecidesTheSearchAndTheNoteSaysWhatWasLeftOut)
{
    test::writeFile(docs + "/A.TXT", "find\r");
    test::writeFile(docs + "/B.LOG", "find\r");
    test::writeFile(docs + "/C.LOG", "find\r");
    test::writeFile(settingsFile, test::searchSettings(docs, work, "[View]\r\nDesktop=1\r\n[Search]\r\n"
                                                                  "Exclude=*.LOG\r\n"));
    open();
    QComboBox& exclude = *child<QComboBox>(*window, "ExcludeBox");
    EXPECT_EQ(exclude.currentText(), QStringLiteral("*.LOG"));
    typeAndReturn("find");
    EXPECT_EQ(window->hits().hits().size(), 1u);
    QLabel& note = *child<QLabel>(*window, "NoteLabel");
    EXPECT_EQ(note.text(), QStringLiteral("除外したため検索しなかったもの: ファイル 2 個 (除外 2)"));

    // Return in this box searches too, with "find" still in the search box. The old text is
    // selected so that typing replaces it.
    exclude.setFocus();
    exclude.lineEdit()->selectAll();
    typeAndReturn("C.LOG");
    // Now only C.LOG is left out, so A.TXT and B.LOG are found. The box replaces the exclusions of
    // the settings and doesn't add to them.
    EXPECT_EQ(window->hits().hits().size(), 2u);
    EXPECT_EQ(note.text(), QStringLiteral("除外したため検索しなかったもの: ファイル 1 個 (除外 1)"));
    // Its own history, newest first.
    ASSERT_EQ(exclude.count(), 2);
    EXPECT_EQ(exclude.itemText(0), QStringLiteral("C.LOG"));
    EXPECT_EQ(exclude.itemText(1), QStringLiteral("*.LOG"));
}

TEST_F(DesktopWindow, TabGoesThroughTheControlsInReadingOrder)
{
    open();
    // Names are the widgets' object names. The Stop button isn't among them: with no run going on,
    // Tab must pass from one listed control straight to the next.
    const std::vector<const char*> order = {"SearchBox", "SearchButton", "ReplaceBox", "ReplaceButton", "CaseBox", "RegexBox", "WordBox",
                                            "FoldWidthBox", "FoldKanaBox", "IndexBox", "MaskBox", "ExcludeBox", "FolderEdit", "BrowseButton", "HitTable",
                                            "OpenButton", "OpenFolderButton", "CopyButton", "ExportButton",
                                            "ContextLines", "PreviewList"};
    searchBox().setFocus();
    // The first control already has the focus, so each Tab should lead to entry i, starting with
    // 1.
    for (std::size_t i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QWidget* named = window->findChild<QWidget*>(order[i]);
        // In a compound control the focus may be on a widget inside it, so a descendant of the
        // named widget counts as well.
        EXPECT_TRUE(focus == named || (named && named->isAncestorOf(focus))) << order[i] << " after " << order[i - 1]
                                                                            << ", got " << focus->objectName().toStdString();
    }
}

} // namespace
} // namespace merivand
