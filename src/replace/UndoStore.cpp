/*
 * Keeps byte strings as numbered files in one private folder, which stays open for the life of the
 * store. Names are resolved against that descriptor, so renaming the folder's path later does not
 * lead the store elsewhere. A replace clears the store, then keeps one entry per file; an undo
 * reads them back by the same index.
 */
#include "replace/UndoStore.h"

#include "replace/FileBytes.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace merivand {

namespace {

constexpr std::string_view kSuffix = ".old";

std::string nameOf(std::size_t index)
{
    return std::to_string(index) + std::string(kSuffix);
}

bool isKeptName(std::string_view name)
{
    // The suffix alone is no kept name: "12.old" passes, while ".old" and "a1.old" do not, so
    // clear() leaves them alone.
    if (name.size() <= kSuffix.size() || !name.ends_with(kSuffix))
        return false;
    name.remove_suffix(kSuffix.size());
    return name.find_first_not_of("0123456789") == std::string_view::npos;
}

// Makes the folders of `path` that are missing, each for the user alone.
void makeFolders(const std::string& path)
{
    // For "/a/b/c" this makes "/a", "/a/b" and then the path itself. Results are ignored, as a
    // folder that exists also makes mkdir fail; the open that follows decides.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    ::mkdir(path.c_str(), 0700);
}

} // namespace

std::unique_ptr<UndoStore> UndoStore::open(const std::string& hostPath)
{
    if (hostPath.empty() || hostPath.front() != '/') {
        errno = ENOENT;
        return nullptr;
    }
    makeFolders(hostPath);
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status;
    if (::fstat(fd, &status) != 0 || status.st_uid != ::geteuid() || ::fchmod(fd, 0700) != 0) {
        ::close(fd);
        // Set after the close, which could itself change errno.
        errno = EACCES;
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot call it.
    return std::unique_ptr<UndoStore>(new UndoStore(fd));
}

UndoStore::~UndoStore()
{
    ::close(fd_);
}

void UndoStore::clear()
{
    // fdopendir takes over the descriptor and closedir closes it, so the listing needs one of its
    // own and fd_ stays open.
    const int listing = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    // Names are collected first and removed afterwards, so that the folder does not change while
    // readdir goes through it.
    std::vector<std::string> kept;
    while (const dirent* entry = ::readdir(entries))
        if (isKeptName(entry->d_name))
            kept.emplace_back(entry->d_name);
    ::closedir(entries);
    for (const std::string& name : kept)
        ::unlinkat(fd_, name.c_str(), 0);
}

bool UndoStore::keep(std::size_t index, std::string_view bytes)
{
    const std::string name = nameOf(index);
    ::unlinkat(fd_, name.c_str(), 0);
    // With the old entry unlinked, O_EXCL ensures that the bytes go into a newly made file and not
    // into one already there.
    const int fd = ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved before the close and the unlink, which may overwrite the errno the caller is to see.
    const int error = errno;
    ::close(fd);
    if (!written) {
        ::unlinkat(fd_, name.c_str(), 0);
        errno = error;
        return false;
    }
    ::fsync(fd_);
    return true;
}

std::optional<std::string> UndoStore::read(std::size_t index) const
{
    const int fd = ::openat(fd_, nameOf(index).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status;
    std::optional<std::string> bytes;
    // Any right for group or others rules the file out: mode 0640 masked with 077 leaves 040, mode
    // 0600 leaves 0.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid()
        && (status.st_mode & 077) == 0) {
        // An empty kept file gives an empty string, which is distinct from no value.
        bytes.emplace();
        char block[65536];
        for (;;) {
            const ssize_t got = ::read(fd, block, sizeof block);
            if (got < 0 && errno == EINTR)
                continue;
            // A failed read drops what was gathered, so an undo never gets half a file.
            if (got < 0)
                bytes.reset();
            if (got <= 0)
                break;
            bytes->append(block, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return bytes;
}

} // namespace merivand
