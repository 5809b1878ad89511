// Long search runs from the main window: the progress window, the stop by
// its button, Esc, its close box and by closing the main window, and no
// other command while the run goes.
#include "about/Tfrm_Virsion.h"
#include "platform/HostFile.h"
#include "platform/OpenDirectory.h"
#include "results/Tfrm_STREDIT.h"
#include "search/ByteAmount.h"
#include "run/SearchSource.h"
#include "search/Tfrm_Progress.h"
#include "support/FindChild.h"
#include "support/ListEntries.h"
#include "support/SearchWindowFixture.h"
#include "support/WhenShown.h"
#include "widgets/LineList.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace merivand {
namespace {

using Lines = std::vector<std::string>;
using test::linesOf;

// A slow device that never ends behind every file that reports no length
// (the others read as they are): at most 4 KiB per read, one hit line
// "endless find" in every 65,536 lines of 16 bytes.
class EndlessDevice : public SearchSource {
public:
    static constexpr int kLinesPerHit = 65536;

    EndlessDevice()
    {
        for (int i = 1; i < kLinesPerHit; ++i)
            pattern_ += "..............\r\n";
        pattern_ += "endless find..\r\n";
    }

    // The next endless file starts at the device's first line.
    void restart() { at_ = 0; }

    std::size_t read(HostFile& file, char* into, std::size_t size) override
    {
        if (std::size_t got = file.read(into, size))
            return got;
        const std::size_t n = std::min({size, std::size_t{4096}, pattern_.size() - at_});
        std::memcpy(into, pattern_.data() + at_, n);
        at_ = (at_ + n) % pattern_.size();
        return n;
    }

private:
    std::string pattern_;
    std::size_t at_ = 0;
    ScopedSearchSource inPlace_{*this};
};

// What one update of the progress window showed.
struct Shown {
    long long searched = 0;
    long long listed = 0;
    long long hits = 0;
    std::string read;
    std::string file;
};

// Whether the hit count shown has grown since the first update.
inline bool hitsHaveGrown(const Shown& first, const Shown& now)
{
    return now.hits > first.hits;
}

// Follows the progress windows: keeps what each update shows, and once
// `ready` says so of the first update and the last, by default once the hit
// count has grown (or after many updates, so that a broken count fails
// instead of running on), does `act` on the window.
class ProgressFollower : public QObject {
public:
    using Action = std::function<void(Tfrm_Progress&)>;
    using Ready = std::function<bool(const Shown& first, const Shown& now)>;

    explicit ProgressFollower(Action act, Ready ready = hitsHaveGrown) : act_(std::move(act)), ready_(std::move(ready))
    {
        qApp->installEventFilter(this);
    }
    ~ProgressFollower() override { qApp->removeEventFilter(this); }

    std::vector<Shown> updates;
    int windows = 0;
    QPointer<Tfrm_Progress> last;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* window = qobject_cast<Tfrm_Progress*>(object);
        if (event->type() != QEvent::Show || !window || window == last)
            return false;
        ++windows;
        last = window;
        acted_ = false;
        connect(window, &Tfrm_Progress::progressShown, this, [this, window] { follow(*window); });
        return false;
    }

private:
    void follow(Tfrm_Progress& window)
    {
        updates.push_back({test::child<QLabel>(window, "Lbl_Searched")->text().toLongLong(), test::child<QLabel>(window, "Lbl_Listed")->text().toLongLong(),
                           test::child<QLabel>(window, "Lbl_Hits")->text().toLongLong(), test::child<QLabel>(window, "Lbl_Read")->text().toStdString(),
                           test::child<QLabel>(window, "Lbl_File")->text().toStdString()});
        if (!acted_ && (ready_(updates.front(), updates.back()) || updates.size() > 100)) {
            acted_ = true;
            act_(window);
        }
    }

    Action act_;
    Ready ready_;
    bool acted_ = false;
};

// A main window over A.TXT (one hit), ENDLESS.TXT (no length: the endless
// device) and Z.TXT (one hit), searching for "find".
class SearchProgress : public test::SearchWindowFixture {
protected:
    EndlessDevice device;

    void SetUp() override
    {
        SearchWindowFixture::SetUp();
        test::writeFile(docs + "/A.TXT", "find a\r\n");
        test::writeFile(docs + "/ENDLESS.TXT", "");
        test::writeFile(docs + "/Z.TXT", "find z\r\n");
        writeSettings(settings());
        open();
        window->show();
        window->setSearchText("find");
    }

    QPushButton* button(const char* name) const { return window->findChild<QPushButton*>(name); }

    // The records a stopped run must have left: A.TXT's hit, then the
    // endless device's hits, each DataFile line with its JointFile record.
    void expectWholeRecordsOfAStoppedRun()
    {
        const Lines data = linesOf(workFile("DATA.TXT"));
        const Lines joint = linesOf(workFile("JOINT.TXT"));
        ASSERT_EQ(data.size(), joint.size());
        ASSERT_GE(data.size(), 2u);
        EXPECT_EQ(data.front(), "find a");
        EXPECT_EQ(joint.front(), docs + "/A.TXT,1");
        for (std::size_t k = 1; k < data.size(); ++k) {
            EXPECT_EQ(data[k], "endless find..");
            EXPECT_EQ(joint[k], docs + "/ENDLESS.TXT," + std::to_string(k * EndlessDevice::kLinesPerHit));
        }
    }
};

// The files are searched on a thread of their own, started by the window:
// the run's first step there (the chosen directory reached) is not on the
// window's thread, which meanwhile answers its timers and stops the run
// from the progress window.
TEST_F(SearchProgress, TheRunGoesOnAThreadOfItsOwnWhileTheWindowAnswers)
{
    std::mutex mutex;
    std::vector<std::thread::id> reachedOn;
    WalkSeam::install([&](const std::string& path) {
        std::lock_guard lock(mutex);
        if (path == docs)
            reachedOn.push_back(std::this_thread::get_id());
    });
    int ticks = 0;
    int ticksAtStop = -1;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    ProgressFollower follower([&](Tfrm_Progress& w) {
        ticksAtStop = ticks;
        w.close();
    });
    test::WhenShown<Tfrm_STREDIT> list;
    clickExec();
    WalkSeam::install({});
    ASSERT_EQ(reachedOn.size(), 1u);
    EXPECT_NE(reachedOn.front(), std::this_thread::get_id());
    EXPECT_GT(ticksAtStop, 0);
    EXPECT_EQ(list.shown, 1);
    expectWholeRecordsOfAStoppedRun();
}

// A slow read of B.TXT: the window's thread lists the directory anew
// meanwhile (as a mask applied when the file-name box loses the focus
// would); the run goes on with the files listed when it started, also
// those beyond the files it holds in flight at once (at most 1024 a
// thread, 16 threads).
TEST_F(SearchProgress, TheRunKeepsTheFilesListedWhenItStarted)
{
    ASSERT_EQ(::unlink((docs + "/ENDLESS.TXT").c_str()), 0);
    test::writeFile(docs + "/B.TXT", "find b\r\n");
    constexpr int kMany = 17000;
    for (int i = 0; i < kMany; ++i)
        test::writeFile(docs + "/F" + std::to_string(10000 + i) + ".TXT", "find\r\n");
    window->session().fileList().reread();
    struct SlowB : SearchSource {
        std::size_t read(HostFile& file, char* into, std::size_t size) override
        {
            const std::size_t got = file.read(into, size);
            if (got > 0 && std::string_view(into, got).starts_with("find b"))
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
            return got;
        }
    } slow;
    ScopedSearchSource inPlace(slow);
    QTimer::singleShot(200, [this] { window->session().fileList().setMask("*.NONE"); });
    test::WhenShown<Tfrm_STREDIT> list;
    clickExec();
    EXPECT_EQ(list.shown, 1);
    const Lines data = linesOf(workFile("DATA.TXT"));
    ASSERT_EQ(data.size(), kMany + 3u);
    EXPECT_EQ(data[1], "find b");
    EXPECT_EQ(data.back(), "find z");
}

TEST_F(SearchProgress, AShortRunShowsNoProgressWindow)
{
    ASSERT_EQ(::unlink((docs + "/ENDLESS.TXT").c_str()), 0);
    window->session().fileList().reread();
    ProgressFollower follower([](Tfrm_Progress& w) { w.close(); });
    test::WhenShown<Tfrm_STREDIT> list;
    clickExec();
    EXPECT_EQ(follower.windows, 0);
    EXPECT_EQ(list.shown, 1);
    EXPECT_TRUE(boxes.notes.empty());
    EXPECT_EQ(workFile("DATA.TXT"), "find a\r\nfind z\r\n");
}

// Each way of stopping: the progress window showed growing counts; the
// result list then opens, after a note, with the hits found so far.
TEST_F(SearchProgress, EscTheStopButtonAndTheCloseBoxEachStopALongRun)
{
    const struct {
        const char* how;
        std::function<void(Tfrm_Progress&)> stop;
    } ways[] = {
        {"Esc", [](Tfrm_Progress& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"中止", [](Tfrm_Progress& w) { QTest::mouseClick(test::child<QPushButton>(w, "Btn_Stop"), Qt::LeftButton); }},
        {"close box", [](Tfrm_Progress& w) { w.close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        boxes.notes.clear();
        device.restart();
        // The amount read is shown in the largest unit reached: from a GiB
        // on, the endless file is read for many hits before its tenth
        // digit moves, so the stop waits for that too.
        ProgressFollower follower(way.stop, [](const Shown& first, const Shown& now) {
            return hitsHaveGrown(first, now) && now.read != first.read;
        });
        Lines listed;
        test::WhenShown<Tfrm_STREDIT> list([&](Tfrm_STREDIT& w) {
            listed = test::entries(*test::child<LineList>(w, "LstBox_FindStr"));
            // The progress window is gone before the list opens.
            EXPECT_TRUE(follower.last.isNull());
        });
        clickExec();

        EXPECT_EQ(follower.windows, 1);
        ASSERT_GE(follower.updates.size(), 2u);
        EXPECT_GT(follower.updates.back().hits, follower.updates.front().hits);
        EXPECT_EQ(follower.updates.back().listed, 3);
        EXPECT_EQ(follower.updates.back().searched, 1);
        EXPECT_NE(follower.updates.back().file.find("ENDLESS.TXT"), std::string::npos);
        // The amount read of the endless file grows with the rest.
        EXPECT_NE(follower.updates.back().read, follower.updates.front().read);
        EXPECT_NE(follower.updates.back().read, "0 B");

        EXPECT_EQ(boxes.notes, Lines{"検索を中止しました。中止までに見つかった行を表示します。"});
        EXPECT_TRUE(boxes.errors.empty());
        EXPECT_EQ(list.shown, 1);
        EXPECT_EQ(listed, linesOf(workFile("DATA.TXT")));
        expectWholeRecordsOfAStoppedRun();
        EXPECT_EQ(test::child<QLineEdit>(*window, "Edit1")->text().toStdString(), docs + "/ENDLESS.TXT");
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// With the desktop behaviour a stopped run lists its hits at once, without
// the note, and the list's caption says it was stopped.
TEST_F(SearchProgress, WithTheDesktopBehaviourAStoppedRunListsItsHitsAtOnce)
{
    state.start.desktop = true;
    ProgressFollower follower([](Tfrm_Progress& w) { QTest::keyClick(&w, Qt::Key_Escape); });
    QString caption;
    test::WhenShown<Tfrm_STREDIT> list([&](Tfrm_STREDIT& w) { caption = w.windowTitle(); });
    clickExec();
    EXPECT_EQ(follower.windows, 1);
    EXPECT_TRUE(boxes.notes.empty());
    EXPECT_TRUE(boxes.errors.empty());
    EXPECT_EQ(list.shown, 1);
    EXPECT_TRUE(caption.endsWith(QString::fromUtf8("（中止）"))) << caption.toStdString();
    EXPECT_TRUE(caption.startsWith(QString::fromUtf8("検索文字列リスト — "))) << caption.toStdString();
    expectWholeRecordsOfAStoppedRun();
}

// Counts the activations of one window.
class Activations : public QObject {
public:
    explicit Activations(QWidget& window) : window_(window) { qApp->installEventFilter(this); }
    ~Activations() override { qApp->removeEventFilter(this); }

    int count = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object == &window_ && event->type() == QEvent::WindowActivate)
            ++count;
        return false;
    }

private:
    QWidget& window_;
};

// A click on the main window during the run activates it (the window
// manager does so): Esc pressed there still stops the run, and the
// activation goes back to the progress window, so the keyboard stays with it.
TEST_F(SearchProgress, EscStopsTheRunAlsoAfterTheMainWindowWasActivated)
{
    Activations mainWindow(*window);
    bool progressActive = false;
    bool mainWindowActivated = false;
    bool stoppedByEsc = false;
    bool activationCameBack = false;
    ProgressFollower follower([&](Tfrm_Progress& w) {
        progressActive = QTest::qWaitForWindowActive(&w);
        const int before = mainWindow.count;
        window->activateWindow();
        mainWindowActivated = QTest::qWaitFor([&] { return mainWindow.count > before; });
        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        stoppedByEsc = w.stopAsked();
        activationCameBack = QTest::qWaitFor([&] { return w.isActiveWindow(); });
        if (!w.stopAsked())
            QTest::mouseClick(test::child<QPushButton>(w, "Btn_Stop"), Qt::LeftButton);
    });
    test::WhenShown<Tfrm_STREDIT> list;
    clickExec();
    EXPECT_EQ(follower.windows, 1);
    EXPECT_TRUE(progressActive);
    EXPECT_TRUE(mainWindowActivated);
    EXPECT_TRUE(stoppedByEsc);
    EXPECT_TRUE(activationCameBack);
    EXPECT_EQ(boxes.notes, Lines{"検索を中止しました。中止までに見つかった行を表示します。"});
    EXPECT_EQ(list.shown, 1);
    expectWholeRecordsOfAStoppedRun();
}

TEST_F(SearchProgress, ClosingTheMainWindowStopsTheRunAndCloses)
{
    ProgressFollower follower([this](Tfrm_Progress&) { window->close(); });
    test::WhenShown<Tfrm_STREDIT> list;
    clickExec();
    EXPECT_EQ(follower.windows, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(list.shown, 0);
    EXPECT_TRUE(boxes.notes.empty());
    expectWholeRecordsOfAStoppedRun();
}

// While the run goes, Execute, Exit and the menu's Exit do nothing; the run
// goes on until it is stopped, and the window stays.
TEST_F(SearchProgress, NoOtherCommandStartsWhileARunGoes)
{
    int executes = 0;
    ProgressFollower follower([&](Tfrm_Progress& w) {
        QTest::mouseClick(button("Btn_Exec"), Qt::LeftButton);
        QTest::mouseClick(button("Btn_Exit"), Qt::LeftButton);
        window->findChild<QAction*>("K3")->trigger();
        window->findChild<QAction*>("K2")->trigger();
        ++executes;
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    test::WhenShown<Tfrm_STREDIT> list;
    clickExec();
    EXPECT_EQ(executes, 1);
    EXPECT_EQ(follower.windows, 1);
    EXPECT_EQ(list.shown, 1);
    EXPECT_EQ(window->session().windows().frm_Virsion.data(), nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(state.settings.has_value());
    expectWholeRecordsOfAStoppedRun();
}

// The rows of the progress window follow one another with no gap: the
// directory row is there exactly when the run walks subdirectories, also
// while it has walked none yet.
TEST_F(SearchProgress, TheRowsOfTheProgressWindowLeaveNoGap)
{
    const struct {
        const char* settings;
        bool directoryRow;
    } cases[] = {
        {"", false},
        {"[Search]\r\nSubfolders=1\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        writeSettings(settings(c.settings));
        device.restart();
        std::vector<std::string> rows;
        std::vector<int> tops;
        ProgressFollower follower([&](Tfrm_Progress& w) {
            for (QLabel* label : w.findChildren<QLabel*>()) {
                if (label->isVisible() && label->objectName().startsWith("Label"))
                    rows.push_back(label->text().toStdString());
            }
            for (QWidget* row : std::initializer_list<QWidget*>{test::child<QLabel>(w, "Lbl_Searched"), test::child<QLabel>(w, "Lbl_Listed"), test::child<QLabel>(w, "Lbl_Directories"),
                                                                test::child<QLabel>(w, "Lbl_Hits"), test::child<QLabel>(w, "Lbl_Read"), test::child<QLabel>(w, "Lbl_File")}) {
                if (row->isVisible())
                    tops.push_back(row->y());
            }
            EXPECT_EQ(test::child<QLabel>(w, "Lbl_Directories")->text(), "0");
            EXPECT_LT(test::child<QLabel>(w, "Lbl_File")->geometry().bottom(), test::child<QPushButton>(w, "Btn_Stop")->y());
            EXPECT_LE(test::child<QPushButton>(w, "Btn_Stop")->geometry().bottom(), w.height());
            QTest::keyClick(&w, Qt::Key_Escape);
        });
        test::WhenShown<Tfrm_STREDIT> list;
        clickExec();
        ASSERT_EQ(follower.windows, 1);
        const Lines expected = c.directoryRow
            ? Lines{"検索したファイル", "一覧のファイル", "ディレクトリ", "見つかった行", "読んだバイト"}
            : Lines{"検索したファイル", "一覧のファイル", "見つかった行", "読んだバイト"};
        std::sort(rows.begin(), rows.end());
        Lines sortedExpected = expected;
        std::sort(sortedExpected.begin(), sortedExpected.end());
        EXPECT_EQ(rows, sortedExpected);
        ASSERT_EQ(tops.size(), expected.size() + 1);
        for (std::size_t k = 2; k < tops.size(); ++k)
            EXPECT_EQ(tops[k] - tops[k - 1], tops[1] - tops[0]) << "row " << k;
    }
}

TEST(ByteAmount, IsReadInTheLargestUnitReached)
{
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KiB"},
        {1536, "1.5 KiB"},
        {1024 * 1024 - 1, "1023.9 KiB"},
        {1024 * 1024, "1.0 MiB"},
        {std::uint64_t{1288490189}, "1.2 GiB"},
        {std::uint64_t{1288490188}, "1.1 GiB"}, // a byte short of 1.2 GiB: never more than was read
        {std::uint64_t{50} << 30, "50.0 GiB"},
        {(std::uint64_t{3} << 40) + (std::uint64_t{1} << 39), "3.5 TiB"},
        {~std::uint64_t{0}, "15.9 EiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(byteAmountText(c.bytes), c.text);
    }
}

// A pattern ([Search] Regex) that takes several ms on each line: 2,000
// lines of 18 a's and a b in one block, every 40th line "find" instead.
class SlowPatternProgress : public test::SearchWindowFixture {
protected:
    static constexpr std::size_t kHits = 50;

    void SetUp() override
    {
        SearchWindowFixture::SetUp();
        std::string lines;
        for (std::size_t i = 1; i <= 40 * kHits; ++i)
            lines += i % 40 == 0 ? "find\r\n" : std::string(18, 'a') + "b\r\n";
        test::writeFile(docs + "/SLOW.TXT", lines);
        writeSettings(settings("[Search]\r\nRegex=1\r\n"));
        open();
        window->show();
        window->setSearchText("(a+)+$|find");
    }
};

// The stop is heard between the lines being matched, not only between the
// reads of the file: the run ends inside the block, before its last hits.
TEST_F(SlowPatternProgress, TheStopButtonEndsARunWhileItsLinesAreMatched)
{
    ProgressFollower follower(
        [](Tfrm_Progress& w) { QTest::mouseClick(test::child<QPushButton>(w, "Btn_Stop"), Qt::LeftButton); });
    test::WhenShown<Tfrm_STREDIT> list;
    clickExec();
    EXPECT_GE(follower.windows, 1);
    EXPECT_EQ(list.shown, 1);
    const Lines data = linesOf(workFile("DATA.TXT"));
    EXPECT_GE(data.size(), 1u);
    EXPECT_LT(data.size(), kHits);
}

} // namespace
} // namespace merivand
