#include "run/TreeFiles.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/OpenDirectory.h"
#include "platform/PathParts.h"
#include "run/SearchOutcome.h"
#include "run/SearchProgress.h"
#include "run/SearchRequest.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include <sys/stat.h>

namespace merivand {

namespace {

// The error of a file of the chosen directory when the directory at its
// path is no longer the one held open: `error` from changeAtPath.
[[noreturn]] void throwChangedDirectory(int error, std::string_view directory, std::string_view path)
{
    if (error == ESTALE)
        throw EInOutError(io::kAccessDenied, std::string(directory)
            + programText(" は一覧を作ったときのディレクトリではなくなっています。ディレクトリを選び直して下さい"));
    throwInOutError(error, toHostName(path).value_or(std::string()));
}

// 0 while `path` still names the directory held open as `open` (by device
// and inode); else what stands for the change: the errno of a path that
// names nothing now (ENOENT, say; ENOENT too for no directory held), or
// ESTALE for another entry in the directory's place.
int changeAtPath(std::string_view path, const OpenDirectory* open)
{
    const std::optional<std::string> host = toHostName(path);
    struct stat atPath {};
    struct stat held {};
    if (!open || !host || ::fstat(open->fd(), &held) != 0)
        return ENOENT;
    if (::stat(host->c_str(), &atPath) != 0)
        return errno;
    return atPath.st_dev == held.st_dev && atPath.st_ino == held.st_ino ? 0 : ESTALE;
}

} // namespace

TreeFiles::TreeFiles(const SearchRequest& request, RunProgress& progress, WalkFilter* filter) : progress_(progress)
{
    if (request.operands) {
        const SearchOperands& operands = *request.operands;
        progress_.walksDirectories = true;
        operands_.emplace(operands.paths, operands.followLinks, filter, operands.hidden);
        followLinks_ = operands.followLinks;
        return;
    }
    progress_.walksDirectories = request.rules.subfolders;
    passOverUnreadable_ = request.passOverUnreadable;
    chosenPrefix_ = joinDirectoryAndName(request.directory, "");
    directoryPrefix_ = chosenPrefix_;
    // Listed already, the directory need only be reached (a directory that
    // may be searched but not read still is).
    if (request.open)
        chosen_ = request.open;
    else
        chosen_ = request.names ? OpenDirectory::reach(request.directory) : OpenDirectory::open(request.directory);
    listChosen(request);
    // The hits name the chosen directory by its path: when that names
    // another directory now (or none), the run ends at its first file with
    // the error of a changed entry (at once when it lists none), as a file
    // changed since its listing ends it.
    WalkSeam::reached(request.directory);
    chosenError_ = changeAtPath(request.directory, chosen_.get());
    if (chosenError_ != 0 && names_->empty() && listingError_ == 0)
        throwChangedDirectory(chosenError_, request.directory, chosenPrefix_);
    if (chosenError_ != 0) {
        chosen_.reset();
        return;
    }
    directory_ = chosen_;
    if (request.rules.subfolders) {
        walk_.emplace(request.directory, chosen_, request.mask, filter);
        skipLeftOut(request.names ? request.leftOut : &chosenLeftOut_, chosenPrefix_);
        skipLeftOut(&walk_->leftOutAtTop(), chosenPrefix_);
    }
    else if (filter)
        filter->enter(0, request.directory, chosen_->fd());
    if (filter)
        siftChosen(request, *filter);
}

void TreeFiles::siftChosen(const SearchRequest& request, WalkFilter& filter)
{
    std::vector<ShortString> kept;
    for (const ShortString& name : *names_) {
        if (filter.keepsFile(name.view()))
            kept.push_back(name);
    }
    if (filter.listsHidden()) {
        for (ShortString& name : readHiddenFileNames(*chosen_, request.mask)) {
            if (filter.keepsFile(name.view()))
                kept.push_back(std::move(name));
        }
    }
    progress_.filesListed += static_cast<std::int64_t>(kept.size()) - static_cast<std::int64_t>(names_->size());
    listed_ = std::move(kept);
    names_ = &listed_;
    chosenCount_ = listed_.size();
}

void TreeFiles::listChosen(const SearchRequest& request)
{
    if (request.names) {
        names_ = request.names;
    } else if (chosen_) {
        FileListing listing = listFiles(*chosen_, request.mask);
        listed_ = std::move(listing.names);
        chosenLeftOut_ = std::move(listing.leftOut);
        listingError_ = listing.readError;
    } else {
        listingError_ = errno != 0 ? errno : ENOENT;
    }
    chosenCount_ = names_->size();
    progress_.filesListed += static_cast<std::int64_t>(names_->size());
}

int TreeFiles::unreachableError(std::string_view path) const
{
    // No byte of a name is "/", nor the second byte of a double-byte
    // character.
    const bool inChosen = path.starts_with(chosenPrefix_)
        && path.find('/', chosenPrefix_.size()) == std::string_view::npos;
    return chosenError_ != 0 && inChosen ? chosenError_ : 0;
}

const std::string* TreeFiles::nextOperand()
{
    std::optional<OperandWalk::File> file = operands_->next();
    if (!file)
        return nullptr;
    if (file->directory && file->directoryNumber != directoryNumber_)
        ++progress_.directories;
    ++progress_.filesListed;
    directory_ = std::move(file->directory);
    directoryNumber_ = file->directoryNumber;
    opening_ = file->opening;
    path_ = std::move(file->path);
    ++drawn_;
    return &path_;
}

const std::string* TreeFiles::next(const std::function<bool()>& goOn)
{
    if (operands_)
        return nextOperand();
    if (!walk_ && nextName_ == names_->size())
        return nullptr;
    for (std::size_t walked = 0; nextName_ == names_->size(); ++walked) {
        if (walked > 0 && walked % kDirectoriesBetweenQuestions == 0 && goOn && !goOn()) {
            stopped_ = true;
            return nullptr;
        }
        std::optional<DirectoryWalk::Directory> directory = walk_->next();
        if (!directory)
            return nullptr;
        ++progress_.directories;
        ++directoryNumber_;
        directoryPrefix_ = joinDirectoryAndName(directory->path, "");
        directory_ = std::move(directory->open);
        listed_ = std::move(directory->fileNames);
        names_ = &listed_;
        skipLeftOut(&directory->leftOut, directoryPrefix_);
        nextName_ = 0;
        progress_.filesListed += static_cast<std::int64_t>(listed_.size());
    }
    // The prefix is worked out once per directory: a path is the prefix and
    // the name, put in the buffer of the last one.
    path_.assign(directoryPrefix_);
    path_.append((*names_)[nextName_++].view());
    ++drawn_;
    return &path_;
}

// A name the run cannot search (no form in the code page, a CR in it) is
// passed over and counted with the unreadable files, where the walk meets
// it: a whole subtree may lie below it.
void TreeFiles::skipLeftOut(const std::vector<std::string>* names, const std::string& prefix)
{
    if (!names)
        return;
    for (const std::string& name : *names)
        skipFile(drawn_, prefix + name);
}

std::vector<std::string> TreeFiles::firstSkippedFiles() const
{
    std::lock_guard lock(skippedMutex_);
    std::vector<std::string> paths;
    for (const auto& [index, path] : firstSkipped_)
        paths.push_back(path);
    return paths;
}

void TreeFiles::skipFile(std::size_t index, std::string_view path)
{
    ++skippedFiles_;
    std::lock_guard lock(skippedMutex_);
    // Files fail on several threads in any order; the note names the first
    // in the run's order, as the one-thread run meets them.
    const auto later = std::find_if(firstSkipped_.begin(), firstSkipped_.end(),
                                    [&](const auto& skipped) { return skipped.first > index; });
    if (later == firstSkipped_.end() && firstSkipped_.size() == SearchOutcome::kFilesNamed)
        return;
    firstSkipped_.insert(later, {index, std::string(path)});
    if (firstSkipped_.size() > SearchOutcome::kFilesNamed)
        firstSkipped_.pop_back();
}

namespace {

// What passes a file over in a walk of the tree: it may not be read, it
// (or its directory) vanished since it was listed, or its path is too long
// for the host to open by name.
bool passesOver(const EInOutError& error)
{
    const int code = error.code();
    return code == io::kAccessDenied || code == io::kFileNotFound || code == io::kPathNotFound;
}

// The name of a listed file in its directory: what follows the last "/"
// of its path (no byte of a name is one, nor the second byte of a
// double-byte character).
std::string_view nameIn(std::string_view path)
{
    return path.substr(path.rfind('/') + 1);
}

// A path too long for the host is opened by its name all the same, and
// refused: no program that opens a hit by its path could open the file.
HostFile openInPlace(std::string_view path, int directoryFd, const TreeFiles& files)
{
    if (directoryFd < 0) {
        if (const int error = files.unreachableError(path))
            throwChangedDirectory(error, files.chosenDirectory(), path);
    }
    if (directoryFd < 0 || isTooLongForTheHost(path))
        return HostFile::openForReading(path);
    WalkSeam::reached(path);
    return HostFile::openForReadingIn(directoryFd, nameIn(path), path);
}

// A file of the operands, opened as the walk found it; any failure passes
// it over.
std::optional<HostFile> openOperand(std::string_view path, std::size_t index, const FileOpening& opening,
    int directoryFd, TreeFiles& files, NotOpened& notOpened)
{
    const std::string hostPath(path);
    struct stat status {};
    const int fd =
        openOperandFile(opening, hostPath, std::string(nameIn(path)), directoryFd, files.followsLinks(), &status);
    try {
        if (fd >= 0)
            return HostFile::adoptForReading(fd, path, status.st_mode != 0 ? &status : nullptr);
        throwInOutError(errno, hostPath);
    } catch (const EInOutError& error) {
        notOpened.message = error.message();
        notOpened.hostError = error.hostError();
    }
    if (opening.way == FileOpening::Way::Loop)
        notOpened.why = PassedOver::Loop;
    else if (opening.way == FileOpening::Way::Listed && notOpened.hostError == ENOENT)
        notOpened.why = PassedOver::Vanished;
    else
        files.skipFile(index, path);
    return std::nullopt;
}

} // namespace

std::optional<HostFile> openSearchedFile(std::string_view path, std::size_t index, const FileOpening& opening,
    int directoryFd, TreeFiles& files, NotOpened& notOpened)
{
    if (files.searchesOperands())
        return openOperand(path, index, opening, directoryFd, files, notOpened);
    try {
        return openInPlace(path, directoryFd, files);
    } catch (const EInOutError& error) {
        if (!files.passesOverUnreadable() || !passesOver(error))
            throw;
        files.skipFile(index, path);
        notOpened.message = error.message();
        notOpened.hostError = error.hostError();
        return std::nullopt;
    }
}

} // namespace merivand
