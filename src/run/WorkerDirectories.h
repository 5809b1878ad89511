#pragma once

#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace merivand {

class OpenDirectory;

// How the workers of a threaded run reach the directories their files lie
// in.  Each worker opens and closes its files in a table of descriptors of
// its own where the host allows (platform/OwnDescriptors.h), so that the
// workers never wait on each other's opens and closes: without Subfolders
// its table keeps the chosen directory, open before the workers start;
// with Subfolders, whose directories the walk opens on the calling thread
// as it goes, the worker copies the directory of its file into its table
// from the calling thread's whenever the directory changes, holding one
// at a time.  Where the host refuses either, or the calling thread is not
// the process's first (whose table the copies come from), the workers
// share the calling thread's table.  A worker's table goes with its
// thread, and with it every copy.
class WorkerDirectories {
public:
    // On the calling thread, before the workers start; `walksTree`: the run
    // has Subfolders.
    WorkerDirectories(unsigned workers, bool walksTree);
    // On the calling thread, once the workers have ended.
    ~WorkerDirectories();
    WorkerDirectories(const WorkerDirectories&) = delete;
    WorkerDirectories& operator=(const WorkerDirectories&) = delete;

    // The descriptor, in the table of worker `worker` (on its thread), of
    // `directory`, number `number` of the run's directories, held open by
    // the calling thread meanwhile; -1 for no directory.  A copy the host
    // refuses throws its EInOutError.  Asked on the calling thread, it
    // keeps that thread in the shared table.
    int descriptorOf(unsigned worker, const OpenDirectory* directory, std::size_t number);
    // The same for a directory held open as `directoryFd` in the calling
    // thread's table (-1: none), for a front end that walks with
    // descriptors of its own.
    int descriptorOf(unsigned worker, int directoryFd, std::size_t number);

private:
    struct Table {
        bool started = false;
        bool copies = false;           // an own table that copies the directories
        std::size_t copied = SIZE_MAX; // the number of the directory it holds
        int copy = -1;
        // The first copy stays in the shared table too, which the worker
        // leaves just after making it: the calling thread closes it there.
        int leftInShared = -1;
    };
    void start(Table& table, int directoryFd, std::size_t number);

    const bool walksTree_;
    const std::thread::id caller_; // whose table is never left
    int process_ = -1; // in the calling thread's table, and in each copying one
    std::vector<Table> tables_;
};

} // namespace merivand
