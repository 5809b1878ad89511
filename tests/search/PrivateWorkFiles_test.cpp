// The work files hold copies of what the searched files hold: a run makes
// them the user's alone, writes no file through a link in their place, and
// leaves them untouched while another program writes them.

#include "search/SearchRun.h"

#include "platform/Errors.h"
#include "platform/HostFile.h"
#include "support/InOutCode.h"
#include "support/OrdinaryUser.h"
#include "support/SearchRunFixture.h"
#include "support/TempDir.h"
#include "app/ProgramState.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>
#include <iterator>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace merivand {
namespace {

using test::readFile;
using test::writeFile;

class PrivateWorkFiles : public test::SearchRunFixture {
protected:
    PrivateWorkFiles() : SearchRunFixture(0755) { writeFile(doc("secret.txt"), "password=needle\r\n"); }

    SearchRunResult run()
    {
        fileList.reset();
        SearchRunInputs given = inputs("needle");
        return runSearch(state, given);
    }

    static mode_t modeOf(const std::string& path)
    {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
};

// DataFile and JointFile are 0600 after a run whatever the umask, and
// whatever mode the files had before; another user reads neither.
TEST_F(PrivateWorkFiles, WorkFilesAreTheUsersAloneWhateverTheUmask)
{
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{002}, mode_t{077}}) {
        SCOPED_TRACE(mask);
        ::chmod(state.paths.dataFile.bytes().c_str(), 0644); // from the run before
        const mode_t previous = ::umask(mask);
        const SearchRunResult result = run();
        ::umask(previous);
        ASSERT_EQ(result, SearchRunResult::Completed);
        EXPECT_EQ(modeOf(state.paths.dataFile.bytes()), 0600u);
        EXPECT_EQ(modeOf(state.paths.jointFile.bytes()), 0600u);
    }
    EXPECT_EQ(data(), "password=needle\r\n");

    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's view needs root";
    // The way to the files is open to all; a file of the usual mode beside
    // them shows that it is only their mode that keeps the other user out.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    writeFile(work() + "/usual.txt", "x");
    ASSERT_EQ(::chmod((work() + "/usual.txt").c_str(), 0644), 0);
    const int seen = test::asUser(test::kNobody, [&] {
        const int usual = ::open((work() + "/usual.txt").c_str(), O_RDONLY);
        const int fd = ::open(state.paths.dataFile.bytes().c_str(), O_RDONLY);
        const int joint = ::open(state.paths.jointFile.bytes().c_str(), O_RDONLY);
        return usual >= 0 && fd < 0 && joint < 0 && errno == EACCES ? 0 : 1;
    });
    EXPECT_EQ(seen, 0);
}

// A work file or work folder that another user could change is refused
// with "access denied" before anything is written, and left as it was: a
// work file another user owns (0666, as an open umask leaves it, or 0600),
// a work folder another user owns, and a work folder or a folder above it
// that others may write.  A sticky folder above (as /tmp) is no risk, and
// a file of the user's own that others may write is the user's to close:
// it is made 0600.  The cases of another user's file or folder need root
// to make them; without it the others still run.
TEST_F(PrivateWorkFiles, WorkFilesAndFoldersOthersMayChangeAreRefused)
{
    const std::string dataFile = state.paths.dataFile.bytes();
    const std::string jointFile = state.paths.jointFile.bytes();
    struct Case {
        const char* name;
        bool needsRoot;
        mode_t topMode, workMode;
        uid_t workOwner;       // (uid_t)-1: the user's own
        mode_t dataMode;       // 0: no DATA.TXT before the run
        uid_t dataOwner;
        bool refused;
    };
    constexpr uid_t own = static_cast<uid_t>(-1);
    const Case cases[] = {
        {"another user's 0666 work file", true, 0755, 0700, own, 0666, test::kSecondUser, true},
        {"another user's 0600 work file", true, 0755, 0700, own, 0600, test::kSecondUser, true},
        {"another user's work folder", true, 0755, 0700, test::kSecondUser, 0, own, true},
        {"a work folder open to all", false, 0755, 0777, own, 0, own, true},
        {"a work folder open to its group", false, 0755, 0770, own, 0, own, true},
        {"a folder above open to all", false, 0777, 0700, own, 0, own, true},
        {"a sticky folder above open to all", false, 01777, 0700, own, 0, own, false},
        {"the user's own 0666 work file", false, 0755, 0700, own, 0666, own, false},
    };
    int ran = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        ++ran;
        ::unlink(dataFile.c_str());
        ::unlink(jointFile.c_str());
        ASSERT_EQ(::chmod(dir.path().c_str(), c.topMode), 0);
        ASSERT_EQ(::chmod(work().c_str(), c.workMode), 0);
        ASSERT_EQ(::chown(work().c_str(), c.workOwner, c.workOwner), 0);
        if (c.dataMode != 0) {
            writeFile(dataFile, "theirs");
            ASSERT_EQ(::chmod(dataFile.c_str(), c.dataMode), 0);
            ASSERT_EQ(::chown(dataFile.c_str(), c.dataOwner, c.dataOwner), 0);
        }
        struct stat before {};
        ::lstat(dataFile.c_str(), &before);

        EXPECT_EQ(test::inOutCodeOf([&] { run(); }), c.refused ? io::kAccessDenied : 0);

        if (c.refused) {
            EXPECT_FALSE(test::fileExists(jointFile));
            struct stat after {};
            EXPECT_EQ(::lstat(dataFile.c_str(), &after) == 0, c.dataMode != 0);
            if (c.dataMode != 0) {
                EXPECT_EQ(readFile(dataFile), "theirs");
                EXPECT_EQ(after.st_mode, before.st_mode);
                EXPECT_EQ(after.st_uid, before.st_uid);
            }
        } else {
            EXPECT_EQ(data(), "password=needle\r\n");
            EXPECT_EQ(modeOf(dataFile), 0600u);
        }
        ASSERT_EQ(::chown(work().c_str(), ::geteuid(), ::getegid()), 0);
        ASSERT_EQ(::chmod(work().c_str(), 0700), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), 0700), 0);
    }
    if (ran != static_cast<int>(std::size(cases)))
        std::cout << "[ NOTE     ] another user's files and folders need root to make; " << ran << " of "
                  << std::size(cases) << " cases ran\n";
}

// A link in the place of DataFile or JointFile (another user's trap, or a
// mistake) ends the run with "access denied" before anything is written,
// and the file it points to keeps its bytes.
TEST_F(PrivateWorkFiles, AWorkFileThatIsALinkIsRefusedAndItsTargetUntouched)
{
    writeFile(dir.file("precious"), "keep me");
    for (const ShortString* path : {&state.paths.dataFile, &state.paths.jointFile}) {
        SCOPED_TRACE(path->bytes());
        ::unlink(state.paths.dataFile.bytes().c_str());
        ::unlink(state.paths.jointFile.bytes().c_str());
        ASSERT_EQ(::symlink(dir.file("precious").c_str(), path->bytes().c_str()), 0);
        EXPECT_EQ(test::inOutCodeOf([&] { run(); }), io::kAccessDenied);
        EXPECT_EQ(readFile(dir.file("precious")), "keep me");
    }
}

// Another program writing the same work files (another copy of the
// program with the same settings, in the middle of its run) holds them
// locked: a run meets the lock, says so, and touches neither file.  Once
// the other is done the run goes ahead.
TEST_F(PrivateWorkFiles, WorkFilesAnotherProgramWritesAreLeftUntouched)
{
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        int status = 1;
        try {
            HostFile joint = HostFile::createForWriting(state.paths.jointFile.view());
            HostFile data = HostFile::createForWriting(state.paths.dataFile.view());
            joint.write("theirs", 6);
            data.write("theirs", 6);
            status = ::write(ready[1], "r", 1) == 1 ? 0 : 1;
            char byte;
            (void)::read(done[0], &byte, 1);
        } catch (...) {
        }
        ::_exit(status);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);

    try {
        run();
        ADD_FAILURE() << "the run went ahead";
    } catch (const EFileInUse& error) {
        EXPECT_EQ(error.code(), io::kAccessDenied);
    }
    EXPECT_EQ(joint(), "theirs");
    EXPECT_EQ(data(), "theirs");

    ASSERT_EQ(::write(done[1], "d", 1), 1);
    int status = -1;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(run(), SearchRunResult::Completed);
    EXPECT_EQ(data(), "password=needle\r\n");
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        ::close(fd);
}

} // namespace
} // namespace merivand
