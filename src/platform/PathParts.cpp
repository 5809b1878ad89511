#include "platform/PathParts.h"

#include "platform/CodePage.h"
#include "platform/DriveList.h"
#include "platform/Errors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace merivand {

namespace {

std::vector<std::string_view> components(std::string_view path)
{
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const auto part = path.substr(0, slash);
        if (!part.empty())
            parts.push_back(part);
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// The process's current directory, held open so that it can be put back
// whatever its path (O_PATH needs no read permission on it).
class SavedDirectory {
public:
    SavedDirectory() : fd_(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {}
    ~SavedDirectory()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SavedDirectory(const SavedDirectory&) = delete;
    SavedDirectory& operator=(const SavedDirectory&) = delete;
    void putBack() const
    {
        if (fd_ >= 0)
            (void)::fchdir(fd_);
    }

private:
    int fd_;
};

int codeForFailedEntry(int error, std::string_view hostPath)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        // A directory on the way that is not there is a bad path, never a
        // missing file.
        return io::kPathNotFound;
    default:
        return inOutCodeForErrno(error, hostPath);
    }
}

// Enters "/" and then each directory of `directory` in turn.  On failure
// the saved directory is put back and the error raised.
void walkInto(std::string_view directory, const DriveList* drives, const SavedDirectory& saved)
{
    const auto host = toHostName(directory);
    if (!host) {
        saved.putBack();
        throw EInOutError(io::kPathNotFound);
    }
    std::string programPrefix;
    std::string hostPrefix;
    const auto programParts = components(directory);
    const auto hostParts = components(*host);
    if (::chdir("/") != 0) {
        const int error = errno;
        saved.putBack();
        throwInOutError(error, "/");
    }
    for (std::size_t i = 0; i < hostParts.size(); ++i) {
        hostPrefix += '/';
        hostPrefix += hostParts[i];
        if (i < programParts.size()) {
            programPrefix += '/';
            programPrefix += programParts[i];
        }
        if (::chdir(std::string(hostParts[i]).c_str()) != 0) {
            const int error = errno;
            saved.putBack();
            if (drives && drives->isMountPoint(programPrefix))
                throw EInOutError(io::kInvalidDrive);
            throw EInOutError(codeForFailedEntry(error, hostPrefix));
        }
    }
}

bool namesExistingNonDirectory(std::string_view path)
{
    const auto host = toHostName(path);
    struct stat status {};
    return host && ::stat(host->c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

} // namespace

bool hasWildcard(std::string_view text)
{
    return text.find_first_of("*?") != std::string_view::npos;
}

std::string joinDirectoryAndName(std::string_view directory, std::string_view name)
{
    // Walk the characters so that only a "/" of its own ends the directory.
    // A lead byte before a byte below 0x40 starts no double-byte character
    // (no second byte lies there), so that byte stands for itself.
    bool endsWithSlash = false;
    for (std::size_t i = 0; i < directory.size(); ++i) {
        const bool pair = isLeadByte(static_cast<unsigned char>(directory[i])) && i + 1 < directory.size()
                          && static_cast<unsigned char>(directory[i + 1]) >= 0x40;
        endsWithSlash = !pair && directory[i] == '/';
        if (pair)
            ++i;
    }
    std::string path(directory);
    if (!endsWithSlash)
        path += '/';
    path += name;
    return path;
}

std::string absolutePath(std::string_view text, std::string_view baseDirectory)
{
    std::vector<std::string_view> parts;
    if (text.empty() || text.front() != '/')
        parts = components(baseDirectory);
    for (const auto part : components(text)) {
        if (part == ".")
            continue;
        if (part == "..") {
            // ".." of the root is the root.
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    if (parts.empty())
        return "/";
    std::string path;
    for (const auto part : parts) {
        path += '/';
        path += part;
    }
    return path;
}

PathParts splitPath(std::string_view text, std::string_view baseDirectory, const DriveList* drives)
{
    PathParts parts;
    parts.directory = absolutePath(text, baseDirectory);
    if (parts.directory != "/") {
        const auto slash = parts.directory.rfind('/');
        const std::string last = parts.directory.substr(slash + 1);
        if (hasWildcard(last) || namesExistingNonDirectory(parts.directory)) {
            parts.filePart = last;
            parts.directory.resize(slash == 0 ? 1 : slash);
        }
    }
    const SavedDirectory saved;
    walkInto(parts.directory, drives, saved);
    saved.putBack();
    parts.drive = drives ? drives->driveOf(parts.directory) : std::string("/");
    return parts;
}

void enterDirectory(std::string_view directory, const DriveList* drives)
{
    const SavedDirectory saved;
    walkInto(directory, drives, saved);
}

std::string processDirectory()
{
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    // getcwd may report an unreachable directory as a text not starting
    // with "/".
    if (buffer[0] != '/')
        return "/";
    const auto name = fromHostName(buffer.data());
    return name ? *name : std::string("/");
}

} // namespace merivand
