/*
 * Checks that no other user could change a folder, by judging the owner and write bits of each
 * folder from it up to the root. requireTrustedFolder makes the path absolute, foldersUp cuts it
 * into a chain, and firstUntrusted puts each link of that chain to isTrustedEntry. The first
 * folder that fails is named in the error raised.
 */
#include "platform/TrustedPlace.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

namespace merivand {

namespace {

std::string currentDirectory()
{
    // With a null buffer getcwd allocates the text itself, so it is released with free.
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    return cwd ? std::string(cwd.get()) : std::string();
}

std::string absolute(const std::string& hostFolder)
{
    if (!hostFolder.empty() && hostFolder.front() == '/')
        return hostFolder;
    const std::string cwd = currentDirectory();
    return hostFolder.empty() ? cwd : cwd + "/" + hostFolder;
}

// "/a/b" gives "/a/b", "/a", "/"; each a folder to check.
std::vector<std::string> foldersUp(std::string path)
{
    std::vector<std::string> folders;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    while (!path.empty()) {
        folders.push_back(path);
        if (path == "/")
            break;
        const std::size_t slash = path.rfind('/');
        // A slash at 0 is the root and is kept: "/a/b" is cut to "/a", then "/a" to "/", which
        // ends the loop.
        path.resize(slash == 0 ? 1 : slash);
        // "/a//b" is cut to "/a/", so the slash left over goes too.
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
    }
    return folders;
}

// The first folder of the chain that is not trusted, or empty.  A folder
// that does not exist is no risk of its own: it is reported by whatever
// opens it.
std::string firstUntrusted(const std::vector<std::string>& folders)
{
    for (std::size_t i = 0; i < folders.size(); ++i) {
        struct stat st {};
        // Index 0 is the place itself, so a sticky /tmp passes above "/tmp/x" but not as the
        // place.
        if (::stat(folders[i].c_str(), &st) == 0 && !isTrustedEntry(st, i > 0))
            return folders[i];
    }
    return {};
}

} // namespace

bool isTrustedEntry(const struct stat& st, bool aboveThePlace)
{
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return false;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return true;
    return aboveThePlace && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0;
}

void requireTrustedFolder(const std::string& hostFolder)
{
    const std::string path = absolute(hostFolder);
    std::string untrusted = firstUntrusted(foldersUp(path));
    if (untrusted.empty()) {
        // The folders above a link's target do not show in the path given, so the resolved path is
        // checked as a second chain.
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
        if (real)
            untrusted = firstUntrusted(foldersUp(real.get()));
    }
    if (!untrusted.empty())
        throw EInOutError(io::kAccessDenied, programPathBytes(untrusted)
            + programText(" は他のユーザーが変えられるフォルダです。自分だけが書き込めるフォルダにして下さい"));
}

std::string folderOf(std::string_view hostPath)
{
    const std::size_t slash = hostPath.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    return std::string(hostPath.substr(0, slash == 0 ? 1 : slash));
}

} // namespace merivand
