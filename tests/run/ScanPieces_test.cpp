#include "run/RunSearch.h"

#include "platform/Errors.h"
#include "platform/HostFile.h"
#include "run/FilePieces.h"
#include "run/SearchSource.h"
#include "scan/PatternMatcher.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace merivand {
namespace {

// What a run hands over, as text: each hit's path, number, offset, bytes
// and spans, and how the run ended.
class Recorder : public EachHitSink {
public:
    void hit(const SearchedFile& file, const Hit& hit) override
    {
        std::string text = std::string(file.path) + ":" + std::to_string(hit.lineNumber) + ":"
            + std::to_string(hit.lineOffset) + ":" + std::string(hit.line) + "|";
        for (const MatchSpan& span : hit.spans)
            text += std::to_string(span.begin) + "-" + std::to_string(span.end) + ",";
        hits.push_back(text);
    }
    void passedOver(const SearchedFile& file, PassedOver why) override
    {
        const std::lock_guard held(guard);
        passed.push_back(std::string(file.path) + (why == PassedOver::Binary ? " binary" : " unreadable"));
    }

    std::vector<std::string> hits;
    std::mutex guard;
    std::vector<std::string> passed;
};

// The file's bytes as the file itself gives them, read at their offsets
// too; the first read at offset 0 on the first thread that reads so waits
// (up to a few seconds) for a read of another thread, so that a file cut in
// pieces is seen scanned by the owner and a helper at once.
class WatchedSource : public SearchSource {
public:
    std::size_t read(HostFile& file, char* into, std::size_t size) override { return file.read(into, size); }
    bool readsAtOffsets() const override { return true; }
    std::size_t readAt(const HostFile& file, std::uint64_t offset, char* into, std::size_t size) override
    {
        std::unique_lock lock(mutex_);
        const std::thread::id self = std::this_thread::get_id();
        if (readers_.empty())
            first_ = self;
        readers_.insert(self);
        changed_.notify_all();
        if (offset == waitAt && self == first_ && !waited_) {
            waited_ = true;
            changed_.wait_for(lock, std::chrono::seconds(5), [&] { return readers_.size() > 1; });
        }
        lock.unlock();
        return file.readAt(offset, into, size);
    }
    std::size_t readers() const
    {
        std::lock_guard lock(mutex_);
        return readers_.size();
    }

    std::uint64_t waitAt = 0;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::thread::id> readers_;
    std::thread::id first_;
    bool waited_ = false;
};

struct Outcome {
    SearchOutcome::End end;
    std::string error;
    std::vector<std::string> hits;
    std::vector<std::string> passed;
    std::int64_t hitCount;
};

Outcome runOver(const std::string& directory, const std::string& searchString, const SearchRules& rules,
    bool caseSensitive, unsigned threads, HandOn handOn = HandOn::Pieces)
{
    SearchRequest request;
    request.directory = directory;
    request.searchString = searchString;
    request.caseSensitive = caseSensitive;
    request.rules = rules;
    request.threads = threads;
    request.handOn = handOn;
    request.passOverUnreadable = true;
    Recorder sink;
    const SearchOutcome outcome = runSearch(request, sink);
    std::string error;
    if (outcome.error) {
        try {
            std::rethrow_exception(outcome.error);
        } catch (const ProgramError& failure) {
            error = failure.message();
        }
    }
    return {outcome.end, error, sink.hits, sink.passed, outcome.hits};
}

// One case: a file, what is searched and how, the size of its pieces.
struct PieceCase {
    const char* name;
    std::string bytes;
    std::string searchString;
    SearchRules rules;
    bool caseSensitive = false;
    std::uint64_t pieceBytes = 64;
};

void PrintTo(const PieceCase& given, std::ostream* out)
{
    *out << given.name;
}

std::string repeated(int times, const std::function<std::string(int)>& line)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += line(i);
    return text;
}

// Lines of every length from 0 to 99, some holding the needle, so that
// lines go over the pieces' nominal starts at every place.
std::string linesOfEveryLength(const std::string& lineEnd)
{
    return repeated(400, [&](int i) {
        std::string line(static_cast<std::size_t>(i * 37 % 100), 'x');
        if (i % 3 == 0)
            line.replace(line.size() / 2, 0, "needle");
        return line + lineEnd;
    });
}

// CR LF lines whose line ends lie at each place around a multiple of 64.
std::string lineEndsAroundTheCuts(const std::string& lineEnd)
{
    return repeated(300, [&](int i) { return "needle" + std::string(static_cast<std::size_t>(55 + i % 12), 'y') + lineEnd; });
}

// Lines of 300 to 700 bytes, a needle within the first 255 and one past
// them, or only past them.
std::string longLines()
{
    return repeated(120, [](int i) {
        std::string line(static_cast<std::size_t>(300 + i * 53 % 400), 'z');
        line.replace(static_cast<std::size_t>(260 + i % 30), 6, "needle");
        if (i % 2 == 0)
            line.replace(static_cast<std::size_t>(i % 250), 6, "NEEDLE");
        return line + "\r\n";
    });
}

// Shift JIS: 表 (95 5C), ソ (83 5C) and ア (83 41) hold "\" and "A" as their
// second bytes; lines of them go over the cuts at odd and even places.
std::string shiftJisLines()
{
    return repeated(300, [](int i) {
        std::string line(static_cast<std::size_t>(i % 5), 'a');
        for (int k = 0; k < 10 + i % 23; ++k)
            line += (k + i) % 3 == 0 ? "\x95\x5C" : (k + i) % 3 == 1 ? "\x83\x5C" : "\x83\x41";
        if (i % 4 == 0)
            line += "\\A";
        return line + "\r\n";
    });
}

std::string withEndOfFileAt(std::string text, std::size_t at)
{
    text.insert(at, 1, '\x1A');
    return text;
}

std::vector<PieceCase> pieceCases()
{
    const SearchRules linux{.anyLineEnd = true, .wholeLine = true};
    const SearchRules own{};
    const SearchRules characters{.anyLineEnd = true, .wholeCharacters = true};
    std::vector<PieceCase> cases{
        {"lines over the cuts, LF", linesOfEveryLength("\n"), "needle", linux},
        {"lines over the cuts, CR", linesOfEveryLength("\r"), "needle", own},
        {"lines over the cuts, mixed", repeated(200, [](int i) {
             return std::string(static_cast<std::size_t>(i % 70), 'w') + "needle" + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
         }), "needle", linux},
        {"CR LF around the cuts", lineEndsAroundTheCuts("\r\n"), "needle", linux},
        {"CR LF around the cuts, CR rule", lineEndsAroundTheCuts("\r\n"), "needle", own},
        {"LF alone under the CR rule", lineEndsAroundTheCuts("\n"), "needle", own},
        {"0x1A in a later piece", withEndOfFileAt(linesOfEveryLength("\n"), 9000), "needle", linux},
        {"0x1A in a skipped line", withEndOfFileAt(linesOfEveryLength("\n"), 9003), "needle", {.anyLineEnd = true}},
        {"0x1A under the CR rule", withEndOfFileAt(linesOfEveryLength("\r\n"), 7777), "needle", own},
        {"255-byte pieces of long lines", longLines(), "needle", {.anyLineEnd = true}},
        {"long lines, whole", longLines(), "needle", {.anyLineEnd = true, .wholeLine = true}},
        {"long lines, case", longLines(), "NEEDLE", {.anyLineEnd = true}, true},
        {"Shift JIS trail bytes", shiftJisLines(), "\\", characters},
        {"Shift JIS letters", shiftJisLines(), "a", characters},
        {"Shift JIS, bytes", shiftJisLines(), "\\", {.anyLineEnd = true}},
        {"Shift JIS, long lines whole", repeated(40, [](int i) {
             return repeated(200 + i, [](int k) { return std::string(k % 2 ? "\x95\x5C" : "\x83\x41"); }) + "\\A\r\n";
         }), "\\A", {.anyLineEnd = true, .wholeLine = true, .wholeCharacters = true}},
        {"alternation", repeated(500, [](int i) {
             return std::string(i % 7 == 0 ? "the fox " : i % 11 == 0 ? "a cat " : "a dog ") + std::to_string(1900 + i)
                 + "-" + std::to_string(10 + i % 90) + "\n";
         }), "(fox|cat).*[0-9]{4}-[0-9]{2}", {.anyLineEnd = true, .wholeLine = true, .regex = true}},
        {"whole words", repeated(400, [](int i) {
             return std::string(i % 2 ? "cat" : "concatenate") + std::string(static_cast<std::size_t>(i % 50), ' ') + "cat_\n";
         }), "cat", {.anyLineEnd = true, .wholeWord = true}},
        {"UTF-8 with a mark, detected", "\xEF\xBB\xBF" + repeated(300, [](int i) {
             return std::string(static_cast<std::size_t>(i % 40), 'u') + "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\n";
         }), "\xE3\x83\x95\xE3\x82\xA1", {.anyLineEnd = true, .encoding = Encoding::utf8(), .detectEncoding = true}},
        {"Shift JIS read by a UTF-8 program", repeated(300, [](int i) {
             return std::string(static_cast<std::size_t>(i % 40), 's') + "\x83\x74\x83\x40\x83\x43\x83\x8B\r\n";
         }), "\xE3\x83\x95\xE3\x82\xA1", {.anyLineEnd = true, .encoding = Encoding::utf8(), .detectEncoding = true, .skipBinary = true}},
        {"EUC-JP, one piece", repeated(300, [](int i) {
             return std::string(static_cast<std::size_t>(i % 40), 'e') + "\xA5\xD5\xA5\xA1\xA5\xA4\xA5\xEB\n";
         }), "\xE3\x83\x95\xE3\x82\xA1", {.anyLineEnd = true, .encoding = Encoding::utf8(), .detectEncoding = true}},
    };
    return cases;
}

class ScanPiecesTest : public ::testing::TestWithParam<PieceCase> {
protected:
    test::TempDir dir;
};

// A file cut in pieces gives what the one-thread run gives: the same hits,
// numbers, offsets, bytes and spans, in the same order.
TEST_P(ScanPiecesTest, PiecesGiveWhatTheWholeFileGives)
{
    const PieceCase& given = GetParam();
    test::writeFile(dir.file("a.txt"), given.bytes);
    test::writeFile(dir.file("b.txt"), "needle \\ fox 1999-01\n");
    const Outcome whole = runOver(dir.path(), given.searchString, given.rules, given.caseSensitive, 1);
    ASSERT_EQ(whole.end, SearchOutcome::End::Completed) << whole.error;
    ASSERT_FALSE(whole.hits.empty());
    WatchedSource source;
    source.waitAt = given.rules.detectEncoding && given.bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    const ScopedSearchSource watched(source);
    const ScopedPieceSize pieces(given.pieceBytes);
    for (const unsigned threads : {2u, 4u}) {
        SCOPED_TRACE(threads);
        const Outcome split = runOver(dir.path(), given.searchString, given.rules, given.caseSensitive, threads);
        EXPECT_EQ(split.end, SearchOutcome::End::Completed) << split.error;
        EXPECT_EQ(split.hits, whole.hits);
        EXPECT_EQ(split.passed, whole.passed);
        EXPECT_EQ(split.hitCount, whole.hitCount);
    }
    // Read at their offsets by more than one thread, unless read through
    // UTF-8.
    EXPECT_EQ(source.readers() > 1, !std::string_view(given.name).starts_with("EUC-JP"));
}

// The same with the lines handed on whole, as merivand-grep asks for them
// (with WholeLine only).
TEST(ScanPiecesWholeLines, PiecesGiveTheWholeLinesTheWholeFileGives)
{
    for (const PieceCase& given : pieceCases()) {
        if (!given.rules.wholeLine)
            continue;
        SCOPED_TRACE(given.name);
        test::TempDir dir;
        test::writeFile(dir.file("a.txt"), given.bytes);
        const Outcome whole
            = runOver(dir.path(), given.searchString, given.rules, given.caseSensitive, 1, HandOn::WholeLines);
        ASSERT_FALSE(whole.hits.empty());
        const ScopedPieceSize pieces(given.pieceBytes);
        const Outcome split
            = runOver(dir.path(), given.searchString, given.rules, given.caseSensitive, 4, HandOn::WholeLines);
        EXPECT_EQ(split.hits, whole.hits);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanPiecesTest, ::testing::ValuesIn(pieceCases()),
    [](const ::testing::TestParamInfo<PieceCase>& info) {
        std::string name;
        for (const char c : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// The hits of a text nobody here wrote, the Vim tutors in three encodings,
// cut in pieces of 1 KiB, are those of the run that reads them whole; and
// grep's, file by file, line by line.
TEST(ScanPiecesOfRealText, TheTutorsGiveWhatTheyGiveWhole)
{
    const std::string tutors = "/usr/share/vim/vim90/tutor";
    if (!std::filesystem::exists(tutors + "/tutor.ja.utf-8"))
        GTEST_SKIP() << "no Vim tutors";
    const SearchRules rules{.anyLineEnd = true, .wholeLine = true, .encoding = Encoding::utf8(), .detectEncoding = true};
    const Outcome whole = runOver(tutors, "the", rules, true, 1);
    ASSERT_EQ(whole.end, SearchOutcome::End::Completed);
    ASSERT_GT(whole.hits.size(), 100u);
    const ScopedPieceSize pieces(1024);
    const Outcome split = runOver(tutors, "the", rules, true, 4);
    EXPECT_EQ(split.hits, whole.hits);
}

// A pattern that takes too long on a line of a later piece ends the run
// naming that line's number in the file, the hits before it handed over.
TEST(ScanPiecesFailure, APatternThatTakesTooLongNamesItsLineInTheFile)
{
    test::TempDir dir;
    std::string lines;
    for (int i = 0; i < 300; ++i)
        lines += "aa" + std::to_string(i) + "\n";
    lines += std::string(39, 'a') + "b\n";
    lines += "aa\n";
    test::writeFile(dir.file("a.txt"), lines);
    const SearchRules rules{.anyLineEnd = true, .regex = true};
    const Outcome whole = runOver(dir.path(), "(a+)+$", rules, true, 1);
    ASSERT_EQ(whole.end, SearchOutcome::End::Failed);
    ASSERT_NE(whole.error.find(" 301"), std::string::npos) << whole.error;
    const ScopedPieceSize pieces(64);
    const Outcome split = runOver(dir.path(), "(a+)+$", rules, true, 4);
    EXPECT_EQ(split.end, SearchOutcome::End::Failed);
    EXPECT_EQ(split.error, whole.error);
    EXPECT_EQ(split.hits, whole.hits);
}

} // namespace
} // namespace merivand
