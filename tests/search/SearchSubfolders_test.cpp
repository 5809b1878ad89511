#include "search/SearchRun.h"

#include "app/ProgramState.h"
#include "platform/Errors.h"
#include "platform/FileList.h"
#include "platform/OpenDirectory.h"
#include "support/InOutCode.h"
#include "support/OrdinaryUser.h"
#include "support/SearchRunFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {
namespace {

using test::writeFile;

// A tree under docs/ and the work files beside it; every file of the tree
// holds one hit, so JointFile tells which files were searched, in order.
class SearchSubfolders : public test::SearchRunFixture {
protected:
    SearchSubfolders() : SearchRunFixture(0777) {}

    void hitFile(const std::string& name) { writeFile(doc(name), "x\r\nneedle\r\n"); }

    // Runs over docs/, listed anew, with the mask and rules given and Edit1
    // empty; the counts reported of skipped directories and files, if any
    // were.
    void run(const SearchRules& rules, const std::string& mask = "*.*", SearchRunObserver* observer = nullptr,
             unsigned threads = 1)
    {
        fileList.reset();
        list().setMask(mask);
        edit1.clear();
        SearchRunInputs given = inputs("needle");
        given.rules = rules;
        given.observer = observer;
        given.threads = threads;
        given.reportSkipped = [this](std::size_t directories, std::size_t files,
                                     const std::vector<std::string>& firstFiles) {
            reported = directories;
            reportedFiles = files;
            reportedNames.clear();
            for (const std::string& path : firstFiles)
                reportedNames.push_back(path.substr(docs().size() + 1));
        };
        ASSERT_EQ(runSearch(state, given), SearchRunResult::Completed);
    }

    // The files searched, as their paths below docs/, in JointFile's order.
    std::vector<std::string> searched() const
    {
        std::vector<std::string> files;
        for (const std::string& location : test::linesOf(joint())) {
            EXPECT_EQ(location.substr(location.rfind(',')), ",2");
            files.push_back(location.substr(docs().size() + 1, location.rfind(',') - docs().size() - 1));
        }
        return files;
    }

    std::optional<std::size_t> reported;
    std::optional<std::size_t> reportedFiles;
    std::vector<std::string> reportedNames; // the first files passed over, below docs/
};

SearchRules subfolders()
{
    SearchRules rules;
    rules.subfolders = true;
    return rules;
}

// Files of a directory before its subdirectories, each subdirectory's whole
// tree before the next one, names in the lists' order (ASCII case ignored).
TEST_F(SearchSubfolders, SearchesTheTreeDepthFirstInListOrder)
{
    for (const char* d : {"b", "b/deep", "b/deep/deeper", "A", "c"})
        makeDirectory(doc(d));
    for (const char* f : {"z.txt", "a.txt", "b/deep/deeper/end.txt", "b/deep/mid.txt", "b/x.txt", "A/one.txt", "c/two.txt"})
        hitFile(f);

    run(subfolders());

    EXPECT_EQ(searched(), (std::vector<std::string>{"a.txt", "z.txt", "A/one.txt", "b/x.txt", "b/deep/mid.txt",
                              "b/deep/deeper/end.txt", "c/two.txt"}));
    EXPECT_FALSE(reported);
    EXPECT_EQ(state.listRules, subfolders());
}

TEST_F(SearchSubfolders, WithoutTheRuleOnlyTheChosenDirectoryIsSearched)
{
    makeDirectory(doc("sub"));
    hitFile("top.txt");
    hitFile("sub/below.txt");

    run(SearchRules{});

    EXPECT_EQ(searched(), (std::vector<std::string>{"top.txt"}));
    EXPECT_EQ(state.listRules, SearchRules{});
}

TEST_F(SearchSubfolders, TheMaskAppliesAtEveryLevel)
{
    makeDirectory(doc("sub"));
    makeDirectory(doc("sub.log"));
    for (const char* f : {"a.txt", "a.log", "sub/b.txt", "sub/b.log", "sub.log/c.txt"})
        hitFile(f);

    run(subfolders(), "*.txt");

    // The mask picks files, never directories: sub.log is entered.
    EXPECT_EQ(searched(), (std::vector<std::string>{"a.txt", "sub/b.txt", "sub.log/c.txt"}));
}

TEST_F(SearchSubfolders, HiddenDirectoriesAndLinksToDirectoriesAreNotEntered)
{
    for (const char* d : {".hidden", "real", "real/.git"})
        makeDirectory(doc(d));
    for (const char* f : {".hidden/a.txt", "real/b.txt", "real/.git/c.txt"})
        hitFile(f);
    // A link back up would make the walk endless; one across to real/ would
    // search it twice.
    ASSERT_EQ(::symlink(docs().c_str(), doc("loop").c_str()), 0);
    ASSERT_EQ(::symlink(doc("real").c_str(), doc("again").c_str()), 0);

    run(subfolders());

    EXPECT_EQ(searched(), (std::vector<std::string>{"real/b.txt"}));
    EXPECT_FALSE(reported);
}

// A hit location is written whole, so every directory is entered and
// every file in it searched whatever the length of their paths: here up to
// the hit locations of 255 bytes, one byte past them, and far past.
TEST_F(SearchSubfolders, EveryDirectoryIsEnteredWhateverTheLengthOfItsPath)
{
    // A directory below docs/ whose path is `length` bytes long, made of
    // components of at most 200 bytes.
    auto directoryOfPathLength = [&](char first, std::size_t length) {
        std::string name(1, first);
        for (std::size_t left = length - docs().size() - 2; left > 0; --left)
            name += name.size() % 201 == 200 && left > 1 ? '/' : 'd';
        std::filesystem::create_directories(doc(name));
        return name;
    };
    const std::string roomy = directoryOfPathLength('a', 250);
    const std::string tight = directoryOfPathLength('b', 251);
    const std::string full = directoryOfPathLength('c', 253);
    const std::string deep = directoryOfPathLength('e', 1500);
    ASSERT_EQ(docs().size() + 1 + deep.size(), 1500u);
    hitFile(roomy + "/n"); // ",2" after 250 + "/n": 255 bytes
    hitFile(tight + "/n"); // 256 bytes
    hitFile(full + "/n");
    hitFile(full + "/" + std::string(255, 'n'));
    hitFile(deep + "/n");

    run(subfolders());

    EXPECT_EQ(searched(), (std::vector<std::string>{roomy + "/n", tight + "/n", full + "/n",
                              full + "/" + std::string(255, 'n'), deep + "/n"}));
    EXPECT_FALSE(reported);
}

// Below a folder of some 3,900 bytes, a file and a folder whose paths pass
// what the host opens by name (4,096 bytes) cannot be read: they are passed
// over and counted, and the rest of the tree is searched.
TEST_F(SearchSubfolders, FilesAndFoldersTooLongForTheHostArePassedOverAndCounted)
{
    std::string deep;
    while (docs().size() + 1 + deep.size() < 3900)
        deep += std::string(199, 'd') + "/";
    deep.pop_back();
    std::filesystem::create_directories(doc(deep));
    hitFile(deep + "/n");
    hitFile("top.txt");
    // Made relative to the folder: the host takes no path that long.
    const int folder = ::open(doc(deep).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::mkdirat(folder, std::string(255, 'z').c_str(), 0755), 0);
    const int tooLong = ::openat(folder, std::string(255, 'x').c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(tooLong, 0);
    ASSERT_EQ(::write(tooLong, "x\r\nneedle\r\n", 10), 10);
    ::close(tooLong);
    ::close(folder);
    ASSERT_GE(doc(deep + "/" + std::string(255, 'x')).size(), 4096u);

    for (const unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        reported.reset();
        reportedFiles.reset();
        run(subfolders(), "*.*", nullptr, threads);
        EXPECT_EQ(searched(), (std::vector<std::string>{"top.txt", deep + "/n"}));
        EXPECT_EQ(reported, 1u);
        EXPECT_EQ(reportedFiles, 1u);
    }
}

// grep's output lines "path:line:text" as the pairs path and line number.
std::vector<std::pair<std::string, long>> grepHits(const std::string& command)
{
    std::vector<std::pair<std::string, long>> hits;
    std::FILE* out = ::popen(command.c_str(), "r");
    if (!out)
        return hits;
    std::string text;
    char block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, out)) > 0;)
        text.append(block, n);
    ::pclose(out);
    for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
        end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        hits.emplace_back(line.substr(0, first), std::stol(line.substr(first + 1, second - first - 1)));
    }
    return hits;
}

// The system's headers copied into a tree whose paths pass 255 bytes, and
// far: with Subfolders (and the line ends and whole lines of grep) the run
// finds every hit grep finds, and each hit location names a real file and a
// line of it that holds the string, on one thread and on several.
TEST_F(SearchSubfolders, ATreePast255BytesGivesGrepsHitsEachAtItsFileAndLine)
{
    std::vector<std::filesystem::path> headers;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/include"))
        if (entry.is_regular_file() && entry.path().extension() == ".h")
            headers.push_back(entry.path());
    std::sort(headers.begin(), headers.end());
    ASSERT_GE(headers.size(), 40u) << "libc6-dev's headers in /usr/include";
    headers.resize(40);
    // Levels of 120-byte folders: 0, 120, ... 600 bytes below docs/.
    std::string level;
    std::vector<std::string> levels;
    for (char name = 'a'; name <= 'f'; ++name) {
        levels.push_back(level);
        level += std::string(120, name) + "/";
    }
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const std::string folder = doc(levels[i % levels.size()]);
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(headers[i], folder + headers[i].filename().string());
    }

    const std::string command = "LC_ALL=C grep -rn -F -- include '" + docs() + "'";
    auto expected = grepHits(command);
    std::sort(expected.begin(), expected.end());
    ASSERT_GT(expected.size(), 40u);
    ASSERT_GT(std::max_element(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
                  return a.first.size() < b.first.size();
              })->first.size(), 600u);

    SearchRules rules = subfolders();
    rules.anyLineEnd = true;
    rules.wholeLine = true;
    for (const unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        fileList.reset();
        SearchRunInputs given = inputs("include", true);
        given.rules = rules;
        given.threads = threads;
        ASSERT_EQ(runSearch(state, given), SearchRunResult::Completed);

        std::vector<std::pair<std::string, long>> found;
        for (const std::string& location : test::linesOf(joint())) {
            const std::size_t comma = location.rfind(',');
            found.emplace_back(location.substr(0, comma), std::stol(location.substr(comma + 1)));
            // The file is there, and its line (LF ends a line) holds the string.
            std::istringstream file(test::readFile(found.back().first));
            std::string line;
            for (long n = 0; n < found.back().second && std::getline(file, line); ++n) {
            }
            EXPECT_TRUE(file) << location;
            EXPECT_NE(line.find("include"), std::string::npos) << location;
        }
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found.size(), expected.size());
        EXPECT_EQ(found, expected);
    }
}

// What the observer is shown between files: the directories walked so far
// and every file listed in them, growing as the walk reaches each one.
TEST_F(SearchSubfolders, TheObserverSeesDirectoriesAndListedFilesGrow)
{
    for (const char* d : {"s1", "s1/deep", "s1/empty", "s2"})
        makeDirectory(doc(d));
    for (const char* f : {"a.txt", "b.txt", "s1/c.txt", "s1/deep/d.txt", "s1/deep/e.txt", "s2/f.txt"})
        hitFile(f);
    struct Seen {
        std::int64_t filesSearched, directories, filesListed;
        bool operator==(const Seen&) const = default;
    };
    class Recorder : public SearchRunObserver {
    public:
        bool stopRequested(const SearchProgress& progress) override
        {
            if (progress.file.empty()) // asked before the next file is opened
                atEachFile.push_back({progress.filesSearched, progress.directories, progress.filesListed});
            return false;
        }
        std::vector<Seen> atEachFile;
    } recorder;

    run(subfolders(), "*.*", &recorder);

    EXPECT_EQ(recorder.atEachFile, (std::vector<Seen>{{0, 0, 2}, {1, 0, 2}, {2, 1, 3}, {3, 2, 5}, {4, 2, 5},
                                       {5, 4, 6}}));
    EXPECT_EQ(searched().size(), 6u);
}

// Root reads any directory, so the run goes as an ordinary user.  Each
// unreadable directory counts once, with the tree below it; the rest is
// searched.
TEST_F(SearchSubfolders, UnreadableDirectoriesAreSkippedAndCounted)
{
    for (const char* d : {"a", "a/locked", "a/locked/inner", "b", "c", "d"})
        makeDirectory(doc(d));
    for (const char* f : {"a/one.txt", "a/locked/no.txt", "a/locked/inner/no.txt", "b/no.txt", "c/no.txt", "d/four.txt"})
        hitFile(f);
    ASSERT_EQ(::chmod(doc("a/locked").c_str(), 0), 0);
    ASSERT_EQ(::chmod(doc("b").c_str(), 0333), 0); // searchable, not listable
    ASSERT_EQ(::chmod(doc("c").c_str(), 0666), 0); // listable, not searchable
    openToOrdinaryUser();

    constexpr int kWrongFiles = 200, kFailed = 201;
    const int result = test::asOrdinaryUser([&] {
        try {
            run(subfolders());
        } catch (...) {
            return kFailed;
        }
        if (searched() != std::vector<std::string>{"a/one.txt", "d/four.txt"})
            return kWrongFiles;
        return reported ? static_cast<int>(*reported) : 0;
    });
    for (const char* d : {"a/locked", "b", "c"})
        ::chmod(doc(d).c_str(), 0777);
    EXPECT_EQ(result, 3);
}

// A file of the tree that may not be read is passed over and counted, on
// one thread and on several, in the chosen directory as below it; the note
// names the first files in the run's order.  Without the rule the chosen
// directory's file still ends the run with its error.  Root reads any
// file, so the runs go as an ordinary user.
TEST_F(SearchSubfolders, UnreadableFilesAreSkippedAndCountedInTheChosenDirectoryToo)
{
    for (const char* d : {"a", "b"})
        makeDirectory(doc(d));
    for (const char* f : {"locked.txt", "top.txt", "a/locked.txt", "a/one.txt", "b/locked.txt", "b/two.txt"})
        hitFile(f);
    for (const char* f : {"locked.txt", "a/locked.txt", "b/locked.txt"})
        ASSERT_EQ(::chmod(doc(f).c_str(), 0), 0);
    openToOrdinaryUser();
    for (const std::string& path : {doc("a"), doc("b")})
        ASSERT_EQ(::chmod(path.c_str(), 0777), 0);

    constexpr int kWrongFiles = 200, kFailed = 201, kWrongNames = 202;
    for (unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        const int skipped = test::asOrdinaryUser([&] {
            try {
                run(subfolders(), "*.*", nullptr, threads);
            } catch (...) {
                return kFailed;
            }
            if (searched() != std::vector<std::string>{"top.txt", "a/one.txt", "b/two.txt"})
                return kWrongFiles;
            if (reportedNames != std::vector<std::string>{"locked.txt", "a/locked.txt", "b/locked.txt"})
                return kWrongNames;
            return reported == std::optional<std::size_t>(0) && reportedFiles ? static_cast<int>(*reportedFiles) : 0;
        });
        EXPECT_EQ(skipped, 3);
    }

    for (unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        const int refused = test::asOrdinaryUser([&] {
            return test::inOutCodeOf([&] { run(SearchRules{}, "*.*", nullptr, threads); });
        });
        EXPECT_EQ(refused, io::kAccessDenied);
    }
    for (const char* f : {"locked.txt", "a/locked.txt", "b/locked.txt"})
        ::chmod(doc(f).c_str(), 0644);
}

// Files deleted while the run goes on, after they were listed, in the
// chosen directory and below it, are passed over and counted like
// unreadable ones; without the rule the chosen directory's vanished file
// ends the run with "file not found".
TEST_F(SearchSubfolders, FilesDeletedAfterTheListingArePassedOver)
{
    makeDirectory(doc("a"));
    for (const char* f : {"gone.txt", "top.txt", "a/gone.txt", "a/one.txt"})
        hitFile(f);
    for (unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        for (const char* f : {"gone.txt", "a/gone.txt"})
            hitFile(f);
        fileList.reset();
        list().setMask("*.*");
        // Each gone.txt is deleted between its listing and its opening.
        WalkSeam::install([&](const std::string& path) {
            if (path.ends_with("gone.txt"))
                std::filesystem::remove(path);
        });
        SearchRunInputs given = inputs("needle");
        given.rules = subfolders();
        given.threads = threads;
        given.reportSkipped = [this](std::size_t, std::size_t files, const std::vector<std::string>& first) {
            reportedFiles = files;
            reportedNames.clear();
            for (const std::string& path : first)
                reportedNames.push_back(path.substr(docs().size() + 1));
        };
        ASSERT_EQ(runSearch(state, given), SearchRunResult::Completed);
        WalkSeam::install({});
        EXPECT_EQ(searched(), (std::vector<std::string>{"top.txt", "a/one.txt"}));
        EXPECT_EQ(reportedFiles, std::optional<std::size_t>(2));
        EXPECT_EQ(reportedNames, (std::vector<std::string>{"gone.txt", "a/gone.txt"}));
    }

    hitFile("gone.txt");
    fileList.reset();
    list().setMask("*.*");
    ASSERT_TRUE(std::filesystem::remove(doc("gone.txt")));
    SearchRunInputs given = inputs("needle");
    EXPECT_EQ(test::inOutCodeOf([&] { runSearch(state, given); }), io::kFileNotFound);
}

// A file swapped for a FIFO or for a link to a device between its listing
// and its opening, in the chosen directory and below it, is refused
// unread (a FIFO without a writer and /dev/null would read as empty
// files), passed over and counted, on one thread and on several.
TEST_F(SearchSubfolders, AFifoOrALinkToADeviceSwappedInIsPassedOverUnread)
{
    makeDirectory(doc("a"));
    const struct {
        const char* name;
        void (*swap)(const std::string& path);
    } cases[] = {
        {"FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"link to /dev/null", [](const std::string& path) { ASSERT_EQ(::symlink("/dev/null", path.c_str()), 0); }},
    };
    for (const auto& c : cases) {
        for (unsigned threads : {1u, 8u}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(threads));
            for (const char* f : {"swapped.txt", "top.txt", "a/swapped.txt", "a/one.txt"})
                hitFile(f);
            WalkSeam::install([&](const std::string& path) {
                if (path.ends_with("swapped.txt")) {
                    std::filesystem::remove(path);
                    c.swap(path);
                }
            });
            run(subfolders(), "*.*", nullptr, threads);
            WalkSeam::install({});
            EXPECT_EQ(searched(), (std::vector<std::string>{"top.txt", "a/one.txt"}));
            EXPECT_EQ(reportedFiles, std::optional<std::size_t>(2));
            EXPECT_EQ(reportedNames, (std::vector<std::string>{"swapped.txt", "a/swapped.txt"}));
            for (const char* f : {"swapped.txt", "a/swapped.txt"})
                std::filesystem::remove(doc(f));
        }
    }
}

// A walk through many directories without a file asks the observer as it
// goes (so the progress window comes and its stop works there), every 64
// directories; a stop there ends the run with the hits found so far, on
// one thread and on several.
TEST_F(SearchSubfolders, AWalkOfEmptyDirectoriesCanBeStopped)
{
    hitFile("a.txt");
    for (int i = 0; i < 300; ++i)
        makeDirectory(doc("e" + std::to_string(1000 + i)));
    makeDirectory(doc("z"));
    hitFile("z/last.txt");
    class StopInTheWalk : public SearchRunObserver {
    public:
        bool stopRequested(const SearchProgress& progress) override
        {
            if (progress.directories > 0)
                walkedAtQuestions.push_back(progress.directories);
            return progress.directories >= 128;
        }
        std::vector<std::int64_t> walkedAtQuestions;
    };
    for (unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        StopInTheWalk observer;
        fileList.reset();
        SearchRunInputs given = inputs("needle");
        given.rules = subfolders();
        given.observer = &observer;
        given.threads = threads;
        EXPECT_EQ(runSearch(state, given), SearchRunResult::Stopped);
        // On several threads the stop may come before the hits of a.txt are
        // written, as any stop may: the first records of the whole run.
        const std::vector<std::string> found = searched();
        if (threads == 1 || !found.empty()) {
            EXPECT_EQ(found, std::vector<std::string>{"a.txt"});
        }
        ASSERT_FALSE(observer.walkedAtQuestions.empty());
        EXPECT_EQ(observer.walkedAtQuestions.back(), 128);
        EXPECT_NE(std::find(observer.walkedAtQuestions.begin(), observer.walkedAtQuestions.end(), 64),
                  observer.walkedAtQuestions.end());
    }
}

// Another user swaps a directory of the tree for a link to a directory
// outside it, at the moment between the listing and the opening that a
// race would have to hit: `at` is the path whose opening the swap comes
// before.  The swapped directory keeps its files under a hidden name, so
// the walk does not meet them again.
class TreeSwap {
public:
    TreeSwap(std::string directory, std::string outside, std::string at)
        : directory_(std::move(directory)), outside_(std::move(outside)), at_(std::move(at))
    {
        WalkSeam::install([this](const std::string& path) {
            if (path == at_ && !swapped_.exchange(true)) {
                const std::filesystem::path real(directory_);
                std::filesystem::rename(real, real.parent_path() / ("." + real.filename().string()));
                std::filesystem::create_directory_symlink(outside_, real);
            }
        });
    }
    ~TreeSwap() { WalkSeam::install({}); }
    bool swapped() const { return swapped_; }

private:
    std::string directory_, outside_, at_;
    std::atomic<bool> swapped_ = false;
};

// Another user swaps the chosen directory itself for a link to a private
// directory of the user's, between its listing and the run, or while the
// run goes on: the race that a run opening the directory by its path
// again would lose, mixing the names listed with another directory's
// files.  The run reads the directory it listed, through the descriptor
// of its listing, and never the other: a swap before it starts ends it
// with "access denied" at its first file (the hits would name the other
// directory's files), a swap later leaves it searching what it listed.
// With and without Subfolders, on one thread and on several.
TEST_F(SearchSubfolders, TheChosenDirectorySwappedAfterItsListingIsNeverMixedWithAnother)
{
    const std::string away = dir.file(".listed");
    const std::string secret = dir.file("secret");
    makeDirectory(secret, 0700);
    makeDirectory(secret + "/sub", 0700);
    makeDirectory(doc("sub"));
    for (const char* f : {"a.txt", "b.txt", "sub/c.txt"}) {
        hitFile(f);
        writeFile(secret + "/" + f, "needle secret\r\n");
    }
    struct Case {
        const char* at; // the path whose reaching the swap comes before
        bool walks;
        bool ends;      // the run ends with the error
    };
    const Case cases[] = {
        {"", false, true}, {"", true, true},
        {"/a.txt", false, false}, {"/a.txt", true, false},
        {"/sub", true, false}, {"/sub/c.txt", true, false},
    };
    for (const Case& c : cases) {
        for (const unsigned threads : {1u, 8u}) {
            SCOPED_TRACE(std::string(c.at) + (c.walks ? " subfolders " : " ") + std::to_string(threads));
            fileList.reset();
            list();
            std::atomic<bool> swapped = false;
            WalkSeam::install([&](const std::string& path) {
                if (path == docs() + c.at && !swapped.exchange(true)) {
                    std::filesystem::rename(docs(), away);
                    std::filesystem::create_directory_symlink(secret, docs());
                }
            });
            SearchRunInputs given = inputs("needle");
            given.rules.subfolders = c.walks;
            given.threads = threads;
            const EInOutError error = [&] {
                try {
                    EXPECT_EQ(runSearch(state, given), SearchRunResult::Completed);
                } catch (const EInOutError& failure) {
                    return failure;
                }
                return EInOutError(0);
            }();
            WalkSeam::install({});
            EXPECT_TRUE(swapped);
            EXPECT_EQ(error.code(), c.ends ? io::kAccessDenied : 0);
            if (c.ends) {
                EXPECT_EQ(edit1, doc("a.txt"));
            }
            // What was written of the hits: the listed directory's own.
            for (TextChannel* channel : {&state.dataFile, &state.jointFile})
                if (channel->state() != TextChannel::State::Closed)
                    channel->close();
            EXPECT_EQ(data().find("secret"), std::string::npos) << data();
            if (!c.ends) {
                EXPECT_EQ(searched(), c.walks ? (std::vector<std::string>{"a.txt", "b.txt", "sub/c.txt"})
                                              : (std::vector<std::string>{"a.txt", "b.txt"}));
            }
            if (swapped) {
                std::filesystem::remove(docs());
                std::filesystem::rename(away, docs());
            }
        }
    }
}

// A subdirectory swapped for a link after its parent was listed is not
// entered; one swapped after it was listed itself keeps giving its own
// files, by the names it listed.  Nothing outside the tree is read, on one
// thread or on several (with the read-ahead of the tree).
TEST_F(SearchSubfolders, ADirectorySwappedForALinkNeverLeadsOutOfTheTree)
{
    const std::string outside = dir.file("outside");
    makeDirectory(outside);
    writeFile(outside + "/in.txt", "needle outside\r\n");
    writeFile(outside + "/more.txt", "needle outside\r\n");
    struct Case {
        const char* name;
        const char* swapBefore; // below docs/
        std::vector<std::string> searched;
    };
    const Case cases[] = {
        {"swapped before it is opened", "a", {"top.txt", "b/two.txt"}},
        {"swapped before its file is opened", "a/in.txt", {"top.txt", "a/in.txt", "b/two.txt"}},
    };
    for (const Case& c : cases) {
        for (unsigned threads : {1u, 8u}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(threads));
            std::filesystem::remove_all(docs());
            makeDirectory(docs());
            for (const char* d : {"a", "b"})
                makeDirectory(doc(d));
            for (const char* f : {"top.txt", "a/in.txt", "b/two.txt"})
                hitFile(f);
            const TreeSwap swap(doc("a"), outside, doc(c.swapBefore));
            run(subfolders(), "*.*", nullptr, threads);
            EXPECT_TRUE(swap.swapped());
            EXPECT_EQ(searched(), c.searched);
            EXPECT_EQ(data().find("outside"), std::string::npos);
            EXPECT_FALSE(reported);
        }
    }
}

} // namespace
} // namespace merivand
