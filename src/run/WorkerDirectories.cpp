/*
 * Hands each worker thread a directory descriptor valid in the table that thread uses. A worker's
 * first request runs start on its own thread, which settles for the rest of the run whether it
 * copies directories; later requests only follow that decision. Each worker touches only its own
 * entry of tables_, whose size is fixed at construction, so no lock is taken.
 */
#include "run/WorkerDirectories.h"

#include "platform/Errors.h"
#include "platform/OpenDirectory.h"
#include "platform/OwnDescriptors.h"

#include <cerrno>

namespace merivand {

WorkerDirectories::WorkerDirectories(unsigned workers, bool walksTree)
    : walksTree_(walksTree), caller_(std::this_thread::get_id()), process_(walksTree ? openProcessDescriptor() : -1),
      tables_(workers)
{
}

WorkerDirectories::~WorkerDirectories()
{
    for (const Table& table : tables_)
        closeOwnDescriptor(table.leftInShared);
    closeOwnDescriptor(process_);
}

// A worker's first directory decides its table: without Subfolders it is
// the directory of every file; with them the first copy shows the host
// gives copies, before the shared table is left.
void WorkerDirectories::start(Table& table, int directoryFd, std::size_t number)
{
    table.started = true;
    if (std::this_thread::get_id() == caller_)
        return;
    if (!walksTree_) {
        takeOwnDescriptors({directoryFd});
        return;
    }
    if (process_ < 0)
        return;
    // Copied before the table is left, so that the same number stands in both tables afterwards.
    const int copy = copyProcessDescriptor(process_, directoryFd);
    if (copy >= 0 && takeOwnDescriptors({process_, copy})) {
        table.copies = true;
        table.copy = copy;
        table.leftInShared = copy;
        table.copied = number;
    } else {
        closeOwnDescriptor(copy);
    }
}

int WorkerDirectories::descriptorOf(unsigned worker, const OpenDirectory* directory, std::size_t number)
{
    return descriptorOf(worker, directory ? directory->fd() : -1, number);
}

int WorkerDirectories::descriptorOf(unsigned worker, int directoryFd, std::size_t number)
{
    if (directoryFd < 0)
        return -1;
    Table& table = tables_[worker];
    if (!table.started)
        start(table, directoryFd, number);
    if (!table.copies)
        return directoryFd;
    // Files of directories 4, 4 and 5 cost one new copy, at the change to 5.
    if (table.copied != number) {
        closeOwnDescriptor(table.copy);
        // With no number recorded, a throw below leaves no entry that claims the closed copy.
        table.copied = SIZE_MAX;
        table.copy = copyProcessDescriptor(process_, directoryFd);
        if (table.copy < 0)
            throwInOutError(errno, {});
        table.copied = number;
    }
    return table.copy;
}

} // namespace merivand
