/*
 * Gives the replace tests a folder to work in, by default a temporary one of its own, and the two
 * steps of a replace on a file in it. plan searches the file and collects the edits; replace runs
 * plan and hands its identity and edits to rewriteFile. The folder stays open for the object's
 * life, and both steps reach files by name relative to that descriptor.
 */
#pragma once

#include "replace/FilePlan.h"
#include "replace/FileRewrite.h"
#include "scan/FileScanner.h"
#include "support/CodePageScope.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand::test {

// A folder held open, files searched and replaced in it as merivand-grep
// does: any line end, whole lines, each file in its own encoding.
class ReplaceFolder {
public:
    ReplaceFolder() : ReplaceFolder(std::string()) {}
    explicit ReplaceFolder(const std::string& path)
        : path_(path.empty() ? dir_.path() : path), fd_(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~ReplaceFolder() { ::close(fd_); }

    int fd() const { return fd_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    static SearchRules rules() { return SearchRules::linuxText(); }

    // The plan for replacing `from` by `to` in `name`.
    FilePlan plan(const std::string& name, const std::string& from, const std::string& to) const
    {
        FileScanner scanner(from, true, rules(), LineScanner::kDefaultBlockSize, HandOn::WholeLines);
        // With O_NOFOLLOW a link is not opened, so a test that wants the plan of a link's target
        // has to name the target.
        const int file = ::openat(fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        // `to` goes in literally, whatever text was matched.
        FilePlan plan = planFile(file, scanner, [&](std::string_view, const MatchSpan&) { return to; });
        ::close(file);
        return plan;
    }

    RewriteOutcome replace(const std::string& name, const std::string& from, const std::string& to,
        const RewriteOptions& options = {}) const
    {
        const FilePlan planned = plan(name, from, to);
        return rewriteFile(fd_, name, planned.identity, planned.edits, options);
    }

private:
    CodePageScope codePage_{CodePage::Utf8};
    // Member order matters: dir_ gives path_ its default, and path_ is what fd_ opens.
    TempDir dir_;
    std::string path_;
    int fd_;
};

inline struct stat statusOf(const std::string& path)
{
    // Zeroed, so a missing file shows as type 0 when lstat fails.
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status;
}

} // namespace merivand::test
