#include "platform/TreeWarmer.h"

#include "platform/FileNames.h"
#include "platform/OpenDirectory.h"
#include "platform/PathParts.h"

#include <sys/stat.h>
#include <system_error>

namespace merivand {

TreeWarmer::TreeWarmer(const std::string& top, unsigned threads)
    : TreeWarmer(top, OpenDirectory::open(top), threads)
{
}

TreeWarmer::TreeWarmer(const std::string& top, std::shared_ptr<const OpenDirectory> open, unsigned threads)
    : top_(std::move(open))
{
    struct stat status {};
    if (!top_ || ::fstat(top_->fd(), &status) != 0)
        return;
    device_ = status.st_dev;
    waiting_.push_back({top, nullptr, {}});
    // Reading ahead only saves time: a thread that cannot be had leaves the
    // walk to find the directories itself.
    try {
        for (unsigned i = 0; i < threads; ++i)
            threads_.emplace_back(&TreeWarmer::work, this);
    } catch (const std::system_error&) {
        stop();
    }
}

TreeWarmer::~TreeWarmer()
{
    stop();
}

void TreeWarmer::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
    threads_.clear();
}

void TreeWarmer::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopped_ || !waiting_.empty() || reading_ == 0; });
        if (stopped_ || waiting_.empty())
            return; // stopped, or nothing left to read and nobody to find more
        Waiting directory = std::move(waiting_.back());
        waiting_.pop_back();
        ++reading_;
        lock.unlock();
        read(directory);
        lock.lock();
        --reading_;
        changed_.notify_all();
    }
}

void TreeWarmer::read(const Waiting& directory)
{
    const std::shared_ptr<const OpenDirectory> open =
        directory.parent ? directory.parent->openSubdirectory(directory.name) : top_->again();
    // The very listing the walk makes, so that what it finds in the cache is
    // what it asks for.
    std::optional<std::vector<std::string>> subdirectories;
    if (open)
        subdirectories = readWalkedSubdirectoryNames(*open, device_);
    if (!subdirectories)
        return;
    std::vector<Waiting> found;
    for (std::string& name : *subdirectories) {
        std::string path = joinDirectoryAndName(directory.path, name);
        found.push_back({std::move(path), open, std::move(name)});
    }
    std::lock_guard lock(mutex_);
    // The walk goes depth first: the first found is read next.
    for (auto name = found.rbegin(); name != found.rend() && waiting_.size() < kMostWaiting; ++name)
        waiting_.push_back(std::move(*name));
}

} // namespace merivand
