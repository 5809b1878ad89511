#pragma once

#include "index/TreeWatch.h"
#include "platform/OpenDirectory.h"
#include "support/TempDir.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace merivand::test {

// A small tree to watch, in `top` of a temporary directory, with a folder
// `outside` beside it:
//   top/a.txt  top/b.txt  top/sub/c.txt  top/sub/deep/d.txt  top/other/e.txt
//   top/empty/  outside/x.txt  outside/far/y.txt
struct TreeFixture {
    TempDir dir;
    std::string top = dir.file("top");
    std::string outside = dir.file("outside");

    TreeFixture()
    {
        for (const char* folder : {"top/sub/deep", "top/other", "top/empty", "outside/far"})
            std::filesystem::create_directories(dir.file(folder));
        for (const char* file : {"top/a.txt", "top/b.txt", "top/sub/c.txt", "top/sub/deep/d.txt", "top/other/e.txt",
                                 "outside/x.txt", "outside/far/y.txt"})
            writeFile(dir.file(file), std::string("line of ") + file + "\n");
    }

    std::string at(const std::string& relative) const { return top + "/" + relative; }

    std::unique_ptr<TreeWatch> watch(TreeWatch::Options options = {}) const
    {
        return TreeWatch::start(OpenDirectory::open(top), options);
    }
};

// What a tree holds, as a careful reader would compare it: each entry's
// kind, mode and inode, and a file's or link's bytes (a link's target),
// size and modification time.
using TreeSnapshot = std::map<std::string, std::string>;
TreeSnapshot snapshotOf(const std::string& top);

} // namespace merivand::test
