#include "run/RunSearch.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "run/RunScope.h"
#include "scan/PatternSearch.h"

#include <algorithm>
#include <thread>

namespace merivand {

namespace {

// Before anything is opened: an invalid pattern, and a chosen directory
// the run listed and could not read (which would otherwise be searched as
// empty and reported as "no hits").
void checkBeforeTheRun(const SearchRequest& request, const TreeFiles& files)
{
    if (request.rules.regex)
        PatternSearch(request.searchString, request.caseSensitive, request.rules);
    if (files.listingError() != 0)
        throwInOutError(files.listingError(), toHostName(request.directory).value_or(std::string()));
}

SearchOutcome::End scanTheFiles(RunScope& run)
{
    checkBeforeTheRun(run.request, run.files);
    const bool completed = run.request.threads <= 1 ? scanFilesInTurn(run) : scanFilesOnThreads(run);
    return completed ? SearchOutcome::End::Completed : SearchOutcome::End::Stopped;
}

} // namespace

unsigned defaultSearchThreads()
{
    return std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
}

SearchOutcome runSearch(const SearchRequest& request, SearchSink& sink, const StopToken& stop)
{
    RunProgress ownProgress;
    RunProgress& progress = request.progress ? *request.progress : ownProgress;
    SearchOutcome outcome;
    try {
        TreeFiles files(request, progress);
        RunScope run{request, sink, stop, progress, files, {0}, 0, {}};
        try {
            outcome.end = scanTheFiles(run);
        } catch (...) {
            outcome.end = SearchOutcome::End::Failed;
            outcome.error = std::current_exception();
        }
        outcome.filesSearched = static_cast<std::size_t>(progress.filesSearched.load());
        outcome.at = outcome.end == SearchOutcome::End::Completed ? outcome.filesSearched : run.at;
        outcome.atPath = std::move(run.atPath);
        outcome.skippedDirectories = files.skippedDirectories();
        outcome.skippedFiles = files.skippedFiles();
        outcome.firstSkippedFiles = files.firstSkippedFiles();
        outcome.binaryFiles = run.binaryFiles;
    } catch (...) {
        outcome.end = SearchOutcome::End::Failed;
        outcome.error = std::current_exception();
    }
    outcome.hits = progress.hits;
    if (outcome.end != SearchOutcome::End::Failed)
        sink.finished(outcome);
    return outcome;
}

} // namespace merivand
