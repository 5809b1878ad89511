#include "exclude/IgnoreStack.h"

#include "exclude/GitWorkTree.h"
#include "exclude/IgnoreFileRead.h"

#include <algorithm>
#include <optional>

namespace merivand {

namespace {

// What the first of `files` with a say says, deepest level first.
template <typename Levels, typename File>
IgnoreFile::Verdict firstSay(const Levels& levels, File file, std::string_view path, bool folder)
{
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        const IgnoreFile& ignoreFile = (*level).*file;
        if (ignoreFile.empty())
            continue;
        const IgnoreFile::Verdict verdict = ignoreFile.judge(path.substr(level->start), folder);
        if (verdict != IgnoreFile::Verdict::None)
            return verdict;
    }
    return IgnoreFile::Verdict::None;
}

} // namespace

IgnoreStack::IgnoreStack(const std::string& hostDirectory, int directoryFd)
{
    const std::optional<GitWorkTree> tree = findGitWorkTree(hostDirectory);
    if (tree) {
        inGit_ = true;
        infoExclude_ = readIgnoreFileAt(tree->infoExclude, Links::Followed);
        excludesFile_ = readIgnoreFileAt(tree->excludesFile, Links::Followed);
        // The folders from the work tree's top down to the chosen directory.
        std::string folder = tree->root;
        std::string_view below = tree->below;
        while (!below.empty()) {
            push(folder);
            const std::size_t end = std::min(below.find('/'), below.size());
            prefix_ += std::string(below.substr(0, end)) + "/";
            folder += "/" + std::string(below.substr(0, end));
            below.remove_prefix(std::min(end + 1, below.size()));
        }
    }
    push(directoryFd);
    chosen_ = levels_.size() - 1;
}

void IgnoreStack::push(int directoryFd)
{
    levels_.push_back({prefix_.size(), inGit_ ? readIgnoreFileIn(directoryFd, ".gitignore") : IgnoreFile(),
                       readIgnoreFileIn(directoryFd, ".ignore")});
}

void IgnoreStack::push(const std::string& hostPath)
{
    levels_.push_back({prefix_.size(), readIgnoreFileAt(hostPath + "/.gitignore", Links::NotFollowed),
                       readIgnoreFileAt(hostPath + "/.ignore", Links::NotFollowed)});
}

void IgnoreStack::enter(std::size_t depth, std::string_view hostName, int directoryFd)
{
    levels_.resize(std::min(chosen_ + depth, levels_.size()));
    prefix_.resize(levels_.back().start);
    prefix_ += hostName;
    prefix_ += '/';
    push(directoryFd);
}

void IgnoreStack::returnTo(std::size_t depth)
{
    levels_.resize(std::min(chosen_ + depth + 1, levels_.size()));
    prefix_.resize(levels_.back().start);
}

bool IgnoreStack::ignores(std::string_view hostName, bool folder) const
{
    if (hostName == ".git")
        return true;
    const std::string path = prefix_ + std::string(hostName);
    IgnoreFile::Verdict verdict = firstSay(levels_, &Level::dot, path, folder);
    if (verdict == IgnoreFile::Verdict::None && inGit_) {
        verdict = firstSay(levels_, &Level::git, path, folder);
        if (verdict == IgnoreFile::Verdict::None)
            verdict = infoExclude_.judge(path, folder);
        if (verdict == IgnoreFile::Verdict::None)
            verdict = excludesFile_.judge(path, folder);
    }
    return verdict == IgnoreFile::Verdict::Ignored;
}

} // namespace merivand
