#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// One "drive": the mount point of a real file system.
struct Drive {
    std::string mountPoint; // absolute path, program bytes
    std::string type;       // file-system type as the mount table names it
    // The entry text of the drive box: the mount point, a blank and the
    // type in parentheses, "/ (ext4)"; just the mount point when the type
    // is not known.
    std::string label;
};

// The drives of the host: the mount points of real file systems, sorted by
// their bytes, plus the directory last used on each.  "/" is always one of
// them, so every absolute path has a drive.
class DriveList {
public:
    // Reads the mount table at `mountsPath` (the format of /proc/self/mounts).
    // A table that cannot be read gives the root alone.
    explicit DriveList(const std::string& mountsPath = "/proc/self/mounts");
    // Builds the list from the text of a mount table.
    static DriveList fromMountsText(std::string_view mountsText);

    const std::vector<Drive>& drives() const { return drives_; }

    // The index in drives() of the drive of `path` (an absolute path): the
    // longest mount point that holds it, component by component ("/a" does
    // not hold "/ab").
    int indexOfDriveOf(std::string_view path) const;
    // The mount point of that drive.
    const std::string& driveOf(std::string_view path) const;
    bool isMountPoint(std::string_view path) const;

    // Notes `directory` as the last directory used on its drive.
    void rememberDirectory(std::string_view directory);
    // The directory last used on `drive` (a mount point); at first the
    // mount point itself.
    std::string lastDirectoryOn(std::string_view drive) const;

    // True for the file-system types of the mount table that are not real
    // file systems (proc, sysfs, ...), or not for this mount point.
    static bool isPseudoFileSystem(std::string_view type, std::string_view mountPoint);
    // A mount table field with its octal escapes ("\040" for a blank)
    // decoded.
    static std::string decodeMountField(std::string_view field);

private:
    struct Empty {};
    explicit DriveList(Empty) {}
    void parse(std::string_view mountsText);

    std::vector<Drive> drives_;
    std::map<std::string, std::string, std::less<>> lastDirectory_;
};

} // namespace merivand
