/*
 * Hands out the one source shared by all threads, which by default passes reads straight to the
 * HostFile.
 */
#include "run/SearchSource.h"

#include "platform/HostFile.h"

namespace merivand {

namespace {

class FileItself final : public SearchSource {
public:
    std::size_t read(HostFile& file, char* into, std::size_t size) override { return file.read(into, size); }
    // Must go with the readAt override: the inherited one returns 0, which means end of file.
    bool readsAtOffsets() const override { return true; }
    std::size_t readAt(const HostFile& file, std::uint64_t offset, char* into, std::size_t size) override
    {
        return file.readAt(offset, into, size);
    }
};

Seam<SearchSource>& sourceSeam()
{
    // Declared before the seam built on it, so destroyed after it.
    static FileItself real;
    static Seam<SearchSource> seam(real);
    return seam;
}

} // namespace

SearchSource& SearchSource::current()
{
    return sourceSeam().current();
}

ScopedSearchSource::ScopedSearchSource(SearchSource& source) : scope_(sourceSeam(), source)
{
}

} // namespace merivand
