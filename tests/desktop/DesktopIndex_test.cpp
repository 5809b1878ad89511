// The box 索引を使う of the desktop window: it starts as [Search] Index has
// it, then as the window kept it; a click decides the next search, which
// then builds the folder's index and keeps it fresh, and finds what it
// finds without the index.
#include "desktop/DesktopRun.h"
#include "desktop/HitTableModel.h"
#include "desktop/MainWindow.h"

#include "app/ProgramState.h"
#include "index/LiveIndex.h"
#include "index/TreeIndex.h"
#include "support/FindChild.h"
#include "support/RecordingMessageBoxes.h"
#include "support/ScopedEnvironment.h"
#include "support/SearchSettings.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <sys/stat.h>

namespace merivand {
namespace {

namespace fs = std::filesystem;
using test::child;

class DesktopIndex : public ::testing::Test {
protected:
    void SetUp() override
    {
        setActiveCodePage(CodePage::Utf8);
        for (const std::string& d : {docs, work})
            ASSERT_EQ(::mkdir(d.c_str(), 0700), 0);
        // Vim's tutors, in their languages and encodings.
        int n = 0;
        for (const auto& entry : fs::directory_iterator("/usr/share/vim/vim90/tutor"))
            if (entry.is_regular_file() && entry.path().filename().string().starts_with("tutor."))
                fs::copy_file(entry.path(), docs + "/T" + std::to_string(++n) + ".TXT");
        // A file changed just before it is read is not kept in the index.
        std::this_thread::sleep_for(std::chrono::nanoseconds(2 * TreeIndex::kRacyNanoseconds));
    }
    void TearDown() override
    {
        window.reset();
        state.reset();
        setActiveCodePage(CodePage::ShiftJis);
    }

    MainWindow& open(const std::string& keys)
    {
        window.reset();
        state.reset();
        test::writeFile(settingsFile,
            test::searchSettings(docs, work, "[View]\r\nDesktop=1\r\n[Search]\r\nDetectEncoding=1\r\nAnyLineEnd=1\r\nWholeLine=1\r\n" + keys));
        state = std::make_unique<ProgramState>();
        state->start.desktop = true;
        state->start.historyFile = tmp.file("state/history");
        window = std::make_unique<MainWindow>(*state, settingsFile, desktopRun, tmp.file("state/window"));
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }

    QCheckBox& indexBox() const { return *child<QCheckBox>(*window, "IndexBox"); }
    QString status() const { return child<QLabel>(*window, "CountLabel")->text(); }

    // Types `text` into the search box and presses Return; how many hits.
    std::size_t search(const QString& text)
    {
        QComboBox& searchBox = *child<QComboBox>(*window, "SearchBox");
        searchBox.lineEdit()->clear();
        QTest::keyClicks(searchBox.lineEdit(), text);
        QTest::keyClick(searchBox.lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->searching() && !status().isEmpty(); }, 20000));
        return window->hits().hits().size();
    }

    std::size_t indexFiles() const
    {
        std::size_t files = 0;
        if (fs::is_directory(cache + "/merivand/index"))
            for (const auto& entry : fs::directory_iterator(cache + "/merivand/index"))
                files += entry.path().extension() == ".idx";
        return files;
    }

    test::TempDir tmp;
    test::RecordingMessageBoxes boxes;
    std::string docs = tmp.file("docs");
    std::string work = tmp.file("work");
    std::string cache = tmp.file("cache");
    test::ScopedEnvironment cacheHome{{{"XDG_CACHE_HOME", cache}}};
    std::string settingsFile = tmp.file("merivand.INI");
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<MainWindow> window;
};

TEST_F(DesktopIndex, TheBoxStartsAsTheKeyHasIt)
{
    const struct {
        const char* keys;
        bool checked;
    } cases[] = {{"", false}, {"Index=0\r\n", false}, {"Index=1\r\n", true}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.keys);
        fs::remove(tmp.file("state/window"));
        open(row.keys);
        EXPECT_EQ(indexBox().isChecked(), row.checked);
        window.reset();
    }
}

// A click on the box: the next search builds the index (and finds what the
// search without it found), the index is kept fresh from then on, and the
// box stays as clicked at the next start, whatever the key says.
TEST_F(DesktopIndex, AClickDecidesTheNextSearchAndIsKept)
{
    open("");
    ASSERT_FALSE(indexBox().isChecked());
    const std::size_t without = search("lesson");
    ASSERT_GT(without, 0u);
    EXPECT_EQ(indexFiles(), 0u);
    EXPECT_FALSE(state->liveIndex);

    QTest::mouseClick(&indexBox(), Qt::LeftButton);
    ASSERT_TRUE(indexBox().isChecked());
    EXPECT_EQ(search("lesson"), without);
    EXPECT_EQ(indexFiles(), 1u);
    ASSERT_TRUE(state->liveIndex);
    EXPECT_TRUE(QTest::qWaitFor([&] { return state->liveIndex->refreshes() >= 1; }, 20000));
    EXPECT_EQ(search("lesson"), without);

    open("Index=0\r\n");
    EXPECT_TRUE(indexBox().isChecked());
    QTest::mouseClick(&indexBox(), Qt::LeftButton);
    EXPECT_EQ(search("lesson"), without);
    open("Index=1\r\n");
    EXPECT_FALSE(indexBox().isChecked());
}

} // namespace
} // namespace merivand
