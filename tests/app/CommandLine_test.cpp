/*
 * Feeds tables of argument lists to the command-line parser and compares the action, settings
 * file, directory and fault text that come back. The lists hold no program name, so an empty one
 * is a plain run. Bare words are refused unless the caller passes a directory test, which then
 * lets one through. Further tests cover the help and version texts, the host's directory check,
 * and a separate lookup that still finds the settings file in a line the parser refuses.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace merivand {
namespace {

using Action = CommandLine::Action;
using Arguments = std::vector<std::string>;

TEST(CommandLine, ReadsTheSettingsFileHelpAndVersion)
{
    struct Case {
        Arguments arguments;
        Action action;
        std::optional<std::string> settingsFile;
    };
    const Case cases[] = {
        {{}, Action::Run, std::nullopt},
        {{"--settings", "/x/my.INI"}, Action::Run, "/x/my.INI"},
        {{"--settings=rel/my.INI"}, Action::Run, "rel/my.INI"},
        // FILE is taken as it stands, even when it looks like an option.
        {{"--settings", "--help"}, Action::Run, "--help"},
        {{"--help"}, Action::Help, std::nullopt},
        {{"-h"}, Action::Help, std::nullopt},
        {{"--version"}, Action::Version, std::nullopt},
        // The first of --help and --version wins over what follows it.
        {{"--settings", "a", "--version", "--bogus"}, Action::Version, std::nullopt},
        {{"--help", "--version"}, Action::Help, std::nullopt},
    };
    for (const Case& c : cases) {
        // Every case runs through the same expectations, so the trace is what tells which argument
        // list failed.
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.settingsFile, c.settingsFile);
        // Stopping early must leave no fault behind either: the "--bogus" after "--version" is
        // never reported.
        EXPECT_EQ(line.fault, "");
    }
}

// --error TEXT asks for the error box with TEXT, whatever follows it.
TEST(CommandLine, ErrorTakesTheTextToShow)
{
    // The second list ends in an unknown option. Were parsing to go on past the text, the action
    // would become Fault and the message "unknown option --bogus".
    for (const Arguments& arguments : {Arguments{"--error", "no settings: Not a directory"},
                                       Arguments{"--error", "no settings: Not a directory", "--bogus"}}) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const CommandLine line = parseCommandLine(arguments);
        EXPECT_EQ(line.action, Action::ShowError);
        // The text travels in the same field as a parser fault, so only the action tells the two
        // apart.
        EXPECT_EQ(line.fault, "no settings: Not a directory");
    }
}

TEST(CommandLine, NamesWhatIsWrong)
{
    struct Case {
        Arguments arguments;
        const char* fault;
    };
    // An empty FILE or TEXT counts as a missing one, with "=" or as an argument of its own. In the
    // case with "a" and "b", "a" is taken as the settings file and only "b" is left over to be
    // refused.
    const Case cases[] = {
        {{"--settings"}, "--settings needs a FILE"},
        {{"--settings="}, "--settings needs a FILE"},
        {{"--settings", ""}, "--settings needs a FILE"},
        {{"--settings", "a", "--settings", "b"}, "--settings given twice"},
        {{"--verbose"}, "unknown option --verbose"},
        {{"-"}, "unknown option -"},
        {{"file.txt"}, "unexpected argument file.txt"},
        {{"--settings", "a", "b"}, "unexpected argument b"},
        {{"--error"}, "--error needs a TEXT"},
        {{"--error", ""}, "--error needs a TEXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.action, Action::Fault);
        EXPECT_EQ(line.fault, c.fault);
        // A settings file read before the fault is dropped: "--settings a --settings b" does not
        // hand back "a".
        EXPECT_FALSE(line.settingsFile.has_value());
    }
}

TEST(CommandLine, TakesOneDirectoryToOpenIn)
{
    // Stands in for the disk, so the paths in the cases need not exist. "rel dir" also shows that
    // an argument with a space stays in one piece.
    const auto isDirectory = [](const std::string& path) { return path == "/docs" || path == "rel dir"; };
    struct Case {
        Arguments arguments;
        Action action;
        std::optional<std::string> directory;
        std::optional<std::string> settingsFile;
        const char* fault;
    };
    // In the case with two directories both pass the test; the second is refused because one is
    // already taken, and the first is not handed back with the fault.
    const Case cases[] = {
        {{"/docs"}, Action::Run, "/docs", std::nullopt, ""},
        {{"rel dir", "--settings", "/x/my.INI"}, Action::Run, "rel dir", "/x/my.INI", ""},
        {{"--settings=/x/my.INI", "/docs"}, Action::Run, "/docs", "/x/my.INI", ""},
        // Anything that is not a directory, and a second directory, are
        // still refused.
        {{"/docs", "rel dir"}, Action::Fault, std::nullopt, std::nullopt, "unexpected argument rel dir"},
        {{"/docs/a.txt"}, Action::Fault, std::nullopt, std::nullopt, "unexpected argument /docs/a.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CommandLine line = parseCommandLine(c.arguments, isDirectory);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.directory, c.directory);
        EXPECT_EQ(line.settingsFile, c.settingsFile);
        EXPECT_EQ(line.fault, c.fault);
    }
    // The host's own test: directories, links to them, nothing else.
    EXPECT_TRUE(isHostDirectory("/usr/include"));
    // These three hold even where the header is not installed, whereas the check before them needs
    // /usr/include on the machine running the test.
    EXPECT_FALSE(isHostDirectory("/usr/include/stdio.h"));
    EXPECT_FALSE(isHostDirectory(""));
    EXPECT_FALSE(isHostDirectory("/nonexistent"));
}

TEST(CommandLine, HelpNamesEveryOptionAndVersionTheNumber)
{
    const std::string help = helpText("merivand");
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // beginning of the text and leaves the rest free.
    EXPECT_EQ(help.rfind("Usage: merivand [--settings FILE]\n", 0), 0u) << help;
    // The line break and two spaces put in front tie each option to the start of its own line; the
    // "--settings FILE" inside the usage line does not satisfy it.
    for (const char* option : {"DIR", "--settings FILE", "--help", "--version"})
        EXPECT_NE(help.find(std::string("\n  ") + option), std::string::npos) << option;
    // The macro must be a string literal, since it is joined to its neighbours as adjacent
    // literals.
    EXPECT_EQ(versionText(), "Merivand " MERIVAND_TEST_VERSION "\n");
}

} // namespace
} // namespace merivand

namespace merivand {
namespace {

// Uses namedSettingsFile instead of the parser, which gives no settings file for a faulty line.
// The stray words before or after the option are passed over here, while an option with a missing
// or empty FILE still names nothing.
TEST(CommandLine, TheSettingsFileNamedIsFoundInAFaultyLineToo)
{
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> named;
    } cases[] = {
        {{}, std::nullopt},
        {{"--settings", "/a.INI", "not a dir", "more"}, "/a.INI"},
        {{"bad", "--settings=/b.INI"}, "/b.INI"},
        {{"--settings"}, std::nullopt},
        {{"--settings="}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.size());
        EXPECT_EQ(namedSettingsFile(c.arguments), c.named);
    }
}

} // namespace
} // namespace merivand
