// The viewer asked to show what is no text file: a directory, a FIFO, a
// socket, a device; a file past the list's capacity; a huge file without a
// line end; binary and malformed lines.  The viewer never reads a special
// file or waits on one: it reports the refusal, once at creation and once
// after it is shown, and still opens and closes by its button.

#include "viewer/Tfrm_View.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "support/RecordingList.h"
#include "support/RecordingMessageBoxes.h"
#include "support/SpecialFiles.h"
#include "support/WhenShown.h"
#include "support/WorkFileFixture.h"
#include "viewer/OpenViewer.h"
#include "viewer/ViewerLoad.h"
#include "widgets/LineList.h"
#include "widgets/ModalWindow.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace merivand {
namespace {

using namespace std::string_literals;
using test::RecordingMessageBoxes;
using test::WhenShown;
using test::WorkFileFixture;
using Entries = std::vector<std::string>;

using test::makeSocket;

using Seen = test::SeenInViewer;

Seen openViewer(WorkFileFixture& f, RecordingMessageBoxes& boxes)
{
    return test::openViewer(f.state, boxes);
}

TEST(ViewerBadFiles, SpecialFilesAreRefusedNotReadNorWaitedOn)
{
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const std::vector<Case> cases = {
        {"a directory", [](const std::string& p) { ::mkdir(p.c_str(), 0700); }},
        {"a FIFO without writer", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }},
        {"a socket", [](const std::string& p) { makeSocket(p); }},
        {"a link to /dev/zero", [](const std::string& p) { ::symlink("/dev/zero", p.c_str()); }},
        {"a link to /dev/null", [](const std::string& p) { ::symlink("/dev/null", p.c_str()); }},
    };
    const std::string refused = "ファイルへのアクセスが拒否されました";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFileFixture f;
        RecordingMessageBoxes boxes;
        const std::string target = f.dir.file("special");
        c.make(target);
        f.writePointer(target + ",1\r\n");

        const Seen seen = openViewer(f, boxes);
        EXPECT_EQ(boxes.errors, (Entries{refused, refused}));
        EXPECT_EQ(seen.errorsWhileOpen, 2);
        EXPECT_EQ(seen.caption, QString::fromStdString(target));
        EXPECT_EQ(seen.entries, Entries{});
        EXPECT_EQ(seen.selected, -1);
        EXPECT_EQ(f.state.viewFile, target);
        EXPECT_EQ(f.state.lineNo, 1);
    }
}

// Past the list's capacity the lines before the refused one stay, nothing
// is selected, and the refusal is shown twice; long, binary and malformed
// lines are entries like any other (up to a NUL byte, cut at 255 bytes).
TEST(ViewerBadFiles, HostileFilePastTheListsCapacity)
{
    WorkFileFixture f;
    RecordingMessageBoxes boxes;
    const std::string file = f.dir.file("hostile.bin");
    test::writeFile(file, std::string(300, 'L') + "\r\n" + "bin\0ary\r\n"s + "\x81\xFF\x83\r\n" + "\x1A"s);
    test::writeFile(f.dir.file("many.txt"), std::string(5000, '\r'));

    f.writePointer(file + ",2\r\n");
    std::optional<ScopedListCapacity> capacity(std::in_place, 3);
    Seen seen = openViewer(f, boxes);
    EXPECT_EQ(boxes.errors, Entries{});
    EXPECT_EQ(seen.entries, (Entries{std::string(255, 'L'), "bin", "\x81\xFF\x83"}));
    EXPECT_EQ(seen.selected, 1);

    f.writePointer(f.dir.file("many.txt") + ",4000\r\n");
    capacity.emplace(1000);
    seen = openViewer(f, boxes);
    capacity.reset();
    const std::string full = "行を挿入できません";
    EXPECT_EQ(boxes.errors, (Entries{full, full}));
    EXPECT_EQ(seen.entries.size(), 1000u);
    EXPECT_EQ(seen.selected, -1);
}

// 1 GiB without a line end (sparse, so it costs no disk): one entry, its
// first 255 bytes, which here end at once at their first NUL byte.
TEST(ViewerBadFiles, GigabyteWithoutLineEndIsOneEntry)
{
    WorkFileFixture f;
    const std::string file = f.dir.file("huge.bin");
    test::writeFile(file, "start of the only line");
    ASSERT_EQ(::truncate(file.c_str(), 1LL << 30), 0);
    f.writePointer(file + ",1\r\n");

    test::RecordingList list;
    loadViewer(f.state, list, [](const ShortString&) {});
    EXPECT_EQ(list.entries, Entries{"start of the only line"});
    EXPECT_EQ(list.selected, 0);
}

// A PointerFile that is itself no text file: the first run of the load
// routine stops at opening it.
TEST(ViewerBadFiles, PointerFileThatIsNoFile)
{
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const std::vector<Case> cases = {
        {"a directory", [](const std::string& p) { ::mkdir(p.c_str(), 0700); }},
        {"a FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }},
        {"a link to /dev/zero", [](const std::string& p) { ::symlink("/dev/zero", p.c_str()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFileFixture f;
        const std::string pointer = f.dir.file("PTR");
        c.make(pointer);
        f.movePointerFile(pointer);
        test::RecordingList list;
        std::vector<std::string> captions;
        try {
            loadViewer(f.state, list, [&](const ShortString& s) { captions.push_back(s.bytes()); });
            ADD_FAILURE() << "the load raised nothing";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.code(), 5);
            EXPECT_EQ(toDisplayUtf8(error.message()), "ファイルへのアクセスが拒否されました");
        }
        EXPECT_TRUE(captions.empty());
        EXPECT_TRUE(list.entries.empty());
        EXPECT_EQ(f.state.pointerFile.state(), TextChannel::State::Closed);
    }
}

} // namespace
} // namespace merivand
