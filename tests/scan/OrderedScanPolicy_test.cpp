#include "scan/Admission.h"
#include "scan/WakePolicy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace merivand {
namespace {

using namespace std::chrono_literals;

// The batches a run of admitted files goes out in when no time passes:
// 1, 2, 4, 8 files...
TEST(Admission, BatchesDoubleFromOne)
{
    Admission admission(64);
    ASSERT_TRUE(admission.refills(0, 0));
    const auto now = [] { return Admission::Clock::time_point{}; };
    std::vector<std::size_t> sent;
    std::size_t added = 0;
    for (int file = 0; file < 15; ++file)
        if (admission.sendsBatch(++added, now, [] { return true; })) {
            sent.push_back(added);
            added = 0;
        }
    EXPECT_EQ(sent, (std::vector<std::size_t>{1, 2, 4, 8}));
}

// A batch slow to fill goes out early, but only to a worker that is free.
TEST(Admission, ASlowBatchGoesOutEarlyToAFreeWorker)
{
    for (bool workWanted : {true, false}) {
        SCOPED_TRACE(workWanted ? "a worker is free" : "no worker is free");
        Admission admission(64);
        admission.refills(0, 0);
        Admission::Clock::time_point now{};
        const auto clock = [&] { return now; };
        ASSERT_TRUE(admission.sendsBatch(1, clock, [] { return true; })); // the first at once
        EXPECT_FALSE(admission.sendsBatch(1, clock, [] { return true; })); // a batch of two begins
        now += 2ms;
        EXPECT_EQ(admission.sendsBatch(2, clock, [&] { return workWanted; }), true); // full anyway
        EXPECT_FALSE(admission.sendsBatch(1, clock, [] { return true; }));           // a batch of four begins
        EXPECT_FALSE(admission.sendsBatch(2, clock, [] { return true; }));           // in time
        now += 2ms;
        EXPECT_EQ(admission.sendsBatch(3, clock, [&] { return workWanted; }), workWanted);
    }
}

TEST(Admission, TheWindowIsFilledAgainOnceHalfOfItIsDone)
{
    Admission admission(8);
    EXPECT_TRUE(admission.refills(0, 0));
    EXPECT_FALSE(admission.refills(8, 3));
    EXPECT_TRUE(admission.refills(8, 4));
    EXPECT_TRUE(admission.hasRoom(11, 4));
    EXPECT_FALSE(admission.hasRoom(12, 4));
}

TEST(WakePolicy, WorkersAreStartedForTheFilesNoWaitingWorkerTakes)
{
    struct Case {
        std::size_t files, waiting, running, threads, started;
    };
    const Case cases[] = {
        {1, 0, 0, 8, 1},
        {3, 1, 2, 8, 2},
        {3, 5, 5, 8, 0},
        {10, 0, 6, 8, 2},
        {0, 0, 0, 8, 0},
        {4, 0, 8, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.files << " files, " << c.waiting << " waiting, " << c.running << " running");
        EXPECT_EQ(workersToStart(c.files, c.waiting, c.running, c.threads), c.started);
    }
}

TEST(WakePolicy, AWorkerWakesTheNextOnlyWhileFilesAreLeft)
{
    EXPECT_TRUE(wakesAnotherWorker(true, 1));
    EXPECT_FALSE(wakesAnotherWorker(true, 0));
    EXPECT_FALSE(wakesAnotherWorker(false, 3));
}

// Of the files whose workers wait for room, the earliest after the head,
// while the room all share has some.
TEST(WakePolicy, RoomWakesTheEarliestWaitingFileAfterTheHead)
{
    const std::vector<std::size_t> waiting = {17, 12, 15, 10};
    EXPECT_EQ(fileToWakeForRoom(10, 10, 100, waiting), std::optional<std::size_t>(12));
    EXPECT_EQ(fileToWakeForRoom(8, 10, 100, waiting), std::optional<std::size_t>(10));
    EXPECT_EQ(fileToWakeForRoom(10, 100, 100, waiting), std::nullopt); // no room
    EXPECT_EQ(fileToWakeForRoom(10, 10, 100, {10}), std::nullopt);     // only the head
    EXPECT_EQ(fileToWakeForRoom(10, 10, 100, {}), std::nullopt);
}

} // namespace
} // namespace merivand
