#include "TreeFixture.h"

#include <sys/stat.h>
#include <unistd.h>

namespace merivand::test {

TreeSnapshot snapshotOf(const std::string& top)
{
    TreeSnapshot snapshot;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
        const std::string path = entry.path().string();
        struct stat status;
        if (::lstat(path.c_str(), &status) != 0)
            continue;
        // A folder is what it holds, compared entry by entry: its own size
        // and time change with every entry made or removed in it.
        std::string seen = std::to_string(status.st_mode) + " " + std::to_string(status.st_ino) + " ";
        if (!S_ISDIR(status.st_mode))
            seen += std::to_string(status.st_size) + " " + std::to_string(status.st_mtim.tv_sec) + "."
                + std::to_string(status.st_mtim.tv_nsec) + " ";
        if (S_ISREG(status.st_mode))
            seen += readFile(path);
        else if (S_ISLNK(status.st_mode))
            seen += std::filesystem::read_symlink(entry.path()).string();
        snapshot[path.substr(top.size() + 1)] = seen;
    }
    return snapshot;
}

} // namespace merivand::test
