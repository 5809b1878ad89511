#include "platform/FileNames.h"

#include "platform/CodePage.h"
#include "platform/DosMask.h"
#include "platform/PathParts.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {

namespace {

// One open directory, read entry by entry.
class DirectoryReader {
public:
    explicit DirectoryReader(std::string_view programDirectory)
    {
        const auto host = toHostName(programDirectory);
        if (!host)
            return;
        const int fd = ::open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        dir_ = ::fdopendir(fd);
        if (!dir_)
            ::close(fd);
    }
    ~DirectoryReader()
    {
        if (dir_)
            ::closedir(dir_);
    }
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    bool isOpen() const { return dir_ != nullptr; }
    const dirent* next() { return dir_ ? ::readdir(dir_) : nullptr; }
    int fd() const { return ::dirfd(dir_); }

private:
    DIR* dir_ = nullptr;
};

enum class EntryType { RegularFile, Directory, Other };

enum class Links { Followed, NotFollowed };

// The entry's type, links followed or not.  The type the directory reports
// is trusted for plain files and directories; links and unknown types are
// looked up with fstatat, which only inspects the entry (a FIFO is never
// opened), and a broken or looping link is "other"; so is a link that is not
// followed.
EntryType typeOf(int directoryFd, const dirent& entry, Links links = Links::Followed)
{
    switch (entry.d_type) {
    case DT_REG:
        return EntryType::RegularFile;
    case DT_DIR:
        return EntryType::Directory;
    case DT_LNK:
        if (links == Links::NotFollowed)
            return EntryType::Other;
        break;
    case DT_UNKNOWN:
        break;
    default:
        return EntryType::Other;
    }
    struct stat status {};
    if (::fstatat(directoryFd, entry.d_name, &status, links == Links::Followed ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return EntryType::Other;
    if (S_ISREG(status.st_mode))
        return EntryType::RegularFile;
    if (S_ISDIR(status.st_mode))
        return EntryType::Directory;
    return EntryType::Other;
}

// The program form of a listed name, or nothing for a hidden name, one
// without an exact form in the code page, or one too long for a text.
// Names holding a CR or a 0x1A byte are left out as well: a path with one
// cannot be a line of the work files (the reading rules end a line there),
// so a hit in such a file would hand over the path of another file.
std::optional<std::string> listableName(const dirent& entry)
{
    if (entry.d_name[0] == '.')
        return std::nullopt;
    auto name = fromHostName(entry.d_name);
    if (!name || name->size() > ShortString::kMax || name->find_first_of("\r\x1A") != std::string::npos)
        return std::nullopt;
    return name;
}

} // namespace

std::vector<ShortString> readFileNames(std::string_view directory, std::string_view mask)
{
    const DosMask dosMask(mask);
    // A hit location is the full path, "," and the line number in one text
    // of at most 255 bytes.  A name is listed only when its path leaves room
    // for the comma and the digits of the largest line number: a cut path
    // would make the search read another file, or none, and a cut line
    // number would hand over another line.  (The directory part is cut at
    // 255 bytes too, so it leaves no room.)
    constexpr std::size_t kCommaAndLineNumber = 1 + 19;
    const std::size_t directoryPart = joinDirectoryAndName(directory, "").size();
    const std::size_t used = directoryPart + kCommaAndLineNumber;
    const std::size_t roomForName = used < ShortString::kMax ? ShortString::kMax - used : 0;
    std::vector<ShortString> names;
    DirectoryReader reader(directory);
    while (const dirent* entry = reader.next()) {
        const auto name = listableName(*entry);
        if (!name || name->size() > roomForName)
            continue;
        // The mask first: it is cheap and spares the look-up of most
        // entries that a narrow mask leaves out.
        const int copies = dosMask.countMatches(*name);
        if (copies == 0 || typeOf(reader.fd(), *entry) != EntryType::RegularFile)
            continue;
        names.insert(names.end(), static_cast<std::size_t>(copies), ShortString(*name));
    }
    std::sort(names.begin(), names.end(),
              [](const ShortString& a, const ShortString& b) { return nameLess(a.view(), b.view()); });
    return names;
}

std::vector<std::string> readSubdirectoryNames(std::string_view directory)
{
    std::vector<std::string> names;
    DirectoryReader reader(directory);
    while (const dirent* entry = reader.next()) {
        auto name = listableName(*entry);
        if (name && typeOf(reader.fd(), *entry) == EntryType::Directory)
            names.push_back(std::move(*name));
    }
    std::sort(names.begin(), names.end(), nameLess);
    return names;
}

std::optional<dev_t> deviceOf(std::string_view directory)
{
    const auto host = toHostName(directory);
    struct stat status {};
    if (!host || ::stat(host->c_str(), &status) != 0)
        return std::nullopt;
    return status.st_dev;
}

std::optional<std::vector<std::string>> readWalkedSubdirectoryNames(std::string_view directory, dev_t device)
{
    DirectoryReader reader(directory);
    // Listing alone is not enough: the files of a directory that cannot be
    // searched are listed but cannot be opened.
    if (!reader.isOpen() || ::faccessat(reader.fd(), ".", X_OK, AT_EACCESS) != 0)
        return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = reader.next()) {
        auto name = listableName(*entry);
        if (!name || typeOf(reader.fd(), *entry, Links::NotFollowed) != EntryType::Directory)
            continue;
        struct stat status {};
        if (::fstatat(reader.fd(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && status.st_dev == device)
            names.push_back(std::move(*name));
    }
    std::sort(names.begin(), names.end(), nameLess);
    return names;
}

} // namespace merivand
