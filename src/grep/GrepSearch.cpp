#include "grep/GrepSearch.h"

#include "index/TreeIndex.h"

#include "exclude/LeftOutCount.h"
#include "grep/GrepSink.h"
#include "grep/GrepStreams.h"
#include "grep/HitPrinter.h"
#include "index/TreeIndex.h"
#include "platform/Errors.h"
#include "platform/ProcessLimits.h"
#include "run/RunSearch.h"
#include "scan/FoldedPattern.h"
#include "scan/PatternMatcher.h"
#include "scan/TextRules.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <thread>

namespace merivand {

namespace {

unsigned threadsOf(const GrepOptions& options)
{
    return options.threads > 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
}

// `text` as a pattern that matches it literally.
std::string literalPattern(std::string_view text)
{
    static constexpr std::string_view kSpecial = "\\^$.|?*+()[]{}";
    std::string pattern;
    for (const char c : text) {
        if (kSpecial.find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// A plain string that the literal search does not take (an empty one,
// which every line holds, or one longer than the 255 bytes it compares) is
// searched as the pattern that matches it.
GrepOptions searchedAs(GrepOptions options)
{
    if (options.fixedString && (options.pattern.empty() || options.pattern.size() > kLineMax)) {
        options.pattern = literalPattern(options.pattern);
        options.fixedString = false;
    }
    return options;
}

} // namespace

// Linux text: any line end, whole lines, whole characters, each file in
// its own encoding, binary files passed over, text in UTF-8.
SearchRules grepRules(const GrepOptions& options)
{
    SearchRules rules = SearchRules::linuxText();
    rules.regex = !options.fixedString;
    rules.wholeWord = options.wholeWord;
    rules.foldWidth = options.foldWidth;
    rules.foldKana = options.foldKana;
    return rules;
}

namespace {

// The run of merivand-grep: its PATHs, its rules, whole lines, each file's
// scan ending at its first hit with -l.
SearchRequest requestOf(const GrepOptions& options, OutputIdentity output)
{
    SearchRequest request;
    request.operands = SearchOperands{options.paths, options.followLinks, options.walksHidden()};
    request.searchString = options.pattern;
    request.caseSensitive = !options.ignoreCase;
    request.rules = grepRules(options);
    request.rules.leaveOut = options.leaveOut;
    request.handOn = HandOn::WholeLines;
    request.firstHitOnly = options.output == GrepOptions::Output::FilesWithMatches;
    request.threads = threadsOf(options);
    if (output)
        request.passOver = {{output->first, output->second}};
    return request;
}

// An error that ended the run is told as the others are; an invalid
// pattern is the caller's to tell.
void tellFailure(const std::exception_ptr& error, GrepStreams& streams)
{
    try {
        std::rethrow_exception(error);
    } catch (const PatternError&) {
        throw;
    } catch (const ProgramError& failure) {
        streams.err("merivand-grep: " + failure.message() + "\n");
    } catch (const std::exception& failure) {
        streams.err(std::string("merivand-grep: ") + failure.what() + "\n");
    }
}

} // namespace

GrepOutcome searchFiles(const GrepOptions& options, const HitPrinter& printer, GrepStreams& streams,
    OutputIdentity output)
{
    const GrepOptions searched = searchedAs(options);
    // An invalid pattern is reported before anything is searched.
    if (!searched.fixedString)
        PatternMatcher(searchedPattern(searched.pattern, !searched.ignoreCase, grepRules(searched)),
            !searched.ignoreCase, searched.wholeWord, FileEncoding::Utf8);
    SearchRequest request = requestOf(searched, output);
    std::optional<TreeIndex> index;
    if (searched.index)
        request.index = &index.emplace();
    // While the process has one thread: growing the table later makes
    // every thread wait.
    growDescriptorTable(openFilesOfARun(request.threads));
    GrepSink sink(printer, streams, searched.output == GrepOptions::Output::Json);
    const auto start = std::chrono::steady_clock::now();
    const SearchOutcome outcome = runSearch(request, sink);
    GrepOutcome result = sink.outcome();
    if (outcome.end == SearchOutcome::End::Failed) {
        tellFailure(outcome.error, streams);
        result.failed = true;
    }
    std::string summary;
    printer.summary(summary, sink.tally(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()));
    if (!summary.empty())
        streams.out(summary);
    // Whatever the output, the person sees that something was left out.
    if (outcome.leftOut.any())
        streams.err("merivand-grep: " + leftOutLine(outcome.leftOut) + "\n");
    return result;
}

} // namespace merivand
