/*
 * Keeps one process-wide choice of byte source, falling back to plain reads of the file.
 */
#include "search/SearchSource.h"

#include "platform/HostFile.h"

namespace merivand {

namespace {

class FileItself final : public SearchSource {
public:
    std::size_t read(HostFile& file, char* into, std::size_t size) override { return file.read(into, size); }
};

SearchSource* installedSource = nullptr;

} // namespace

SearchSource& SearchSource::current()
{
    static FileItself fileItself;
    return installedSource ? *installedSource : fileItself;
}

void SearchSource::install(SearchSource* source)
{
    // Only the pointer is kept, so `source` must stay alive until another install replaces it.
    installedSource = source;
}

} // namespace merivand
