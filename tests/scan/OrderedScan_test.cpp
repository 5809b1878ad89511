#include "scan/OrderedScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace merivand {
namespace {

// One file of a made-up list: its hits, and whether its scan fails after
// them.
struct FakeFile {
    std::vector<std::string> hits;
    bool fails = false;
};

struct Delivered {
    std::vector<std::string> hits; // "file:line:text", in the order handed over
    std::string error;             // the error run() threw, if any
    std::size_t files = 0;

    friend bool operator==(const Delivered&, const Delivered&) = default;
};

// What scanning the files one after the other gives.
Delivered inTurn(const std::vector<FakeFile>& files)
{
    Delivered result;
    for (std::size_t i = 0; i < files.size(); ++i) {
        for (std::size_t k = 0; k < files[i].hits.size(); ++k)
            result.hits.push_back(std::to_string(i) + ":" + std::to_string(k + 1) + ":" + files[i].hits[k]);
        if (files[i].fails) {
            result.error = "file " + std::to_string(i);
            result.files = 0; // a run that throws reports no count
            return result;
        }
        ++result.files;
    }
    return result;
}

// The name the made-up list gives file `index`: its number.
std::optional<std::string> nameOf(std::size_t index, std::size_t files)
{
    if (index >= files)
        return std::nullopt;
    return std::to_string(index);
}

// Hands `line` to `sink` as the hit in line `lineNumber`.
bool handHit(HitSink& sink, std::string_view line, std::int64_t lineNumber)
{
    return sink.hit(merivand::Hit{.lineNumber = lineNumber, .lineOffset = 0, .line = line, .spans = {}});
}

// Forms a hit of the made-up list: its text, and "file:line" as location.
void formHit(const OrderedScan::File& file, const merivand::Hit& hit, OrderedScan::Hits& hits)
{
    hits.lines.append(hit.line);
    hits.locations += file.name + ":" + std::to_string(hit.lineNumber);
    hits.endHit();
}

// The calling thread's side of a run made of two functions.
template <typename GoOn, typename Deliver>
struct Delivery : OrderedScan::Delivery {
    Delivery(GoOn goOn, Deliver deliver) : goOn_(goOn), deliver_(deliver) {}
    bool goOn(const OrderedScan::File& head) override { return goOn_(head); }
    void deliver(const OrderedScan::File& file, const OrderedScan::Hits& hits) override { deliver_(file, hits); }
    GoOn goOn_;
    Deliver deliver_;
};

bool neverStop(const OrderedScan::File&)
{
    return true;
}

// The hits handed over, each as "file:line:text".
std::vector<std::string> hitsOf(const OrderedScan::Hits& hits)
{
    std::vector<std::string> each;
    OrderedScan::Hits::End from{0, 0};
    for (const OrderedScan::Hits::End& to : hits.ends) {
        each.push_back(hits.locations.substr(from.location, to.location - from.location) + ":"
            + hits.lines.substr(from.line, to.line - from.line));
        from = to;
    }
    return each;
}

Delivered scanned(const std::vector<FakeFile>& files, OrderedScan::Options options, std::atomic<int>* inFlightMax = nullptr)
{
    Delivered result;
    std::atomic<int> inFlight{0};
    auto admit = [&](std::size_t index) { return nameOf(index, files.size()); };
    auto scanFile = [&](unsigned, const OrderedScan::File& file, HitSink& sink) {
        const std::size_t index = file.index;
        EXPECT_EQ(file.name, *nameOf(index, files.size()));
        const int now = ++inFlight;
        if (inFlightMax && now > *inFlightMax)
            *inFlightMax = now;
        for (std::size_t k = 0; k < files[index].hits.size(); ++k) {
            // Asked as a scan asks it, before each block read.
            if (k % 100 == 0 && !sink.mayRead())
                break;
            if (!handHit(sink, files[index].hits[k], static_cast<std::int64_t>(k + 1)))
                break;
        }
        --inFlight;
        if (files[index].fails)
            throw std::runtime_error("file " + std::to_string(index));
    };
    Delivery delivery(neverStop, [&](const OrderedScan::File&, const OrderedScan::Hits& hits) {
        for (std::string& hit : hitsOf(hits))
            result.hits.push_back(std::move(hit));
    });
    try {
        result.files = OrderedScan(options).run(admit, scanFile, formHit, delivery).files;
    } catch (const std::runtime_error& error) {
        result.error = error.what();
    }
    return result;
}

// Random lists, some with a failing file, give what the one-after-the-other
// scan gives, whatever the threads, the window and the room for held hits
// (down to one byte, so that files wait for the head over and over).
TEST(OrderedScan, HandsOverWhatTheScanInTurnGives)
{
    std::mt19937 random(1313);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    for (int round = 0; round < 40; ++round) {
        std::vector<FakeFile> files(pick(40));
        for (FakeFile& file : files) {
            const std::size_t hits = pick(5) == 0 ? pick(600) : pick(5);
            for (std::size_t k = 0; k < hits; ++k)
                file.hits.push_back(std::string(pick(100), static_cast<char>('a' + pick(26))));
            file.fails = pick(25) == 0;
        }
        const Delivered expected = inTurn(files);
        for (unsigned threads : {1u, 2u, 3u, 8u})
            for (std::size_t window : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{0}})
                for (std::size_t held : {std::size_t{1}, std::size_t{1000}, std::size_t{16} << 20}) {
                    SCOPED_TRACE("round " + std::to_string(round) + ", threads " + std::to_string(threads) + ", window "
                        + std::to_string(window) + ", held " + std::to_string(held));
                    ASSERT_EQ(scanned(files, {threads, window, held}), expected);
                }
    }
}

// What scanning the files one after the other gives when the run is
// stopped as it comes to file `stopAt`: the hits of the files before it.
Delivered inTurnStoppedAt(const std::vector<FakeFile>& files, std::size_t stopAt)
{
    Delivered result = inTurn(std::vector<FakeFile>(files.begin(), files.begin() + std::min(stopAt, files.size())));
    if (result.error.empty() && stopAt < files.size())
        result.files = stopAt;
    return result;
}

// A long random list of tiny files, most of them without a hit, some with a
// few hits or many, a few failing, each taking a random short while to scan
// (spins), so that the workers finish them in every order.
struct TinyFiles {
    std::vector<FakeFile> files;
    std::vector<unsigned> spins;
};

TinyFiles randomTinyFiles(std::mt19937& random)
{
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    TinyFiles list;
    list.files.resize(pick(3000));
    for (FakeFile& file : list.files) {
        const std::size_t hits = pick(10) != 0 ? 0 : pick(8) != 0 ? 1 + pick(3) : pick(400);
        for (std::size_t k = 0; k < hits; ++k)
            file.hits.push_back(std::string(1 + pick(30), static_cast<char>('a' + pick(26))));
        file.fails = pick(1500) == 0;
        list.spins.push_back(static_cast<unsigned>(pick(4) == 0 ? pick(2000) : 0));
    }
    return list;
}

// Random threads, window (down to one file) and room for held hits (down
// to one byte).
OrderedScan::Options randomOptions(std::mt19937& random)
{
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    const unsigned threads = static_cast<unsigned>(1 + pick(8));
    const std::size_t window = pick(3) == 0 ? 1 + pick(8) : pick(200);
    return {threads, window, std::size_t{1} << pick(20)};
}

std::string describe(const TinyFiles& list, OrderedScan::Options options)
{
    return std::to_string(list.files.size()) + " files, threads " + std::to_string(options.threads) + ", window "
        + std::to_string(options.window) + ", held " + std::to_string(options.heldBytes);
}

// Runs the scan over `list`, `goOn` asked as the delivery's goOn; the
// outcome in `outcome` when run() returns.
template <typename GoOn>
Delivered scannedTiny(const TinyFiles& list, OrderedScan::Options options, GoOn goOn, OrderedScan::Outcome& outcome)
{
    Delivered result;
    auto scanFile = [&](unsigned, const OrderedScan::File& file, HitSink& sink) {
        const FakeFile& fake = list.files[file.index];
        for (std::atomic<unsigned> spun{0}; spun.fetch_add(1, std::memory_order_relaxed) < list.spins[file.index];) {
        }
        for (std::size_t k = 0; k < fake.hits.size(); ++k) {
            if (k % 50 == 0 && !sink.mayRead())
                return;
            if (!handHit(sink, fake.hits[k], static_cast<std::int64_t>(k + 1)))
                return;
        }
        if (fake.fails)
            throw std::runtime_error("file " + std::to_string(file.index));
    };
    Delivery delivery(goOn, [&](const OrderedScan::File&, const OrderedScan::Hits& hits) {
        for (std::string& hit : hitsOf(hits))
            result.hits.push_back(std::move(hit));
    });
    try {
        const OrderedScan::Result run = OrderedScan(options).run(
            [&](std::size_t index) { return nameOf(index, list.files.size()); }, scanFile, formHit, delivery);
        result.files = run.files;
        outcome = run.outcome;
    } catch (const std::runtime_error& error) {
        result.error = error.what();
    }
    return result;
}

// Long lists of tiny files, some failing, and a stop as the run comes to a
// random file: the run hands over what the one-after-the-other scan gives
// up to the failure or the stop.
TEST(OrderedScan, ManyTinyFilesWithStopsAndFailuresGiveWhatTheScanInTurnGives)
{
    std::mt19937 random(2718);
    for (int round = 0; round < 60; ++round) {
        const TinyFiles list = randomTinyFiles(random);
        const OrderedScan::Options options = randomOptions(random);
        const std::size_t stopAt =
            random() % 3 == 0 ? std::uniform_int_distribution<std::size_t>(0, list.files.size())(random) : SIZE_MAX;
        SCOPED_TRACE("round " + std::to_string(round) + ", " + describe(list, options) + ", stop at " + std::to_string(stopAt));
        const Delivered expected = inTurnStoppedAt(list.files, stopAt);
        OrderedScan::Outcome outcome{};
        const auto goOn = [&](const OrderedScan::File& head) { return head.index < stopAt; };
        ASSERT_EQ(scannedTiny(list, options, goOn, outcome), expected);
        if (expected.error.empty()) {
            EXPECT_EQ(outcome == OrderedScan::Outcome::Stopped, stopAt < list.files.size());
        }
    }
}

// A stop inside a file, at its first, second or third question: the run
// hands over the hits of the files before it and the start of that file's
// (all of them, and the stop comes at the next file, if the file was done
// before the question), as the one-after-the-other scan stopped there does.
TEST(OrderedScan, AStopInsideAFileHandsOverTheStartOfItsHits)
{
    std::mt19937 random(1618);
    for (int round = 0; round < 40; ++round) {
        const TinyFiles list = randomTinyFiles(random);
        if (list.files.empty())
            continue;
        const OrderedScan::Options options = randomOptions(random);
        // Mostly a file with many hits, asked many times.
        std::size_t stopAt = random() % list.files.size();
        for (std::size_t i = stopAt; i < list.files.size(); ++i)
            if (list.files[i].hits.size() > 50) {
                stopAt = i;
                break;
            }
        const int stopAtQuestion = 2 + static_cast<int>(random() % 3);
        SCOPED_TRACE("round " + std::to_string(round) + ", " + describe(list, options) + ", stop at "
            + std::to_string(stopAt) + " question " + std::to_string(stopAtQuestion));
        int asked = 0;
        const auto goOn = [&](const OrderedScan::File& head) {
            return head.index < stopAt || (head.index == stopAt && ++asked < stopAtQuestion);
        };
        OrderedScan::Outcome outcome{};
        const Delivered result = scannedTiny(list, options, goOn, outcome);

        const Delivered before = inTurnStoppedAt(list.files, stopAt);
        const Delivered through = inTurnStoppedAt(list.files, stopAt + 1);
        if (!before.error.empty()) {
            ASSERT_EQ(result, before);
            continue;
        }
        if (!result.error.empty()) { // the file failed before the stop came
            ASSERT_EQ(result, through);
            continue;
        }
        EXPECT_EQ(outcome, OrderedScan::Outcome::Stopped);
        ASSERT_GE(result.hits.size(), before.hits.size());
        ASSERT_LE(result.hits.size(), through.hits.size());
        EXPECT_TRUE(std::equal(result.hits.begin(), result.hits.end(), through.hits.begin()));
        if (result.files == stopAt + 1)
            EXPECT_EQ(result.hits, through.hits);
        else
            EXPECT_EQ(result.files, stopAt);
    }
}

// No more files are scanned at once than the window holds.
TEST(OrderedScan, FilesInFlightStayWithinTheWindow)
{
    std::vector<FakeFile> files(200);
    for (FakeFile& file : files)
        file.hits.assign(50, std::string(40, 'x'));
    for (std::size_t window : {std::size_t{1}, std::size_t{3}}) {
        SCOPED_TRACE(window);
        std::atomic<int> most{0};
        EXPECT_EQ(scanned(files, {8, window, 16 << 20}, &most), inTurn(files));
        EXPECT_LE(most.load(), static_cast<int>(window));
        EXPECT_GE(most.load(), 1);
    }
}

// The hits formed and not yet handed over stay within the room for held
// hits, give or take a chunk of each worker's (those it forms, and the one
// it publishes as the room runs out), however slowly they are taken.
TEST(OrderedScan, HeldHitsStayWithinTheirRoom)
{
    constexpr std::size_t kRoom = 256 << 10;
    constexpr std::size_t kChunk = 256 << 10; // a worker's chunk of hits
    constexpr unsigned kThreads = 4;
    const std::string line(60, 'h');
    std::atomic<std::size_t> formedBytes{0};
    std::size_t deliveredBytes = 0;
    std::size_t mostHeld = 0;
    auto scanFile = [&](unsigned, const OrderedScan::File&, HitSink& sink) {
        for (std::int64_t k = 1; k <= 8000; ++k)
            if ((k % 100 == 0 && !sink.mayRead()) || !handHit(sink, line, k))
                return;
    };
    auto form = [&](const OrderedScan::File& file, const merivand::Hit& hit, OrderedScan::Hits& hits) {
        const std::size_t before = hits.size();
        formHit(file, hit, hits);
        formedBytes += hits.size() - before;
    };
    Delivery delivery(neverStop, [&](const OrderedScan::File&, const OrderedScan::Hits& hits) {
        deliveredBytes += hits.size();
        mostHeld = std::max(mostHeld, formedBytes.load() - deliveredBytes);
        // Taken slowly: the workers would run far ahead without the room.
        for (std::atomic<std::size_t> spun{0}; spun.fetch_add(1, std::memory_order_relaxed) < hits.count() * 50;) {
        }
    });
    const OrderedScan::Result result = OrderedScan({kThreads, 0, kRoom}).run(
        [](std::size_t index) { return nameOf(index, 24); }, scanFile, form, delivery);
    EXPECT_EQ(result.files, 24u);
    EXPECT_EQ(deliveredBytes, formedBytes.load());
    EXPECT_GT(formedBytes.load(), 4 * (kRoom + 2 * kThreads * kChunk));
    EXPECT_LE(mostHeld, kRoom + 2 * kThreads * kChunk) << "formed " << formedBytes.load();
}

// A list of a few files is scanned by no more workers than it has files:
// the workers beyond are never started (worker numbers count the started).
TEST(OrderedScan, AShortListStartsNoMoreWorkersThanItHasFiles)
{
    for (std::size_t files : {std::size_t{1}, std::size_t{2}, std::size_t{3}})
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(std::to_string(files) + " files, round " + std::to_string(round));
            std::atomic<unsigned> highest{0};
            std::atomic<std::size_t> scannedFiles{0};
            auto scanFile = [&](unsigned worker, const OrderedScan::File&, HitSink&) {
                unsigned seen = highest.load();
                while (worker > seen && !highest.compare_exchange_weak(seen, worker)) {
                }
                ++scannedFiles;
            };
            Delivery delivery(neverStop, [](const OrderedScan::File&, const OrderedScan::Hits&) {});
            const OrderedScan::Result result = OrderedScan({8, 0, 16 << 20}).run(
                [&](std::size_t index) { return nameOf(index, files); }, scanFile, formHit, delivery);
            EXPECT_EQ(result.files, files);
            EXPECT_EQ(scannedFiles.load(), files);
            EXPECT_LT(highest.load(), files);
        }
}

// A stop hands over nothing more: what was handed over is the start of
// what the whole scan gives, and the workers end although a file never does.
TEST(OrderedScan, AStopEndsTheScanAndEveryWorker)
{
    std::atomic<bool> endless{true};
    std::vector<std::string> delivered;
    std::size_t asked = 0;
    auto scanFile = [&](unsigned, const OrderedScan::File& file, HitSink& sink) {
        const std::size_t index = file.index;
        if (index != 2) {
            handHit(sink, "hit " + std::to_string(index), 1);
            return;
        }
        for (std::int64_t line = 1; sink.mayRead() && handHit(sink, "endless", line); ++line) {
        }
    };
    Delivery delivery([&](const OrderedScan::File& file) { return !(file.index == 2 && ++asked > 3); },
        [&](const OrderedScan::File&, const OrderedScan::Hits& hits) {
            for (const std::string& hit : hitsOf(hits))
                delivered.push_back(hit.substr(hit.rfind(':') + 1));
        });
    const OrderedScan::Result result = OrderedScan({4, 0, 1 << 16}).run(
        [](std::size_t index) { return nameOf(index, 10); }, scanFile, formHit, delivery);
    EXPECT_EQ(result.outcome, OrderedScan::Outcome::Stopped);
    EXPECT_EQ(result.files, 2u);
    ASSERT_GE(delivered.size(), 2u);
    EXPECT_EQ(delivered[0], "hit 0");
    EXPECT_EQ(delivered[1], "hit 1");
    for (std::size_t k = 2; k < delivered.size(); ++k)
        EXPECT_EQ(delivered[k], "endless");
}

} // namespace
} // namespace merivand
