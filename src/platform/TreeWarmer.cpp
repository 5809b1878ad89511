#include "platform/TreeWarmer.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {

TreeWarmer::TreeWarmer(const std::string& top, unsigned threads)
{
    const std::optional<std::string> host = toHostName(top);
    struct stat status {};
    if (!host || ::stat(host->c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return;
    device_ = status.st_dev;
    waiting_.push_back(*host);
    for (unsigned i = 0; i < threads; ++i)
        threads_.emplace_back(&TreeWarmer::work, this);
}

TreeWarmer::~TreeWarmer()
{
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void TreeWarmer::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopped_ || !waiting_.empty() || reading_ == 0; });
        if (stopped_ || waiting_.empty())
            return; // stopped, or nothing left to read and nobody to find more
        std::string directory = std::move(waiting_.back());
        waiting_.pop_back();
        ++reading_;
        lock.unlock();
        read(directory);
        lock.lock();
        --reading_;
        changed_.notify_all();
    }
}

void TreeWarmer::read(const std::string& hostPath)
{
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* directory = ::fdopendir(fd);
    if (!directory) {
        ::close(fd);
        return;
    }
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(directory)) {
        if (entry->d_name[0] == '.' || (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN))
            continue;
        // The walk looks each subdirectory up as well; that is read here too.
        struct stat status {};
        if (::fstatat(::dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISDIR(status.st_mode) && status.st_dev == device_)
            found.push_back(hostPath + "/" + entry->d_name);
    }
    ::closedir(directory);
    std::lock_guard lock(mutex_);
    // The walk goes depth first: the first found is read next.
    for (auto name = found.rbegin(); name != found.rend() && waiting_.size() < kMostWaiting; ++name)
        waiting_.push_back(std::move(*name));
}

} // namespace merivand
