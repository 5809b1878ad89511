#include "search/SearchedFiles.h"

#include "app/ProgramState.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/FileList.h"
#include "platform/PathParts.h"
#include "search/SearchProgress.h"
#include "search/SearchRun.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace merivand {

SearchedFiles::SearchedFiles(ProgramState& state, SearchRunInputs& inputs, SearchProgress& progress)
    : state_(state), inputs_(inputs), progress_(progress), entries_(inputs.fileList.names().size())
{
    progress_.filesListed = static_cast<std::int64_t>(entries_);
    progress_.walksDirectories = inputs.rules.subfolders;
}

std::optional<std::string> SearchedFiles::next()
{
    FileList& list = inputs_.fileList;
    if (inList_) {
        if (listTurns_ > 0) {
            state_.fileIndex = static_cast<std::int16_t>(listTurns_);
            list.select(listTurns_);
        }
        if (list.selectedIndex() == listTurns_) {
            ++listTurns_;
            return list.selectedFullPath();
        }
        inList_ = false;
        if (inputs_.rules.subfolders)
            walk_.emplace(list.directory(), list.mask());
    }
    if (!walk_)
        return std::nullopt;
    while (nextName_ == names_.size()) {
        std::optional<DirectoryWalk::Directory> directory = walk_->next();
        if (!directory)
            return std::nullopt;
        ++progress_.directories;
        directory_ = std::move(directory->path);
        names_ = std::move(directory->fileNames);
        nextName_ = 0;
        progress_.filesListed += static_cast<std::int64_t>(names_.size());
    }
    return joinDirectoryAndName(directory_, names_[nextName_++].view());
}

void SearchedFiles::returnTo(std::size_t index, const std::string& path)
{
    const int fileIndex = static_cast<int>(std::min(index, entries_));
    state_.fileIndex = static_cast<std::int16_t>(fileIndex);
    inputs_.fileList.select(fileIndex);
    if (index < entries_ && inputs_.fileList.selectedIndex() == fileIndex)
        inputs_.setEdit1(inputs_.fileList.selectedFullPath());
    else if (index >= entries_)
        inputs_.setEdit1(path);
}

namespace {

// Whether the host refuses to open `path` by its name for its length
// (PATH_MAX, 4,096 bytes with the final NUL).
bool isTooLongForTheHost(std::string_view path)
{
    const std::optional<std::string> host = toHostName(path);
    return host && host->size() >= PATH_MAX;
}

} // namespace

std::optional<HostFile> openSearchedFile(std::string_view path, std::size_t index, SearchedFiles& files)
{
    try {
        return HostFile::openForReading(path);
    } catch (const EInOutError& error) {
        const bool mayNotBeRead = error.code() == io::kAccessDenied
                                  || (error.code() == io::kPathNotFound && isTooLongForTheHost(path));
        if (!files.isWalked(index) || !mayNotBeRead)
            throw;
        files.skipFile();
        return std::nullopt;
    }
}

} // namespace merivand
