/*
 * Turns a window's request into a function for the worker thread. That function fills a search
 * request, runs it with a sink that converts each hit for the window, then reports what was passed
 * over. A failed run ends by throwing its error on the worker, after everything else has been
 * handed over.
 */
#include "desktop/DesktopRun.h"

#include "index/KeptFreshIndex.h"
#include "index/LiveIndex.h"
#include "index/TreeIndex.h"
#include "results/ListedHits.h"
#include "run/RunSearch.h"
#include "run/SearchOutcome.h"
#include "run/SearchSink.h"
#include "run/StopToken.h"

#include <optional>

namespace merivand {

namespace {

// The run's hits and files, passed on to the window's side as they come.
class ToFoundHits : public EachHitSink {
public:
    ToFoundHits(const DesktopRequest& request, FoundHits& found) : request_(request), found_(found) {}

    void begin(std::size_t index, std::string& path) override { found_.searching(index, path); }

    void hit(const SearchedFile& file, const Hit& hit) override
    {
        // The listed hit owns copies of the path and line, since it is kept after this call
        // returns.
        ListedHit listed{.path = std::string(file.path),
                         .file = relativePath(request_.directory, file.path),
                         .line = hit.lineNumber,
                         .text = std::string(hit.line),
                         .spans = {}};
        listed.spans.reserve(hit.spans.size());
        for (const MatchSpan& span : hit.spans)
            listed.spans.push_back({static_cast<std::uint32_t>(span.begin), static_cast<std::uint32_t>(span.end)});
        found_.hit(std::move(listed));
    }

private:
    const DesktopRequest& request_;
    FoundHits& found_;
};

void runRequest(const DesktopRequest& request, FoundHits& found, const std::atomic<bool>& stop)
{
    SearchRequest run;
    run.directory = request.directory;
    run.mask = request.mask;
    run.searchString = request.searchText;
    run.caseSensitive = request.matchCase;
    run.rules = request.rules;
    run.threads = defaultSearchThreads();
    // Declared out here because the run holds a bare pointer to the wrapper, which must live until
    // runSearch returns. Both stay empty unless the request wants an index and brings a live one.
    std::optional<TreeIndex> index;
    std::optional<KeptFreshIndex> keptFresh;
    if (request.useIndex && request.liveIndex)
        run.index = &keptFresh.emplace(index.emplace(std::string(), request.indexMaxBytes), *request.liveIndex);
    ToFoundHits sink(request, found);
    const SearchOutcome outcome = runSearch(run, sink, StopToken([&stop] { return stop.load(); }));
    // Reported before the rethrow below, so a failed run still delivers its counts.
    found.passedOver({.unreadable = outcome.skippedDirectories + outcome.skippedFiles,
                      .binary = outcome.binaryFiles,
                      .firstUnreadable = outcome.firstSkippedFiles,
                      .leftOut = outcome.leftOut});
    if (outcome.end == SearchOutcome::End::Failed && outcome.error)
        std::rethrow_exception(outcome.error);
}

} // namespace

BackgroundSearch::Run desktopRun(const DesktopRequest& request)
{
    // The request is captured by value, because the worker may run after the caller's own is gone.
    return [request](FoundHits& found, const std::atomic<bool>& stop) { runRequest(request, found, stop); };
}

} // namespace merivand
