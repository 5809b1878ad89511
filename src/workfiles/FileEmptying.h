#pragma once

#include "platform/Seam.h"

namespace merivand {

class HostFile;

// How a text channel opened with Emptying::Meanwhile cuts off the old bytes
// of its file, on the thread it starts for that: the file's own truncate(),
// unless a ScopedFileEmptying put a stand-in there (tests put one that
// fails, as a disk may).
class FileEmptying {
public:
    virtual ~FileEmptying() = default;
    // Empties `file`, open for writing; raises EInOutError when it cannot.
    virtual void empty(const HostFile& file) = 0;

    // The emptying in use.
    static FileEmptying& current();
};

// Empties files with `emptying` instead of the one in use while it lives;
// that one comes back when it goes.  No channel may be emptying a file as
// it comes or goes.
class ScopedFileEmptying {
public:
    explicit ScopedFileEmptying(FileEmptying& emptying);

private:
    Seam<FileEmptying>::Scope scope_;
};

} // namespace merivand
