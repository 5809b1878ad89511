// The main window's creation sequence: the settings object, the restore of
// the start directory from DefaultDir, the file list on its first entry, the
// label, and the three work-file paths.
#include "support/MainWindowFixture.h"

#include "results/Tfrm_STREDIT.h"
#include "settings/TIniFile.h"
#include "support/FindChild.h"
#include "support/WhenShown.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace merivand {
namespace {

using Names = std::vector<std::string>;

class CreationSequence : public test::MainWindowFixture {
protected:
    std::string data = tmp.file("data");

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        test::writeFile(start + "/s1.txt", "x");
        makeDirectory(data);
        for (const char* name : {"a.txt", "B.TXT", "abc.doc", "c.doc"})
            test::writeFile(data + "/" + name, "x");
    }
};

TEST_F(CreationSequence, WithoutSettingsFileOpensOnTheStartDirectory)
{
    Tfrm_QUARVEL& w = open();

    EXPECT_TRUE(boxes.errors.empty());
    ASSERT_TRUE(state.settings.has_value());
    EXPECT_EQ(state.settings->fileName(), bin + "/merivand.INI");
    EXPECT_EQ(state.settingsFileName, bin + "/merivand.INI");
    EXPECT_EQ(w.session().directoryList().directory(), start);
    EXPECT_EQ(w.session().fileList().directory(), start);
    EXPECT_EQ(processDirectoryNow(), start);
    EXPECT_EQ(label(), start);
    EXPECT_EQ(test::child<DriveComboBox>(w, "DrvCmbBox")->drive(), "/");
    EXPECT_EQ(shownFileNames(), (Names{"s1.txt"}));
    EXPECT_EQ(test::child<FileListBox>(w, "FileLstBox")->selectedRow(), 0);
    EXPECT_EQ(state.fileIndex, 0);
    // Every work-file path is "Error" followed by "Error": the same relative file.
    EXPECT_EQ(state.paths.installDir, std::string_view("Error"));
    EXPECT_EQ(state.paths.dataFile, std::string_view("ErrorError"));
    EXPECT_EQ(state.paths.jointFile, std::string_view("ErrorError"));
    EXPECT_EQ(state.paths.pointerFile, std::string_view("ErrorError"));
}

TEST_F(CreationSequence, RestoresTheStartDirectoryFromDefaultDir)
{
    struct Case {
        std::string defaultDir; // after <tmp>/
        std::string directory;  // after <tmp>/
        std::string mask;
        Names names;
    };
    const Case cases[] = {
        {"data", "data", "*.*", {"a.txt", "abc.doc", "B.TXT", "c.doc"}},
        {"data/", "data", "*.*", {"a.txt", "abc.doc", "B.TXT", "c.doc"}},
        // A pattern restricts the file list.
        {"data/*.TXT", "data", "*.TXT", {"a.txt", "B.TXT"}},
        // A mask list lists a name once for each pattern it matches.
        {"data/*.TXT;A*", "data", "*.TXT;A*", {"a.txt", "a.txt", "abc.doc", "B.TXT"}},
        // An existing file: the list goes to its directory.
        {"data/c.doc", "data", "*.*", {"a.txt", "abc.doc", "B.TXT", "c.doc"}},
        // The start directory itself: nothing changes, the label is still set.
        {"start", "start", "*.*", {"s1.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultDir);
        ASSERT_EQ(::chdir(start.c_str()), 0);
        boxes.errors.clear();
        ProgramState caseState;
        writeSettings("[Default]\r\nDefaultDir=" + tmp.file(c.defaultDir) +
                      "\r\n[Install]\r\nInstallDir=/srv/m/\r\n[UseFile]\r\nDataFile=D.TXT\r\n"
                      "JointFile=J.TXT\r\nPointerFile=P.TXT\r\n");
        window = std::make_unique<Tfrm_QUARVEL>(caseState, settingsFile, mounts);
        Tfrm_QUARVEL& w = *window;

        EXPECT_TRUE(boxes.errors.empty());
        const std::string directory = tmp.file(c.directory);
        EXPECT_EQ(w.session().directoryList().directory(), directory);
        EXPECT_EQ(w.session().fileList().directory(), directory);
        EXPECT_EQ(processDirectoryNow(), directory);
        EXPECT_EQ(label(), directory);
        EXPECT_EQ(w.session().fileList().mask(), c.mask);
        EXPECT_EQ(shownFileNames(), c.names);
        // Creation step 5 puts the list on its first entry, also after a file was named.
        EXPECT_EQ(w.session().fileList().selectedIndex(), 0);
        EXPECT_EQ(test::child<FileListBox>(w, "FileLstBox")->selectedRow(), 0);
        EXPECT_EQ(caseState.paths.dataFile, std::string_view("/srv/m/D.TXT"));
        EXPECT_EQ(caseState.paths.jointFile, std::string_view("/srv/m/J.TXT"));
        EXPECT_EQ(caseState.paths.pointerFile, std::string_view("/srv/m/P.TXT"));
        window.reset();
    }
}

// A settings file whose path has no form in the code page ("é" has no
// Shift JIS form) is read by its host name; the program's name for it
// holds "?" in that place.
TEST_F(CreationSequence, ReadsASettingsFileWhosePathHasNoProgramForm)
{
    settingsFile = tmp.file("réglages.INI");
    writeSettings("[Default]\r\nDefaultDir=" + data + "\r\n");
    Tfrm_QUARVEL& w = open();

    EXPECT_TRUE(boxes.errors.empty());
    EXPECT_EQ(w.session().directoryList().directory(), data);
    EXPECT_EQ(label(), data);
    EXPECT_EQ(state.settingsFileName, tmp.file("r?glages.INI"));
}

TEST_F(CreationSequence, MissingDirectoryShowsTheErrorAndKeepsTheDesignLabel)
{
    writeSettings("[Default]\nDefaultDir=" + tmp.file("missing") + "\n[Install]\nInstallDir=/srv/m/\n");
    Tfrm_QUARVEL& w = open();

    // Shown while the window was made, before it opens.
    EXPECT_EQ(boxes.errors, (Names{"不正なファイル名です"}));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(label(), "Lbl_Dir");
    EXPECT_EQ(w.session().directoryList().directory(), start);
    EXPECT_EQ(w.session().fileList().directory(), start);
    EXPECT_EQ(processDirectoryNow(), start);
    EXPECT_EQ(test::child<DriveComboBox>(w, "DrvCmbBox")->drive(), "/");
    // The rest of the sequence was skipped: the settings object exists, the paths do not.
    EXPECT_TRUE(state.settings.has_value());
    EXPECT_TRUE(state.paths.installDir.empty());
    EXPECT_TRUE(state.paths.dataFile.empty());
    EXPECT_TRUE(state.paths.jointFile.empty());
    EXPECT_TRUE(state.paths.pointerFile.empty());
}

// After a start abandoned at DefaultDir, a search typed and started as the
// person does is refused, and the box sends them to the error of the start
// rather than to the work-file keys, which are right.
TEST_F(CreationSequence, ASearchAfterAFailedRestoreIsRefusedNamingTheStart)
{
    writeSettings("[Default]\nDefaultDir=" + tmp.file("missing") + "\n[Install]\nInstallDir=" + data
                  + "/\n[UseFile]\nDataFile=D.TXT\nJointFile=J.TXT\nPointerFile=P.TXT\n");
    Tfrm_QUARVEL& w = open();
    ASSERT_TRUE(showAndActivate());
    boxes.errors.clear();

    QLineEdit& line = *test::child<QComboBox>(w, "ComboBox1")->lineEdit();
    QTest::mouseClick(&line, Qt::LeftButton);
    QTest::keyClicks(&line, QStringLiteral("x"));
    test::WhenShown<Tfrm_STREDIT> list;
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Btn_Exec")), Qt::LeftButton);

    EXPECT_EQ(list.shown, 0);
    ASSERT_EQ(boxes.errors.size(), 1u);
    EXPECT_EQ(boxes.errors[0].rfind("作業ファイルが決まっていません。起動時にエラーが表示された場合は", 0), 0u)
        << boxes.errors[0];
    EXPECT_NE(boxes.errors[0].find("[Default] DefaultDir"), std::string::npos);
}

TEST_F(CreationSequence, DefaultDirOnAnotherDriveSelectsThatDrive)
{
    makeDirectory(other + "/docs");
    writeSettings("[Default]\nDefaultDir=" + other + "/docs\n");
    Tfrm_QUARVEL& w = open();

    EXPECT_TRUE(boxes.errors.empty());
    EXPECT_EQ(test::child<DriveComboBox>(w, "DrvCmbBox")->drive(), other);
    EXPECT_EQ(test::child<DriveComboBox>(w, "DrvCmbBox")->currentText().toStdString(), other + " (ext4)");
    EXPECT_EQ(w.session().directoryList().directory(), other + "/docs");
    EXPECT_EQ(label(), other + "/docs");
}

TEST_F(CreationSequence, TheWindowOpensWithTheLabelSizedToItsText)
{
    writeSettings("[Default]\nDefaultDir=" + data + "\n");
    Tfrm_QUARVEL& w = open();
    EXPECT_EQ(test::child<QLabel>(w, "Lbl_Dir")->pos(), QPoint(40, 8));
    EXPECT_EQ(test::child<QLabel>(w, "Lbl_Dir")->size(), test::child<QLabel>(w, "Lbl_Dir")->sizeHint());
    EXPECT_GT(test::child<QLabel>(w, "Lbl_Dir")->width(), 56);
}

} // namespace
} // namespace merivand
