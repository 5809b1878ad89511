// The viewer over files of any size: one far larger than the machine's
// memory (sparse, so it costs no disk) shows at once with its hit line
// selected and drawn so; a file that shrinks while it is shown shows what
// it holds.
#include "viewer/Tfrm_View.h"

#include "widgets/LineList.h"
#include "support/FindChild.h"
#include "support/RecordingMessageBoxes.h"
#include "support/ShownViewport.h"
#include "support/WorkFileFixture.h"
#include "viewer/OpenViewer.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

namespace merivand {
namespace {

using test::child;
using test::RecordingMessageBoxes;
using test::WorkFileFixture;

// The colour that covers most of the middle line of pixels of a row (as
// wide as the widest entry), as the list shows it.
QRgb rowColour(LineList& list, int row)
{
    const QImage shown = test::shownViewport(list);
    const QRect rect = list.visualRect(list.model()->index(row, 0));
    std::map<QRgb, int> colours;
    for (int x = std::max(0, rect.left() + 2); x < std::min(shown.width(), rect.right() - 2); ++x)
        ++colours[shown.pixel(x, rect.center().y())];
    const auto most = [](const auto& a, const auto& b) { return a.second < b.second; };
    return std::max_element(colours.begin(), colours.end(), most)->first;
}

// The style shades a selected row in the palette's highlight colour, a
// shade lighter or darker.
bool isHighlight(const LineList& list, QRgb colour)
{
    const auto near = [colour](const QColor& highlight) {
        return std::abs(qRed(colour) - highlight.red()) <= 8 && std::abs(qGreen(colour) - highlight.green()) <= 8
            && std::abs(qBlue(colour) - highlight.blue()) <= 8;
    };
    return near(list.palette().color(QPalette::Active, QPalette::Highlight))
        || near(list.palette().color(QPalette::Inactive, QPalette::Highlight));
}

// 50 GiB, more than twice this machine's memory or any test machine's
// limit: two lines, then the rest of the file as one line of NUL bytes.
// With the rules for Linux text on (LF ends lines, whole lines), the
// viewer shows the hit line at once, selected and drawn selected, while
// the rest of the file is still being read.
TEST(ViewerAnySize, FileLargerThanMemoryShowsItsHitLineSelected)
{
    WorkFileFixture f;
    RecordingMessageBoxes boxes;
    const std::string file = f.dir.file("huge.log");
    test::writeFile(file, "first line\nthe hit line\n");
    ASSERT_EQ(::truncate(file.c_str(), 50LL << 30), 0);
    f.state.listRules = {true, true, true, true};
    f.writePointer(file + ",2\r\n");

    int selected = -2;
    std::string hitText;
    bool hitDrawnSelected = false;
    bool otherDrawnSelected = true;
    const int shown = test::lookAtViewer(f.state, [&](Tfrm_View& v) {
        LineList& list = *child<LineList>(v, "LstBox_ViewFile");
        selected = list.selectedIndex();
        hitText = std::string(list.entryText(1));
        hitDrawnSelected = isHighlight(list, rowColour(list, 1));
        otherDrawnSelected = isHighlight(list, rowColour(list, 0));
    });
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(boxes.errors, std::vector<std::string>{});
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(hitText, "the hit line");
    EXPECT_TRUE(hitDrawnSelected);
    EXPECT_FALSE(otherDrawnSelected);
}

// Cut to its first 100 lines while shown: the lines still there read as
// before, those past the new end as empty, and the list draws every part
// of it without a fault or an error box.
TEST(ViewerAnySize, FileTruncatedWhileViewed)
{
    WorkFileFixture f;
    RecordingMessageBoxes boxes;
    const std::string file = f.dir.file("shrinking.txt");
    std::string text;
    for (int i = 1; i <= 2000; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    test::writeFile(file, text);
    f.writePointer(file + ",1500\r\n");

    int count = 0;
    std::string kept;
    std::string gone;
    const int shown = test::lookAtViewer(f.state, [&](Tfrm_View& v) {
        LineList& list = *child<LineList>(v, "LstBox_ViewFile");
        ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(text.find("line 101\r\n"))), 0);
        list.scrollToBottom();
        list.viewport()->repaint();
        list.scrollToTop();
        list.viewport()->repaint();
        count = list.count();
        kept = std::string(list.entryText(99));
        gone = std::string(list.entryText(1999));
    });
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(boxes.errors, std::vector<std::string>{});
    EXPECT_EQ(count, 2000);
    EXPECT_EQ(kept, "line 100");
    EXPECT_EQ(gone, "");
}

} // namespace
} // namespace merivand
