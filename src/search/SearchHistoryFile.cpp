/*
 * Turns lists of strings into LF-separated files of the user's own and back. The history functions
 * sit on the general line functions, adding the count limit and, when writing, a filter matching
 * what the reader refuses, so that every string written reads back. Reading answers any failure to
 * open with an empty list; writing answers false and leaves the old file in place.
 */
#include "search/SearchHistoryFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {

namespace {

std::string homeDirectory()
{
    // An unset, empty or relative HOME falls through to the user database.
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir && entry->pw_dir[0] == '/' ? entry->pw_dir : "";
}

// Makes `directory` and the folders above it that are missing, each for
// the user alone; true when it is then a directory of the user's.
bool makePrivateDirectories(const std::filesystem::path& directory)
{
    struct stat status {};
    // lstat does not follow a link, so a link standing here is refused. The climb ends at the
    // nearest folder that exists, which must be the user's: with /home/a missing, a /home owned by
    // root makes the whole call fail.
    if (::lstat(directory.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode) && status.st_uid == ::getuid();
    if (directory.has_parent_path() && directory.parent_path() != directory &&
        !makePrivateDirectories(directory.parent_path()))
        return false;
    return ::mkdir(directory.c_str(), 0700) == 0 || errno == EEXIST;
}

bool writeAll(int fd, const std::string& bytes)
{
    // write may take only part of the bytes, so each turn goes on from `done`.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string stateFolderPath()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base = state && state[0] == '/' ? std::string(state) : std::string();
    if (base.empty()) {
        const std::string home = homeDirectory();
        if (home.empty())
            return {};
        base = home + "/.local/state";
    }
    return base + "/merivand";
}

std::string searchHistoryPath()
{
    const std::string folder = stateFolderPath();
    return folder.empty() ? folder : folder + "/history";
}

std::vector<std::string> readPrivateLines(const std::string& path, std::size_t most, std::size_t longest)
{
    std::vector<std::string> strings;
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer. The type and owner are
    // checked on the open descriptor, so they are those of the file read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return strings;
    struct stat status {};
    // With the defaults, 100 * 4097 = 409,700 bytes.
    const std::size_t limit = most * (longest + 1);
    std::string bytes;
    bool whole = true; // the file ended before the limit
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::getuid()) {
        bytes.resize(limit + 1); // one byte more tells a file that goes on
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        whole = got <= limit;
        bytes.resize(std::min(got, limit));
    }
    ::close(fd);
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find('\n', start);
        // A last line without LF is kept when the file ended there, dropped when the limit cut it.
        const bool cut = end == std::string::npos && !whole;
        if (end == std::string::npos)
            end = bytes.size();
        const std::string_view line = std::string_view(bytes).substr(start, end - start);
        // The length 2 is needed, or the view would end before the NUL.
        if (!line.empty() && !cut && line.size() <= longest
            && line.find_first_of(std::string_view("\r\0", 2)) == std::string_view::npos)
            strings.emplace_back(line);
        start = end + 1;
    }
    return strings;
}

std::vector<std::string> readSearchHistory(const std::string& path)
{
    // The read is bounded by bytes, so short lines can number more than 100: of 130, the first 30
    // go.
    std::vector<std::string> strings = readPrivateLines(path);
    if (strings.size() > kKeptSearchStrings)
        strings.erase(strings.begin(), strings.end() - kKeptSearchStrings);
    return strings;
}

bool writeSearchHistory(const std::string& path, const std::vector<std::string>& strings)
{
    std::vector<std::string> kept;
    // Filtered before the cut, so strings left out take no places.
    for (const std::string& s : strings)
        if (!s.empty() && s.size() <= kLongestKeptString
            && s.find_first_of(std::string_view("\n\r\0", 3)) == std::string::npos)
            kept.push_back(s);
    if (kept.size() > kKeptSearchStrings)
        kept.erase(kept.begin(), kept.end() - kKeptSearchStrings);
    return writePrivateLines(path, kept);
}

bool writePrivateLines(const std::string& path, const std::vector<std::string>& lines)
{
    if (path.empty() || !makePrivateDirectories(std::filesystem::path(path).parent_path()))
        return false;
    std::string bytes;
    for (const std::string& s : lines)
        bytes += s + '\n';

    // Beside the target, so the rename stays within one file system.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, bytes);
    // Checked because a delayed write error may first show at close.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace merivand
