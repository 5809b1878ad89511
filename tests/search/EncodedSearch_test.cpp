// Japanese typed into the search box finds its lines in files of other
// encodings than the program's: the tutor of vim-runtime in UTF-8 and in
// EUC-JP (and in UTF-16 LE and BE), searched with DetectEncoding on; the
// result list shows the lines readably and the viewer opens each file on
// its hit line.
#include "platform/CodePage.h"
#include "scan/EncodingConverter.h"
#include "widgets/LineList.h"
#include "results/Tfrm_STREDIT.h"
#include "support/DebianSamples.h"
#include "support/FindChild.h"
#include "support/ListEntries.h"
#include "support/SearchWindowFixture.h"
#include "support/WhenShown.h"
#include "viewer/Tfrm_View.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <sstream>
#include <tuple>

namespace merivand {
namespace {

using Entries = std::vector<std::string>;

// The lines of UTF-8 text that hold `needle`, with their numbers.
std::vector<std::pair<std::string, int>> linesHolding(const std::string& text, const std::string& needle)
{
    std::vector<std::pair<std::string, int>> found;
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (line.find(needle) != std::string::npos)
            found.emplace_back(line, number);
    }
    return found;
}

class EncodedSearch : public test::SearchWindowFixture {
protected:
    void SetUp() override
    {
        SearchWindowFixture::SetUp();
        utf8Text = test::readFile(test::vimTutor("utf-8"));
        test::writeFile(docs + "/a-tutor.utf-8", utf8Text);
        test::writeFile(docs + "/b-tutor.euc", test::readFile(test::vimTutor("euc")));
        if (withUtf16)
            for (const auto& [name, encoding, mark] : {std::tuple{"/c-tutor.utf16le", FileEncoding::Utf16Le, "\xFF\xFE"},
                     std::tuple{"/d-tutor.utf16be", FileEncoding::Utf16Be, "\xFE\xFF"}})
                test::writeFile(docs + name, mark + *EncodingConverter(FileEncoding::Utf8, encoding).convertExactly(utf8Text));
        writeSettings(settings("[Search]\r\nAnyLineEnd=1\r\nWholeLine=1\r\nWholeCharacters=1\r\nDetectEncoding=1\r\n"
                               "SkipBinary=1\r\n"));
        open();
        ASSERT_TRUE(showAndActivate());
    }

    // Types `needle` into the search box as the key events an input
    // method's keys give, each its character as text (keyClicks knows
    // ASCII keys only).
    void typeIn(const std::string& needle)
    {
        QLineEdit& line = *test::child<QComboBox>(*window, "ComboBox1")->lineEdit();
        QTest::mouseClick(&line, Qt::LeftButton);
        for (const QChar character : QString::fromUtf8(needle.c_str()))
            QTest::sendKeyEvent(QTest::Click, &line, Qt::Key_unknown, QString(character), Qt::NoModifier);
        ASSERT_EQ(window->searchText().bytes(), programText(needle));
    }

    std::string utf8Text;
    bool withUtf16 = false; // the tutor in UTF-16 LE and BE too
};

class EncodedSearchUtf16 : public EncodedSearch {
protected:
    EncodedSearchUtf16() { withUtf16 = true; }
};

TEST_F(EncodedSearch, TypedJapaneseFindsItsLinesInUtf8AndEucJpAndTheViewerShowsThem)
{
    const std::string needle = "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB"; // ファイル
    const auto expected = linesHolding(utf8Text, needle);
    ASSERT_GE(expected.size(), 3u);

    ASSERT_NO_FATAL_FAILURE(typeIn(needle));

    Entries listed;
    // For each file's first hit: the viewer's caption, selected entry and its text.
    struct Viewed {
        std::string caption;
        int selected = -1;
        std::string text;
    };
    std::vector<Viewed> viewed;
    test::WhenShown<Tfrm_View> viewer([&](Tfrm_View& v) {
        const LineList& list = *test::child<LineList>(v, "LstBox_ViewFile");
        viewed.push_back({v.windowTitle().toStdString(), list.selectedIndex(),
            std::string(list.selectedIndex() >= 0 ? list.entryText(list.selectedIndex()) : "")});
        QTest::mouseClick(test::child<QPushButton>(v, "Button1"), Qt::LeftButton);
    });
    test::WhenShown<Tfrm_STREDIT> results([&](Tfrm_STREDIT& w) {
        listed = test::entries(*test::child<LineList>(w, "LstBox_FindStr"));
        // The first hit of each file, shown with the display button.
        for (int index : {0, static_cast<int>(expected.size())}) {
            test::child<LineList>(w, "LstBox_FindStr")->select(index);
            QTest::mouseClick(test::child<QPushButton>(w, "Btn_Edit"), Qt::LeftButton);
        }
        QTest::mouseClick(test::child<QPushButton>(w, "Btn_Exit"), Qt::LeftButton);
    });
    clickExec();

    ASSERT_EQ(results.shown, 1);
    ASSERT_EQ(listed.size(), 2 * expected.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(toDisplayUtf8(listed[i]), expected[i % expected.size()].first);
    }
    ASSERT_EQ(viewer.shown, 2);
    const char* files[] = {"/a-tutor.utf-8", "/b-tutor.euc"};
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(files[f]);
        EXPECT_EQ(viewed[f].caption, docs + files[f]);
        EXPECT_EQ(viewed[f].selected, expected[0].second - 1);
        EXPECT_EQ(toDisplayUtf8(viewed[f].text), expected[0].first);
    }
}

// The tutor in UTF-16 LE and BE, with byte-order marks: the last hit of
// each follows characters holding a byte 0A (上 among them), which the
// viewer takes for no line end, and opens on the run's line, readably.
TEST_F(EncodedSearchUtf16, TheViewerOpensAUtf16FileOnTheRunsLine)
{
    const std::string needle = "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB"; // ファイル
    const auto expected = linesHolding(utf8Text, needle);
    ASSERT_GE(expected.size(), 3u);
    ASSERT_NE(utf8Text.substr(0, utf8Text.find(expected.back().first)).find("\xE4\xB8\x8A"), std::string::npos); // 上
    ASSERT_NO_FATAL_FAILURE(typeIn(needle));

    Entries listed;
    std::vector<std::pair<int, std::string>> viewed; // the entry selected and its text
    test::WhenShown<Tfrm_View> viewer([&](Tfrm_View& v) {
        const LineList& list = *test::child<LineList>(v, "LstBox_ViewFile");
        viewed.emplace_back(list.selectedIndex(),
            std::string(list.selectedIndex() >= 0 ? list.entryText(list.selectedIndex()) : ""));
        QTest::mouseClick(test::child<QPushButton>(v, "Button1"), Qt::LeftButton);
    });
    test::WhenShown<Tfrm_STREDIT> results([&](Tfrm_STREDIT& w) {
        listed = test::entries(*test::child<LineList>(w, "LstBox_FindStr"));
        // The last hit of the UTF-16 files, shown with the display button.
        for (int index : {3 * static_cast<int>(expected.size()) - 1, 4 * static_cast<int>(expected.size()) - 1}) {
            test::child<LineList>(w, "LstBox_FindStr")->select(index);
            QTest::mouseClick(test::child<QPushButton>(w, "Btn_Edit"), Qt::LeftButton);
        }
        QTest::mouseClick(test::child<QPushButton>(w, "Btn_Exit"), Qt::LeftButton);
    });
    clickExec();

    ASSERT_EQ(results.shown, 1);
    ASSERT_EQ(listed.size(), 4 * expected.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(toDisplayUtf8(listed[i]), expected[i % expected.size()].first);
    }
    ASSERT_EQ(viewer.shown, 2);
    for (const auto& [selected, text] : viewed) {
        EXPECT_EQ(selected, expected.back().second - 1);
        EXPECT_EQ(toDisplayUtf8(text), expected.back().first);
    }
}

} // namespace
} // namespace merivand
