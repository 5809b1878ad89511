/*
 * Turns the argument list of the command line into one GrepOptions value. A reader walks the words
 * from left to right, sends each to the long or the short option code and sets aside the rest as
 * operands; a single cursor is shared, so an option that needs a value can take the next word. The
 * action field doubles as the stop signal: once it is no longer Search, because of help, version
 * or a fault, reading ends and the closing checks are skipped. Those checks wait until all words
 * are read, because they compare options that may come in either order.
 */
#include "grep/GrepOptions.h"

#include "exclude/ByteSize.h"
#include "exclude/DateBound.h"

#include <charconv>
#include <string_view>

namespace merivand {

namespace {

// The arguments read one after the other into the options; the first
// fault ends the reading.
class OptionReader {
public:
    // Keeps only a reference, so the vector must outlive the reader; parseGrepOptions builds and
    // uses the reader within one expression. The options returned own their strings.
    explicit OptionReader(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    GrepOptions read();

private:
    void readLong(std::string_view option);
    bool readFlag(std::string_view name);
    void readShorts(std::string_view letters);
    bool readShortFlag(char letter);
    void setPattern(std::string_view pattern);
    void setColour(std::string_view when);
    void setThreads(std::string_view count);
    void setOutput(GrepOptions::Output output);
    // An option of what is left out that takes a value.
    void readLeaveOutValue(std::string_view option, const std::string& value);
    // The value of an option that takes one: `attached` when there is one,
    // else the next argument.
    std::optional<std::string> valueOf(std::string_view option, std::optional<std::string_view> attached);
    std::optional<std::string> separateSuffix();
    // Takes effect only while the action is still Search, so what came first stands: an unknown
    // option before --help gives the fault, and --help before an unknown option gives the help.
    void finish(GrepOptions::Action action)
    {
        if (options_.action == GrepOptions::Action::Search)
            options_.action = action;
    }
    // Keeps the first fault only. Callers need not stop at once after it, since later calls change
    // nothing and the loops end through finished().
    void fail(std::string text)
    {
        if (options_.action == GrepOptions::Action::Search) {
            options_.action = GrepOptions::Action::Fault;
            options_.fault = std::move(text);
        }
    }
    bool finished() const { return options_.action != GrepOptions::Action::Search; }

    const std::vector<std::string>& arguments_;
    // Index of the next unread word. It is moved on before a word is handled, so valueOf and
    // separateSuffix find the candidate value here.
    std::size_t next_ = 0;
    GrepOptions options_;
    // Kept apart from the pattern's text, because an empty pattern, as in -e '', counts as given.
    bool patternGiven_ = false;
    // Held back until the end of read(): -c and -l write the output field directly, and would
    // otherwise hide a --json given before them.
    bool json_ = false;
};

GrepOptions OptionReader::read()
{
    std::vector<std::string> operands;
    bool optionsEnded = false;
    while (next_ < arguments_.size() && !finished()) {
        const std::string& argument = arguments_[next_++];
        // After "--" each word is an operand, even one that begins with "-" or a second "--". A
        // lone "-" is an operand too, and must be caught here before readShorts would see it as an
        // empty bundle.
        if (optionsEnded || argument == "-" || !argument.starts_with("-"))
            operands.push_back(argument);
        else if (argument == "--")
            optionsEnded = true;
        else if (argument.starts_with("--"))
            readLong(std::string_view(argument).substr(2));
        else
            readShorts(std::string_view(argument).substr(1));
    }
    // Without -e the first operand is the pattern and the others are paths; with it all operands
    // are paths. So "foo src" searches src for foo, and "-e foo src" does the same. The pattern is
    // copied before its operand is erased.
    if (!finished() && !patternGiven_) {
        if (operands.empty())
            fail("no PATTERN given");
        else {
            setPattern(operands.front());
            operands.erase(operands.begin());
        }
    }
    // For example, --fold-kana with "abc" switches to the plain string, while "a.c" stays a
    // regular expression because of the dot.
    if (!finished() && (options_.foldWidth || options_.foldKana) && !options_.fixedString
        && options_.pattern.find_first_of("\\^$.|?*+()[]{}") == std::string::npos)
        options_.fixedString = true; // a pattern without special characters folds as the plain string it is
    // Must come before the --replace check below, which finds --json through the output field set
    // here.
    if (!finished() && json_) {
        if (options_.output != GrepOptions::Output::Lines)
            fail("--json cannot be used with -c or -l");
        options_.output = GrepOptions::Output::Json;
    }
    // This runs before the next check, so --backup on its own is told that --replace is missing,
    // and only with --replace present that --in-place is.
    if (!finished() && (options_.inPlace || options_.backupSuffix) && !options_.replacement)
        fail("--in-place and --backup need --replace");
    if (!finished() && options_.backupSuffix && !options_.inPlace)
        fail("--backup needs --in-place");
    if (!finished() && options_.replacement && options_.output != GrepOptions::Output::Lines)
        fail("--replace cannot be used with -c, -l or --json");
    // Stays empty when no path was given; the default "." is left to the users of the options.
    options_.paths = std::move(operands);
    return options_;
}

void OptionReader::readLong(std::string_view option)
{
    // Splits at the first "=" only, so --regexp=a=b gives the name "regexp" and the value "a=b".
    // An empty value after "=" is still a value, distinct from none at all.
    std::optional<std::string_view> attached;
    if (const std::size_t equals = option.find('='); equals != std::string_view::npos) {
        attached = option.substr(equals + 1);
        option = option.substr(0, equals);
    }
    if (option == "color" || option == "colour") {
        // A bare --color means auto and does not take the next word: in "--color never" the word
        // "never" becomes an operand.
        setColour(attached.value_or("auto"));
    } else if (option == "regexp" || option == "threads") {
        const std::optional<std::string> value = valueOf(option, attached);
        if (value)
            option == "regexp" ? setPattern(*value) : setThreads(*value);
    } else if (option == "replace") {
        options_.replacement = valueOf(option, attached);
    } else if (option == "backup") {
        // Unlike the options that go through valueOf, a missing value is no fault here: the suffix
        // falls back to "~". An empty one, from "--backup=", is refused below, as is one with a
        // "/", so that the backup's name stays in the file's own folder.
        options_.backupSuffix = attached ? std::string(*attached) : separateSuffix().value_or("~");
        if (options_.backupSuffix->empty() || options_.backupSuffix->find('/') != std::string::npos)
            fail("--backup takes a suffix without '/'");
    } else if (option == "exclude" || option == "exclude-dir" || option == "max-filesize" || option == "newer"
               || option == "older") {
        if (const std::optional<std::string> value = valueOf(option, attached))
            readLeaveOutValue(option, *value);
    } else if (attached) {
        fail("--" + std::string(option) + " takes no value");
    } else if (!readFlag(option)) {
        fail("unknown option --" + std::string(option));
    }
}

// The word after --backup, taken as its suffix when it reads as one: it
// begins with "." or "~" and holds no "/" ("." and ".." are the folders,
// PATHs); any other word (a PATTERN, a PATH, an option) is read as it
// would be without --backup, which then keeps its default suffix.
std::optional<std::string> OptionReader::separateSuffix()
{
    // Moves the cursor only when the word is taken. In "--backup .bak foo" the suffix is ".bak";
    // in "--backup ./src" the word holds a "/", stays unread, and the main loop reads it next.
    if (next_ >= arguments_.size())
        return std::nullopt;
    const std::string& word = arguments_[next_];
    if ((!word.starts_with('.') && !word.starts_with('~')) || word.find('/') != std::string::npos || word == "."
        || word == "..")
        return std::nullopt;
    ++next_;
    return word;
}

bool OptionReader::readFlag(std::string_view name)
{
    // Long names that mean the same as a letter. They go through readShortFlag, so both spellings
    // share one effect; a letter added here needs a case there, or the long name is reported as
    // unknown.
    static constexpr struct {
        std::string_view name;
        char letter;
    } kLongFlags[] = {
        {"fixed-strings", 'F'}, {"extended-regexp", 'E'}, {"ignore-case", 'i'}, {"word-regexp", 'w'},
        {"line-number", 'n'}, {"files-with-matches", 'l'}, {"count", 'c'}, {"no-filename", 'h'},
        {"with-filename", 'H'}, {"recursive", 'r'}, {"dereference-recursive", 'R'},
    };
    if (name == "help" || name == "version") {
        finish(name == "help" ? GrepOptions::Action::Help : GrepOptions::Action::Version);
        return true;
    }
    if (name == "index") {
        options_.index = true;
        return true;
    }
    if (name == "in-place") {
        options_.inPlace = true;
        return true;
    }
    if (name == "json") {
        json_ = true;
        return true;
    }
    if (name == "fold-width" || name == "fold-kana") {
        (name == "fold-width" ? options_.foldWidth : options_.foldKana) = true;
        return true;
    }
    if (name == "ignore-files" || name == "hidden") {
        (name == "hidden" ? options_.leaveOut.hidden : options_.leaveOut.ignoreFiles) = true;
        return true;
    }
    for (const auto& flag : kLongFlags) {
        if (flag.name == name)
            return readShortFlag(flag.letter);
    }
    return false;
}

void OptionReader::readShorts(std::string_view letters)
{
    // Reads a bundle letter by letter. An "e" ends it, since whatever follows is the pattern:
    // "-inefoo" sets i and n and takes "foo", whereas "-ine" takes the next word.
    for (std::size_t i = 0; i < letters.size() && !finished(); ++i) {
        if (letters[i] == 'e') {
            const std::optional<std::string> pattern =
                valueOf("-e", i + 1 < letters.size() ? std::optional(letters.substr(i + 1)) : std::nullopt);
            if (pattern)
                setPattern(*pattern);
            return;
        }
        if (!readShortFlag(letters[i]))
            fail(std::string("unknown option -") + letters[i]);
    }
}

bool OptionReader::readShortFlag(char letter)
{
    // Returns false only for an unknown letter, which the caller reports. E and F set the same
    // field, as do h and H, so the last one given counts.
    switch (letter) {
    case 'E': options_.fixedString = false; return true;
    case 'F': options_.fixedString = true; return true;
    case 'i': options_.ignoreCase = true; return true;
    case 'w': options_.wholeWord = true; return true;
    case 'l': setOutput(GrepOptions::Output::FilesWithMatches); return true;
    case 'c': setOutput(GrepOptions::Output::Count); return true;
    case 'h': options_.withFileName = false; return true;
    case 'H': options_.withFileName = true; return true;
    case 'R': options_.followLinks = true; return true;
    case 'n':
    case 'r': return true;
    default: return false;
    }
}

void OptionReader::setPattern(std::string_view pattern)
{
    // Counts -e and --regexp together. The pattern taken from the operands never trips this, as
    // read() gets there only when none was given.
    if (patternGiven_)
        fail("only one PATTERN may be given");
    options_.pattern = std::string(pattern);
    patternGiven_ = true;
}

void OptionReader::setColour(std::string_view when)
{
    if (when == "auto" || when == "tty" || when == "if-tty")
        options_.colour = GrepOptions::Colour::Auto;
    else if (when == "always" || when == "yes" || when == "force")
        options_.colour = GrepOptions::Colour::Always;
    else if (when == "never" || when == "no" || when == "none")
        options_.colour = GrepOptions::Colour::Never;
    else
        fail("--color takes auto, always or never, not '" + std::string(when) + "'");
}

void OptionReader::setThreads(std::string_view count)
{
    unsigned threads = 0;
    // from_chars accepts no sign and no leading white space, and stops at the first character that
    // is no digit. Comparing the end therefore refuses "8x", while an empty text or a number too
    // large for unsigned comes back as an error.
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), threads);
    if (error != std::errc() || end != count.data() + count.size() || threads == 0 || threads > 1024)
        fail("--threads takes a number from 1 to 1024, not '" + std::string(count) + "'");
    else
        options_.threads = threads;
}

// -c and -l: the last one given counts.
void OptionReader::setOutput(GrepOptions::Output output)
{
    options_.output = output;
}

void OptionReader::readLeaveOutValue(std::string_view option, const std::string& value)
{
    // The exclude options add to their lists, so repeats pile up; for a size or a date the last
    // one given replaces the earlier. Sizes and dates are parsed here only to check them, and are
    // stored as the text given.
    LeaveOutRules& rules = options_.leaveOut;
    if (option == "exclude" || option == "exclude-dir") {
        (option == "exclude" ? rules.excludeFiles : rules.excludeFolders).push_back(value);
        return;
    }
    if (option == "max-filesize") {
        if (!parseByteSize(value))
            fail("--max-filesize takes a number of bytes, with K, M or G after it, not '" + value + "'");
        rules.maxFileSize = value;
        return;
    }
    if (!parseDateBound(value))
        fail("--" + std::string(option) + " takes a date YYYY-MM-DD [HH:MM[:SS]], not '" + value + "'");
    (option == "newer" ? rules.modifiedAfter : rules.modifiedBefore) = value;
}

std::optional<std::string> OptionReader::valueOf(std::string_view option, std::optional<std::string_view> attached)
{
    // An attached value wins, even an empty one: "--replace=" replaces each match by nothing.
    // Otherwise the next word is taken whatever it looks like, so "-e -x" searches for "-x" and
    // "-e --" for "--".
    if (attached)
        return std::string(*attached);
    if (next_ < arguments_.size())
        return arguments_[next_++];
    // Short options are passed in with their dash and long ones without, so the dashes are added
    // only where they are lacking.
    fail(std::string(option.starts_with("-") ? "" : "--") + std::string(option) + " needs a value");
    return std::nullopt;
}

} // namespace

GrepOptions parseGrepOptions(const std::vector<std::string>& arguments)
{
    return OptionReader(arguments).read();
}

std::string grepHelpText()
{
    // The literals join into one string, so each printed line needs its own "\n". Nothing ties
    // this table to the readers above: an option added there has to be added here by hand.
    return "Usage: merivand-grep [OPTIONS] PATTERN [PATH...]\n"
           "Searches each PATH (a directory: every file below it; none: \".\") for lines\n"
           "matching PATTERN, each file read in its own encoding (UTF-8, UTF-16 with a\n"
           "byte-order mark, Shift JIS, EUC-JP), binary files passed over, and prints\n"
           "each hit as path:line:text in UTF-8.\n"
           "\n"
           "  -E, --extended-regexp     PATTERN is a regular expression (the default)\n"
           "  -F, --fixed-strings       PATTERN is a plain string\n"
           "  -e, --regexp=PATTERN      the pattern (for one that begins with -)\n"
           "  -i, --ignore-case         ignore the case of ASCII letters\n"
           "  -w, --word-regexp         a match begins and ends at a word boundary\n"
           "      --fold-width          full-width and half-width forms match each other\n"
           "                            (ＡＢＣ１ and ABC1, ｶﾞ and ガ); a plain string only\n"
           "      --fold-kana           hiragana and katakana match each other (ふ and フ)\n"
           "  -n, --line-number         print line numbers (always on)\n"
           "  -l, --files-with-matches  print only the names of files with a hit\n"
           "  -c, --count               print the number of hit lines of each file\n"
           "  -H, --with-filename       print the file name of each hit\n"
           "  -h, --no-filename         print no file names\n"
           "  -r, --recursive           search directories recursively (always on);\n"
           "                            links met inside a directory are not followed\n"
           "  -R, --dereference-recursive  the same, following every link\n"
           "      --color[=WHEN]        mark the matches: auto, always or never\n"
           "      --threads N           search on N threads (default: one per processor)\n"
           "      --index               keep an index of the trees searched in\n"
           "                            ~/.cache/merivand/index and read only the files\n"
           "                            that may hold PATTERN (the output is the same)\n"
           "      --json                print JSON Lines (begin, match, end, summary)\n"
           "      --exclude=GLOB        skip files whose names match GLOB (repeatable)\n"
           "      --exclude-dir=GLOB    skip directories whose names match GLOB (repeatable)\n"
           "      --ignore-files        skip what git ignores (.gitignore, info/exclude,\n"
           "                            core.excludesFile), what .ignore files name, .git\n"
           "                            and hidden names\n"
           "      --hidden              with --ignore-files: search hidden names too\n"
           "      --max-filesize=NUM    skip files larger than NUM bytes (K, M, G: 1024,\n"
           "                            1024^2, 1024^3)\n"
           "      --newer=DATE          skip files last modified before DATE\n"
           "      --older=DATE          skip files last modified at or after DATE\n"
           "                            (DATE: YYYY-MM-DD [HH:MM[:SS]], local time)\n"
           "      --replace=TEXT        print each hit line with its matches replaced by\n"
           "                            TEXT ($1...$9, ${name}: the pattern's groups;\n"
           "                            $$: a $)\n"
           "      --in-place            with --replace: write the files instead, each in\n"
           "                            its own encoding, byte-order mark and line ends\n"
           "      --backup[=SUFFIX]     with --in-place: keep each file's old bytes beside\n"
           "                            it as its name and SUFFIX (default ~); SUFFIX\n"
           "                            may be the next word when it begins with . or ~\n"
           "      --help                print this help and exit\n"
           "      --version             print the version and exit\n"
           "\n"
           "Exit status: 0 when a line was found, 1 when none was, 2 on an error\n"
           "(with --in-place: also when a file could not be written).\n";
}

} // namespace merivand

namespace merivand {

std::string grepVersionText()
{
    // MERIVAND_VERSION has to be a string literal, as it is joined to its neighbours when
    // compiled.
    return "merivand-grep " MERIVAND_VERSION "\n";
}

} // namespace merivand
