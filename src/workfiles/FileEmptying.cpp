/*
 * Keeps one seam for the process, which truncates by default and which a ScopedFileEmptying
 * overrides.
 */
#include "workfiles/FileEmptying.h"

#include "platform/HostFile.h"

namespace merivand {

namespace {

class Truncation final : public FileEmptying {
public:
    void empty(const HostFile& file) override { file.truncate(); }
};

Seam<FileEmptying>& emptyingSeam()
{
    // Declared first, so it outlives the seam built on it.
    static Truncation real;
    static Seam<FileEmptying> seam(real);
    return seam;
}

} // namespace

FileEmptying& FileEmptying::current()
{
    return emptyingSeam().current();
}

ScopedFileEmptying::ScopedFileEmptying(FileEmptying& emptying) : scope_(emptyingSeam(), emptying)
{
}

} // namespace merivand
