/*
 * Checks that a search gives the same transcript with a TreeIndex as without one. The first test
 * grows random trees from fixed seeds, edits them between rounds and runs each query under several
 * rules, with one index living through all rounds of a seed, so that what it learnt earlier has to
 * be put right after each batch of edits. The second uses three small files in fixed encodings and
 * also checks how many of them the index rules out. Each comparison needs the tree to stay still
 * between the two runs.
 */
#include "index/TreeIndex.h"

#include "index/RunTranscript.h"
#include "scan/EncodingConverter.h"
#include "support/EncodedText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {
namespace {

namespace fs = std::filesystem;

// Words the random files are made of (UTF-8), the searched ones among them.
const std::vector<std::string> kWords{"needle", "Needle", "NEEDLE", "needless", "quartz", "Quartz", "haystack", "foo",
    "bar", "検索", "ファイル", "けんさく", "ｹﾝｻｸ", "ｱ", "123", "4567", "_id", "x", " ", "\t", "ＮＥＥＤＬＥ"};
// What most of their words are.
const std::vector<std::string> kFiller{"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit",
    "sed", "do", "eiusmod", "tempor", "日本語", "テキスト", "です"};
const std::vector<std::string> kLineEnds{"\n", "\r\n", "\r"};

struct Query {
    std::string text; // UTF-8
    bool regex = false;
    bool wholeWord = false;
};
// "qwzx" is in neither word list, so at first it can come only from the large binary files, and
// later also from edits. "ed" is shorter than a trigram, and "dle n" reaches across the gap
// between two words.
const std::vector<Query> kQueries{{"needle"}, {"Quartz"}, {"検索"}, {"ファイル"}, {"ed"}, {"dle n"}, {"needles"},
    {"ne+dle", true}, {"(quartz|haystack)", true}, {"[0-9]{3}", true}, {"検.", true}, {"needle", false, true},
    {"けんさく"}, {"qwzx"}};

SearchRules rulesOf(int set, bool utf8)
{
    SearchRules rules;
    rules.encoding = utf8 ? Encoding::utf8() : Encoding::shiftJis();
    // Set 0 changes nothing but the encoding. Set 1 adds line, subfolder, detection and binary
    // rules, and set 2 the folding of width and kana on top of them.
    if (set == 0)
        return rules;
    rules.anyLineEnd = rules.wholeLine = rules.wholeCharacters = true;
    rules.subfolders = rules.detectEncoding = rules.skipBinary = true;
    rules.foldWidth = rules.foldKana = set == 2;
    return rules;
}

// All choices come from one seeded generator, so adding, dropping or moving a single pick changes
// everything made after it for that seed. make() has to run before edit(), which walks the root
// and writes into the folders made there.
class RandomTree {
public:
    RandomTree(const std::string& root, unsigned seed) : root_(root), random_(seed) {}

    void make()
    {
        fs::create_directories(root_ + "/sub/deeper");
        fs::create_directories(root_ + "/other");
        for (int i = 0; i < 18; ++i)
            add();
    }

    // One random edit of the kinds a tree meets between two searches.
    void edit()
    {
        std::vector<std::string> files = list();
        // A new file comes up at least once in six edits; each of the six kinds below then has 5
        // chances in 36.
        if (files.empty() || pick(6) == 0)
            return add();
        const std::string& file = files[pick(files.size())];
        switch (pick(6)) {
        case 0: return append(file);
        // The comma with void() drops the result of fs::remove, so that the expression can be
        // returned from a void function.
        case 1: return fs::remove(file), void();
        case 2: return rewriteInPlace(file);
        // The length 11 is given because the text holds a NUL, at which a plain C string would
        // end.
        case 3: return writeBytes(file, pick(2) ? "" : std::string("bin\0needle\n", 11));
        case 4: return fs::rename(file, file + ".moved"), void();
        default: return writeBytes(file, contents());
        }
    }

private:
    // Gives 0 to n - 1. n must be at least 1, as 0 would wrap round to the largest size_t; callers
    // therefore rule out empty lists and empty files first.
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

    std::vector<std::string> list() const
    {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root_))
            if (entry.is_regular_file())
                files.push_back(entry.path().string());
        // Directory iteration has no fixed order; without sorting, the same seed could pick
        // different files from run to run.
        std::sort(files.begin(), files.end());
        return files;
    }

    std::string text()
    {
        std::string text;
        const std::size_t lines = pick(12);
        for (std::size_t line = 0; line < lines; ++line) {
            // One line in four has 80 words, the others 0 to 9. With pick(12) giving 0 to 11
            // lines, the whole text can be empty too.
            const std::size_t words = pick(4) == 0 ? 80 : pick(10);
            // About one word in eight is from kWords. One in three gets no space after it, so
            // words also run together and matches can span them.
            for (std::size_t w = 0; w < words; ++w)
                text += (pick(8) == 0 ? kWords[pick(kWords.size())] : kFiller[pick(kFiller.size())]) + (pick(3) ? " " : "");
            text += kLineEnds[pick(kLineEnds.size())];
        }
        return text;
    }

    // Encodes a random text, then now and then puts in stray bytes at any offset, even in the
    // middle of a character. The edits come after the encoding so that they stand in the file as
    // single bytes, also in UTF-16.
    std::string contents()
    {
        static const std::vector<FileEncoding> kEncodings{FileEncoding::AsIs, FileEncoding::Utf8,
            FileEncoding::ShiftJis, FileEncoding::EucJp, FileEncoding::Utf16Le};
        const FileEncoding encoding = kEncodings[pick(kEncodings.size())];
        std::string bytes = test::encoded(text(), encoding);
        if (pick(8) == 0)
            bytes.insert(pick(bytes.size() + 1), std::string("\0", 1));
        if (pick(10) == 0)
            bytes.insert(pick(bytes.size() + 1), "\x1A");
        // The needle line then starts at byte 4 + 71680 = 71684, behind the NUL and the long run
        // of z.
        if (pick(12) == 0) // binary past the start that detection reads
            bytes = std::string("\0bin", 4) + std::string(70 * 1024, 'z') + "needle qwzx\n" + bytes;
        return bytes;
    }

    void add()
    {
        static const std::vector<std::string> kFolders{"", "/sub", "/sub/deeper", "/other"};
        // made_ only goes up, so a new file never takes the name of one made, deleted or renamed
        // before.
        writeBytes(root_ + kFolders[pick(kFolders.size())] + "/f" + std::to_string(made_++) + ".txt", contents());
    }

    void append(const std::string& file)
    {
        const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        // The added bytes are UTF-8 whatever the file's own encoding, so a file may end up holding
        // a mixture.
        const std::string more = text() + (pick(2) ? "qwzx\n" : "needle quartz\n");
        ASSERT_EQ(::write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
        ::close(fd);
    }

    // The same length of other bytes, written where they were, and the
    // modification time put back as it was.
    void rewriteInPlace(const std::string& file)
    {
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        std::string bytes = test::readFile(file);
        // Returning here also keeps pick from being called with 0.
        if (bytes.empty())
            return;
        const std::string swaps = pick(2) ? "Qwzx" : "検索";
        const std::size_t at = pick(bytes.size());
        // Stops at the end of the file so that its length stays the same: in a file of 10 bytes
        // with at = 8, just two bytes are replaced. The cut may fall inside a character.
        for (std::size_t i = 0; i < swaps.size() && at + i < bytes.size(); ++i)
            bytes[at + i] = swaps[i];
        const int fd = ::open(file.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::futimens(fd, times), 0);
        ::close(fd);
    }

    void writeBytes(const std::string& file, const std::string& bytes) { test::writeFile(file, bytes); }

    std::string root_;
    std::mt19937 random_;
    int made_ = 0;
};

// Builds the request for one combination of rules. The query's text is UTF-8 and is converted when
// the code page is Shift JIS, since the search string has to be in the encoding named by the
// rules.
SearchRequest requestFor(const std::string& root, const Query& query, int set, bool utf8, bool caseSensitive)
{
    SearchRequest request;
    request.directory = root;
    request.rules = rulesOf(set, utf8);
    request.rules.regex = query.regex;
    request.rules.wholeWord = query.wholeWord;
    request.caseSensitive = caseSensitive;
    // Ties the thread count to letter case, so that runs with one thread and with several are both
    // covered without another loop.
    request.threads = caseSensitive ? 3 : 1;
    request.handOn = request.rules.wholeLine ? HandOn::WholeLines : HandOn::Pieces;
    if (!utf8) {
        const std::optional<std::string> sjis =
            EncodingConverter(FileEncoding::Utf8, FileEncoding::ShiftJis).convertExactly(query.text);
        request.searchString = sjis.value_or("");
    } else {
        request.searchString = query.text;
    }
    return request;
}

// Random trees, random edits between searches: every search with the index
// gives what it gives without, in both code pages, both letter-case
// modes, with the program's rules and those for Linux text, for strings
// and patterns; and the index does rule files out.
TEST(IndexedRunTest, RandomTreesAndEditsGiveTheResultsOfARunWithoutTheIndex)
{
    // Totals over all runs. Equal transcripts alone would also come from an index that is never
    // loaded or rules nothing out; the two checks at the end exclude that.
    std::size_t ruledOut = 0;
    std::size_t loaded = 0;
    for (const unsigned seed : {1u, 2u, 3u}) {
        test::TempDir place;
        const std::string root = place.file("tree");
        // The index goes beside the tree, not into it, so its file is never among those searched.
        TreeIndex index(place.file("cache/index"));
        RandomTree tree(root, seed);
        tree.make();
        for (int round = 0; round < 5; ++round) {
            if (round > 0)
                for (int e = 0; e < 4; ++e)
                    tree.edit();
            // Rounds 0, 1, 3 and 4 wait; round 2 searches at once, while the changes are still
            // fresh.
            if (round % 3 != 2) // else a search right after the edits
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
            // 14 queries under 3 sets, 2 code pages and 2 case modes make 168 comparisons a round,
            // 2520 over the 3 seeds of 5 rounds.
            for (const Query& query : kQueries)
                for (const int set : {0, 1, 2})
                    for (const bool utf8 : {false, true})
                        for (const bool caseSensitive : {false, true}) {
                            SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round) + " "
                                + query.text + " set " + std::to_string(set) + (utf8 ? " utf8" : " sjis")
                                + (caseSensitive ? " case" : ""));
                            SearchRequest request = requestFor(root, query, set, utf8, caseSensitive);
                            // The plain run comes first, while request.index is still unset; the
                            // same request is then run again with only the index added.
                            const std::string without = test::transcriptOf(request);
                            request.index = &index;
                            ASSERT_EQ(test::transcriptOf(request), without);
                            // counts() is read after each run with the index and summed here,
                            // before the next run.
                            ruledOut += index.counts().ruledOut;
                            loaded += index.counts().loaded ? 1 : 0;
                        }
        }
    }
    EXPECT_GT(loaded, 100u);
    EXPECT_GT(ruledOut, 1000u);
}

} // namespace
} // namespace merivand

namespace merivand {
namespace {

// A file read through UTF-8 (UTF-16 with or without its mark, EUC-JP) is
// known by the trigrams of its UTF-8 form where each file is read in its
// own encoding: a string it lacks rules it out, one it holds (in either
// code page) finds it; read as its bytes stand, it is read.
TEST(IndexedRunTest, FilesReadThroughUtf8AreKnownByTheirUtf8Form)
{
    test::TempDir place;
    const std::string root = place.file("tree");
    fs::create_directories(root);
    const std::string text = "ファイルを検索する\nplain words\n";
    test::writeFile(root + "/a16.txt", test::encoded(text, FileEncoding::Utf16Le));
    // The byte order mark is put on by hand, ahead of the encoded text.
    test::writeFile(root + "/b16.txt", "\xFE\xFF" + test::encoded(text, FileEncoding::Utf16Be));
    test::writeFile(root + "/euc.txt", test::encoded(text, FileEncoding::EucJp));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    TreeIndex index(place.file("cache"));
    struct Case {
        Query query;
        bool detect;
        bool utf8;
        std::size_t ruledOut;
    };
    // The tree holds three files, so 3 means that none had to be read and 0 that all were. "zzqq"
    // is in none of them, yet it rules them out only where detection is on.
    const Case cases[] = {
        {{"zzqq"}, true, true, 3},
        {{"zzqq"}, true, false, 3},
        {{"検索"}, true, true, 0},
        {{"検索"}, true, false, 0},
        {{"plain"}, true, true, 0},
        {{"ファイ."}, true, false, 0},
        {{"zzqq"}, false, true, 0}, // its own bytes are searched, not the form known
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.text + (c.detect ? " detect" : "") + (c.utf8 ? " utf8" : " sjis"));
        SearchRequest request = requestFor(root, c.query, c.detect ? 1 : 0, c.utf8, false);
        request.rules.subfolders = true; // the same walk either way
        request.rules.detectEncoding = c.detect;
        // Overrides the query's own regex flag: "ファイ." is the one case with a dot, and so the one
        // run as a pattern.
        request.rules.regex = c.query.text.find('.') != std::string::npos;
        const std::string without = test::transcriptOf(request);
        request.index = &index;
        test::transcriptOf(request); // made (the first time) or used
        // The second run with the index is the one compared, and the counts checked next are its
        // own, so a first run that only builds the index does not disturb them.
        EXPECT_EQ(test::transcriptOf(request), without);
        EXPECT_EQ(index.counts().ruledOut, c.ruledOut);
    }
}

} // namespace
} // namespace merivand
