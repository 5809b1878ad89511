#include "app/CommandLine.h"

#include <string_view>

namespace merivand {

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    const auto fault = [](std::string text) {
        return CommandLine{CommandLine::Action::Fault, std::nullopt, std::move(text)};
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h")
            return {CommandLine::Action::Help, std::nullopt, {}};
        if (argument == "--version")
            return {CommandLine::Action::Version, std::nullopt, {}};
        if (argument == "--error") {
            if (i + 1 == arguments.size() || arguments[i + 1].empty())
                return fault("--error needs a TEXT");
            return {CommandLine::Action::ShowError, std::nullopt, arguments[i + 1]};
        }
        std::optional<std::string> file;
        if (argument == "--settings") {
            if (i + 1 == arguments.size())
                return fault("--settings needs a FILE");
            file = arguments[++i];
        } else if (argument.starts_with("--settings=")) {
            file = std::string(argument.substr(std::string_view("--settings=").size()));
        } else if (argument.starts_with("-")) {
            return fault("unknown option " + std::string(argument));
        } else {
            return fault("unexpected argument " + std::string(argument));
        }
        if (line.settingsFile)
            return fault("--settings given twice");
        if (file->empty())
            return fault("--settings needs a FILE");
        line.settingsFile = std::move(file);
    }
    return line;
}

std::string helpText(const std::string& programName)
{
    return "Usage: " + programName + " [--settings FILE]\n"
           "Searches the files of one directory for a string, line by line.\n"
           "\n"
           "  --settings FILE  read the settings from FILE instead of the .INI\n"
           "                   file beside the program\n"
           "  --error TEXT     show TEXT in the error box and exit with status 1\n"
           "  --help           show this help and exit\n"
           "  --version        show the version and exit\n";
}

std::string versionText()
{
    return "Merivand " MERIVAND_VERSION "\n";
}

} // namespace merivand
