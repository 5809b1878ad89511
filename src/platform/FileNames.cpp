#include "platform/FileNames.h"

#include "platform/CodePage.h"
#include "platform/DosMask.h"
#include "platform/OpenDirectory.h"
#include "platform/SortedNames.h"
#include "platform/TextBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace merivand {

namespace {

// Bytes no listed name holds: they would cut the lines of the work files.
constexpr char kNotInNames[] = {kCarriageReturn, kEndOfFile, '\0'};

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

// Whether `name` is ASCII without a CR or a 0x1A byte, looked at eight
// bytes at a time (the last eight may overlap the ones before): most
// names are.
bool isPlainAscii(std::string_view name)
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t tops = 0x8080808080808080u;
    const auto isPlain = [](std::uint64_t word) {
        const auto holds = [word](unsigned char byte) {
            const std::uint64_t zeroWhereEqual = word ^ (byte * ones);
            return ((zeroWhereEqual - ones) & ~zeroWhereEqual & tops) != 0;
        };
        return (word & tops) == 0 && !holds(kCarriageReturn) && !holds(kEndOfFile);
    };
    std::uint64_t word = 0;
    if (name.size() < sizeof word) {
        std::memcpy(&word, name.data(), name.size()); // 0s after, none of the bytes looked for
        return isPlain(word);
    }
    for (std::size_t at = 0; at + sizeof word < name.size(); at += sizeof word) {
        std::memcpy(&word, name.data() + at, sizeof word);
        if (!isPlain(word))
            return false;
    }
    std::memcpy(&word, name.data() + name.size() - sizeof word, sizeof word);
    return isPlain(word);
}

// The program forms of the names one reading of a directory lists.
class ListableNames {
public:
    // Whether ASCII names have the very same bytes in the program is asked
    // once: the code page may change between readings, not within one.
    // With `hidden`, names beginning with "." are listed too (never "." and
    // "..").
    explicit ListableNames(bool hidden = false)
        : asciiKept_(fromHostName(allAscii()) == allAscii()), hidden_(hidden)
    {
    }

    // The program form of the entry's name, or nothing for a hidden name,
    // one without an exact form in the code page, or one too long for a
    // text.  Names holding a CR or a 0x1A byte are left out as well: a path
    // with one cannot be a line of the work files (the reading rules end a
    // line there), so a hit in such a file would hand over the path of
    // another file.  The form lasts until the next call.
    std::optional<std::string_view> of(const dirent64& entry)
    {
        const char* host = entry.d_name;
        leftOutForItsName_ = false;
        if (host[0] == '.' && (!hidden_ || host[1] == '\0' || (host[1] == '.' && host[2] == '\0')))
            return std::nullopt;
        leftOutForItsName_ = true;
        const std::string_view name(host, std::strlen(host));
        if (asciiKept_ && isPlainAscii(name)) {
            if (name.size() > ShortString::kMax)
                return std::nullopt;
            leftOutForItsName_ = false;
            return name;
        }
        auto converted = fromHostName(name);
        if (!converted || converted->size() > ShortString::kMax
            || converted->find_first_of(kNotInNames) != std::string::npos)
            return std::nullopt;
        leftOutForItsName_ = false;
        converted_ = std::move(*converted);
        return converted_;
    }

    // Whether the entry of the last call was left out for its name alone
    // (not for being hidden): without a form, too long, or with a CR or a
    // 0x1A byte.
    bool leftOutForItsName() const { return leftOutForItsName_; }

private:
    // Every byte a name may hold that is ASCII.
    static const std::string& allAscii()
    {
        static const std::string bytes = [] {
            std::string ascii;
            for (int byte = 1; byte < 0x80; ++byte)
                ascii += static_cast<char>(byte);
            return ascii;
        }();
        return bytes;
    }

    bool asciiKept_;
    bool hidden_;
    bool leftOutForItsName_ = false;
    std::string converted_;
};

// The name of an entry left out for its name, as the closing note shows
// it: what has no form in the code page, and a control byte, as "?".
std::string shownName(const dirent64& entry)
{
    std::string name = programPathBytes(entry.d_name);
    std::replace_if(name.begin(), name.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x20; }, '?');
    return name;
}

// Notes an entry left out for its name that would have been searched: a
// regular file the mask takes (by its shown name), or, with `device`, a
// subdirectory a walk enters, shown with a final "/".
void noteLeftOut(int directoryFd, const dirent64& entry, const DosMask* mask, const dev_t* device,
                 std::vector<std::string>& leftOut);

// Makes room in `names` for the names of the directory held open as
// `directoryFd`, judged by its size: on the usual file systems it grows
// with the names, by 20 to 40 bytes each on ext4 and tmpfs.  A large
// directory's names then need not be moved as they come; room never
// filled is memory never touched.
void reserveForNames(int directoryFd, SortedNames& names)
{
    constexpr off_t kLargestJudged = 16 << 20;
    struct stat status {};
    if (::fstat(directoryFd, &status) != 0 || status.st_size <= 0)
        return;
    const auto size = static_cast<std::size_t>(std::min(status.st_size, kLargestJudged));
    names.reserve(size / 20, size / 2);
}

// Adds the entry of `directoryFd` listed as `name` to `names`, once per
// pattern of the mask that matches it, when it is a regular file (or a link
// to one); the mask is tried first: it is cheap and spares the look-up of
// most entries that a narrow mask leaves out.
void listFile(const DosMask& mask, int directoryFd, const dirent64& entry, std::string_view name, SortedNames& names)
{
    const int copies = mask.countMatches(name);
    if (copies == 0 || typeOf(directoryFd, entry) != EntryType::RegularFile)
        return;
    names.add(name, copies);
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

void noteLeftOut(int directoryFd, const dirent64& entry, const DosMask* mask, const dev_t* device,
                 std::vector<std::string>& leftOut)
{
    const std::string name = shownName(entry);
    if (mask && mask->countMatches(name) > 0 && typeOf(directoryFd, entry) == EntryType::RegularFile)
        leftOut.push_back(name);
    else if (device && isWalkedSubdirectory(directoryFd, entry, *device))
        leftOut.push_back(name + "/");
}

// The subdirectories a walk enters below the directory held open as
// `directoryFd` and, when a mask is given, its file listing, both from one
// pass over the directory.
std::optional<WalkedDirectory> readWalked(int directoryFd, dev_t device, const DosMask* mask, bool hidden)
{
    DirectoryReader reader(directoryFd);
    // Listing alone is not enough: the files of a directory that cannot be
    // searched are listed but cannot be opened.
    if (!reader.isOpen() || ::faccessat(reader.fd(), ".", X_OK, AT_EACCESS) != 0)
        return std::nullopt;
    WalkedDirectory walked;
    ListableNames listable(hidden);
    SortedNames files;
    if (mask)
        reserveForNames(reader.fd(), files);
    while (const dirent64* entry = reader.next()) {
        const auto name = listable.of(*entry);
        if (!name && listable.leftOutForItsName())
            noteLeftOut(reader.fd(), *entry, mask, &device, walked.files.leftOut);
        if (!name)
            continue;
        if (mask)
            listFile(*mask, reader.fd(), *entry, *name, files);
        if (isWalkedSubdirectory(reader.fd(), *entry, device))
            walked.subdirectories.emplace_back(*name);
    }
    walked.files.readError = reader.error();
    walked.files.names = files.take();
    std::sort(walked.subdirectories.begin(), walked.subdirectories.end(), nameLess);
    return walked;
}

FileListing listFilesOf(DirectoryReader& reader, std::string_view mask)
{
    const DosMask dosMask(mask);
    ListableNames listable;
    SortedNames names;
    reserveForNames(reader.fd(), names);
    FileListing listing;
    while (const dirent64* entry = reader.next()) {
        if (const auto name = listable.of(*entry))
            listFile(dosMask, reader.fd(), *entry, *name, names);
        else if (listable.leftOutForItsName())
            noteLeftOut(reader.fd(), *entry, &dosMask, nullptr, listing.leftOut);
    }
    listing.readError = reader.error();
    listing.names = names.take();
    return listing;
}

} // namespace

FileListing listFiles(std::string_view directory, std::string_view mask)
{
    DirectoryReader reader(directory);
    return listFilesOf(reader, mask);
}

FileListing listFiles(const OpenDirectory& directory, std::string_view mask)
{
    DirectoryReader reader(directory.fd());
    return listFilesOf(reader, mask);
}

std::vector<ShortString> readFileNames(std::string_view directory, std::string_view mask)
{
    return listFiles(directory, mask).names;
}

std::vector<std::string> readSubdirectoryNames(std::string_view directory)
{
    std::vector<std::string> names;
    DirectoryReader reader(directory);
    ListableNames listable;
    while (const dirent64* entry = reader.next()) {
        const auto name = listable.of(*entry);
        if (name && typeOf(reader.fd(), *entry) == EntryType::Directory)
            names.emplace_back(*name);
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

std::optional<WalkedDirectory> readWalkedTop(const OpenDirectory& directory, dev_t device, bool hidden)
{
    return readWalked(directory.fd(), device, nullptr, hidden);
}

std::optional<std::vector<std::string>> readWalkedSubdirectoryNames(const OpenDirectory& directory, dev_t device,
                                                                    bool hidden)
{
    std::optional<WalkedDirectory> walked = readWalked(directory.fd(), device, nullptr, hidden);
    if (!walked)
        return std::nullopt;
    return std::move(walked->subdirectories);
}

std::optional<WalkedDirectory> readWalkedDirectory(const OpenDirectory& directory, std::string_view mask, dev_t device,
                                                   bool hidden)
{
    const DosMask dosMask(mask);
    return readWalked(directory.fd(), device, &dosMask, hidden);
}

std::vector<ShortString> readHiddenFileNames(const OpenDirectory& directory, std::string_view mask)
{
    const DosMask dosMask(mask);
    // Read through a descriptor of its own: the directory's may stand at
    // the end of an earlier reading.
    const int fd = ::openat(directory.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::optional<WalkedDirectory> walked;
    if (fd >= 0) {
        walked = readWalked(fd, 0, &dosMask, true);
        ::close(fd);
    }
    std::vector<ShortString> names;
    if (walked) {
        for (ShortString& name : walked->files.names) {
            if (name.view().starts_with('.'))
                names.push_back(std::move(name));
        }
    }
    return names;
}

} // namespace merivand
