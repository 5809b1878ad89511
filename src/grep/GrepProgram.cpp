/*
 * Runs one command from its arguments to its exit status. The arguments are parsed first; help,
 * version and faults are answered at once, and only a search goes on to set the code page and hand
 * the options, with a printer made from them, to the replacing or the plain search.
 */
#include "grep/GrepProgram.h"

#include "grep/GrepOptions.h"
#include "grep/GrepReplace.h"
#include "grep/GrepStreams.h"
#include "grep/HitPrinter.h"
#include "platform/CodePage.h"
#include "scan/PatternMatcher.h"

#include <sys/stat.h>

namespace merivand {

namespace {

constexpr int kFound = 0;
constexpr int kNotFound = 1;
constexpr int kTrouble = 2;

// Whether more than one file may be searched (more than one PATH, or a
// directory among them): then hits carry their file names.
bool searchesSeveral(const std::vector<std::string>& paths)
{
    // stat follows links, so a link to a directory counts as one. A single path that cannot be
    // examined counts as one file.
    struct stat status {};
    return paths.size() != 1 || (::stat(paths.front().c_str(), &status) == 0 && S_ISDIR(status.st_mode));
}

HitPrinter printerFor(const GrepOptions& options, const GrepTerminal& terminal)
{
    HitPrinter::Style style;
    style.output = options.output;
    // JSON output is left uncoloured even with --color=always.
    style.colour = options.output != GrepOptions::Output::Json
        && (options.colour == GrepOptions::Colour::Always
            || (options.colour == GrepOptions::Colour::Auto && terminal.outputIsTerminal));
    style.withFileName = options.withFileName.value_or(searchesSeveral(options.paths.empty()
            ? std::vector<std::string>{"."} : options.paths));
    return HitPrinter(style);
}

} // namespace

int runGrep(const std::vector<std::string>& arguments, GrepStreams& streams, const GrepTerminal& terminal)
{
    const GrepOptions options = parseGrepOptions(arguments);
    switch (options.action) {
    case GrepOptions::Action::Help:
        streams.out(grepHelpText());
        return kFound;
    case GrepOptions::Action::Version:
        streams.out(grepVersionText());
        return kFound;
    case GrepOptions::Action::Fault:
        streams.err("merivand-grep: " + options.fault + "\nTry 'merivand-grep --help' for more information.\n");
        return kTrouble;
    case GrepOptions::Action::Search:
        break;
    }
    setActiveCodePage(CodePage::Utf8);
    try {
        // The printer is a temporary that lives until the call returns, which suffices for the
        // reference replaceInFiles keeps during its run.
        const GrepOutcome outcome = options.replacement
            ? replaceInFiles(options, printerFor(options, terminal), streams)
            : searchFiles(options, printerFor(options, terminal), streams, terminal.output);
        // Trouble outranks a hit: a run that found lines but failed on one file returns 2.
        return outcome.failed ? kTrouble : outcome.found ? kFound : kNotFound;
    } catch (const PatternError& error) {
        streams.err("merivand-grep: " + error.message() + "\n");
        return kTrouble;
    }
}

} // namespace merivand
