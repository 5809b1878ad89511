/*
 * Turns the argument list into one CommandLine, scanning from left to right and returning at the
 * first argument that settles the outcome, so a fault ahead of --help hides the help.
 * parseCommandLine touches the disk only through isDirectory, by default isHostDirectory.
 * namedSettingsFile scans the same list on its own, so it can still give an answer where parsing
 * ended in a fault.
 */
#include "app/CommandLine.h"

#include <string_view>

#include <sys/stat.h>

namespace merivand {

bool isHostDirectory(const std::string& path)
{
    struct stat status {};
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments,
                             const std::function<bool(const std::string&)>& isDirectory)
{
    CommandLine line;
    const auto fault = [](std::string text) {
        return CommandLine{CommandLine::Action::Fault, std::nullopt, std::nullopt, std::move(text)};
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h")
            return {CommandLine::Action::Help, std::nullopt, std::nullopt, {}};
        if (argument == "--version")
            return {CommandLine::Action::Version, std::nullopt, std::nullopt, {}};
        if (argument == "--error") {
            if (i + 1 == arguments.size() || arguments[i + 1].empty())
                return fault("--error needs a TEXT");
            return {CommandLine::Action::ShowError, std::nullopt, std::nullopt, arguments[i + 1]};
        }
        std::optional<std::string> file;
        if (argument == "--settings") {
            if (i + 1 == arguments.size())
                return fault("--settings needs a FILE");
            // The step past FILE keeps it from being read as an argument of its own: right after
            // --settings, even --help is taken as a file name.
            file = arguments[++i];
        } else if (argument.starts_with("--settings=")) {
            file = std::string(argument.substr(std::string_view("--settings=").size()));
        } else if (argument.starts_with("-")) {
            return fault("unknown option " + std::string(argument));
        } else if (!line.directory && isDirectory(arguments[i])) {
            // A second directory fails the test above and ends as an unexpected argument. One
            // whose name starts with - has to be given as ./-name, since the option test comes
            // first.
            line.directory = arguments[i];
            continue;
        } else {
            return fault("unexpected argument " + std::string(argument));
        }
        // Both spellings meet here. The repeat is tested first, so --settings a --settings= is
        // reported as given twice, not as a missing FILE.
        if (line.settingsFile)
            return fault("--settings given twice");
        if (file->empty())
            return fault("--settings needs a FILE");
        line.settingsFile = std::move(file);
    }
    return line;
}

std::optional<std::string> namedSettingsFile(const std::vector<std::string>& arguments)
{
    // Unlike the parser, this loop skips no values: in --error --settings=x, the text of --error
    // names the file x. An empty FILE is passed over, so --settings= --settings=b gives b.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--settings" && i + 1 < arguments.size() && !arguments[i + 1].empty())
            return arguments[i + 1];
        if (argument.starts_with("--settings=") && argument.size() > std::string_view("--settings=").size())
            return std::string(argument.substr(std::string_view("--settings=").size()));
    }
    return std::nullopt;
}

std::string helpText(const std::string& programName)
{
    return "Usage: " + programName + " [--settings FILE]\n"
           "       " + programName + " [--settings FILE] DIR\n"
           "Searches the files of one directory for a string, line by line.\n"
           "\n"
           "  DIR              open the search window in DIR\n"
           "  --settings FILE  read the settings from FILE instead of the .INI\n"
           "                   file beside the program\n"
           "  --error TEXT     show TEXT in the error box and exit with status 1\n"
           "  --help           show this help and exit\n"
           "  --version        show the version and exit\n";
}

std::string versionText()
{
    // Adjacent literals are joined at compile time, so MERIVAND_VERSION has to expand to a string
    // literal.
    return "Merivand " MERIVAND_VERSION "\n";
}

} // namespace merivand
