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
    closeOwnDescriptor(process_);
}

// A worker's first directory decides its table: without Subfolders it is
// the directory of every file; with them the first copy shows the host
// gives copies, before the shared table is left.
void WorkerDirectories::start(Table& table, const OpenDirectory& directory, std::size_t number)
{
    table.started = true;
    if (std::this_thread::get_id() == caller_)
        return;
    if (!walksTree_) {
        takeOwnDescriptors({directory.fd()});
        return;
    }
    if (process_ < 0)
        return;
    const int copy = copyProcessDescriptor(process_, directory.fd());
    if (copy >= 0 && takeOwnDescriptors({process_, copy})) {
        table.copies = true;
        table.copy = copy;
        table.copied = number;
    } else {
        closeOwnDescriptor(copy);
    }
}

int WorkerDirectories::descriptorOf(unsigned worker, const OpenDirectory* directory, std::size_t number)
{
    if (!directory)
        return -1;
    Table& table = tables_[worker];
    if (!table.started)
        start(table, *directory, number);
    if (!table.copies)
        return directory->fd();
    if (table.copied != number) {
        closeOwnDescriptor(table.copy);
        table.copied = SIZE_MAX;
        table.copy = copyProcessDescriptor(process_, directory->fd());
        if (table.copy < 0)
            throwInOutError(errno, {});
        table.copied = number;
    }
    return table.copy;
}

} // namespace merivand
