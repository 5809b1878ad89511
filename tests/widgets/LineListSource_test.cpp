// The list over lines it does not hold (a LineSource): lines listed as the
// source finds them, a selection waiting for its line, the capacity reached
// while lines come, a line seen before its end, and lines of megabytes
// drawn by the bytes in view.
#include "widgets/LineList.h"

#include "platform/LineSource.h"
#include "support/RecordingMessageBoxes.h"

#include <QAbstractItemModel>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace merivand {
namespace {

using test::RecordingMessageBoxes;

// Lines "line 0", "line 1", ... found as far as the test says, and one
// long line (every byte 'w', ending "END") where the test puts it.
class GrowingSource : public LineSource {
public:
    void grow(std::int64_t lines, bool complete = false, bool lastEnded = true)
    {
        const std::lock_guard lock(mutex_);
        lines_ = lines;
        complete_ = complete;
        lastEnded_ = lastEnded;
    }
    void putLongLine(std::int64_t line, std::uint64_t length)
    {
        longLine_ = line;
        longLength_ = length;
    }

    std::int64_t lineCount() const override
    {
        const std::lock_guard lock(mutex_);
        return lines_;
    }
    bool lineEnded(std::int64_t line) const override
    {
        const std::lock_guard lock(mutex_);
        return line < lines_ - 1 || lastEnded_;
    }
    bool complete() const override
    {
        const std::lock_guard lock(mutex_);
        return complete_;
    }
    void rethrowFailure() const override {}
    std::int64_t longestLine() const override { return longLine_; }
    std::uint64_t lineLength(std::int64_t line) const override
    {
        return line == longLine_ ? longLength_ : text(line).size();
    }
    std::string lineBytes(std::int64_t line, std::uint64_t from, std::size_t count) const override
    {
        if (line == longLine_) {
            if (from >= longLength_)
                return {};
            std::string bytes(std::min<std::uint64_t>(count, longLength_ - from), 'w');
            for (std::uint64_t i = std::max<std::uint64_t>(from, longLength_ - 3); i < from + bytes.size(); ++i)
                bytes[i - from] = "END"[i - (longLength_ - 3)];
            return bytes;
        }
        const std::string whole = text(line);
        return from >= whole.size() ? std::string() : whole.substr(from, count);
    }

private:
    std::string text(std::int64_t line) const
    {
        return line < lineCount() ? "line " + std::to_string(line) : std::string();
    }

    mutable std::mutex mutex_;
    std::int64_t lines_ = 0;
    bool complete_ = false;
    bool lastEnded_ = true;
    std::int64_t longLine_ = -1;
    std::uint64_t longLength_ = 0;
};

struct ShownSource {
    LineList list;
    std::shared_ptr<GrowingSource> source = std::make_shared<GrowingSource>();
    ShownSource()
    {
        list.resize(569, 289);
        list.show();
    }
    bool inView(int row) const
    {
        return list.viewport()->rect().contains(list.visualRect(list.model()->index(row, 0)));
    }
};

TEST(LineListSource, LinesComeAsTheSourceFindsThem)
{
    ShownSource s;
    s.source->grow(10);
    s.list.showLines(s.source);
    EXPECT_EQ(s.list.count(), 10);
    EXPECT_TRUE(s.list.linesComing());
    EXPECT_EQ(s.list.entryText(9), "line 9");
    s.source->grow(5000);
    QTRY_COMPARE(s.list.count(), 5000);
    EXPECT_EQ(s.list.model()->rowCount(), 5000);
    s.source->grow(7000, true);
    QTRY_VERIFY(!s.list.linesComing());
    EXPECT_EQ(s.list.count(), 7000);
    EXPECT_EQ(s.list.entryText(6999), "line 6999");
}

// An entry selected past the lines found is selected, and scrolled into
// view, once its line comes; unless another entry was selected by then.
TEST(LineListSource, SelectionWaitsForItsLine)
{
    for (const bool otherSelected : {false, true}) {
        SCOPED_TRACE(otherSelected ? "another selected meanwhile" : "nothing else selected");
        ShownSource s;
        s.source->grow(10);
        s.list.showLines(s.source);
        s.list.select(3000);
        EXPECT_EQ(s.list.selectedIndex(), -1);
        if (otherSelected)
            QTest::mouseClick(s.list.viewport(), Qt::LeftButton, {},
                              s.list.visualRect(s.list.model()->index(2, 0)).center());
        s.source->grow(5000, true);
        QTRY_VERIFY(!s.list.linesComing());
        EXPECT_EQ(s.list.selectedIndex(), otherSelected ? 2 : 3000);
        EXPECT_TRUE(s.inView(otherSelected ? 2 : 3000));
    }
}

// Lines that pass the capacity while they come: the list keeps as many as
// it can take, says so once, and takes no more.
TEST(LineListSource, CapacityReachedWhileLinesCome)
{
    RecordingMessageBoxes boxes;
    std::optional<ScopedListCapacity> capacity(std::in_place, 100);
    ShownSource s;
    capacity.reset();
    s.source->grow(50);
    s.list.showLines(s.source);
    s.list.select(150);
    s.source->grow(500);
    QTRY_VERIFY(!s.list.linesComing());
    EXPECT_EQ(s.list.count(), 100);
    EXPECT_EQ(boxes.errors, std::vector<std::string>{"行を挿入できません"});
    EXPECT_EQ(s.list.selectedIndex(), -1);
}

// A line listed before its end was read is read again once it has ended.
TEST(LineListSource, ALineSeenBeforeItsEndIsReadAgainOnceEnded)
{
    ShownSource s;
    s.source->grow(3, false, false);
    s.list.showLines(s.source);
    EXPECT_EQ(s.list.entryText(2), "line 2");
    s.source->putLongLine(2, 5000);
    s.source->grow(3, true, true);
    QTRY_VERIFY(!s.list.linesComing());
    EXPECT_EQ(s.list.entryText(2).size(), 5000u);
}

// A line of gigabytes: its row is as wide as its bytes at the average
// character width, and the horizontal bar's right end shows its last bytes.
TEST(LineListSource, ALineOfGigabytesIsDrawnByTheBytesInView)
{
    ShownSource s;
    const std::uint64_t length = std::uint64_t(3) << 30;
    s.source->putLongLine(1, length);
    s.source->grow(3, true);
    s.list.showLines(s.source);
    s.list.select(1);
    const double advance = s.list.fontMetrics().averageCharWidth();
    EXPECT_GE(s.list.rowWidth(), static_cast<qint64>(advance * static_cast<double>(length)));
    QScrollBar& bar = *s.list.horizontalScrollBar();
    QTRY_VERIFY(bar.isVisible());
    bar.setValue(bar.maximum());
    const qint64 firstInView = static_cast<qint64>((s.list.textOffset() - s.list.textMargin()) / advance);
    EXPECT_GT(firstInView, static_cast<qint64>(length) - s.list.viewport()->width());
    s.list.viewport()->repaint();
    EXPECT_EQ(s.list.entryBytes(1, length - 3, 100), "END");
}

} // namespace
} // namespace merivand
