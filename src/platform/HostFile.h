#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct stat;

namespace merivand {

// Codes of the message table for misuse of a file (shown as "I/O エラー (%d)").
namespace io {
constexpr int kFileNotOpen = 103;
constexpr int kFileNotOpenForInput = 104;
constexpr int kFileNotOpenForOutput = 105;
} // namespace io

// One open file of the host, named by a program-code-page path.  Every
// failure throws EInOutError with the code of the message table (the path
// decides between "file" and "path" not found).  Move-only; closes on
// destruction without reporting.
class HostFile {
public:
    HostFile() = default;
    ~HostFile();
    HostFile(HostFile&& other) noexcept;
    HostFile& operator=(HostFile&& other) noexcept;
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;

    // Opens an existing file read-only.  A directory, FIFO, socket or device
    // is refused with "access denied" (5) rather than read or waited on.
    static HostFile openForReading(std::string_view programPath);
    // The same for the file `name` (program bytes) of the directory held
    // open as `directoryFd`, opened relative to it; `programPath` is its
    // whole path, for the error and the error code.  Made for a name that a
    // listing of the directory found a regular file (or a link to one): a
    // FIFO, socket or device swapped in for it since is opened without
    // waiting and closed unread, where openForReading never opens one.
    static HostFile openForReadingIn(int directoryFd, std::string_view name, std::string_view programPath);
    // Takes over `fd`, a file the caller opened for reading by rules of its
    // own (a file named on a command line, the standard input), as if
    // opened here: its identity and read limit are those of the open
    // descriptor (`known`, when the caller looked at it already).  A failure
    // to look at it closes it and raises.
    static HostFile adoptForReading(int fd, std::string_view programPath, const struct ::stat* known = nullptr);
    // Creates the file, or truncates an existing one, for writing.  A regular
    // file that another HostFile of the process holds open for writing is
    // refused with "access denied" (5) and left untouched; so are
    // directories, FIFOs, sockets, block devices and a symbolic link in the
    // file's place (its target untouched), and, with EFileInUse, a file that
    // another process holds locked.  A regular file written is mode 0600
    // whatever the umask (an existing one is made so) and stays locked
    // (flock, exclusive) until it is closed.  A regular file that is
    // another user's (root's aside) is refused with "access denied" (5)
    // and left as it is, and so is one of root's that others may write.
    static HostFile createForWriting(std::string_view programPath);
    // createForWriting with the truncation left to truncate(): refused,
    // locked and made 0600 alike, but holding its bytes until then.
    static HostFile createKeepingBytes(std::string_view programPath);
    // Cuts a regular file opened by createKeepingBytes to length 0 (any
    // other kind of file is left as it is); a failure raises with the
    // file's path.  It only reads this HostFile, so another thread may run
    // it while the owner leaves the file alone.
    void truncate() const;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // How far a file just opened for reading is read: the length it has now,
    // at its open.  A file that grows while it is read (a work file written
    // by the same search run that scans it) is thus read to an end all the
    // same; one that shrinks ends where the host says it ends.  Files of
    // pseudo file systems report the length 0 however much they hold; for
    // those it is UINT64_MAX, and they are read up to whatever end the host
    // gives.
    std::uint64_t readLimit() const { return readLimit_; }

    // Reads up to `size` bytes; 0 at the end of the file.
    std::size_t read(char* buffer, std::size_t size);
    // The same from file offset `offset`, leaving the offset read() reads
    // from where it is; several threads may read so at once.
    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size) const;
    // A second description of this regular file open for reading, for the
    // calling thread's table of descriptors, reached through this one's
    // descriptor in the table of thread `thread` (the thread that holds
    // it: it may have a table of its own), never through the file's path
    // again; the same file by its identity, its read limit this one's.
    // "Access denied" (5) where the host gives none.
    HostFile sameFileFor(long thread) const;
    // Writes all bytes; a short write raises "disk full" (101).
    void write(const char* bytes, std::size_t size);
    // Writes the bytes of `first`, then those of `second`, as one write of
    // the host where it takes them all: the same as the two writes in turn.
    void write(std::string_view first, std::string_view second);
    // Closes the file; a failure raises after the descriptor is released.
    void close();

    struct FileIdentity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
    };
    // The device and inode of the file, as opened.
    FileIdentity identity() const { return identity_; }

    struct Place; // where a file is opened

private:
    static HostFile openForReadingAt(const Place& place);
    explicit HostFile(int fd, std::string hostPath) : fd_(fd), hostPath_(std::move(hostPath)) {}
    void release() noexcept;

    int fd_ = -1;
    std::string hostPath_;
    std::optional<FileIdentity> writer_; // set while this file is a regular file's writer
    FileIdentity identity_{};
    std::uint64_t readLimit_ = UINT64_MAX;
};

// The device and inode of the file a program-code-page path names, when it
// exists.
std::optional<HostFile::FileIdentity> identityOfPath(std::string_view programPath);

// True when a host path names a directory (or a link to one).
bool isDirectory(const std::string& hostPath);

} // namespace merivand
