#pragma once

#include "app/ProgramState.h"
#include "platform/FileList.h"
#include "search/SearchRun.h"
#include "support/OrdinaryUser.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace merivand::test {

// A searched directory "docs" and the work files in "work", both in a fresh
// temporary directory; the file list on docs and Edit1 as a plain text.
// The install directory and the code page are left as they are.
class SearchRunFixture : public ::testing::Test {
protected:
    // docs/ and work/ are made with `mode` (less the umask).
    explicit SearchRunFixture(mode_t mode = 0700)
    {
        makeDirectory(docs(), mode);
        makeDirectory(work(), mode);
        state.paths.dataFile = ShortString(work() + "/DATA.TXT");
        state.paths.jointFile = ShortString(work() + "/JOINT.TXT");
        state.paths.pointerFile = ShortString(work() + "/POINTER.TXT");
    }

    std::string docs() const { return dir.file("docs"); }
    std::string work() const { return dir.file("work"); }
    std::string doc(const std::string& name) const { return docs() + "/" + name; }

    static void makeDirectory(const std::string& path, mode_t mode = 0777)
    {
        ASSERT_EQ(::mkdir(path.c_str(), mode), 0) << path;
    }

    // Has the user of asOrdinaryUser reach the tree and write the work
    // files: the temporary directory open to be entered, docs/ open to all,
    // work/ that user's alone, as the program wants a folder it writes in.
    void openToOrdinaryUser()
    {
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        ASSERT_EQ(::chmod(docs().c_str(), 0777), 0);
        giveToOrdinaryUser(work());
    }

    // The file list on docs, made when first asked for (fileList.reset()
    // has the next run list the directory anew).
    FileList& list()
    {
        if (!fileList) {
            fileList = std::make_unique<FileList>();
            fileList->setDirectory(docs());
        }
        return *fileList;
    }

    // What the main window gives a run over list() for `searchString`: Edit1
    // is edit1, and every text put there is kept in edit1Writes.
    SearchRunInputs inputs(const std::string& searchString, bool caseSensitive = false)
    {
        return SearchRunInputs{ShortString(searchString), caseSensitive, list(),
            [this](const std::string& text) {
                edit1Writes.push_back(text);
                edit1 = text;
            },
            [this] { return edit1; }};
    }

    std::string data() const { return readFile(state.paths.dataFile.bytes()); }
    std::string joint() const { return readFile(state.paths.jointFile.bytes()); }

    TempDir dir;
    ProgramState state;
    std::unique_ptr<FileList> fileList;
    std::string edit1;
    std::vector<std::string> edit1Writes;
};

} // namespace merivand::test
