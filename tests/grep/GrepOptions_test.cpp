// The command line of merivand-grep, read into its options.
#include "grep/GrepOptions.h"

#include <gtest/gtest.h>

namespace merivand {
namespace {

using Output = GrepOptions::Output;
using Colour = GrepOptions::Colour;

// The options as one line of text, for tables.
std::string described(const GrepOptions& o)
{
    // F or E is written for each result, while the other marks appear only when their option is
    // set. A plain search for foo gives "pattern=foo E", and options that leave no mark, such as
    // -r and -n, cannot be told from their absence here.
    std::string text = "pattern=" + o.pattern;
    text += o.fixedString ? " F" : " E";
    if (o.ignoreCase)
        text += " i";
    if (o.wholeWord)
        text += " w";
    if (o.followLinks)
        text += " R";
    // Three states: nothing is added when neither option was given, "H" when the value is true and
    // "h" when it is false. The row with -h and then -H expects "H", so the later option wins.
    if (o.withFileName)
        text += *o.withFileName ? " H" : " h";
    // Any other output adds nothing. For -l followed by -c the table expects " count", one output
    // and not both.
    text += o.output == Output::Count ? " count" : o.output == Output::FilesWithMatches ? " files"
        : o.output == Output::Json ? " json" : "";
    // Only always and never leave a mark, so a bare --color reads the same as no colour option at
    // all.
    text += o.colour == Colour::Always ? " colour" : o.colour == Colour::Never ? " plain" : "";
    // Zero stands for no --threads given. It cannot come from the command line, since the parser
    // refuses 0 as a value.
    if (o.threads)
        text += " threads=" + std::to_string(o.threads);
    // Each path gets its own brackets, so the text shows both the order of the paths and where one
    // ends and the next begins.
    for (const std::string& path : o.paths)
        text += " [" + path + "]";
    return text;
}

// Each row is parsed and compared as one line of text, so an option that wrongly sets something
// else fails as well, provided described() prints it.
TEST(GrepOptions, ReadsWhatGrepAndRipgrepUsersType)
{
    // The rows with -e pin down how a value is taken: attached in -e-x-, or as the next word even
    // when that begins with a dash, and at the end of a cluster too: in -ie -x the i is an option
    // and -x the pattern. After -- nothing is an option, so -x becomes the pattern and -d a path.
    const struct {
        std::vector<std::string> arguments;
        std::string expected;
    } cases[] = {
        {{"foo"}, "pattern=foo E"},
        {{"foo", "a", "b"}, "pattern=foo E [a] [b]"},
        {{"-F", "a.b", "dir"}, "pattern=a.b F [dir]"},
        {{"-F", "-E", "a.b"}, "pattern=a.b E"},
        {{"-Fiw", "x"}, "pattern=x F i w"},
        {{"-rni", "x"}, "pattern=x E i"},
        {{"-e", "-x-", "d"}, "pattern=-x- E [d]"},
        {{"-e-x-", "d"}, "pattern=-x- E [d]"},
        {{"-ie", "-x"}, "pattern=-x E i"},
        {{"--regexp=-x", "d"}, "pattern=-x E [d]"},
        {{"--regexp", "-x"}, "pattern=-x E"},
        {{"--", "-x", "-d"}, "pattern=-x E [-d]"},
        {{"x", "-i", "d"}, "pattern=x E i [d]"},
        {{"-l", "x"}, "pattern=x E files"},
        {{"-c", "x"}, "pattern=x E count"},
        {{"-l", "-c", "x"}, "pattern=x E count"},
        {{"-h", "x"}, "pattern=x E h"},
        {{"-h", "-H", "x"}, "pattern=x E H"},
        {{"-R", "x"}, "pattern=x E R"},
        {{"--color", "x"}, "pattern=x E"},
        {{"--color=always", "x"}, "pattern=x E colour"},
        {{"--colour=never", "x"}, "pattern=x E plain"},
        {{"--threads", "3", "x"}, "pattern=x E threads=3"},
        {{"--threads=12", "x"}, "pattern=x E threads=12"},
        {{"--json", "x"}, "pattern=x E json"},
        {{"--fixed-strings", "--ignore-case", "--word-regexp", "--with-filename", "x"}, "pattern=x F i w H"},
        {{"--count", "--no-filename", "--dereference-recursive", "--recursive", "--line-number", "x"},
            "pattern=x E R h count"},
        {{"--files-with-matches", "--extended-regexp", "x"}, "pattern=x E files"},
        {{"x", "-"}, "pattern=x E [-]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const GrepOptions options = parseGrepOptions(c.arguments);
        // A refused row ends the whole test here and shows the parser's fault, since the other
        // fields of a refused command line say nothing useful.
        ASSERT_EQ(options.action, GrepOptions::Action::Search) << options.fault;
        EXPECT_EQ(described(options), c.expected);
    }
}

// The fault's text is compared whole, so rewording a message in the parser means changing its row
// here.
TEST(GrepOptions, RefusesWhatItCannotDo)
{
    // In -iq the i is accepted and only -q is named, so a cluster is judged letter by letter. The
    // --json conflict is tried with --json first and with it last, and both orders must give the
    // same words.
    const struct {
        std::vector<std::string> arguments;
        std::string fault;
    } cases[] = {
        {{}, "no PATTERN given"},
        {{"-i"}, "no PATTERN given"},
        {{"-x", "p"}, "unknown option -x"},
        {{"-iq", "p"}, "unknown option -q"},
        {{"--frobnicate", "p"}, "unknown option --frobnicate"},
        {{"-e"}, "-e needs a value"},
        {{"--threads"}, "--threads needs a value"},
        {{"--threads", "0", "p"}, "--threads takes a number from 1 to 1024, not '0'"},
        {{"--threads=2x", "p"}, "--threads takes a number from 1 to 1024, not '2x'"},
        {{"--color=sometimes", "p"}, "--color takes auto, always or never, not 'sometimes'"},
        {{"--count=3", "p"}, "--count takes no value"},
        {{"-e", "a", "-e", "b"}, "only one PATTERN may be given"},
        {{"--json", "-c", "p"}, "--json cannot be used with -c or -l"},
        {{"-l", "--json", "p"}, "--json cannot be used with -c or -l"},
        {{"--in-place", "p"}, "--in-place and --backup need --replace"},
        {{"--replace", "x", "--backup", "p"}, "--backup needs --in-place"},
        {{"--replace", "x", "--in-place", "--backup=", "p"}, "--backup takes a suffix without '/'"},
        {{"--replace", "x", "--in-place", "--backup=a/b", "p"}, "--backup takes a suffix without '/'"},
        {{"--replace", "x", "-c", "p"}, "--replace cannot be used with -c, -l or --json"},
        {{"--replace"}, "--replace needs a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const GrepOptions options = parseGrepOptions(c.arguments);
        // Both checks let the loop go on, so one run shows every row that fails.
        EXPECT_EQ(options.action, GrepOptions::Action::Fault);
        EXPECT_EQ(options.fault, c.fault);
    }
}

TEST(GrepOptions, ReadsTheReplaceOptions)
{
    const GrepOptions plain = parseGrepOptions({"p", "--replace", "x"});
    EXPECT_EQ(plain.replacement, std::optional<std::string>("x"));
    EXPECT_FALSE(plain.inPlace);
    // An empty replacement is a value of its own, which deletes the matches. It must stay distinct
    // from no replacement, or --replace= would turn into a plain search.
    const GrepOptions empty = parseGrepOptions({"p", "--replace="});
    EXPECT_EQ(empty.replacement, std::optional<std::string>(""));
    const GrepOptions tilde = parseGrepOptions({"p", "--replace=y", "--in-place", "--backup"});
    EXPECT_EQ(tilde.action, GrepOptions::Action::Search);
    EXPECT_TRUE(tilde.inPlace);
    EXPECT_EQ(tilde.backupSuffix, std::optional<std::string>("~"));
    // The form with = takes whatever follows it as the suffix, without the guess that a separate
    // word needs.
    EXPECT_EQ(parseGrepOptions({"p", "--replace=y", "--in-place", "--backup=.orig"}).backupSuffix,
        std::optional<std::string>(".orig"));
}

// --backup SUFFIX: the next word is the suffix when it reads as one (it
// begins with "." or "~", holds no "/", is no folder's name); otherwise
// it is read as a PATTERN, PATH or option and the suffix is "~".
TEST(GrepOptions, TakesTheWordAfterBackupAsItsSuffixWhenItReadsAsOne)
{
    // The suffix has a column of its own because described() does not print it. In the row with
    // .git/x the word begins with a dot but holds a slash, so the suffix falls back to "~" and
    // .git/x turns up as a path.
    const struct {
        std::vector<std::string> arguments;
        std::string suffix;
        std::string expected;
    } cases[] = {
        {{"p", "--backup", ".bak", "d"}, ".bak", "pattern=p E [d]"},
        {{"--backup", "~", "p", "d"}, "~", "pattern=p E [d]"},
        {{"p", "--backup", ".orig~"}, ".orig~", "pattern=p E"},
        {{"p", "--backup", "~old"}, "~old", "pattern=p E"},
        {{"p", "--backup", "."}, "~", "pattern=p E [.]"},
        {{"p", "--backup", ".."}, "~", "pattern=p E [..]"},
        {{"p", "--backup", "./x"}, "~", "pattern=p E [./x]"},
        {{"p", "--backup", ".git/x"}, "~", "pattern=p E [.git/x]"},
        {{"p", "--backup", "/home/me"}, "~", "pattern=p E [/home/me]"},
        {{"--backup", "p", "d"}, "~", "pattern=p E [d]"},
        {{"p", "--backup", "-i", "d"}, "~", "pattern=p E i [d]"},
        {{"p", "--backup", "--", "-d"}, "~", "pattern=p E [-d]"},
        {{"p", "--backup=.x", ".y"}, ".x", "pattern=p E [.y]"},
        {{"p", "d", "--backup"}, "~", "pattern=p E [d]"},
    };
    for (const auto& c : cases) {
        // These two go in front of each row because the parser refuses --backup without
        // --in-place, and --in-place without --replace. The row's own words stay together behind
        // them, so the word after --backup is the one the row means.
        std::vector<std::string> arguments = {"--replace=y", "--in-place"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const GrepOptions options = parseGrepOptions(arguments);
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(options.action, GrepOptions::Action::Search) << options.fault;
        EXPECT_EQ(options.backupSuffix, std::optional<std::string>(c.suffix));
        EXPECT_EQ(described(options), c.expected);
    }
}

// Words are read from left to right: --help or --version ends the matter for what comes after, but
// a bad option before it is still a fault.
TEST(GrepOptions, HelpAndVersionWinOverWhatFollows)
{
    EXPECT_EQ(parseGrepOptions({"--help", "--frobnicate"}).action, GrepOptions::Action::Help);
    EXPECT_EQ(parseGrepOptions({"-i", "--version", "-x"}).action, GrepOptions::Action::Version);
    // Here -x comes first, so the fault wins over the help.
    EXPECT_EQ(parseGrepOptions({"-x", "--help"}).action, GrepOptions::Action::Fault);
    // The macro has to be a string literal, as it is joined to its neighbours at compile time.
    EXPECT_EQ(grepVersionText(), "merivand-grep " MERIVAND_TEST_VERSION "\n");
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the help begins with the usage line.
    EXPECT_EQ(grepHelpText().rfind("Usage: merivand-grep [OPTIONS] PATTERN [PATH...]\n", 0), 0u);
}

} // namespace
} // namespace merivand
