#include "search/SearchRun.h"

#include "platform/DirectoryWalk.h"
#include "platform/FileList.h"
#include "platform/FileNames.h"
#include "platform/HostFile.h"
#include "platform/PathParts.h"
#include "platform/CodePage.h"
#include "scan/LineScanner.h"
#include "scan/RuleScanner.h"
#include "workfiles/WorkFileCheck.h"
#include "workfiles/HitLocation.h"
#include "workfiles/ProgramState.h"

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

// Scans one file with whichever scanner the run's rules call for.
using ScanOneFile = std::function<void(const LineScanner::ReadBlock&, const LineScanner::OnHit&)>;

void scanFile(const ScanOneFile& scan, HostFile& file, const ShortString& path, ProgramState& state)
{
    std::uint64_t left = file.readLimit();
    auto read = [&](char* into, std::size_t size) -> std::size_t {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, left));
        std::size_t got = want == 0 ? 0 : file.read(into, want);
        left -= got;
        return got;
    };
    auto writeHit = [&](std::string_view line, std::int64_t lineNumber) {
        state.dataFile.writeLine(line);
        state.jointFile.writeLine(formHitLocation(path.view(), lineNumber).view());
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

    requireUsableWorkFiles(state.paths);
    state.jointFile.bind(state.paths.jointFile);
    state.dataFile.bind(state.paths.dataFile);
    state.pointerFile.bind(state.paths.pointerFile);
    state.jointFile.openForWriting();
    state.dataFile.openForWriting();
    state.listRules = inputs.rules;

    // DataFile and JointFile exist now; a listed file that is one of them (or
    // PointerFile) is passed over, or the run would read its own output.
    const std::vector<HostFile::FileIdentity> workFiles = existingWorkFiles(state.paths);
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

    // Edit1 takes each path, and the file is opened by the path read back.
    auto searchFile = [&](const ShortString& fullPath) {
        inputs.setEdit1(fullPath);
        const ShortString path = inputs.edit1();
        HostFile file = HostFile::openForReading(path.view());
        if (!isOneOf(workFiles, file))
            scanFile(scan, file, path, state);
        file.close();
    };

    // The file index is counted in an int, so that a directory of more than
    // 32,767 files is searched to its end; the program-wide 16-bit counter
    // follows it.
    int fileIndex = 0;
    while (inputs.fileList.selectedIndex() == fileIndex) {
        searchFile(inputs.fileList.selectedFullPath());
        ++fileIndex;
        state.fileIndex = static_cast<std::int16_t>(fileIndex);
        inputs.fileList.select(fileIndex);
    }

    std::size_t skippedDirectories = 0;
    if (inputs.rules.subfolders) {
        DirectoryWalk walk(inputs.fileList.directory());
        while (const std::optional<std::string> directory = walk.next()) {
            for (const ShortString& name : readFileNames(*directory, inputs.fileList.mask()))
                searchFile(joinDirectoryAndName(*directory, name.view()));
        }
        skippedDirectories = walk.skipped();
    }

    state.dataFile.flush();
    state.jointFile.flush();
    state.dataFile.close();
    state.jointFile.close();
    if (skippedDirectories > 0 && inputs.reportSkippedDirectories)
        inputs.reportSkippedDirectories(skippedDirectories);
    return SearchRunResult::Completed;
}

} // namespace merivand
