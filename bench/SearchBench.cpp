// search-bench DIR STRING [--case] [--any-line-end] [--whole-line]
//              [--whole-characters] [--subfolders] [--detect-encoding]
//              [--skip-binary] [--regex] [--whole-word] [--utf8] [--threads N]
//              [--ignore-files] [--hidden] [--exclude LIST] [--max-filesize SIZE]
//              [--index FOLDER] --data FILE --joint FILE
//
// Runs the program's search (run/RunSearch.h) over DIR, its files listed
// as the file list lists them (mask "*.*"), with STRING, and writes the
// hits to the two files exactly as the main window's run writes DataFile
// and JointFile.  STRING is text as a terminal
// gives it, UTF-8, put into the code page as the search box's text is; a
// string with a character that the code page has no form for is refused
// before anything is written, as the search window refuses it.  A STRING
// that is no UTF-8 is taken as the bytes it is.  Prints one line:
// the number of hits ("-" when DATA is no regular file), the number of
// files searched and the seconds taken.
// --threads N scans on N threads (1: one file after the other); by default
// as many as the program uses on this machine.
// --index FOLDER searches with the index of the tree kept in FOLDER, as
// [Search] Index does in the user's cache (index/TreeIndex.h): the first
// search builds it, later ones read only the files that may hold STRING;
// a second line then tells what the index did.
// On an error prints the message the error box would show and exits 1.

#include "app/ProgramState.h"
#include "index/TreeIndex.h"
#include "platform/CharacterBytes.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/ProcessLimits.h"
#include "platform/ShortString.h"
#include "scan/ByteCount.h"
#include "run/RunSearch.h"
#include "scan/PatternMatcher.h"
#include "search/WorkFileSink.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace merivand {
namespace {

struct Arguments {
    std::string directory;
    std::string searchString;
    bool caseSensitive = false;
    SearchRules rules;  // the [Search] keys, one option each
    bool utf8 = false;  // code page 65001
    unsigned threads = 0; // 0: the program's default
    std::string dataFile;
    std::string jointFile;
    std::string indexFolder; // empty: no index
};

std::optional<Arguments> parseArguments(int argc, char** argv)
{
    Arguments arguments;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--case") {
            arguments.caseSensitive = true;
        } else if (argument == "--any-line-end") {
            arguments.rules.anyLineEnd = true;
        } else if (argument == "--whole-line") {
            arguments.rules.wholeLine = true;
        } else if (argument == "--whole-characters") {
            arguments.rules.wholeCharacters = true;
        } else if (argument == "--detect-encoding") {
            arguments.rules.detectEncoding = true;
        } else if (argument == "--skip-binary") {
            arguments.rules.skipBinary = true;
        } else if (argument == "--subfolders") {
            arguments.rules.subfolders = true;
        } else if (argument == "--regex") {
            arguments.rules.regex = true;
        } else if (argument == "--whole-word") {
            arguments.rules.wholeWord = true;
        } else if (argument == "--fold-width" || argument == "--fold-kana") {
            (argument == "--fold-width" ? arguments.rules.foldWidth : arguments.rules.foldKana) = true;
        } else if (argument == "--ignore-files") {
            arguments.rules.leaveOut.ignoreFiles = true;
        } else if (argument == "--hidden") {
            arguments.rules.leaveOut.hidden = true;
        } else if ((argument == "--exclude" || argument == "--max-filesize") && i + 1 < argc) {
            (argument == "--exclude" ? arguments.rules.leaveOut.exclude : arguments.rules.leaveOut.maxFileSize) =
                argv[++i];
        } else if (argument == "--utf8") {
            arguments.utf8 = true;
        } else if (argument == "--threads" && i + 1 < argc) {
            arguments.threads = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        } else if (argument == "--index" && i + 1 < argc) {
            arguments.indexFolder = argv[++i];
        } else if ((argument == "--data" || argument == "--joint") && i + 1 < argc) {
            (argument == "--data" ? arguments.dataFile : arguments.jointFile) = argv[++i];
        } else {
            positional.push_back(argument);
        }
    }
    if (positional.size() != 2 || arguments.dataFile.empty() || arguments.jointFile.empty())
        return std::nullopt;
    arguments.directory = positional[0];
    arguments.searchString = positional[1];
    return arguments;
}

std::string absolute(const std::string& hostPath)
{
    if (!hostPath.empty() && hostPath.front() == '/')
        return hostPath;
    std::vector<char> buffer(8192);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr)
        return hostPath;
    return std::string(buffer.data()) + "/" + hostPath;
}

// Program code-page bytes for a host path given on the command line; a path
// without a form in the code page cannot be searched or written.
std::string programPath(const std::string& hostPath)
{
    std::optional<std::string> bytes = fromHostName(absolute(hostPath));
    if (!bytes)
        throw EInOutError(io::kPathNotFound);
    return *bytes;
}

bool isUtf8(std::string_view text)
{
    for (std::size_t length = 0; !text.empty(); text.remove_prefix(length))
        if ((length = wellFormedUtf8Length(text)) == 0)
            return false;
    return true;
}

// The search string in the code page, as the search box's text becomes it.
std::string searchBytes(const std::string& argument)
{
    if (!isUtf8(argument))
        return argument;
    if (const std::optional<std::string> character = firstCharacterWithoutForm(argument))
        throw EUnsearchableCharacter(*character);
    return fromDisplayUtf8(argument);
}

// The hits the run wrote to DataFile, as text: its lines never hold a CR,
// so its CRs count them.  Only a regular file can be read back, and only as
// far as its length: a device such as /dev/null or /dev/full keeps nothing
// of what was written and may read without end, so its hits are "-".
std::string countHits(const std::string& hostPath)
{
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return "-";
    std::ifstream in(hostPath, std::ios::binary);
    std::vector<char> block(1 << 20);
    std::uint64_t left = static_cast<std::uint64_t>(st.st_size);
    std::size_t lines = 0;
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), left));
        in.read(block.data(), static_cast<std::streamsize>(want));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        if (got == 0)
            break;
        lines += countByte(block.data(), block.data() + got, '\r');
        left -= got;
    }
    return std::to_string(lines);
}

int run(const Arguments& arguments)
{
    if (arguments.utf8)
        setActiveCodePage(CodePage::Utf8);
    const std::string searchString = searchBytes(arguments.searchString);
    ProgramState state;
    state.paths.dataFile = ShortString(programPath(arguments.dataFile));
    state.paths.jointFile = ShortString(programPath(arguments.jointFile));
    // Bound by the run, never opened by it.
    state.paths.pointerFile = ShortString(programPath(arguments.jointFile + ".pointer"));

    // The file list would list a missing directory as empty; a benchmark
    // over nothing is more likely a typing error.
    struct stat st {};
    if (::stat(arguments.directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw EInOutError(io::kPathNotFound);

    if (ShortString(searchString).empty()) {
        std::cerr << toDisplayUtf8(programText("検索文字を指定して下さい")) << '\n';
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    SearchRequest request;
    request.directory = programPath(arguments.directory);
    request.searchString = ShortString(searchString).bytes();
    request.caseSensitive = arguments.caseSensitive;
    request.rules = arguments.rules;
    request.rules.encoding = arguments.utf8 ? Encoding::utf8() : Encoding::shiftJis();
    request.threads = arguments.threads > 0 ? arguments.threads : defaultSearchThreads();
    // A pattern longer than the search box holds is refused, not cut.
    if (request.rules.regex && arguments.searchString.size() > ShortString::kMax)
        throw PatternError(programText("正規表現が長すぎます（") + std::to_string(arguments.searchString.size())
            + programText(" バイト、") + std::to_string(ShortString::kMax) + programText(" バイトまで）"));
    openWorkFiles(state);
    // A listed file that is DataFile or JointFile is never read.
    request.passOver = {state.dataFile.identity(), state.jointFile.identity()};
    std::optional<TreeIndex> index;
    if (!arguments.indexFolder.empty())
        request.index = &index.emplace(arguments.indexFolder);
    WorkFileSink sink(state);
    const SearchOutcome outcome = runSearch(request, sink);
    closeWorkFiles(state, outcome);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    const std::size_t files = outcome.filesSearched;
    std::printf("hits %s files %zu seconds %.3f\n", countHits(arguments.dataFile).c_str(), files, seconds.count());
    if (index) {
        const TreeIndex::Counts counts = index->counts();
        std::printf("index %s known %zu ruled-out %zu learnt %zu%s\n", counts.loaded ? "loaded" : "made", counts.known,
            counts.ruledOut, counts.learnt, counts.written ? " written" : "");
    }
    return 0;
}

} // namespace
} // namespace merivand

int main(int argc, char** argv)
{
    std::optional<merivand::Arguments> arguments = merivand::parseArguments(argc, argv);
    if (!arguments) {
        std::cerr << "usage: search-bench DIR STRING [--case] [--any-line-end] [--whole-line] [--whole-characters]"
                     " [--fold-width] [--fold-kana]"
                     " [--subfolders] [--detect-encoding] [--skip-binary] [--regex] [--whole-word] [--utf8]"
                     " [--ignore-files] [--hidden] [--exclude LIST] [--max-filesize SIZE]"
                     " [--threads N] [--index FOLDER] --data FILE --joint FILE\n";
        return 2;
    }
    merivand::failWritesPastTheFileSizeLimit();
    merivand::raiseOpenFileLimit();
    merivand::growDescriptorTable(merivand::openFilesOfARun(arguments->threads ? arguments->threads
                                                                                : merivand::defaultSearchThreads()));
    try {
        return merivand::run(*arguments);
    } catch (const merivand::EUnsearchableCharacter& error) {
        std::cerr << error.shownMessage() << merivand::toDisplayUtf8(merivand::programText("。")) << '\n';
        return 1;
    } catch (const merivand::ProgramError& error) {
        std::cerr << merivand::toDisplayUtf8(error.message() + merivand::programText("。")) << '\n';
        return 1;
    }
}
