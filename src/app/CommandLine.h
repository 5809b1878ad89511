#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace merivand {

// What the command line asks for.  With no argument the program runs with
// the settings file beside its executable.
struct CommandLine {
    enum class Action { Run, Help, Version, Fault, ShowError };
    Action action = Action::Run;
    // --settings FILE (or --settings=FILE): the settings file, as given.
    std::optional<std::string> settingsFile;
    // DIR: the directory the search window opens in, as given.
    std::optional<std::string> directory;
    // For Fault: what was wrong, one line.  For ShowError: the text of
    // --error TEXT, to be shown in the error box (how the installed
    // launcher reports a first start that failed, when no terminal may be
    // there to see it).
    std::string fault;
};

// Whether `path` (host encoding) names a directory, links followed.
bool isHostDirectory(const std::string& path);

// Reads the arguments after the program's name.  --help and --version win
// over everything after them, --error TEXT over what follows it; one
// argument that `isDirectory` accepts is the directory to open in; an
// unknown option, a second --settings, a missing or empty FILE, a second
// directory and any other argument are faults.
CommandLine parseCommandLine(const std::vector<std::string>& arguments,
                             const std::function<bool(const std::string&)>& isDirectory = isHostDirectory);

// The settings file that --settings FILE (or --settings=FILE) names among
// `arguments`, the first one, whatever else they hold (a faulty command
// line too); nothing when none does.  A faulty command line is shown by the
// way these settings ask for ([View] Desktop: in the error box).
std::optional<std::string> namedSettingsFile(const std::vector<std::string>& arguments);

// The text of --help and of --version, each ending in a line end.
std::string helpText(const std::string& programName);
std::string versionText();

} // namespace merivand
