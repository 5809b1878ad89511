#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace merivand {

// The rule that only one instance of the program runs at a time for a
// user: advisory locks (flock) on files whose names come from the user id
// and the executable's canonical path.  The locks die with the process; an
// instance that ends removes its lock files.
//
// Where the lock files lie depends on nothing in the environment (not on
// XDG_RUNTIME_DIR, TMPDIR or HOME, which two starts of one user may see
// differently), only on the user id and what the system holds for the
// user, and only in directories no other user can make anything in:
//
// - the user's runtime directory as the system makes it, /run/user/<uid>,
//   when it is a real directory of the user's, closed to others;
// - ".cache/merivand" in the home the user database gives (not $HOME),
//   made with mode 0700, when the home and ".cache" are the user's and
//   writable by no one else.
//
// A start takes the lock in every one of those it finds, so that one that
// finds the runtime directory and one that does not still meet in the
// home.  A home whose ".cache" is not the user's alone (another user's, or
// open to others) holds the lock in ".merivand", made 0700 in the home
// itself.  A user with neither (no home, as "nobody") falls back to
// "merivand-<uid>" in /tmp, made 0700 and trusted on the same terms, or the
// next of a few fixed names ("merivand-<uid>.1", ...) where another user
// already has that name.  Where another user has taken every name, no lock
// is held at all (isLocked()), and the program does not run unlocked.
class SingleInstance {
public:
    // The roots of the places, which the program takes from the system
    // alone; tests give others.
    struct Roots {
        std::string runtime; // the user's runtime directory: /run/user/<uid>
        std::string home;    // the home of the user database; empty when there is none
        std::string temp;    // the fallback's directory: /tmp

        static Roots ofUser(uid_t uid);
    };

    // Tries to take the lock on each of `lockPaths`.  Each file is opened
    // without following a link; one that is not a regular file of this
    // user is never trusted, and the next of a few fixed names is tried
    // instead (path + ".1", ...).  No path takes no lock.
    explicit SingleInstance(const std::vector<std::string>& lockPaths);
    explicit SingleInstance(const std::string& lockPath);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False only when another process (or another SingleInstance of this
    // one) holds one of the locks.  A lock file that cannot be made or
    // trusted at all leaves it true: isLocked() tells.
    bool isFirst() const { return first_; }
    // Whether a lock is held: false when no path was given, or none of
    // them (nor the next names) could be made or trusted.
    bool isLocked() const { return locked_; }

    // The lock file's name: "merivand-<uid>-<16 hex digits>.lock", the
    // digits a 64-bit FNV-1a hash of the canonical executable path.
    static std::string lockFileName(unsigned uid, std::string_view canonicalExecutable);
    // The user's private directories for the lock (see the class comment),
    // made when needed; none when none can be had.
    static std::vector<std::string> lockDirectories(const Roots& roots);
    // The lock paths for this user and this executable.
    static std::vector<std::string> lockPathsFor(std::string_view canonicalExecutable, const Roots& roots);
    static std::vector<std::string> lockPathsFor(std::string_view canonicalExecutable);

private:
    bool lock(const std::string& lockPath);

    struct Held {
        int fd;
        std::string path;
    };
    std::vector<Held> held_;
    bool first_ = true;
    bool locked_ = false;
};

// The canonical path of the running executable (host encoding), from
// /proc/self/exe; empty when it cannot be read.
std::string canonicalExecutablePath();

} // namespace merivand
