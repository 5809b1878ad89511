#include "search/SearchRun.h"

#include "platform/CodePage.h"
#include "platform/DirectoryWalk.h"
#include "platform/Errors.h"
#include "platform/FileList.h"
#include "platform/FileNames.h"
#include "platform/HostFile.h"
#include "platform/PathParts.h"
#include "scan/LineScanner.h"
#include "scan/RuleScanner.h"
#include "search/SearchSource.h"
#include "workfiles/HitLocation.h"
#include "workfiles/ProgramState.h"
#include "workfiles/WorkFileCheck.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace merivand {

namespace {

bool isOneOf(const std::vector<HostFile::FileIdentity>& files, const HostFile& file)
{
    std::optional<HostFile::FileIdentity> identity = identityOfFile(file.fd());
    return identity && std::find(files.begin(), files.end(), *identity) != files.end();
}

// A directory that could not be listed, or whose every matching file was
// left out because a hit location in it could not be written whole, would
// otherwise be searched as empty and reported as "no hits".
void requireSearchableListing(const FileList& list)
{
    if (list.readError() != 0)
        throwInOutError(list.readError(), toHostName(list.directory()).value_or(std::string()));
    if (list.names().empty() && list.leftOutTooLong() > 0)
        throw EInOutError(io::kPathNotFound);
}

// Thrown out of the scan when the observer stops the run; caught by the run.
struct RunStopped {};

// The observer's side of the run: the progress it is shown, and the question
// asked between files and between reads.
class Watch {
public:
    explicit Watch(SearchRunObserver* observer) : observer_(observer) {}

    SearchProgress progress;

    void stopPointReached() const
    {
        if (observer_ && observer_->stopRequested(progress))
            throw RunStopped{};
    }

private:
    SearchRunObserver* observer_;
};

// Scans one file with whichever scanner the run's rules call for.
using ScanOneFile = std::function<void(const LineScanner::ReadBlock&, const LineScanner::OnHit&)>;

void scanFile(const ScanOneFile& scan, HostFile& file, const ShortString& path, ProgramState& state, Watch& watch)
{
    std::uint64_t left = file.readLimit();
    SearchSource& source = SearchSource::current();
    auto read = [&](char* into, std::size_t size) -> std::size_t {
        watch.stopPointReached();
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, left));
        std::size_t got = want == 0 ? 0 : source.read(file, into, want);
        left -= got;
        watch.progress.bytesRead += got;
        return got;
    };
    auto writeHit = [&](std::string_view line, std::int64_t lineNumber) {
        state.dataFile.writeLine(line);
        state.jointFile.writeLine(formHitLocation(path.view(), lineNumber).view());
        ++watch.progress.hits;
    };
    scan(read, writeHit);
}

} // namespace

SearchRunResult runSearch(ProgramState& state, SearchRunInputs& inputs)
{
    state.fileIndex = 0;
    ShortString searchString(inputs.comboText.view());
    inputs.fileList.select(0);
    if (searchString.empty())
        return SearchRunResult::EmptySearchString;

    requireSearchableListing(inputs.fileList);
    requireUsableWorkFiles(state.paths);
    state.jointFile.bind(state.paths.jointFile);
    state.dataFile.bind(state.paths.dataFile);
    state.pointerFile.bind(state.paths.pointerFile);
    state.jointFile.openForWriting();
    state.dataFile.openForWriting();
    state.listRules = inputs.rules;

    // DataFile and JointFile exist now; a listed file that is one of them is
    // passed over, or the run would read its own output.  PointerFile is
    // only bound: it is searched like any other file.
    const std::vector<HostFile::FileIdentity> workFiles = existingOutputFiles(state.paths);
    // The program's own rules keep the scanner made for them.
    const ScanRules scanRules{inputs.rules.anyLineEnd, inputs.rules.wholeLine, inputs.rules.wholeCharacters,
        activeCodePage() == CodePage::Utf8};
    std::optional<LineScanner> ownScanner;
    std::optional<RuleScanner> ruleScanner;
    ScanOneFile scan;
    if (scanRules.areTheProgramsOwn()) {
        ownScanner.emplace(searchString.view(), inputs.caseSensitive);
        scan = [&](const auto& read, const auto& onHit) { ownScanner->scan(read, onHit); };
    } else {
        ruleScanner.emplace(searchString.view(), inputs.caseSensitive, scanRules);
        scan = [&](const auto& read, const auto& onHit) { ruleScanner->scan(read, onHit); };
    }

    Watch watch(inputs.observer);
    // Edit1 takes each path, and the file is opened by the path read back.
    auto searchFile = [&](const ShortString& fullPath) {
        watch.stopPointReached();
        inputs.setEdit1(fullPath);
        const ShortString path = inputs.edit1();
        HostFile file = HostFile::openForReading(path.view());
        watch.progress.file = path;
        watch.progress.bytesRead = 0;
        if (!isOneOf(workFiles, file))
            scanFile(scan, file, path, state, watch);
        file.close();
        watch.progress.file = ShortString();
        ++watch.progress.filesSearched;
    };

    // The file index is counted in an int, so that a directory of more than
    // 32,767 files is searched to its end; the program-wide 16-bit counter
    // follows it.
    int fileIndex = 0;
    watch.progress.filesListed = static_cast<std::int64_t>(inputs.fileList.names().size());
    watch.progress.walksDirectories = inputs.rules.subfolders;
    bool stopped = false;
    std::optional<DirectoryWalk> walk;
    try {
        while (inputs.fileList.selectedIndex() == fileIndex) {
            searchFile(inputs.fileList.selectedFullPath());
            ++fileIndex;
            state.fileIndex = static_cast<std::int16_t>(fileIndex);
            inputs.fileList.select(fileIndex);
        }

        if (inputs.rules.subfolders) {
            walk.emplace(inputs.fileList.directory());
            while (const std::optional<std::string> directory = walk->next()) {
                ++watch.progress.directories;
                const std::vector<ShortString> names = readFileNames(*directory, inputs.fileList.mask());
                watch.progress.filesListed += static_cast<std::int64_t>(names.size());
                for (const ShortString& name : names)
                    searchFile(joinDirectoryAndName(*directory, name.view()));
            }
        }
    } catch (const RunStopped&) {
        stopped = true; // the file being read was closed on the way out
    }

    state.dataFile.flush();
    state.jointFile.flush();
    state.dataFile.close();
    state.jointFile.close();
    const std::size_t skippedDirectories = walk ? walk->skipped() : 0;
    if (skippedDirectories > 0 && inputs.reportSkippedDirectories)
        inputs.reportSkippedDirectories(skippedDirectories);
    return stopped ? SearchRunResult::Stopped : SearchRunResult::Completed;
}

} // namespace merivand
