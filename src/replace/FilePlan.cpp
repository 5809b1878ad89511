/*
 * Scans an open file once and collects what a replace would change in it, without writing
 * anything. planFile hands the scanner a reading function and a PlanningSink, and both fill the
 * same FilePlan through references.
 */
#include "replace/FilePlan.h"

#include "platform/ReadSome.h"
#include "scan/FileScanner.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {

namespace {

class PlanningSink : public HitSink {
public:
    PlanningSink(FilePlan& plan, const ReplacementFor& replacement) : plan_(plan), replacement_(replacement) {}

    bool hit(const Hit& hit) override
    {
        PlannedLine line{hit.lineNumber, std::string(hit.line), {}, {}};
        std::size_t copied = 0;
        for (const MatchSpan& span : hit.spans) {
            std::string text = replacement_(hit.line, span);
            // With the line "one two", span [4, 7) and text "three", this copies "one ", records
            // [4, 9) in `replaced` and sets `copied` to 7. Spans must be ascending and must not
            // overlap, since the subtraction is unsigned.
            line.after.append(hit.line.substr(copied, span.begin - copied));
            line.replaced.push_back(MatchSpan{line.after.size(), line.after.size() + text.size()});
            line.after.append(text);
            copied = span.end;
            plan_.edits.push_back(LineEdit{hit.lineNumber, span.begin, span.end, std::move(text), line.before});
        }
        line.after.append(hit.line.substr(copied));
        plan_.lines.push_back(std::move(line));
        return true;
    }

private:
    FilePlan& plan_;
    const ReplacementFor& replacement_;
};

} // namespace

FilePlan planFile(int fd, FileScanner& scanner, const ReplacementFor& replacement)
{
    FilePlan plan;
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        plan.error = errno;
        return plan;
    }
    // Taken before the first read, so a write during the scan makes the later comparison fail.
    plan.identity = FileIdentity::of(status);
    const auto read = [&](char* into, std::size_t size) -> std::size_t {
        const ssize_t got = readSome(fd, into, size);
        // The scanner sees a failed read as the end of the file; `error` tells the two apart
        // afterwards.
        if (got < 0) {
            plan.error = errno;
            return 0;
        }
        return static_cast<std::size_t>(got);
    };
    PlanningSink sink(plan, replacement);
    plan.binary = scanner.scan(read, sink) == FileScanner::Outcome::Binary;
    if (plan.binary || plan.error != 0) {
        plan.edits.clear();
        plan.lines.clear();
    }
    return plan;
}

} // namespace merivand
