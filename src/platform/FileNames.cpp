#include "platform/FileNames.h"

#include "platform/CodePage.h"
#include "platform/DosMask.h"
#include "platform/OpenDirectory.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace merivand {

namespace {

// One open directory, read entry by entry straight from the host, a
// buffer at a time.
class DirectoryReader {
public:
    explicit DirectoryReader(std::string_view programDirectory)
    {
        const auto host = toHostName(programDirectory);
        if (!host) {
            error_ = ENOENT;
            return;
        }
        fd_ = ::open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        owned_ = true;
        if (fd_ < 0)
            error_ = errno;
    }
    // Reads the directory held open as `directoryFd`, just opened (its
    // entries are read from where its descriptor stands).  The descriptor
    // stays open.
    explicit DirectoryReader(int directoryFd) : fd_(directoryFd) {}
    ~DirectoryReader()
    {
        if (owned_ && fd_ >= 0)
            ::close(fd_);
    }
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // The next entry; none at the end or on a failure (see error()).
    const dirent64* next()
    {
        if (fd_ < 0 || (position_ == filled_ && !fill()))
            return nullptr;
        const auto* entry = reinterpret_cast<const dirent64*>(buffer_.data() + position_);
        position_ += entry->d_reclen;
        return entry;
    }
    int fd() const { return fd_; }
    // The errno of a failed open or read, 0 when there was none.
    int error() const { return error_; }

private:
    bool fill()
    {
        if (ended_)
            return false;
        if (buffer_.empty())
            buffer_.resize(kBufferSize);
        ssize_t got;
        do {
            got = ::getdents64(fd_, buffer_.data(), buffer_.size());
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            error_ = got < 0 ? errno : 0;
            ended_ = true;
            return false;
        }
        filled_ = static_cast<std::size_t>(got);
        position_ = 0;
        return true;
    }

    static constexpr std::size_t kBufferSize = 32 * 1024;
    int fd_ = -1;
    bool owned_ = false;
    bool ended_ = false;
    std::vector<char> buffer_;
    std::size_t filled_ = 0;
    std::size_t position_ = 0;
    int error_ = 0;
};

enum class EntryType { RegularFile, Directory, Other };

// The entry's type, links followed.  The type the directory reports is
// trusted for plain files and directories; links and unknown types are
// looked up with fstatat, which only inspects the entry (a FIFO is never
// opened), and a broken or looping link is "other".
EntryType typeOf(int directoryFd, const dirent64& entry)
{
    switch (entry.d_type) {
    case DT_REG:
        return EntryType::RegularFile;
    case DT_DIR:
        return EntryType::Directory;
    case DT_LNK:
    case DT_UNKNOWN:
        break;
    default:
        return EntryType::Other;
    }
    struct stat status {};
    if (::fstatat(directoryFd, entry.d_name, &status, 0) != 0)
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
std::optional<std::string> listableName(const dirent64& entry)
{
    if (entry.d_name[0] == '.')
        return std::nullopt;
    auto name = fromHostName(entry.d_name);
    if (!name || name->size() > ShortString::kMax || name->find_first_of("\r\x1A") != std::string::npos)
        return std::nullopt;
    return name;
}

// Adds the entry of `directoryFd` listed as `name` to `listing`, once per
// pattern of the mask that matches it, when it is a regular file (or a link
// to one); the mask is tried first: it is cheap and spares the look-up of
// most entries that a narrow mask leaves out.
void listFile(const DosMask& mask, int directoryFd, const dirent64& entry, const std::string& name,
              FileListing& listing)
{
    const int copies = mask.countMatches(name);
    if (copies == 0 || typeOf(directoryFd, entry) != EntryType::RegularFile)
        return;
    for (int copy = 0; copy < copies; ++copy)
        listing.names.emplace_back(name);
}

// The first eight bytes of `key` as a number that orders as they do, 0s
// filling in for a shorter key (a name holds no 0 byte).
std::uint64_t headOf(std::string_view key)
{
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < 8; ++i)
        head = head << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return head;
}

// Sorted by keys formed once (nameKey), most told apart by their first
// eight bytes alone, then moved into order: names compared and moved at
// every step of the sort cost a 100,000-file listing more than reading the
// directory.
void sortNames(std::vector<ShortString>& names)
{
    struct Entry {
        std::uint64_t head; // of its key
        std::size_t place;  // in names
    };
    std::vector<std::string> keys;
    std::vector<Entry> order;
    keys.reserve(names.size());
    order.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        keys.push_back(nameKey(names[i].view()));
        order.push_back({headOf(keys.back()), i});
    }
    std::sort(order.begin(), order.end(), [&](const Entry& a, const Entry& b) {
        if (a.head != b.head)
            return a.head < b.head;
        const int byKey = keys[a.place].compare(keys[b.place]);
        return byKey != 0 ? byKey < 0 : names[a.place].view() < names[b.place].view();
    });
    std::vector<ShortString> sorted;
    sorted.reserve(names.size());
    for (const Entry& entry : order)
        sorted.push_back(std::move(names[entry.place]));
    names = std::move(sorted);
}

// Whether a walk enters the entry of `directoryFd`: one look-up, links not
// followed, finds a real directory on the walk's file system `device` (a
// mount point below reports another).
bool isWalkedSubdirectory(int directoryFd, const dirent64& entry, dev_t device)
{
    if (entry.d_type != DT_DIR && entry.d_type != DT_UNKNOWN)
        return false;
    struct stat status {};
    return ::fstatat(directoryFd, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode)
           && status.st_dev == device;
}

// The subdirectories a walk enters below the directory held open as
// `directoryFd` and, when a mask is given, its file listing, both from one
// pass over the directory.
std::optional<WalkedDirectory> readWalked(int directoryFd, dev_t device, const DosMask* mask)
{
    DirectoryReader reader(directoryFd);
    // Listing alone is not enough: the files of a directory that cannot be
    // searched are listed but cannot be opened.
    if (!reader.isOpen() || ::faccessat(reader.fd(), ".", X_OK, AT_EACCESS) != 0)
        return std::nullopt;
    WalkedDirectory walked;
    while (const dirent64* entry = reader.next()) {
        auto name = listableName(*entry);
        if (!name)
            continue;
        if (mask)
            listFile(*mask, reader.fd(), *entry, *name, walked.files);
        if (isWalkedSubdirectory(reader.fd(), *entry, device))
            walked.subdirectories.push_back(std::move(*name));
    }
    walked.files.readError = reader.error();
    sortNames(walked.files.names);
    std::sort(walked.subdirectories.begin(), walked.subdirectories.end(), nameLess);
    return walked;
}

} // namespace

FileListing listFiles(std::string_view directory, std::string_view mask)
{
    const DosMask dosMask(mask);
    FileListing listing;
    DirectoryReader reader(directory);
    while (const dirent64* entry = reader.next()) {
        if (const auto name = listableName(*entry))
            listFile(dosMask, reader.fd(), *entry, *name, listing);
    }
    listing.readError = reader.error();
    sortNames(listing.names);
    return listing;
}

std::vector<ShortString> readFileNames(std::string_view directory, std::string_view mask)
{
    return listFiles(directory, mask).names;
}

std::vector<std::string> readSubdirectoryNames(std::string_view directory)
{
    std::vector<std::string> names;
    DirectoryReader reader(directory);
    while (const dirent64* entry = reader.next()) {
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

std::optional<std::vector<std::string>> readWalkedSubdirectoryNames(const OpenDirectory& directory, dev_t device)
{
    std::optional<WalkedDirectory> walked = readWalked(directory.fd(), device, nullptr);
    if (!walked)
        return std::nullopt;
    return std::move(walked->subdirectories);
}

std::optional<WalkedDirectory> readWalkedDirectory(const OpenDirectory& directory, std::string_view mask, dev_t device)
{
    const DosMask dosMask(mask);
    return readWalked(directory.fd(), device, &dosMask);
}

} // namespace merivand
