/*
 * Checks how DriveList turns a mount table into the list of drives: which rows stay, in what order
 * and under which labels, and which drive a given path belongs to. Most tests parse the same text,
 * kMounts, so the fixed indexes and the count of six hold only while its rows stay as they are.
 * The first test sets the code page and leaves it set; the others build their own list and share
 * no list state. The last two read tables through the constructors instead of from text: files in
 * a temporary directory, then the host's own table.
 */
#include "platform/CodePage.h"
#include "platform/DriveList.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace merivand {
namespace {

// Keeps the list's own order and any duplicates, so comparing the result with a vector checks
// sorting and count as well as the names.
std::vector<std::string> mountPointsOf(const DriveList& list)
{
    std::vector<std::string> points;
    for (const auto& drive : list.drives())
        points.push_back(drive.mountPoint);
    return points;
}

// A mount table as a container or a desktop shows it.
constexpr const char* kMounts =
    "overlay / overlay rw,relatime,lowerdir=/l,upperdir=/u 0 0\n"
    "proc /proc proc rw,nosuid,nodev,noexec,relatime 0 0\n"
    "tmpfs /dev tmpfs rw,nosuid,size=65536k,mode=755 0 0\n"
    "devpts /dev/pts devpts rw,nosuid,noexec,relatime 0 0\n"
    "sysfs /sys sysfs ro,nosuid,nodev,noexec,relatime 0 0\n"
    "cgroup /sys/fs/cgroup cgroup2 ro,nosuid 0 0\n"
    "mqueue /dev/mqueue mqueue rw,nosuid 0 0\n"
    "shm /dev/shm tmpfs rw,nosuid,nodev 0 0\n"
    "tmpfs /run tmpfs rw,nosuid,nodev 0 0\n"
    "tmpfs /run/user/1000 tmpfs rw,nosuid 0 0\n"
    "/dev/sda2 /home ext4 rw,relatime 0 0\n"
    "/dev/sdb1 /media/My\\040Stick vfat rw 0 0\n"
    "tmpfs /tmp tmpfs rw,nosuid 0 0\n"
    "overlay /var/lib/docker/overlay2/abc/merged overlay rw 0 0\n"
    "binfmt_misc /proc/sys/fs/binfmt_misc binfmt_misc rw 0 0\n"
    "/dev/sda3 /home/user/data xfs rw 0 0\n"
    "/dev/sda4 /home/ab btrfs rw 0 0\n"
    "\n"
    "garbage\n";

// Seventeen mounts go in and six drives come out. The table has "/home/user/data" before
// "/home/ab", so the expected order shows sorting and not row order. The blank line and the
// one-word line add no drive and raise no error.
TEST(DriveList, KeepsTheMountPointsOfRealFileSystemsSorted)
{
    setActiveCodePage(CodePage::ShiftJis);
    const auto list = DriveList::fromMountsText(kMounts);
    const std::vector<std::string> expected = {
        "/", "/home", "/home/ab", "/home/user/data", "/media/My Stick", "/tmp",
    };
    EXPECT_EQ(mountPointsOf(list), expected);
}

TEST(DriveList, LabelsShowTheMountPointAndTheType)
{
    const auto list = DriveList::fromMountsText(kMounts);
    // An ASSERT, because the indexes below would run past the end of a shorter list. Index 4 is
    // the stick, after "/", "/home", "/home/ab" and "/home/user/data".
    ASSERT_EQ(list.drives().size(), 6u);
    EXPECT_EQ(list.drives()[0].label, "/ (overlay)");
    EXPECT_EQ(list.drives()[4].label, "/media/My Stick (vfat)");
    EXPECT_EQ(list.drives()[4].type, "vfat");
}

// For tmpfs and overlay the type alone does not decide: tmpfs is a drive at "/tmp" but not at
// "/run" or below it, and overlay is one only at "/" in these rows.
TEST(DriveList, PseudoFileSystemsAreLeftOut)
{
    struct Case {
        const char* type;
        const char* mountPoint;
        bool pseudo;
    };
    const Case cases[] = {
        {"proc", "/proc", true},
        {"sysfs", "/sys", true},
        {"cgroup2", "/sys/fs/cgroup", true},
        {"devpts", "/dev/pts", true},
        {"tracefs", "/sys/kernel/tracing", true},
        {"autofs", "/mnt/auto", true},
        {"tmpfs", "/run", true},
        {"tmpfs", "/run/lock", true},
        {"tmpfs", "/dev/shm", true},
        {"tmpfs", "/tmp", false},
        {"tmpfs", "/runway", false}, // not under /run
        {"overlay", "/", false},
        {"overlay", "/var/lib/x/merged", true},
        {"ext4", "/", false},
        {"ext4", "/mnt/disk", false},
        {"vfat", "/boot/efi", false},
        {"nfs4", "/net/share", false},
        {"fuse.sshfs", "/mnt/remote", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.mountPoint);
        EXPECT_EQ(DriveList::isPseudoFileSystem(c.type, c.mountPoint), c.pseudo);
    }
}

// An escape is a backslash and three octal digits: \040 is 4*8 = 32, a blank, and \134 is 64+24+4
// = 92, the backslash itself. Anything else after a backslash stays as it stands, as with the 9,
// which is no octal digit.
TEST(DriveList, OctalEscapesAreDecoded)
{
    struct Case {
        const char* field;
        const char* decoded;
    };
    const Case cases[] = {
        {"/media/My\\040Stick", "/media/My Stick"},
        {"/a\\011b", "/a\tb"},
        {"/a\\012b", "/a\nb"},
        {"/a\\134b", "/a\\b"},
        {"/a\\04", "/a\\04"}, // too short to be an escape
        {"/a\\9xx", "/a\\9xx"},
        {"/plain", "/plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(DriveList::decodeMountField(c.field), c.decoded);
    }
}

// A mount point holds a path only when it equals it or ends where a "/" follows.
// "/home/user/database" begins with the bytes of "/home/user/data", but a "b" follows, so the next
// shorter mount point, "/home", is its drive.
TEST(DriveList, TheDriveOfAPathIsTheLongestMountPointHoldingIt)
{
    const auto list = DriveList::fromMountsText(kMounts);
    struct Case {
        const char* path;
        const char* drive;
    };
    const Case cases[] = {
        {"/", "/"},
        {"/etc", "/"},
        {"/home", "/home"},
        {"/home/user", "/home"},
        {"/home/user/data", "/home/user/data"},
        {"/home/user/data/x/y", "/home/user/data"},
        {"/home/user/database", "/home"}, // "/home/user/data" does not hold it
        {"/home/ab", "/home/ab"},
        {"/home/abc", "/home"},
        {"/homes", "/"},
        {"/media/My Stick/docs", "/media/My Stick"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(list.driveOf(c.path), c.drive);
    }
    // Unlike driveOf, this asks for the exact path: "/home/user" lies on a drive without being a
    // mount point.
    EXPECT_TRUE(list.isMountPoint("/home/ab"));
    EXPECT_FALSE(list.isMountPoint("/home/user"));
}

// Neither table has a row for "/", yet it is listed, so even a path outside the other mount
// points, such as "/etc", has a drive.
TEST(DriveList, TheRootIsAlwaysADrive)
{
    const auto list = DriveList::fromMountsText("/dev/sda2 /home ext4 rw 0 0\n");
    EXPECT_EQ(mountPointsOf(list), (std::vector<std::string>{"/", "/home"}));
    EXPECT_EQ(list.driveOf("/etc"), "/");
    EXPECT_EQ(mountPointsOf(DriveList::fromMountsText("")), (std::vector<std::string>{"/"}));
}

TEST(DriveList, ALaterMountOnTheSamePointHidesTheEarlier)
{
    const auto list = DriveList::fromMountsText("/dev/a /mnt ext4 rw 0 0\n/dev/b /mnt xfs rw 0 0\n");
    // The two rows give one drive for "/mnt"; the other is the added root, which sorts first and
    // puts "/mnt" at index 1.
    ASSERT_EQ(list.drives().size(), 2u);
    EXPECT_EQ(list.drives()[1].type, "xfs");
}

TEST(DriveList, RemembersTheLastDirectoryUsedOnEachDrive)
{
    auto list = DriveList::fromMountsText(kMounts);
    EXPECT_EQ(list.lastDirectoryOn("/home"), "/home"); // at first the mount point
    // Each directory is stored under the drive that driveOf would name, so "/home/user/data/raw"
    // goes to "/home/user/data" and does not replace "/home/user/docs" on "/home".
    list.rememberDirectory("/home/user/docs");
    list.rememberDirectory("/etc");
    list.rememberDirectory("/home/user/data/raw");
    EXPECT_EQ(list.lastDirectoryOn("/home"), "/home/user/docs");
    EXPECT_EQ(list.lastDirectoryOn("/"), "/etc");
    EXPECT_EQ(list.lastDirectoryOn("/home/user/data"), "/home/user/data/raw");
    list.rememberDirectory("/home");
    EXPECT_EQ(list.lastDirectoryOn("/home"), "/home");
}

TEST(DriveList, ReadsAMountTableFile)
{
    test::TempDir dir;
    test::writeFile(dir.file("mounts"), "/dev/sda2 /srv ext4 rw 0 0\nproc /proc proc rw 0 0\n");
    const DriveList list(dir.file("mounts"));
    EXPECT_EQ(mountPointsOf(list), (std::vector<std::string>{"/", "/srv"}));
    // A table that cannot be opened gives the same list as an empty one, the root alone, instead
    // of an exception.
    const DriveList missing(dir.file("no-such-table"));
    EXPECT_EQ(mountPointsOf(missing), (std::vector<std::string>{"/"}));
}

// What the host mounts is not known here, so only facts that hold on any host are checked. The
// list must be tested for being empty first, since front() on an empty container is undefined.
TEST(DriveList, TheHostTableListsNoPseudoFileSystem)
{
    const DriveList host;
    ASSERT_FALSE(host.drives().empty());
    EXPECT_EQ(host.drives().front().mountPoint, "/");
    for (const auto& drive : host.drives()) {
        SCOPED_TRACE(drive.label);
        EXPECT_NE(drive.mountPoint, "/proc");
        EXPECT_NE(drive.mountPoint, "/sys");
        EXPECT_NE(drive.mountPoint, "/dev/pts");
    }
}

} // namespace
} // namespace merivand
