#pragma once

#include "run/RunSearch.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace merivand::test {

// Everything a run hands its sink, as text: each hit with its file, line
// number, offset, bytes and spans in the run's order; the files passed over
// (sorted: several threads tell them) and the outcome's counts.  Two runs
// that give the same transcript gave their front ends the same result.
class TranscriptSink : public EachHitSink {
public:
    void hit(const SearchedFile& file, const Hit& hit) override
    {
        text += std::string(file.path) + ":" + std::to_string(hit.lineNumber) + "@" + std::to_string(hit.lineOffset)
            + ":" + std::string(hit.line) + " [";
        for (const MatchSpan& span : hit.spans)
            text += std::to_string(span.begin) + "-" + std::to_string(span.end) + " ";
        text += "]\n";
    }
    void passedOver(const SearchedFile& file, PassedOver why) override
    {
        const std::lock_guard held(guard_);
        passed.push_back(std::string(file.path) + (why == PassedOver::Binary ? " binary" : " unreadable"));
    }

    std::string text;
    std::vector<std::string> passed;

private:
    std::mutex guard_;
};

inline std::string transcriptOf(const SearchRequest& request)
{
    TranscriptSink sink;
    const SearchOutcome outcome = runSearch(request, sink);
    std::sort(sink.passed.begin(), sink.passed.end());
    std::string text = sink.text;
    for (const std::string& passed : sink.passed)
        text += "passed over " + passed + "\n";
    text += "end " + std::to_string(static_cast<int>(outcome.end)) + " files " + std::to_string(outcome.filesSearched)
        + " hits " + std::to_string(outcome.hits) + " skipped " + std::to_string(outcome.skippedFiles) + "/"
        + std::to_string(outcome.skippedDirectories) + " binary " + std::to_string(outcome.binaryFiles) + "\n";
    for (const std::string& skipped : outcome.firstSkippedFiles)
        text += "skipped " + skipped + "\n";
    return text;
}

} // namespace merivand::test
