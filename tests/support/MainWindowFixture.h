#pragma once

#include "app/ProgramState.h"
#include "platform/CodePage.h"
#include "platform/DirectoryList.h"
#include "platform/FileList.h"
#include "search/Tfrm_QUARVEL.h"
#include "support/FindChild.h"
#include "support/RecordingMessageBoxes.h"
#include "support/TempDir.h"
#include "widgets/DirectoryListBox.h"
#include "widgets/DriveComboBox.h"
#include "widgets/FileListBox.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace merivand::test {

// A main window made the way the program makes it, in a temporary tree:
//   <tmp>/bin/merivand.INI  the settings file, where the program's name
//                           rule puts it for <tmp>/bin/merivand
//   <tmp>/start             the process's directory when the window is made
//   <tmp>/other             a second drive of the mount table fixture
// The message boxes are recorded instead of shown.
class MainWindowFixture : public ::testing::Test {
protected:
    TempDir tmp;
    RecordingMessageBoxes boxes;
    ProgramState state;
    std::string bin = tmp.file("bin");
    std::string start = tmp.file("start");
    std::string other = tmp.file("other");
    std::string settingsFile = bin + "/merivand.INI";
    std::string mounts = tmp.file("mounts");
    std::unique_ptr<Tfrm_QUARVEL> window;

    void SetUp() override
    {
        setActiveCodePage(CodePage::ShiftJis);
        makeDirectory(bin);
        makeDirectory(start);
        makeDirectory(other);
        writeFile(mounts, "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 " + other + " ext4 rw 0 0\n");
        char* here = ::getcwd(nullptr, 0);
        previousDirectory_ = here ? here : "/";
        std::free(here);
        ASSERT_EQ(::chdir(start.c_str()), 0);
    }

    void TearDown() override
    {
        window.reset();
        (void)::chdir(previousDirectory_.c_str());
    }

    static void makeDirectory(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path; }

    void writeSettings(const std::string& text) { writeFile(settingsFile, text); }

    Tfrm_QUARVEL& open()
    {
        window = std::make_unique<Tfrm_QUARVEL>(state, settingsFile, mounts);
        return *window;
    }

    // The entries the hidden file list shows.
    std::vector<std::string> shownFileNames() const
    {
        std::vector<std::string> names;
        for (int row = 0; row < child<FileListBox>(*window, "FileLstBox")->count(); ++row)
            names.push_back(child<FileListBox>(*window, "FileLstBox")->entryText(row).toStdString());
        return names;
    }

    std::string label() const { return child<QLabel>(*window, "Lbl_Dir")->text().toStdString(); }

    // Shows the window, activates it and waits until it is active; says
    // whether it became active.
    [[nodiscard]] bool showAndActivate()
    {
        window->show();
        return activate();
    }

    // Activates the shown window and waits until it is active; says whether
    // it became active.
    [[nodiscard]] bool activate()
    {
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }

    // ComboBox1, the search string with its history.
    QComboBox& box() { return *child<QComboBox>(*window, "ComboBox1"); }

    // The history entries of ComboBox1 as the bytes they stand for.
    std::vector<std::string> entries()
    {
        std::vector<std::string> result;
        for (int i = 0; i < box().count(); ++i) {
            const QByteArray bytes = box().itemData(i).toByteArray();
            result.emplace_back(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        }
        return result;
    }

    static std::string processDirectoryNow()
    {
        char* here = ::getcwd(nullptr, 0);
        std::string result = here ? here : "";
        std::free(here);
        return result;
    }

private:
    std::string previousDirectory_;
};

} // namespace merivand::test
