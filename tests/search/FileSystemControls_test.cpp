// The directory list, the drive box and the hidden file list in the main
// window: opening entries, changes that fail and put everything back, drive
// changes, and which files the list holds.
#include "support/FindChild.h"
#include "support/MainWindowFixture.h"
#include "support/SpecialFiles.h"

#include "widgets/PathLabel.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <cerrno>
#include <filesystem>

#include <fcntl.h>

namespace merivand {
namespace {

using Names = std::vector<std::string>;

// Drives the main window's directory list, drive box and file list with mouse, keyboard and index
// changes, then checks that the views of one directory still agree: the session's directory list
// and file list, the process's working directory and the label. SetUp lays out a start directory
// with three subdirectories. rowOf finds a name's row in the session's entries, centreOf turns
// that row into a click point, and doubleClick sends the events there. These helpers need an open
// window, while special settings and mount tables are written before the window is built.
class FileSystemControls : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        for (const char* name : {"alpha", "beta", "gamma"})
            makeDirectory(start + "/" + name);
        // Different files in start and in beta let a test tell from the file names alone which of
        // the two directories the file list is showing.
        test::writeFile(start + "/beta/inside.txt", "x");
        test::writeFile(start + "/s1.txt", "x");
    }

    Tfrm_QUARVEL& openShown()
    {
        Tfrm_QUARVEL& w = open();
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(showAndActivate());
        return w;
    }

    // Uses an index into the session's entries as a row of the widget, which holds as long as the
    // box shows one row per entry in the same order. The first match wins, and the way down comes
    // before the subdirectories, so a path component of the same name would be found first. A
    // missing name records a failure and yields -1, which is no row.
    int rowOf(const std::string& name)
    {
        const auto& entries = window->session().directoryList().entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].name == name)
                return static_cast<int>(i);
        }
        ADD_FAILURE() << "no entry " << name;
        return -1;
    }

    // A double click as the user makes it: a click, then the second press.
    void doubleClick(int row)
    {
        // An item view gets its mouse events on its viewport, and visualItemRect gives coordinates
        // in that same viewport.
        QWidget* viewport = test::child<DirectoryListBox>(*window, "DirLstBox")->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centreOf(row));
        // The centre is worked out again for the second press, so it still hits the row if the
        // first click scrolled the list.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, centreOf(row));
    }

    QPoint centreOf(int row)
    {
        DirectoryListBox& list = *test::child<DirectoryListBox>(*window, "DirLstBox");
        return list.visualItemRect(list.item(row)).center();
    }
};

TEST_F(FileSystemControls, DirectoryListShowsTheWayDownAndTheSortedSubdirectories)
{
    // Were it listed, it would push "start" out of the five last rows compared below.
    makeDirectory(start + "/.hidden");
    // Shows that sorting ignores case: by byte value "Beta2" would come before "alpha", but it
    // belongs between "beta" and "gamma".
    makeDirectory(start + "/Beta2");
    Tfrm_QUARVEL& w = openShown();
    DirectoryListBox& list = *test::child<DirectoryListBox>(w, "DirLstBox");
    const auto& entries = w.session().directoryList().entries();
    ASSERT_EQ(list.count(), static_cast<int>(entries.size()));
    QStringList shown;
    for (int row = 0; row < list.count(); ++row)
        shown << list.item(row)->text();
    // "/", the way down to the start directory, then its subdirectories.
    const QStringList tail{QStringLiteral("start"), QStringLiteral("alpha"), QStringLiteral("beta"),
                           QStringLiteral("Beta2"), QStringLiteral("gamma")};
    EXPECT_EQ(shown.front(), QStringLiteral("/"));
    // The rows between "/" and "start" depend on where the temporary directory lies, so just the
    // two ends are compared.
    EXPECT_EQ(shown.mid(shown.size() - tail.size()), tail);
    EXPECT_EQ(list.sizeHintForRow(0), DirectoryListBox::kEntryHeight);
    // Pins the constant itself; the line above would still pass if the constant and the row height
    // changed together.
    EXPECT_EQ(DirectoryListBox::kEntryHeight, 16);
    // The current directory is highlighted.
    EXPECT_EQ(list.currentRow(), w.session().directoryList().currentIndex());
    EXPECT_EQ(list.currentItem()->text(), QStringLiteral("start"));
    // Each kind of entry has its own picture.
    const QImage current = list.item(rowOf("start"))->icon().pixmap(16, 16).toImage();
    // QIcon has no comparison, so the pictures are rendered and compared as images. "start" is the
    // current directory, "alpha" a subdirectory not entered, and row 0 ("/") an ancestor on the
    // way down.
    const QImage closed = list.item(rowOf("alpha"))->icon().pixmap(16, 16).toImage();
    const QImage open = list.item(0)->icon().pixmap(16, 16).toImage();
    EXPECT_NE(current, closed);
    EXPECT_NE(current, open);
    EXPECT_NE(open, closed);
}

TEST_F(FileSystemControls, ClickOnlyHighlightsDoubleClickAndEnterOpen)
{
    struct Case {
        const char* how;
        const char* entry;
    };
    const Case cases[] = {{"double click", "beta"}, {"Enter", "gamma"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ProgramState caseState;
        // The case before has moved the process into start/beta; without going back, the next
        // window would not open in start as the checks below expect.
        ASSERT_EQ(::chdir(start.c_str()), 0);
        window = std::make_unique<Tfrm_QUARVEL>(caseState, settingsFile, mounts);
        window->show();
        DirectoryListBox& list = *test::child<DirectoryListBox>(*window, "DirLstBox");
        const int row = rowOf(c.entry);
        QWidget* viewport = list.viewport();

        // The click must move the highlight and nothing else: session, label and process all stay
        // in start.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centreOf(row));
        EXPECT_EQ(list.currentRow(), row);
        EXPECT_EQ(window->session().directoryList().directory(), start);
        EXPECT_EQ(label(), start);
        EXPECT_EQ(processDirectoryNow(), start);

        // The click above has already made the row current, so Return acts on it. The key goes to
        // the list itself, the mouse events to its viewport.
        if (std::string(c.how) == "Enter")
            QTest::keyClick(&list, Qt::Key_Return);
        else
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, centreOf(row));
        const std::string target = start + "/" + c.entry;
        EXPECT_EQ(window->session().directoryList().directory(), target);
        EXPECT_EQ(window->session().fileList().directory(), target);
        EXPECT_EQ(processDirectoryNow(), target);
        EXPECT_EQ(label(), target);
        EXPECT_EQ(list.currentItem()->text().toStdString(), c.entry);
        EXPECT_TRUE(boxes.errors.empty());
        // Ends the window before caseState, which it was built on, goes out of scope.
        window.reset();
    }
}

// A directory too long for the label's room (here past 255 bytes) shows
// elided in the middle, ending before 検索する文字列, with the whole path as
// its tooltip (no name read as markup); back in a short one the label
// shows it whole again.
TEST_F(FileSystemControls, ALongDirectoryShowsElidedWithTheWholePathAsItsTooltip)
{
    // 25 + 200 + 4 = 229 bytes, within the usual 255-byte limit for one name, while the whole path
    // passes 255 once start has at least 26. The tags, the entity and the double space would be
    // altered if the tooltip took them as markup.
    const std::string name = "a <b>long<i>  name &amp; " + std::string(200, 'n') + " end";
    makeDirectory(start + "/" + name);
    Tfrm_QUARVEL& w = openShown();
    PathLabel& label = *test::child<PathLabel>(w, "Lbl_Dir");
    const QWidget& label1 = *w.findChild<QWidget*>(QStringLiteral("Label1"));

    doubleClick(rowOf(name));

    const QString path = QString::fromStdString(start + "/" + name);
    ASSERT_GT(path.size(), 255);
    EXPECT_EQ(label.text(), path);
    EXPECT_LE(label.geometry().right(), label1.x());
    const QString shown = label.shownText();
    EXPECT_NE(shown, path);
    EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), label.width());
    // The text before the ellipsis must be a prefix of the path and the text after it a suffix, so
    // nothing but the middle was dropped.
    EXPECT_TRUE(path.startsWith(shown.left(shown.indexOf(QChar(0x2026))))) << shown.toStdString();
    EXPECT_TRUE(path.endsWith(shown.mid(shown.indexOf(QChar(0x2026)) + 1))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("n end"))) << shown.toStdString();
    QTextDocument tip;
    tip.setHtml(label.toolTip());
    // Reads the tooltip as rich text, as it would be displayed. Zero-width spaces are dropped and
    // no-break spaces turned into plain ones, so what is left must equal the path character for
    // character.
    EXPECT_EQ(tip.toPlainText().remove(QChar(0x200B)).replace(QChar(QChar::Nbsp), QLatin1Char(' ')).toStdString(), path.toStdString());

    // Where the pointer rests, the tooltip comes up with it.
    const QPoint inside = label.rect().center();
    QHelpEvent hover(QEvent::ToolTip, inside, label.mapToGlobal(inside));
    QApplication::sendEvent(&label, &hover);
    QTRY_VERIFY(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), label.toolTip());
    QToolTip::hideText();

    doubleClick(0);
    EXPECT_EQ(label.text(), QStringLiteral("/"));
    EXPECT_EQ(label.shownText(), label.text());
    EXPECT_TRUE(label.toolTip().isEmpty());
    EXPECT_EQ(label.size(), label.sizeHint());
}

TEST_F(FileSystemControls, OpeningAVanishedDirectoryPutsEverythingBack)
{
    Tfrm_QUARVEL& w = openShown();
    // The row is looked up while alpha exists; the list still shows it after the rmdir, so the
    // double click hits an entry with nothing behind it.
    const int row = rowOf("alpha");
    ASSERT_EQ(::rmdir((start + "/alpha").c_str()), 0);

    doubleClick(row);

    EXPECT_EQ(boxes.errors, (Names{"不正なファイル名です"}));
    EXPECT_EQ(w.session().directoryList().directory(), start);
    EXPECT_EQ(w.session().fileList().directory(), start);
    EXPECT_EQ(processDirectoryNow(), start);
    EXPECT_EQ(label(), start);
    EXPECT_EQ(shownFileNames(), (Names{"s1.txt"}));
    EXPECT_EQ(test::child<DirectoryListBox>(w, "DirLstBox")->currentRow(), w.session().directoryList().currentIndex());
}

TEST_F(FileSystemControls, APatternFromTheStartStaysAfterTheDirectoryChanges)
{
    // Must stay out of the list after the change to beta, which proves that the mask was applied
    // there. "*.TXT" also takes "inside.txt", so case does not count.
    test::writeFile(start + "/beta/other.doc", "x");
    writeSettings("[Default]\nDefaultDir=" + start + "/*.TXT\n");
    Tfrm_QUARVEL& w = openShown();
    ASSERT_EQ(shownFileNames(), (Names{"s1.txt"}));

    doubleClick(rowOf("beta"));

    EXPECT_EQ(w.session().fileList().mask(), "*.TXT");
    EXPECT_EQ(shownFileNames(), (Names{"inside.txt"}));
    EXPECT_EQ(label(), start + "/beta");
}

TEST_F(FileSystemControls, DriveChoiceGoesToTheDirectoryLastUsedThere)
{
    makeDirectory(other + "/deep");
    Tfrm_QUARVEL& w = openShown();
    DriveComboBox& drives = *test::child<DriveComboBox>(w, "DrvCmbBox");
    ASSERT_EQ(drives.count(), 2);
    ASSERT_EQ(drives.itemText(1).toStdString(), other + " (ext4)");

    drives.setCurrentIndex(1); // the user's choice
    EXPECT_EQ(drives.drive(), other);
    EXPECT_EQ(w.session().directoryList().directory(), other);
    EXPECT_EQ(label(), other);

    // Moves within the second drive without the box, so the later return to index 1 must lead to
    // other/deep and not to the mount point.
    w.session().directoryList().setDirectory(other + "/deep");
    drives.setCurrentIndex(0);
    EXPECT_EQ(w.session().directoryList().directory(), start);
    EXPECT_EQ(label(), start);
    drives.setCurrentIndex(1);
    EXPECT_EQ(w.session().directoryList().directory(), other + "/deep");
    EXPECT_EQ(label(), other + "/deep");
    EXPECT_TRUE(boxes.errors.empty());
}

TEST_F(FileSystemControls, DriveBoxFollowsTheDirectoryListOntoAnotherDrive)
{
    makeDirectory(other + "/deep");
    writeSettings("[Default]\nDefaultDir=" + other + "/deep\n");
    Tfrm_QUARVEL& w = openShown();
    DriveComboBox& drives = *test::child<DriveComboBox>(w, "DrvCmbBox");
    ASSERT_EQ(drives.drive(), other);

    int changes = 0;
    // Connected after the window has opened, so signals from the start are not counted.
    QObject::connect(&drives, &DriveComboBox::driveChanged, &drives, [&] { ++changes; });
    doubleClick(0); // "/"
    EXPECT_EQ(w.session().directoryList().directory(), "/");
    EXPECT_EQ(drives.drive(), "/");
    EXPECT_EQ(drives.currentIndex(), 0);
    EXPECT_EQ(changes, 0); // followed, not changed
    EXPECT_EQ(label(), "/");
}

TEST_F(FileSystemControls, DriveThatCannotBeEnteredKeepsThePreviousDirectory)
{
    const std::string gone = tmp.file("gone");
    // The mount table names a directory that was never created: the box offers it, but it cannot
    // be entered.
    test::writeFile(mounts, "/dev/sda1 / ext4 rw 0 0\n/dev/sdc1 " + gone + " ext4 rw 0 0\n");
    Tfrm_QUARVEL& w = openShown();
    DriveComboBox& drives = *test::child<DriveComboBox>(w, "DrvCmbBox");
    ASSERT_EQ(drives.count(), 2);

    drives.setCurrentIndex(1);
    EXPECT_EQ(boxes.errors, (Names{"無効なドライブです"}));
    // The box shows the drive chosen; everything else stays.
    EXPECT_EQ(drives.drive(), gone);
    EXPECT_EQ(drives.currentIndex(), 1);
    EXPECT_EQ(w.session().directoryList().directory(), start);
    EXPECT_EQ(processDirectoryNow(), start);
    EXPECT_EQ(label(), start);

    // The same drive again raises nothing; another one first, then it fails again.
    drives.setDrive(gone);
    EXPECT_EQ(boxes.errors.size(), 1u);
    drives.setCurrentIndex(0);
    drives.setCurrentIndex(1);
    // Going back to index 0 succeeds and adds no error; the second failure makes 1 + 1 = 2.
    EXPECT_EQ(boxes.errors.size(), 2u);
}

// The user picks drives in the drive box with the arrow keys; the directory
// last used on the other drive is removed meanwhile.
TEST_F(FileSystemControls, DriveWhoseLastDirectoryIsGoneKeepsThePreviousDirectory)
{
    const std::string other = tmp.file("second-drive");
    makeDirectory(other);
    makeDirectory(other + "/deep");
    test::writeFile(other + "/deep/d.txt", "x");
    test::writeFile(mounts, "/dev/sda1 / ext4 rw 0 0\n/dev/sdc1 " + other + " ext4 rw 0 0\n");
    Tfrm_QUARVEL& w = openShown();
    DriveComboBox& drives = *test::child<DriveComboBox>(w, "DrvCmbBox");
    ASSERT_EQ(drives.count(), 2);
    drives.setFocus(Qt::TabFocusReason);

    QTest::keyClick(&drives, Qt::Key_Down);
    ASSERT_EQ(w.session().directoryList().directory(), other);
    doubleClick(rowOf("deep"));
    ASSERT_EQ(w.session().directoryList().directory(), other + "/deep");
    drives.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&drives, Qt::Key_Up);
    ASSERT_EQ(w.session().directoryList().directory(), start);
    ASSERT_TRUE(boxes.errors.empty());

    // Removes the directory remembered for the second drive but leaves its mount point, so the
    // error is the one for a bad path, not the one for an invalid drive.
    std::filesystem::remove_all(other + "/deep");
    QTest::keyClick(&drives, Qt::Key_Down);
    EXPECT_EQ(boxes.errors, (Names{"不正なファイル名です"}));
    // The box shows the drive chosen; the lists and the label stay.
    EXPECT_EQ(drives.currentIndex(), 1);
    EXPECT_EQ(w.session().directoryList().directory(), start);
    EXPECT_EQ(w.session().fileList().directory(), start);
    EXPECT_EQ(test::child<DirectoryListBox>(w, "DirLstBox")->currentItem()->text(), QStringLiteral("start"));
    EXPECT_EQ(processDirectoryNow(), start);
    EXPECT_EQ(label(), start);
}

TEST_F(FileSystemControls, FileListHoldsRegularVisibleFilesSortedIgnoringCase)
{
    const std::string dir = tmp.file("files");
    makeDirectory(dir);
    for (const char* name : {"b.txt", "A.txt", "a.txt", "B.txt", ".hidden.txt"})
        test::writeFile(dir + "/" + name, "x");
    makeDirectory(dir + "/sub.txt");
    ASSERT_EQ(::mkfifo((dir + "/pipe.txt").c_str(), 0644), 0);
    // Links count as what they lead to: this one ends at a FIFO and is left out, as is the broken
    // one, while link.txt reaches a regular file and is listed.
    ASSERT_EQ(::symlink((dir + "/pipe.txt").c_str(), (dir + "/topipe.txt").c_str()), 0);
    ASSERT_EQ(::symlink((dir + "/nowhere").c_str(), (dir + "/broken.txt").c_str()), 0);
    ASSERT_EQ(::symlink((dir + "/b.txt").c_str(), (dir + "/link.txt").c_str()), 0);
    test::makeSocket(dir + "/sock.txt");

    writeSettings("[Default]\nDefaultDir=" + dir + "\n");
    Tfrm_QUARVEL& w = openShown(); // a FIFO opened for reading would never return

    // Names equal but for case still have a fixed order, the capital first: "A.txt" before
    // "a.txt".
    EXPECT_EQ(shownFileNames(), (Names{"A.txt", "a.txt", "B.txt", "b.txt", "link.txt"}));
    // Nobody holds the FIFO open for reading: a writer finds no reader.
    errno = 0;
    // A non-blocking open of a FIFO for writing fails with ENXIO when no one has it open for
    // reading; had the program kept a reader, it would succeed.
    const int writer = ::open((dir + "/pipe.txt").c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_EQ(writer, -1);
    EXPECT_EQ(errno, ENXIO);
    if (writer >= 0)
        ::close(writer);
    EXPECT_EQ(test::child<FileListBox>(w, "FileLstBox")->selectedRow(), 0);
    EXPECT_EQ(w.session().fileList().selectedFullPath(), std::string_view(dir + "/A.txt"));
    EXPECT_TRUE(boxes.errors.empty());

    // The list follows every selection the program makes (the search run's walk).
    struct Pick {
        int index;
        int shown;
    };
    // Five files give the indexes 0 to 4, so 5 is one past the end and, like -1, leaves no row
    // selected.
    for (const Pick& p : {Pick{3, 3}, Pick{4, 4}, Pick{0, 0}, Pick{5, -1}, Pick{-1, -1}}) {
        SCOPED_TRACE(p.index);
        w.session().fileList().select(p.index);
        EXPECT_EQ(test::child<FileListBox>(w, "FileLstBox")->selectedRow(), p.shown);
        EXPECT_EQ(test::child<FileListBox>(w, "FileLstBox")->count(), 5);
    }
}

} // namespace
} // namespace merivand
