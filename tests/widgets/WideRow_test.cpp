#include "widgets/WideRow.h"

#include <QFont>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>

namespace merivand {
namespace {

// A text of `count` copies of `unit`.
QString repeated(const QString& unit, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += unit;
    return text;
}

// The chunks of a long row cover every stretch asked for: the slice starts
// at or before it and reaches at or past its end (or the text's end), and
// the chunks' advances add up to the whole text's.
TEST(WideRow, SlicesCoverWhatIsAsked)
{
    const QFontMetricsF metrics{QFont()};
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"letters", repeated(QStringLiteral("abcdefghij "), 1000)},
        {"Japanese", QStringLiteral("a") + repeated(QString::fromUtf8("\xe8\xa1\xa8\xe7\xa4\xba"), 1500)},
        {"one chunk", QStringLiteral("short")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WideRow row(c.text, metrics);
        EXPECT_EQ(row.text(), c.text);
        EXPECT_NEAR(row.width(), metrics.horizontalAdvance(c.text), 1.0 + row.width() * 1e-6);
        for (const double from : {-50.0, 0.0, 0.4 * row.width(), row.width() - 10}) {
            SCOPED_TRACE(from);
            const double to = from + 700;
            const WideRow::Slice slice = row.slice(from, to);
            ASSERT_GT(slice.length, 0);
            const QString part = c.text.mid(slice.first, slice.length);
            EXPECT_NEAR(slice.left, metrics.horizontalAdvance(c.text.left(slice.first)), 1.0 + row.width() * 1e-6);
            EXPECT_LE(slice.left, std::max(from, 0.0));
            EXPECT_GE(slice.left + metrics.horizontalAdvance(part), std::min(to, row.width()) - 1);
        }
        EXPECT_EQ(row.slice(row.width() + 1, row.width() + 700).length, 0) << "past the text's end";
    }
}

} // namespace
} // namespace merivand
