#include "platform/HostFile.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/ReadSome.h"
#include "platform/TrustedPlace.h"

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace merivand {

// Where a file is opened: `name` relative to the open directory
// `directoryFd`, or the whole path with AT_FDCWD; `hostPath` is the whole
// path either way, for the error.
struct HostFile::Place {
    int directoryFd;
    const char* name;
    const std::string& hostPath;
};

namespace {

// The mode of every file the program writes: what it holds (hit lines of
// the searched files) is for the user alone.
constexpr mode_t kUsersAlone = 0600;

// The regular files that are open for writing, one writer each.  Only the
// GUI thread opens files, so nothing is locked.
std::set<HostFile::FileIdentity>& writers()
{
    static std::set<HostFile::FileIdentity> open;
    return open;
}

HostFile::FileIdentity identityOf(const struct stat& st)
{
    return HostFile::FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::string hostPathOf(std::string_view programPath)
{
    std::optional<std::string> hostPath = toHostName(programPath);
    // A name the host cannot spell is a name no file can have.
    if (!hostPath)
        throw EInOutError(io::kPathNotFound);
    return *std::move(hostPath);
}

// Reading takes regular files only: a FIFO or a terminal would wait for
// input, a device never ends, and a directory has no lines.
bool isReadable(mode_t mode)
{
    return S_ISREG(mode);
}

// Writing takes regular files and character devices (/dev/null is a fair
// place for output nobody wants).  A FIFO would wait for a reader, and a
// block device must never be overwritten by a badly set path.
bool isWritable(mode_t mode)
{
    return S_ISREG(mode) || S_ISCHR(mode);
}

void closeQuietly(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

// Drops O_NONBLOCK again once the file is known to be a kind that never
// blocks on opening, so reads and writes behave as usual.
void makeBlocking(int fd, const std::string& hostPath)
{
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        int error = errno;
        closeQuietly(fd);
        throwInOutError(error, hostPath);
    }
}

// Opens the file at `place` with `flags` and checks the kind of file it
// names.  The kind is checked once before the open, so that opening never
// touches a device or FIFO that is refused, and once after it on the open
// descriptor, in case the name was replaced in between.  O_NONBLOCK keeps
// the open from waiting on a FIFO in that window.
int openChecked(const HostFile::Place& place, int flags, bool (*acceptable)(mode_t), struct stat& after)
{
    const std::string& hostPath = place.hostPath;
    struct stat before {};
    if (::fstatat(place.directoryFd, place.name, &before, 0) == 0 && !acceptable(before.st_mode))
        throw EInOutError(io::kAccessDenied);

    int fd;
    do {
        fd = ::openat(place.directoryFd, place.name, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, kUsersAlone);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throwInOutError(errno, hostPath);

    if (::fstat(fd, &after) != 0) {
        int error = errno;
        closeQuietly(fd);
        throwInOutError(error, hostPath);
    }
    if (!acceptable(after.st_mode)) {
        closeQuietly(fd);
        throw EInOutError(io::kAccessDenied);
    }
    // On a regular file O_NONBLOCK changes nothing (its reads and writes
    // wait for the disk all the same), so it may stay; a search run opens
    // every searched file, and these are two calls of the host each.
    if (!S_ISREG(after.st_mode))
        makeBlocking(fd, hostPath);
    return fd;
}

// The open of a file a directory listing found regular: one call less
// than openChecked.  The name is opened without following a link (and
// without waiting on a FIFO, or becoming a terminal's), then refused unless
// the descriptor is a regular file's: whatever was swapped in for the name
// since its listing is closed unread.  -1 when the name is a link, or the
// open fails: openChecked then checks it as every other file, following a
// link only to a regular file and reporting an error as for any file.
// Only a user who may make device files could have put one where the
// listing found a regular file; it is refused like a FIFO.
int openListedRegular(const HostFile::Place& place, struct stat& after)
{
    int fd;
    do {
        fd = ::openat(place.directoryFd, place.name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &after) != 0) {
        int error = errno;
        closeQuietly(fd);
        throwInOutError(error, place.hostPath);
    }
    if (!isReadable(after.st_mode)) {
        closeQuietly(fd);
        throw EInOutError(io::kAccessDenied);
    }
    return fd;
}

// openChecked for writing, with a link in the file's place refused as
// "access denied" and its target untouched.
int openRefusingLinks(const HostFile::Place& place, int flags, struct stat& after)
{
    try {
        return openChecked(place, flags, isWritable, after);
    } catch (const EInOutError&) {
        struct stat link {};
        if (::fstatat(place.directoryFd, place.name, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode))
            throw EInOutError(io::kAccessDenied);
        throw;
    }
}

// An exclusive lock on the open file for as long as it stays open; false
// when another open of it holds one.  A file system without locks gives
// no lock and no refusal.
bool lockForWriting(int fd)
{
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0 || errno != EWOULDBLOCK;
}

} // namespace

HostFile::~HostFile()
{
    closeQuietly(fd_);
    release();
}

HostFile::HostFile(HostFile&& other) noexcept
    : fd_(other.fd_), hostPath_(std::move(other.hostPath_)), writer_(other.writer_), identity_(other.identity_),
      readLimit_(other.readLimit_)
{
    other.fd_ = -1;
    other.writer_.reset();
}

HostFile& HostFile::operator=(HostFile&& other) noexcept
{
    if (this != &other) {
        closeQuietly(fd_);
        release();
        fd_ = other.fd_;
        hostPath_ = std::move(other.hostPath_);
        writer_ = other.writer_;
        identity_ = other.identity_;
        readLimit_ = other.readLimit_;
        other.fd_ = -1;
        other.writer_.reset();
    }
    return *this;
}

void HostFile::release() noexcept
{
    if (writer_) {
        writers().erase(*writer_);
        writer_.reset();
    }
}

HostFile HostFile::openForReading(std::string_view programPath)
{
    const std::string hostPath = hostPathOf(programPath);
    return openForReadingAt({AT_FDCWD, hostPath.c_str(), hostPath});
}

HostFile HostFile::openForReadingIn(int directoryFd, std::string_view name, std::string_view programPath)
{
    const std::string hostPath = hostPathOf(programPath);
    const std::string hostName = hostPathOf(name);
    return openForReadingAt({directoryFd, hostName.c_str(), hostPath});
}

HostFile HostFile::adoptForReading(int fd, std::string_view programPath, const struct ::stat* known)
{
    // Only for the messages of its errors: the file is open already.
    const std::string hostPath = toHostName(programPath).value_or(std::string(programPath));
    struct stat st {};
    if (known)
        st = *known;
    else if (::fstat(fd, &st) != 0) {
        const int error = errno;
        closeQuietly(fd);
        throwInOutError(error, hostPath);
    }
    HostFile file(fd, hostPath);
    file.identity_ = identityOf(st);
    if (S_ISREG(st.st_mode) && st.st_size > 0)
        file.readLimit_ = static_cast<std::uint64_t>(st.st_size);
    return file;
}

HostFile HostFile::openForReadingAt(const Place& place)
{
    struct stat st {};
    int fd = place.directoryFd == AT_FDCWD ? -1 : openListedRegular(place, st);
    if (fd < 0)
        fd = openChecked(place, O_RDONLY, isReadable, st);
    HostFile file(fd, place.hostPath);
    file.identity_ = identityOf(st);
    // Taken from the check of the open descriptor, which is the file at its
    // open; it saves each searched file two more calls of the host.
    if (st.st_size > 0)
        file.readLimit_ = static_cast<std::uint64_t>(st.st_size);
    return file;
}

HostFile HostFile::createForWriting(std::string_view programPath)
{
    HostFile file = createKeepingBytes(programPath);
    file.truncate();
    return file;
}

HostFile HostFile::createKeepingBytes(std::string_view programPath)
{
    std::string hostPath = hostPathOf(programPath);
    struct stat st {};
    // Not O_TRUNC: a file that is refused must keep its bytes.  Not through
    // a link: one in the place of a work file would have another file
    // overwritten.  What it holds is the user's alone.
    int fd = openRefusingLinks({AT_FDCWD, hostPath.c_str(), hostPath}, O_WRONLY | O_CREAT | O_NOFOLLOW, st);
    HostFile file(fd, std::move(hostPath));
    file.identity_ = identityOf(st);
    if (S_ISREG(st.st_mode)) {
        // A file of another user's, or one open to others that is not ours
        // to close, could be read or changed by them while it holds our
        // lines: it is left as it is.
        if (st.st_uid != ::geteuid() && !isTrustedEntry(st))
            throw EInOutError(io::kAccessDenied, std::string(programPath)
                + programText(" は他のユーザーのファイルか、他のユーザーが書き込めるファイルです。使えません"));
        // Two writers of one file would overwrite each other's blocks (as
        // with equal work-file paths): the second is refused, as the
        // original platform refuses a file that is open in a sharing mode
        // that denies writing.
        if (!writers().insert(file.identity_).second)
            throw EInOutError(io::kAccessDenied);
        file.writer_ = file.identity_;
        // So is a writer in another process, which holds its lock until it
        // closes the file.
        if (!lockForWriting(file.fd_))
            throw EFileInUse(programPath);
        if ((st.st_mode & 07777) != kUsersAlone)
            ::fchmod(file.fd_, kUsersAlone);
    }
    return file;
}

namespace {

// A second open description of the file open as `fd` for writing, the
// same file by its identity; -1 where the host gives none.  Reached through
// the descriptor itself, never the file's path again.
int reopenForWriting(int fd, const HostFile::FileIdentity& identity)
{
    const std::string self = "/proc/thread-self/fd/" + std::to_string(fd);
    int other;
    do {
        other = ::open(self.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (other < 0 && errno == EINTR);
    struct stat st {};
    if (other >= 0 && (::fstat(other, &st) != 0 || !S_ISREG(st.st_mode) || identityOf(st) != identity)) {
        ::close(other);
        return -1;
    }
    return other;
}

} // namespace

// Only a regular file has a writer entry: a character device is written as
// it is.  An empty file is left as it is, and another one is cut through a
// description of its own, closed while the file is still empty: a file
// system may take a file cut to length 0 for one being replaced and push
// all that is written to it after to the disk when the description that
// cut it is closed (ext4 does), which would hold up the end of every run
// for as long as that takes; closed at once, it has nothing to push.
void HostFile::truncate() const
{
    if (!writer_)
        return;
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && st.st_size == 0)
        return;
    const int cutter = reopenForWriting(fd_, *writer_);
    int result;
    do {
        result = ::ftruncate(cutter >= 0 ? cutter : fd_, 0);
    } while (result != 0 && errno == EINTR);
    const int error = errno;
    closeQuietly(cutter);
    if (result != 0)
        throwInOutError(error, hostPath_);
}

std::size_t HostFile::read(char* buffer, std::size_t size)
{
    if (fd_ < 0)
        throw EInOutError(io::kFileNotOpen);
    const ssize_t got = readSome(fd_, buffer, size);
    if (got < 0)
        throwInOutError(errno, hostPath_);
    return static_cast<std::size_t>(got);
}

std::size_t HostFile::readAt(std::uint64_t offset, char* buffer, std::size_t size) const
{
    if (fd_ < 0)
        throw EInOutError(io::kFileNotOpen);
    const ssize_t got = readSomeAt(fd_, offset, buffer, size);
    if (got < 0)
        throwInOutError(errno, hostPath_);
    return static_cast<std::size_t>(got);
}

HostFile HostFile::sameFileFor(long thread) const
{
    if (fd_ < 0)
        throw EInOutError(io::kFileNotOpen);
    const std::string held = "/proc/self/task/" + std::to_string(thread) + "/fd/" + std::to_string(fd_);
    int other;
    do {
        other = ::open(held.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (other < 0 && errno == EINTR);
    HostFile file(other, hostPath_);
    struct stat st {};
    if (other < 0 || ::fstat(other, &st) != 0 || !S_ISREG(st.st_mode) || identityOf(st) != identity_)
        throwInOutError(EACCES, hostPath_);
    file.identity_ = identity_;
    file.readLimit_ = readLimit_;
    return file;
}

void HostFile::write(const char* bytes, std::size_t size)
{
    write(std::string_view(bytes, size), {});
}

// A partial write is continued; only a write that makes no progress at all
// counts as fewer bytes written than asked.
void HostFile::write(std::string_view first, std::string_view second)
{
    if (fd_ < 0)
        throw EInOutError(io::kFileNotOpen);
    while (!first.empty() || !second.empty()) {
        iovec parts[2] = {{const_cast<char*>(first.data()), first.size()},
            {const_cast<char*>(second.data()), second.size()}};
        ssize_t put = ::writev(fd_, parts, 2);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            throwInOutError(errno, hostPath_);
        if (put == 0)
            throw EInOutError(io::kDiskFull);
        const auto done = static_cast<std::size_t>(put);
        if (done < first.size()) {
            first.remove_prefix(done);
        } else {
            second.remove_prefix(done - first.size());
            first = {};
        }
    }
}

void HostFile::close()
{
    if (fd_ < 0)
        throw EInOutError(io::kFileNotOpen);
    int fd = fd_;
    fd_ = -1;
    release();
    // Linux releases the descriptor even when close reports EINTR, so it is
    // never retried, and an interrupted close is no failure.
    if (::close(fd) != 0 && errno != EINTR)
        throwInOutError(errno, hostPath_);
}

std::optional<HostFile::FileIdentity> identityOfPath(std::string_view programPath)
{
    std::optional<std::string> hostPath = toHostName(programPath);
    struct stat st {};
    if (!hostPath || hostPath->empty() || ::stat(hostPath->c_str(), &st) != 0)
        return std::nullopt;
    return identityOf(st);
}

bool isDirectory(const std::string& hostPath)
{
    struct stat info {};
    return !hostPath.empty() && ::stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace merivand
