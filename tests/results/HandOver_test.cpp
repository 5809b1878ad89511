#include "results/HandOver.h"

#include "platform/Errors.h"
#include "support/WorkFileFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace merivand {
namespace {

using test::WorkFileFixture;

const std::string kJoint = "/d/a.txt,3\r\n/d/a.txt,10\r\n/d/b.txt,1\r\n";

TEST(HandOver, WritesTheSelectedRecordAsTheOnlyPointerFileLine)
{
    struct Case {
        int selected;
        std::string pointerFile;
    };
    const Case cases[] = {
        {0, "/d/a.txt,3\r\n"},
        {1, "/d/a.txt,10\r\n"},
        {2, "/d/b.txt,1\r\n"},
        // Past the JointFile's end the reads give empty lines, no error.
        {3, "\r\n"},
        {10, "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        WorkFileFixture f;
        f.writeJoint(kJoint);
        f.writePointer("old contents that must go\r\nsecond line\r\n");
        handOver(f.state, c.selected);
        EXPECT_EQ(f.pointer(), c.pointerFile);
        EXPECT_EQ(f.state.recordBuffer + "\r\n", c.pointerFile);
        EXPECT_EQ(f.state.jointFile.state(), TextChannel::State::Closed);
        EXPECT_EQ(f.state.pointerFile.state(), TextChannel::State::Closed);
    }
}

// A hit location longer than 255 bytes is read and handed over whole, the
// records around it as they are; one of 255 bytes and shorter ones are the
// bytes of before.
TEST(HandOver, HandsOverARecordOfAnyLengthWhole)
{
    const std::string at255 = "/" + std::string(251, 'a') + ",12";
    const std::string at256 = "/" + std::string(252, 'b') + ",12";
    const std::string at4100 = "/" + std::string(300, 'c') + "/" + std::string(3790, 'd') + ",20000";
    ASSERT_EQ(at255.size(), 255u);
    const std::string joint = "/d/a.txt,3\r\n" + at255 + "\r\n" + at256 + "\r\n" + at4100 + "\r\n/d/b.txt,1\r\n";
    const std::string records[] = {"/d/a.txt,3", at255, at256, at4100, "/d/b.txt,1"};
    for (int selected = 0; selected < 5; ++selected) {
        SCOPED_TRACE(selected);
        WorkFileFixture f;
        f.writeJoint(joint);
        handOver(f.state, selected);
        EXPECT_EQ(f.state.recordBuffer, records[selected]);
        EXPECT_EQ(f.pointer(), records[selected] + "\r\n");
    }
}

TEST(HandOver, ReachesRecordsPastEntry32767)
{
    WorkFileFixture f;
    std::string joint;
    for (int i = 1; i <= 40'000; ++i)
        joint += "/d/big.txt," + std::to_string(i) + "\r\n";
    f.writeJoint(joint);
    handOver(f.state, 39'999);
    EXPECT_EQ(f.pointer(), "/d/big.txt,40000\r\n");
}

TEST(HandOver, MissingJointFileLeavesThePointerFileUnchanged)
{
    WorkFileFixture f;
    f.writePointer("/d/keep.txt,5\r\n");
    try {
        handOver(f.state, 0);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.code(), io::kFileNotFound);
    }
    EXPECT_EQ(f.pointer(), "/d/keep.txt,5\r\n");
}

// As root a read-only file can still be written, so the PointerFile that
// cannot be created is a directory of that name, or a name in a missing
// directory.
TEST(HandOver, PointerFileThatCannotBeCreatedLeavesTheJointFileOpen)
{
    struct Case {
        const char* name;
        const char* pointerFile;
        bool makeDirectory;
        int code;
    };
    const Case cases[] = {
        {"a directory in its place", "POINTER.DIR", true, io::kAccessDenied},
        {"in a missing directory", "missing/POINTER.TXT", false, io::kPathNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkFileFixture f;
        f.writeJoint(kJoint);
        const std::string path = f.dir.file(c.pointerFile);
        if (c.makeDirectory) {
            ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
        }
        f.movePointerFile(path);
        try {
            handOver(f.state, 1);
            FAIL() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.code(), c.code);
        }
        EXPECT_EQ(f.state.jointFile.state(), TextChannel::State::Reading);
        EXPECT_EQ(f.state.recordBuffer, ShortString("/d/a.txt,10"));
    }
}

} // namespace
} // namespace merivand
