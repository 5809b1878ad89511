#pragma once

#include <string>
#include <string_view>

namespace merivand {

// The rule that only one instance of the program runs at a time: an
// advisory lock (flock) on a file in $XDG_RUNTIME_DIR (else the temp
// directory) whose name comes from the user id and the executable's
// canonical path.  The lock dies with the process.
class SingleInstance {
public:
    // Tries to take the lock on `lockPath`.
    explicit SingleInstance(const std::string& lockPath);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False only when another process (or another SingleInstance of this
    // one) holds the lock.  A lock file that cannot be made at all does not
    // keep the program from running.
    bool isFirst() const { return first_; }

    // The lock file's name: "merivand-<uid>-<16 hex digits>.lock", the
    // digits a 64-bit FNV-1a hash of the canonical executable path.
    static std::string lockFileName(unsigned uid, std::string_view canonicalExecutable);
    // $XDG_RUNTIME_DIR when it names a directory, else the temp directory.
    static std::string lockDirectory();
    // The lock path for this user and this executable.
    static std::string lockPathFor(std::string_view canonicalExecutable);

private:
    int fd_ = -1;
    bool first_ = true;
};

// The canonical path of the running executable (host encoding), from
// /proc/self/exe; empty when it cannot be read.
std::string canonicalExecutablePath();

} // namespace merivand
