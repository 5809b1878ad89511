// The boxes 全角/半角を区別しない and ひらがな/カタカナを区別しない of the desktop
// window: they start as [Search] FoldWidth and FoldKana have them, a click
// decides the next search, and the hits are marked as they stand in the
// Shift JIS, EUC-JP and UTF-8 files.
#include "desktop/DesktopRun.h"
#include "desktop/HitTableModel.h"
#include "desktop/MainWindow.h"

#include "app/ProgramState.h"
#include "scan/EncodingConverter.h"
#include "support/FindChild.h"
#include "support/RecordingMessageBoxes.h"
#include "support/SearchSettings.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>

namespace merivand {
namespace {

using test::child;

const char* const kLines = "ファイル\r\nﾌｧｲﾙ\r\nふぁいる\r\nＡＢＣ１２３\r\nABC123\r\nｶﾞｲﾄﾞ\r\nガイド\r\nかいと\r\n";

class DesktopFold : public ::testing::Test {
protected:
    void SetUp() override
    {
        setActiveCodePage(CodePage::Utf8);
        for (const std::string& d : {docs, work})
            ASSERT_EQ(::mkdir(d.c_str(), 0700), 0);
        test::writeFile(docs + "/U.TXT", kLines);
        test::writeFile(docs + "/S.TXT", EncodingConverter(FileEncoding::Utf8, FileEncoding::ShiftJis).convert(kLines, "?"));
        test::writeFile(docs + "/E.TXT", EncodingConverter(FileEncoding::Utf8, FileEncoding::EucJp).convert(kLines, "?"));
    }
    void TearDown() override
    {
        window.reset();
        setActiveCodePage(CodePage::ShiftJis);
    }

    MainWindow& open(const std::string& keys)
    {
        test::writeFile(settingsFile,
            test::searchSettings(docs, work, "[View]\r\nDesktop=1\r\n[Search]\r\nDetectEncoding=1\r\n" + keys));
        state = std::make_unique<ProgramState>();
        state->start.desktop = true;
        state->start.historyFile = tmp.file("state/history");
        window = std::make_unique<MainWindow>(*state, settingsFile, desktopRun, tmp.file("state/window"));
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }

    QCheckBox& box(const char* name) const { return *child<QCheckBox>(*window, name); }
    QString status() const { return child<QLabel>(*window, "CountLabel")->text(); }

    // Types `text` into the search box and presses Return; the hits' texts
    // with their marks.
    std::multiset<std::pair<QString, QString>> search(const QString& text)
    {
        QComboBox& searchBox = *child<QComboBox>(*window, "SearchBox");
        searchBox.lineEdit()->clear();
        searchBox.lineEdit()->insert(text); // as an input method puts it in
        QTest::keyClick(searchBox.lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->searching() && !status().isEmpty(); }, 20000));
        std::multiset<std::pair<QString, QString>> hits;
        const QAbstractItemModel& model = *child<QTableView>(*window, "HitTable")->model();
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex at = model.index(row, HitTableModel::TextColumn);
            QString marked;
            for (const QVariant& range : at.data(HitTableModel::MarkedRangesRole).toList())
                marked += at.data().toString().mid(range.toPoint().x(), range.toPoint().y()) + "|";
            hits.insert({at.data().toString(), marked});
        }
        return hits;
    }

    test::TempDir tmp;
    test::RecordingMessageBoxes boxes;
    std::string docs = tmp.file("docs");
    std::string work = tmp.file("work");
    std::string settingsFile = tmp.file("merivand.INI");
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<MainWindow> window;
};

using Hits = std::multiset<std::pair<QString, QString>>;

Hits threeTimes(std::initializer_list<std::pair<QString, QString>> hits)
{
    Hits all;
    for (int i = 0; i < 3; ++i)
        all.insert(hits.begin(), hits.end());
    return all;
}

TEST_F(DesktopFold, AClickOnABoxFoldsTheNextSearch)
{
    open("");
    EXPECT_FALSE(box("FoldWidthBox").isChecked());
    EXPECT_FALSE(box("FoldKanaBox").isChecked());
    EXPECT_EQ(search(QStringLiteral("ガイド")), threeTimes({{"ガイド", "ガイド|"}}));
    QTest::mouseClick(&box("FoldWidthBox"), Qt::LeftButton);
    EXPECT_EQ(search(QStringLiteral("ガイド")), threeTimes({{"ｶﾞｲﾄﾞ", "ｶﾞｲﾄﾞ|"}, {"ガイド", "ガイド|"}}));
    QTest::mouseClick(&box("FoldKanaBox"), Qt::LeftButton);
    EXPECT_EQ(search(QStringLiteral("ふぁいる")),
        threeTimes({{"ファイル", "ファイル|"}, {"ﾌｧｲﾙ", "ﾌｧｲﾙ|"}, {"ふぁいる", "ふぁいる|"}}));
    QTest::mouseClick(&box("FoldWidthBox"), Qt::LeftButton);
    EXPECT_EQ(search(QStringLiteral("ファイル")), threeTimes({{"ファイル", "ファイル|"}, {"ふぁいる", "ふぁいる|"}}));
}

TEST_F(DesktopFold, TheBoxesStartAsTheKeysHaveThem)
{
    open("FoldWidth=1\r\nFoldKana=0\r\n");
    EXPECT_TRUE(box("FoldWidthBox").isChecked());
    EXPECT_FALSE(box("FoldKanaBox").isChecked());
    EXPECT_EQ(search(QStringLiteral("abc１２３")),
        threeTimes({{"ＡＢＣ１２３", "ＡＢＣ１２３|"}, {"ABC123", "ABC123|"}}));
}

// With 正規表現 on the pattern folds too, and the marks are on the text as
// it stands: ｶﾞｲﾄﾞ whole for ガ.ド.
TEST_F(DesktopFold, APatternFoldsWithTheBoxes)
{
    open("FoldWidth=1\r\n");
    QTest::mouseClick(&box("RegexBox"), Qt::LeftButton);
    EXPECT_EQ(search(QStringLiteral("ガ.ド")), threeTimes({{"ｶﾞｲﾄﾞ", "ｶﾞｲﾄﾞ|"}, {"ガイド", "ガイド|"}}));
    QTest::mouseClick(&box("FoldKanaBox"), Qt::LeftButton);
    EXPECT_EQ(search(QStringLiteral("[ガか]イ")),
        threeTimes({{"ｶﾞｲﾄﾞ", "ｶﾞｲ|"}, {"ガイド", "ガイ|"}, {"かいと", "かい|"}}));
    // か is not が: the half-width letter of ｶﾞ is never taken alone.
    EXPECT_EQ(search(QStringLiteral("[かカ]い")), threeTimes({{"かいと", "かい|"}}));
}

// The boxes as the user left them come back at the next start, over the
// keys; a window never closed keeps nothing, and the keys decide.
TEST_F(DesktopFold, TheBoxesComeBackAsTheyWereLeft)
{
    open("FoldWidth=1\r\nFoldKana=0\r\n");
    QTest::mouseClick(&box("FoldWidthBox"), Qt::LeftButton);
    QTest::mouseClick(&box("FoldKanaBox"), Qt::LeftButton);
    window->close();
    open("FoldWidth=1\r\nFoldKana=0\r\n");
    EXPECT_FALSE(box("FoldWidthBox").isChecked());
    EXPECT_TRUE(box("FoldKanaBox").isChecked());
    EXPECT_EQ(search(QStringLiteral("ふぁいる")), threeTimes({{"ファイル", "ファイル|"}, {"ふぁいる", "ふぁいる|"}}));
    QTest::mouseClick(&box("FoldWidthBox"), Qt::LeftButton);
    EXPECT_EQ(search(QStringLiteral("ふぁいる")),
        threeTimes({{"ファイル", "ファイル|"}, {"ﾌｧｲﾙ", "ﾌｧｲﾙ|"}, {"ふぁいる", "ふぁいる|"}}));
    window->close();
    open("");
    EXPECT_TRUE(box("FoldWidthBox").isChecked());
    EXPECT_TRUE(box("FoldKanaBox").isChecked());
}

} // namespace
} // namespace merivand
