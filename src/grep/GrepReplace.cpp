#include "grep/GrepReplace.h"

#include "exclude/LeaveOut.h"
#include "exclude/LeftOutCount.h"
#include "grep/GrepSearch.h"
#include "grep/GrepStreams.h"
#include "run/OperandWalk.h"
#include "grep/HitPrinter.h"
#include "replace/FilePlan.h"
#include "replace/FileRewrite.h"
#include "replace/LeftOvers.h"
#include "replace/ReplacementTemplate.h"
#include "scan/FileScanner.h"
#include "scan/FoldedPattern.h"
#include "scan/PatternMatcher.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace merivand {

namespace {

// The text each match is replaced by: the template, its groups found by
// matching the hit line again from the match on.
class Replacement {
public:
    explicit Replacement(const GrepOptions& options)
        : template_(*options.replacement, options.fixedString)
    {
        if (template_.namesGroups())
            matcher_ = std::make_unique<PatternMatcher>(
                searchedPattern(options.pattern, !options.ignoreCase, grepRules(options)), !options.ignoreCase,
                options.wholeWord, TextEncoding::Utf8);
    }

    std::string operator()(std::string_view line, const MatchSpan& match) const
    {
        const bool matched = matcher_ && matcher_->find(line, match.begin) == match;
        return template_.expand([&](const ReplacementTemplate::Group& group) {
            const int* number = std::get_if<int>(&group);
            const std::optional<MatchSpan> span = !matched ? std::nullopt
                : matcher_->group(number ? *number : matcher_->groupNumber(std::get<std::string>(group)));
            return span ? std::string(line.substr(span->begin, span->end - span->begin)) : std::string();
        });
    }

private:
    ReplacementTemplate template_;
    std::unique_ptr<PatternMatcher> matcher_;
};

// The folder a file is written in, held open, and its name there.
struct Place {
    int directoryFd = -1;
    bool owned = false;
    std::string name;
    ~Place()
    {
        if (owned && directoryFd >= 0)
            ::close(directoryFd);
    }
};

void placeOf(const OperandWalk::File& file, Place& place)
{
    if (file.directory) {
        place.directoryFd = file.directory->fd();
        place.name = file.name;
        return;
    }
    const std::size_t slash = file.path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.path.substr(0, slash);
    place.name = slash == std::string::npos ? file.path : file.path.substr(slash + 1);
    place.directoryFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    place.owned = true;
}

class ReplaceRun {
public:
    ReplaceRun(const GrepOptions& options, const HitPrinter& printer, GrepStreams& streams)
        : options_(options), printer_(printer), streams_(streams), replacement_(options),
          scanner_(options.pattern, !options.ignoreCase, grepRules(options), LineScanner::kDefaultBlockSize,
              HandOn::WholeLines),
          leaveOut_(LeaveOut::forRules(options.leaveOut)),
          walk_(options.paths, options.followLinks, leaveOut_.get(), options.walksHidden())
    {
    }

    GrepOutcome run()
    {
        while (std::optional<OperandWalk::File> file = walk_.next())
            replaceIn(*file);
        if (leaveOut_ && leaveOut_->count().any())
            streams_.err("merivand-grep: " + leftOutLine(leaveOut_->count()) + "\n");
        return outcome_;
    }

private:
    void report(const std::string& message)
    {
        streams_.err("merivand-grep: " + message + "\n");
        outcome_.failed = true;
    }

    void replaceIn(const OperandWalk::File& file);
    void print(const std::string& path, const FilePlan& plan);

    const GrepOptions& options_;
    const HitPrinter& printer_;
    GrepStreams& streams_;
    const Replacement replacement_;
    FileScanner scanner_;
    const std::unique_ptr<LeaveOut> leaveOut_;
    OperandWalk walk_;
    GrepOutcome outcome_;
    // The walked directory whose left-over temporaries are removed already.
    std::shared_ptr<const OpenDirectory> cleaned_;
};

void ReplaceRun::replaceIn(const OperandWalk::File& file)
{
    if (file.opening.way == FileOpening::Way::Loop) {
        streams_.err("merivand-grep: " + file.path + ": warning: recursive directory loop\n");
        return;
    }
    Place place;
    placeOf(file, place);
    const int fd = openOperandFile(file.opening, file.path, file.name, place.directoryFd, options_.followLinks);
    if (fd < 0) {
        if (errno != ENOENT || !file.directory)
            report(file.path + ": " + std::strerror(errno));
        return;
    }
    const FilePlan plan = planFile(fd, scanner_, std::cref(replacement_));
    ::close(fd);
    if (plan.error != 0)
        report(file.path + ": " + std::strerror(plan.error));
    if (plan.lines.empty())
        return;
    outcome_.found = true;
    if (!options_.inPlace)
        return print(file.path, plan);
    const bool standardInput = file.opening.way == FileOpening::Way::StandardInput;
    if (standardInput || place.directoryFd < 0)
        return report(file.path + ": not written: " + (standardInput ? "standard input" : std::strerror(errno)));
    if (file.directory && file.directory != cleaned_) {
        removeLeftOvers(place.directoryFd);
        cleaned_ = file.directory;
    }
    const RewriteOutcome written = rewriteFile(place.directoryFd, place.name, plan.identity, plan.edits,
        RewriteOptions{options_.backupSuffix, FileEncoding::Utf8, !file.directory});
    if (!written.written())
        report(file.path + ": " + outcomeText(written));
}

void ReplaceRun::print(const std::string& path, const FilePlan& plan)
{
    std::string out;
    FileTally tally;
    printer_.begin(out, path);
    for (const PlannedLine& line : plan.lines) {
        printer_.hit(out, path, Hit{line.lineNumber, 0, line.after, HitSpanList(line.replaced)});
        ++tally.lines;
        tally.matches += line.replaced.size();
    }
    printer_.end(out, path, tally);
    streams_.out(out);
}

} // namespace

GrepOutcome replaceInFiles(const GrepOptions& options, const HitPrinter& printer, GrepStreams& streams)
{
    return ReplaceRun(options, printer, streams).run();
}

} // namespace merivand
