/*
 * Makes the names of temporaries and later recognises them to clear away those whose writer has
 * ended. The process number in the name links the two: temporaryNameFor puts it in, writerOf reads
 * it back and isRunning tests it.
 */
#include "replace/LeftOvers.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {

namespace {

constexpr std::string_view kMark = ".merivand-";

// Atomic, so threads of one process get different numbers.
std::atomic<unsigned long> temporaries{0};

// The process that wrote the temporary `name`, or 0 when `name` is none.
pid_t writerOf(std::string_view name)
{
    if (name.size() < 2 || name.front() != '.' || name.back() != '~')
        return 0;
    // Searched from the end, because the file's own name may contain the mark.
    const std::size_t mark = name.rfind(kMark);
    if (mark == std::string_view::npos || mark == 0)
        return 0;
    // In ".a.txt.merivand-12-3~" the mark is at 6, so `rest` is "12-3": process 12, count 3. Both
    // numbers must fill their part completely.
    const std::string_view rest = name.substr(mark + kMark.size(), name.size() - 1 - mark - kMark.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos)
        return 0;
    long pid = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + dash, pid);
    if (error != std::errc() || end != rest.data() + dash || pid <= 0)
        return 0;
    unsigned long count = 0;
    const auto [end2, error2] = std::from_chars(rest.data() + dash + 1, rest.data() + rest.size(), count);
    if (error2 != std::errc() || end2 != rest.data() + rest.size())
        return 0;
    return static_cast<pid_t>(pid);
}

bool isRunning(pid_t pid)
{
    // Signal 0 sends nothing and just tests for the process; EPERM means that it exists but
    // belongs to someone else.
    return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

std::string temporaryNameFor(std::string_view name)
{
    return "." + std::string(name) + std::string(kMark) + std::to_string(::getpid()) + "-"
        + std::to_string(temporaries++) + "~";
}

int removeLeftOvers(int directoryFd)
{
    // Opened anew because closedir closes the descriptor it was given, and the caller's must stay
    // open.
    const int listFd = ::openat(directoryFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return 0;
    DIR* directory = ::fdopendir(listFd);
    if (!directory) {
        ::close(listFd);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(directory)) {
        const pid_t writer = writerOf(entry->d_name);
        struct stat status;
        if (writer == 0 || isRunning(writer)
            || ::fstatat(directoryFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
            continue;
        if (::unlinkat(directoryFd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(directory);
    return removed;
}

} // namespace merivand
