/*
 * Turns the text of a mount table into a sorted list of drives and answers which drive a path
 * belongs to. Both ways of building a list, from a file or from text, go through parse(), which
 * filters the lines, keeps one drive per mount point and makes sure that "/" is present. The path
 * lookups depend on that root entry as their last resort. The directory last used on each drive is
 * kept in a map keyed by mount point, apart from the drives themselves.
 */
#include "platform/DriveList.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

namespace merivand {

namespace {

// Compares whole components: "/mnt/usb" holds "/mnt/usb/x" but not "/mnt/usb2", where the byte
// after the prefix is "2". The root needs its own branch, because in "/home" the byte after the
// prefix "/" is "h", not another slash.
bool isUnder(std::string_view path, std::string_view directory)
{
    if (directory == "/")
        return !path.empty() && path.front() == '/';
    return path.size() >= directory.size() && path.substr(0, directory.size()) == directory
           && (path.size() == directory.size() || path[directory.size()] == '/');
}

// Splits at runs of blanks and tabs, so no field is ever empty. The fields are views into the line
// and live only as long as its text.
std::vector<std::string_view> fieldsOf(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t')
            ++at;
        if (at > start)
            fields.push_back(line.substr(start, at - start));
    }
    return fields;
}

bool isOctalDigit(char c) { return c >= '0' && c <= '7'; }

} // namespace

DriveList::DriveList(const std::string& mountsPath)
{
    // A file that does not open leaves the text empty, and parse() then yields just the root.
    std::ifstream in(mountsPath, std::ios::binary);
    std::ostringstream text;
    if (in)
        text << in.rdbuf();
    parse(text.str());
}

DriveList DriveList::fromMountsText(std::string_view mountsText)
{
    // The tag picks the constructor that does nothing; the default one would read the host's mount
    // table first.
    DriveList list{Empty{}};
    list.parse(mountsText);
    return list;
}

std::string DriveList::decodeMountField(std::string_view field)
{
    std::string decoded;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Needs a backslash and three octal digits within the field; anything else, such as a
        // backslash at the end, is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && isOctalDigit(field[i + 1]) && isOctalDigit(field[i + 2])
            && isOctalDigit(field[i + 3])) {
            // For "\040" this gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
            decoded += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            // Skips the three digits; the loop's own step passes the backslash.
            i += 3;
        } else {
            decoded += field[i];
        }
    }
    return decoded;
}

bool DriveList::isPseudoFileSystem(std::string_view type, std::string_view mountPoint)
{
    static constexpr std::array<std::string_view, 28> kPseudo = {
        "proc", "sysfs", "cgroup", "cgroup2", "devpts", "devtmpfs", "mqueue", "debugfs",
        "tracefs", "securityfs", "pstore", "bpf", "configfs", "fusectl", "hugetlbfs",
        "autofs", "binfmt_misc", "nsfs", "rpc_pipefs", "efivarfs", "selinuxfs", "nfsd",
        "ramfs", "fuse.portal", "fuse.gvfsd-fuse", "rootfs", "none", "sockfs",
    };
    if (std::find(kPseudo.begin(), kPseudo.end(), type) != kPseudo.end())
        return true;
    // Drops whatever is mounted below these two trees, whatever its type.
    if (isUnder(mountPoint, "/proc") || isUnder(mountPoint, "/sys"))
        return true;
    // A tmpfs counts as a drive elsewhere, for example on "/tmp", but not on "/dev/shm".
    if (type == "tmpfs")
        return isUnder(mountPoint, "/run") || isUnder(mountPoint, "/dev");
    // The layers of a container's file system: only the root is one.
    if (type == "overlay")
        return mountPoint != "/";
    return false;
}

void DriveList::parse(std::string_view mountsText)
{
    while (!mountsText.empty()) {
        const auto end = mountsText.find('\n');
        const auto line = mountsText.substr(0, end);
        mountsText.remove_prefix(end == std::string_view::npos ? mountsText.size() : end + 1);

        const auto fields = fieldsOf(line);
        // The mount point is the second field and the type the third, so a shorter line, or an
        // empty one, holds no drive.
        if (fields.size() < 3)
            continue;
        // Decoded only after the split, since a decoded blank would otherwise cut the mount point
        // in two.
        const std::string hostMountPoint = decodeMountField(fields[1]);
        const std::string type = decodeMountField(fields[2]);
        if (hostMountPoint.empty() || hostMountPoint.front() != '/')
            continue;
        if (isPseudoFileSystem(type, hostMountPoint))
            continue;
        // The checks above work on the host's bytes; from here on the mount point is in program
        // bytes, and one that cannot be converted is left out.
        const auto mountPoint = fromHostName(hostMountPoint);
        if (!mountPoint)
            continue;
        // A later mount on the same point hides the earlier one.
        std::erase_if(drives_, [&](const Drive& drive) { return drive.mountPoint == *mountPoint; });
        drives_.push_back({*mountPoint, type, *mountPoint + " (" + type + ")"});
    }
    // indexOfDriveOf() relies on this entry to find a drive for any path. Its type is unknown, so
    // the label is the bare mount point.
    if (std::none_of(drives_.begin(), drives_.end(), [](const Drive& drive) { return drive.mountPoint == "/"; }))
        drives_.push_back({"/", "", "/"});
    std::sort(drives_.begin(), drives_.end(),
              [](const Drive& a, const Drive& b) { return a.mountPoint < b.mountPoint; });
}

int DriveList::indexOfDriveOf(std::string_view path) const
{
    int best = -1;
    for (std::size_t i = 0; i < drives_.size(); ++i) {
        // With drives "/" and "/home", the path "/home/ann" is under both, and "/home" wins with 5
        // bytes against 1. Two different mount points of equal length cannot both hold one path,
        // so there are no ties.
        if (isUnder(path, drives_[i].mountPoint)
            && (best < 0 || drives_[i].mountPoint.size() > drives_[best].mountPoint.size()))
            best = static_cast<int>(i);
    }
    // A path that no mount point holds (not absolute) belongs to the root.
    if (best < 0) {
        for (std::size_t i = 0; i < drives_.size(); ++i)
            if (drives_[i].mountPoint == "/")
                best = static_cast<int>(i);
    }
    return best;
}

const std::string& DriveList::driveOf(std::string_view path) const
{
    // The index is not negative here, because parse() always leaves a "/" in the list.
    return drives_[static_cast<std::size_t>(indexOfDriveOf(path))].mountPoint;
}

bool DriveList::isMountPoint(std::string_view path) const
{
    return std::any_of(drives_.begin(), drives_.end(),
                       [path](const Drive& drive) { return drive.mountPoint == path; });
}

void DriveList::rememberDirectory(std::string_view directory)
{
    // Replaces what was noted for that drive before; other drives keep theirs.
    lastDirectory_[driveOf(directory)] = std::string(directory);
}

std::string DriveList::lastDirectoryOn(std::string_view drive) const
{
    const auto found = lastDirectory_.find(drive);
    return found != lastDirectory_.end() ? found->second : std::string(drive);
}

} // namespace merivand
