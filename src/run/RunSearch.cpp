/*
 * Carries one search from its request to its outcome. It lists the files, checks the request, has
 * them scanned on one thread or several, and then copies the counts that the scan left in the
 * shared RunScope, RunProgress and TreeFiles. What is thrown while listing or scanning becomes a
 * Failed outcome holding the exception.
 */
#include "run/RunSearch.h"

#include "exclude/LeaveOut.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "run/RunIndex.h"
#include "run/RunScope.h"
#include "scan/PatternSearch.h"

#include <algorithm>
#include <memory>
#include <system_error>
#include <thread>

namespace merivand {

namespace {

// Before anything is opened: an invalid pattern, and a chosen directory
// the run listed and could not read (which would otherwise be searched as
// empty and reported as "no hits").
void checkBeforeTheRun(const SearchRequest& request, const TreeFiles& files)
{
    // Built only for its constructor, which throws on an invalid pattern; the object itself is
    // dropped at once.
    if (request.rules.regex)
        PatternSearch(request.searchString, request.caseSensitive, request.rules);
    if (files.listingError() != 0)
        throwInOutError(files.listingError(), toHostName(request.directory).value_or(std::string()));
}

// Whether the host makes a thread now: where it makes none (memory or its
// task limit run out), the files are scanned on the calling thread.
bool aThreadCanBeMade()
{
    try {
        // Joined at once, since destroying a thread that is still joinable ends the program.
        std::thread([] {}).join();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

SearchOutcome::End scanTheFiles(RunScope& run)
{
    checkBeforeTheRun(run.request, run.files);
    RunIndex* index = run.request.index;
    if (index)
        index->start(run.request, run.files.chosenDirectory());
    const bool onThreads = run.request.threads > 1 && aThreadCanBeMade();
    bool completed = false;
    try {
        completed = onThreads ? scanFilesOnThreads(run) : oneThreadScan()(run);
    } catch (...) {
        // Once started, the index gets its finish() on this path too; being noexcept, it cannot
        // replace the error rethrown below.
        if (index)
            index->finish(false);
        throw;
    }
    if (index)
        index->finish(completed);
    return completed ? SearchOutcome::End::Completed : SearchOutcome::End::Stopped;
}

} // namespace

unsigned defaultSearchThreads()
{
    // hardware_concurrency() may return 0 when the count is unknown, which becomes 1; 64 becomes
    // 16.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
}

SearchOutcome runSearch(const SearchRequest& request, SearchSink& sink, const StopToken& stop)
{
    RunProgress ownProgress;
    RunProgress& progress = request.progress ? *request.progress : ownProgress;
    SearchOutcome outcome;
    try {
        const std::unique_ptr<LeaveOut> leaveOut = LeaveOut::forRules(request.rules.leaveOut);
        TreeFiles files(request, progress, leaveOut.get());
        RunScope run{request, sink, stop, progress, files, {0}, 0, {}};
        // Caught in here, while `files` and `run` still live, so that a failed scan also reports
        // its counts and place below.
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
        if (leaveOut)
            outcome.leftOut = leaveOut->count();
    } catch (...) {
        outcome.end = SearchOutcome::End::Failed;
        outcome.error = std::current_exception();
    }
    outcome.hits = progress.hits;
    // A failed run is told only through the returned outcome. What finished() throws leaves
    // runSearch, as no try surrounds it.
    if (outcome.end != SearchOutcome::End::Failed)
        sink.finished(outcome);
    return outcome;
}

} // namespace merivand
