#pragma once

#include <string>
#include <string_view>

namespace merivand {

// The rule that only one instance of the program runs at a time: an
// advisory lock (flock) on a file whose name comes from the user id and the
// executable's canonical path.  The lock dies with the process.
//
// The file lives only in a directory that belongs to the user alone, so no
// other user can hold the lock and keep the program from starting: that is
// $XDG_RUNTIME_DIR when it is a real directory of the user's, closed to
// others; else "merivand-<uid>" in the temp directory, made with mode 0700
// and trusted on the same terms.  Where another user already has that name
// (or it is a link, or open to others), the next of a few fixed names
// ("merivand-<uid>.1", ...) is taken; every start of the same user walks the
// same names and so meets the same directory.
class SingleInstance {
public:
    // Tries to take the lock on `lockPath`.  The file is opened without
    // following a link; one that is not a regular file of this user is never
    // trusted, and the next of a few fixed names is tried instead
    // (`lockPath` + ".1", ...).  An empty path takes no lock.
    explicit SingleInstance(const std::string& lockPath);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False only when another process (or another SingleInstance of this
    // one) holds the lock.  A lock file that cannot be made or trusted at all
    // does not keep the program from running.
    bool isFirst() const { return first_; }

    // The lock file's name: "merivand-<uid>-<16 hex digits>.lock", the
    // digits a 64-bit FNV-1a hash of the canonical executable path.
    static std::string lockFileName(unsigned uid, std::string_view canonicalExecutable);
    // The user's private directory for the lock (see the class comment),
    // made when needed; empty when none can be had.
    static std::string lockDirectory();
    // The lock path for this user and this executable; empty when there is
    // no private directory.
    static std::string lockPathFor(std::string_view canonicalExecutable);

private:
    int fd_ = -1;
    bool first_ = true;
};

// The canonical path of the running executable (host encoding), from
// /proc/self/exe; empty when it cannot be read.
std::string canonicalExecutablePath();

} // namespace merivand
