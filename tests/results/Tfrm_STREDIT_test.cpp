/*
 * Drives the result list window with real clicks and keys and checks what reaches the work files,
 * the viewer, the editor and the error boxes. A shared fixture writes a matching DataFile and
 * JointFile; the window loads the first when it is constructed and uses the second when a hit is
 * displayed. Viewers and modal windows are observed by callbacks while they are shown, since their
 * references are empty again afterwards. Tests that change the files for the load must therefore
 * do so before they construct the window.
 */
#include "results/Tfrm_STREDIT.h"

#include "app/WindowReferences.h"
#include "platform/DetachedStart.h"
#include "support/FindChild.h"
#include "support/ListEntries.h"
#include "support/RecordingMessageBoxes.h"
#include "support/TabOrder.h"
#include "support/WhenShown.h"
#include "support/WorkFileFixture.h"
#include "viewer/Tfrm_View.h"
#include "widgets/LineList.h"
#include "widgets/ModalWindow.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

namespace merivand {
namespace {

using test::entries;
using test::RecordingMessageBoxes;
using test::WhenShown;
using test::WorkFileFixture;
using Entries = std::vector<std::string>;

// Three hits of a run over two files, as the search run leaves them.
struct ThreeHits : WorkFileFixture {
    // Collects the error messages in place of boxes on the screen; a test expecting success checks
    // that errors is empty.
    RecordingMessageBoxes boxes;
    WindowReferences windows;
    std::string a, b;

    ThreeHits()
    {
        a = dir.file("A.TXT");
        b = dir.file("B.TXT");
        test::writeFile(a, "one\r\ntwo find\r\nthree\r\nfour find\r\n");
        test::writeFile(b, "find me\r\n");
        writeData("two find\r\nfour find\r\nfind me\r\n");
        writeJoint(a + ",2\r\n" + a + ",4\r\n" + b + ",1\r\n");
    }
};

// visualRect gives viewport coordinates, so clicks at this point must go to the list's viewport,
// not to the list itself.
QPoint entryCentre(const LineList& list, int row)
{
    return list.visualRect(list.model()->index(row, 0)).center();
}

// What a viewer showed when it opened.
struct ViewerSeen {
    QString caption;
    int count = -1;
    // Starts at -2 because -1 is a real answer, meaning nothing selected; a viewer that never
    // opened stays distinguishable.
    int selected = -2;
};

TEST(Tfrm_STREDIT, HasItsDesign)
{
    ThreeHits f;
    Tfrm_STREDIT w(f.state, f.windows);
    EXPECT_EQ(w.objectName(), QStringLiteral("frm_STREDIT"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("検索文字列リスト"));
    EXPECT_EQ(w.pos(), QPoint(98, 311));
    EXPECT_EQ(w.size(), QSize(807, 407));
    EXPECT_EQ(w.font().family(), QStringLiteral("System"));
    EXPECT_EQ(w.font().pixelSize(), 13);
    EXPECT_EQ(test::child<QPushButton>(w, "Btn_Edit")->text(), QStringLiteral("表 示"));
    EXPECT_EQ(test::child<QPushButton>(w, "Btn_Edit")->toolTip(), QStringLiteral("左記で選択された行を含むファイルを表示します"));
    EXPECT_EQ(test::child<QPushButton>(w, "Btn_Edit")->geometry(), QRect(664, 56, 89, 33));
    EXPECT_EQ(test::child<QPushButton>(w, "Btn_Exit")->text(), QStringLiteral("終 了"));
    EXPECT_EQ(test::child<QPushButton>(w, "Btn_Exit")->geometry(), QRect(664, 120, 89, 33));
    EXPECT_EQ(test::child<LineList>(w, "LstBox_FindStr")->objectName(), QStringLiteral("LstBox_FindStr"));
    EXPECT_EQ(test::child<LineList>(w, "LstBox_FindStr")->geometry(), QRect(56, 40, 569, 289));
    EXPECT_EQ(test::child<LineList>(w, "LstBox_FindStr")->entryHeight(), 18);
    // Tab order: Btn_Edit, Btn_Exit, the list; Btn_Edit has the focus.
    EXPECT_EQ(test::tabOrder(&w), (QStringList{"Btn_Edit", "Btn_Exit", "LstBox_FindStr"}));
    w.show();
    EXPECT_EQ(w.focusWidget(), test::child<QPushButton>(w, "Btn_Edit"));
    EXPECT_EQ(w.windowType(), Qt::Window);
    EXPECT_EQ(w.frameGeometry(), QRect(98, 311, 807, 407));
    // The controls keep their place when the window is resized.
    w.resize(400, 200);
    // At a width of 400 the button at x 664 lies outside the window, and even then nothing may
    // move it inside.
    EXPECT_EQ(test::child<QPushButton>(w, "Btn_Edit")->geometry(), QRect(664, 56, 89, 33));
    EXPECT_EQ(test::child<LineList>(w, "LstBox_FindStr")->geometry(), QRect(56, 40, 569, 289));
}

TEST(Tfrm_STREDIT, ListsTheHitsWithTheFirstSelected)
{
    ThreeHits f;
    Tfrm_STREDIT w(f.state, f.windows);
    // The window has not been shown yet: the constructor alone fills the list and selects the
    // first entry.
    EXPECT_EQ(entries(*test::child<LineList>(w, "LstBox_FindStr")), (Entries{"two find", "four find", "find me"}));
    EXPECT_EQ(test::child<LineList>(w, "LstBox_FindStr")->selectedIndex(), 0);
    EXPECT_TRUE(f.boxes.errors.empty());
}

TEST(Tfrm_STREDIT, DisplayHandsOverTheSelectedHitAndOpensTheViewer)
{
    struct Case {
        int clicked; // entry clicked before Btn_Edit; -1: none
        int record;  // JointFile record handed over
        int viewerSelected;
    };
    const Case cases[] = {
        {-1, 0, 1}, // right after opening: the first hit
        {2, 2, 0},
        {1, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicked);
        ThreeHits f;
        const std::string records[] = {f.a + ",2", f.a + ",4", f.b + ",1"};
        ViewerSeen seen;
        // The values are copied while the viewer is up, because its reference is already empty
        // when the click on Btn_Edit returns.
        WhenShown<Tfrm_View> viewer([&](Tfrm_View& v) {
            seen = {v.windowTitle(), test::child<LineList>(v, "LstBox_ViewFile")->count(), test::child<LineList>(v, "LstBox_ViewFile")->selectedIndex()};
        });
        Tfrm_STREDIT w(f.state, f.windows);
        w.show();
        if (c.clicked >= 0)
            QTest::mouseClick(test::child<LineList>(w, "LstBox_FindStr")->viewport(), Qt::LeftButton, {},
                              entryCentre(*test::child<LineList>(w, "LstBox_FindStr"), c.clicked));
        QTest::mouseClick(test::child<QPushButton>(w, "Btn_Edit"), Qt::LeftButton);
        EXPECT_EQ(f.pointer(), records[c.record] + "\r\n");
        EXPECT_EQ(viewer.shown, 1);
        // The caption is the path alone. The cut is at the last comma, since a path may hold
        // commas of its own.
        EXPECT_EQ(seen.caption.toStdString(), records[c.record].substr(0, records[c.record].rfind(',')));
        EXPECT_EQ(seen.selected, c.viewerSelected);
        EXPECT_TRUE(f.boxes.errors.empty());
        // The result list stays open with its selection.
        EXPECT_TRUE(w.isVisible());
        // Without a click, -1 becomes 0, the entry that the load selected.
        EXPECT_EQ(test::child<LineList>(w, "LstBox_FindStr")->selectedIndex(), std::max(c.clicked, 0));
        EXPECT_TRUE(f.windows.frm_View.isNull());
    }
}

TEST(Tfrm_STREDIT, DoubleClickOnTheSecondHitHandsItOver)
{
    ThreeHits f;
    WhenShown<Tfrm_View> viewer;
    Tfrm_STREDIT w(f.state, f.windows);
    w.show();
    // No click on Btn_Edit follows: the double click has to select the entry and hand it over by
    // itself.
    QTest::mouseDClick(test::child<LineList>(w, "LstBox_FindStr")->viewport(), Qt::LeftButton, {}, entryCentre(*test::child<LineList>(w, "LstBox_FindStr"), 1));
    EXPECT_EQ(test::child<LineList>(w, "LstBox_FindStr")->selectedIndex(), 1);
    EXPECT_EQ(f.pointer(), f.a + ",4\r\n");
    EXPECT_EQ(viewer.shown, 1);
}

TEST(Tfrm_STREDIT, EmptyHitLineIsListedAndHandedOver)
{
    ThreeHits f;
    // Only the DataFile changes, so row 1 still belongs to the second JointFile record. The
    // hand-over goes by row number and not by text, which is why an empty entry works like others.
    f.writeData("x\r\n\r\nz\r\n");
    WhenShown<Tfrm_View> viewer;
    Tfrm_STREDIT w(f.state, f.windows);
    w.show();
    EXPECT_EQ(entries(*test::child<LineList>(w, "LstBox_FindStr")), (Entries{"x", "", "z"}));
    QTest::mouseClick(test::child<LineList>(w, "LstBox_FindStr")->viewport(), Qt::LeftButton, {}, entryCentre(*test::child<LineList>(w, "LstBox_FindStr"), 1));
    QTest::mouseClick(test::child<QPushButton>(w, "Btn_Edit"), Qt::LeftButton);
    EXPECT_EQ(f.pointer(), f.a + ",4\r\n");
}

TEST(Tfrm_STREDIT, DisplayingTwiceOpensTwoViewersEachReleased)
{
    ThreeHits f;
    // A QPointer turns null when its widget is deleted, so it can be asked about a viewer that may
    // no longer exist.
    std::vector<QPointer<Tfrm_View>> viewers;
    WhenShown<Tfrm_View> viewer([&](Tfrm_View& v) { viewers.emplace_back(&v); });
    Tfrm_STREDIT w(f.state, f.windows);
    w.show();
    QTest::mouseClick(test::child<QPushButton>(w, "Btn_Edit"), Qt::LeftButton);
    QTest::mouseClick(test::child<QPushButton>(w, "Btn_Edit"), Qt::LeftButton);
    ASSERT_EQ(viewers.size(), 2u);
    // The wait runs the event loop, so a deletion that is still pending when the click returns can
    // take place.
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewers[0].isNull() && viewers[1].isNull(); }));
}

TEST(Tfrm_STREDIT, FailedHandOverShowsTheErrorAndNothingElse)
{
    struct Case {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"JointFile missing", "ファイルが見つかりません"},
        // As root a read-only file is still writable: a directory stands in
        // for a PointerFile that cannot be created.
        {"PointerFile is a directory", "ファイルへのアクセスが拒否されました"},
        {"PointerFile in a missing directory", "不正なファイル名です"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreeHits f;
        f.writePointer("/d/previous.txt,9\r\n");
        // The case's name also chooses which file is spoiled, so renaming a case here means
        // changing the comparisons below.
        const std::string name = c.name;
        // The JointFile is not needed to fill the list; its absence shows up at the click.
        if (name == "JointFile missing")
            ::unlink(f.state.paths.jointFile.data());
        if (name == "PointerFile is a directory") {
            const std::string path = f.dir.file("POINTER.DIR");
            ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
            f.movePointerFile(path);
        }
        if (name == "PointerFile in a missing directory")
            f.movePointerFile(f.dir.file("missing/POINTER.TXT"));
        WhenShown<Tfrm_View> viewer;
        Tfrm_STREDIT w(f.state, f.windows);
        w.show();
        QTest::mouseClick(test::child<QPushButton>(w, "Btn_Edit"), Qt::LeftButton);
        EXPECT_EQ(f.boxes.errors, Entries{c.message});
        // The hand-over comes before the viewer, and its failure must keep the viewer from opening
        // on an old record.
        EXPECT_EQ(viewer.shown, 0);
        // Read by its original name, because two of the cases have pointed the state at another
        // PointerFile. The old record must survive in each of them.
        EXPECT_EQ(test::readFile(f.dir.file("POINTER.TXT")), "/d/previous.txt,9\r\n");
        // The window stays usable.
        EXPECT_TRUE(w.isVisible());
    }
}

TEST(Tfrm_STREDIT, FailedLoadStillOpensTheWindow)
{
    struct Case {
        const char* name;
        int capacity;
        bool dataFile;
        const char* message;
        Entries listed;
    };
    // The first case keeps the usual capacity, so the missing file is its sole cause of failure.
    // In the second, a capacity of 2 takes two of the three lines and refuses "find me".
    const Case cases[] = {
        {"DataFile missing", LineList::capacityOfNewLists(), false, "ファイルが見つかりません", {}},
        {"list refuses the third line", 2, true, "行を挿入できません", {"two find", "four find"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreeHits f;
        if (!c.dataFile)
            ::unlink(f.state.paths.dataFile.data());
        // Held in an optional so that the limit is in force while the window creates its list and
        // can be lifted by reset() before the scope ends.
        std::optional<ScopedListCapacity> capacity(std::in_place, c.capacity);
        WhenShown<Tfrm_STREDIT> list([&](Tfrm_STREDIT& w) {
            EXPECT_EQ(entries(*test::child<LineList>(w, "LstBox_FindStr")), c.listed);
            // Counted in the model as well, so that a refused line cannot leave a row behind.
            EXPECT_EQ(test::child<LineList>(w, "LstBox_FindStr")->model()->rowCount(), static_cast<int>(c.listed.size()));
            // The load fails before it reaches the selection, so even the list with two entries
            // has none selected.
            EXPECT_EQ(test::child<LineList>(w, "LstBox_FindStr")->selectedIndex(), -1);
        });
        // The failed load must not escape from here as an exception: the window is still shown,
        // and the error is reported once.
        openModal(f.windows.frm_STREDIT, f.state, f.windows);
        capacity.reset();
        EXPECT_EQ(list.shown, 1);
        EXPECT_EQ(f.boxes.errors, Entries{c.message});
    }
}

TEST(Tfrm_STREDIT, DisplayWithNothingSelectedDoesNothing)
{
    ThreeHits f;
    // An empty DataFile is no error; it gives a list without a selection, so the click has no
    // record to hand over. Handing over anyway would replace the old PointerFile line checked
    // below.
    f.writeData("");
    f.writePointer("/d/previous.txt,9\r\n");
    WhenShown<Tfrm_View> viewer;
    Tfrm_STREDIT w(f.state, f.windows);
    w.show();
    QTest::mouseClick(test::child<QPushButton>(w, "Btn_Edit"), Qt::LeftButton);
    EXPECT_EQ(viewer.shown, 0);
    EXPECT_EQ(f.pointer(), "/d/previous.txt,9\r\n");
    EXPECT_TRUE(f.boxes.errors.empty());
}

TEST(Tfrm_STREDIT, ExitEmptiesTheListAndEndsTheModalShow)
{
    ThreeHits f;
    // Starts at -1 so that 0 proves the list was counted and found empty.
    int countAfterExit = -1;
    WhenShown<Tfrm_STREDIT> list([&](Tfrm_STREDIT& w) {
        // The reference is already set while the window is shown, and it is empty again once
        // openModal has returned.
        EXPECT_EQ(f.windows.frm_STREDIT.data(), &w);
        QTest::mouseClick(test::child<QPushButton>(w, "Btn_Exit"), Qt::LeftButton);
        // Counted inside the callback, as the window is gone after openModal. Btn_Exit empties the
        // list itself rather than leaving that to the window's destruction.
        countAfterExit = test::child<LineList>(w, "LstBox_FindStr")->count();
        EXPECT_FALSE(w.isVisible());
    });
    openModal(f.windows.frm_STREDIT, f.state, f.windows);
    EXPECT_EQ(list.shown, 1);
    EXPECT_EQ(countAfterExit, 0);
    EXPECT_TRUE(f.windows.frm_STREDIT.isNull());
}

TEST(Tfrm_STREDIT, EditorUseSwitchedOnWhileOpenStartsTheEditorNext)
{
    ThreeHits f;
    std::vector<StartRequest> started;
    // Takes the start requests for this scope, so no editor program is run and its arguments can
    // be compared.
    ScopedStarter recordStarts([&](const StartRequest& request) { started.push_back(request); });
    WhenShown<Tfrm_View> viewer;
    Tfrm_STREDIT w(f.state, f.windows);
    w.show();
    test::child<LineList>(w, "LstBox_FindStr")->select(1);
    QTest::mouseClick(test::child<QPushButton>(w, "Btn_Edit"), Qt::LeftButton);
    EXPECT_EQ(viewer.shown, 1);
    EXPECT_TRUE(started.empty());

    // Written while the window is open, so the next click must read the settings afresh. A value
    // remembered from the first click would open a second viewer.
    f.writeSettings("[Editor]\r\nEditorUse=1\r\nEditorName=Ed\r\n[Ed]\r\nEditorDir=" + f.dir.path() +
                    "/\r\nEditorPGM=ed\r\nMacroFileName=jump.mac\r\nStartParam=%EditFile%\r\n");
    QTest::mouseClick(test::child<QPushButton>(w, "Btn_Edit"), Qt::LeftButton);
    // Still 1 from the first click: the editor replaces the viewer and does not come on top of it.
    EXPECT_EQ(viewer.shown, 1);
    ASSERT_EQ(started.size(), 1u);
    // %EditFile% stands for the path without the line number, so the record ending in ",4" gives
    // A.TXT's path as the single argument.
    EXPECT_EQ(started[0].arguments, std::vector<std::string>{f.a});
    EXPECT_EQ(f.pointer(), f.a + ",4\r\n");
    // The result list stays open with its selection.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(test::child<LineList>(w, "LstBox_FindStr")->selectedIndex(), 1);
    EXPECT_TRUE(f.boxes.errors.empty());
}

TEST(Tfrm_STREDIT, EnterClicksOnlyTheFocusedButtonAndEscDoesNothing)
{
    struct Case {
        const char* focus;
        Qt::Key key;
        int viewers;
        bool open;
    };
    // Key_Return is the main key and Key_Enter the one on the keypad. With the focus on the list
    // neither button may act as a default, so Return there opens no viewer and leaves the window
    // open; Escape must not close it from either control.
    const Case cases[] = {
        {"Btn_Edit", Qt::Key_Return, 1, true},
        {"Btn_Edit", Qt::Key_Enter, 1, true},
        {"Btn_Exit", Qt::Key_Return, 0, false},
        {"LstBox_FindStr", Qt::Key_Return, 0, true},
        {"Btn_Edit", Qt::Key_Escape, 0, true},
        {"LstBox_FindStr", Qt::Key_Escape, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.focus) + " " + std::to_string(c.key));
        ThreeHits f;
        WhenShown<Tfrm_View> viewer;
        Tfrm_STREDIT w(f.state, f.windows);
        w.show();
        // Looked up as a plain QWidget, because the cases name buttons as well as the list.
        auto* target = w.findChild<QWidget*>(c.focus);
        target->setFocus();
        QTest::keyClick(target, c.key);
        EXPECT_EQ(viewer.shown, c.viewers);
        EXPECT_EQ(w.isVisible(), c.open);
    }
}

} // namespace
} // namespace merivand
