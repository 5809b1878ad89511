/*
 * Runs small lambdas as the work of a BackgroundSearch and checks what the calling thread gets
 * back through take(). Each lambda reports through FoundHits, and takeAll polls until the run is
 * finished, so a test can compare the whole outcome. The lambdas capture locals by reference, so
 * those locals are declared before the search and outlive its run.
 */
#include "desktop/BackgroundSearch.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace merivand {
namespace {

ListedHit hitAt(std::int64_t line)
{
    return ListedHit{.path = "/d/a", .file = "a", .line = line, .text = "t", .spans = {}};
}

// Takes until the run has finished, gathering every hit.
BackgroundSearch::Taken takeAll(BackgroundSearch& search)
{
    BackgroundSearch::Taken all;
    for (;;) {
        BackgroundSearch::Taken taken = search.take();
        // Hits are gathered before `finished` is looked at, since the last take may bring both.
        for (ListedHit& hit : taken.hits)
            all.hits.push_back(std::move(hit));
        if (taken.finished) {
            all.finished = true;
            all.failure = taken.failure;
            all.searched = taken.searched;
            all.passedOver = taken.passedOver;
            return all;
        }
        std::this_thread::yield();
    }
}

TEST(BackgroundSearch, HitsComeInTheOrderFoundOnAnotherThread)
{
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id worker;
    BackgroundSearch search([&](FoundHits& found, const std::atomic<bool>&) {
        // A plain variable written by the run without a lock, so the test reads it only after
        // takeAll has seen the run finish.
        worker = std::this_thread::get_id();
        for (int line = 1; line <= 1000; ++line)
            found.hit(hitAt(line));
        found.searching(1, "/d/a");
        found.passedOver({.unreadable = 0, .binary = 2, .firstUnreadable = {}});
    });
    const BackgroundSearch::Taken all = takeAll(search);
    ASSERT_EQ(all.hits.size(), 1000u);
    for (int line = 1; line <= 1000; ++line)
        ASSERT_EQ(all.hits[static_cast<std::size_t>(line - 1)].line, line);
    EXPECT_EQ(all.searched, 1u);
    EXPECT_EQ(all.passedOver.binary, 2u);
    EXPECT_FALSE(all.failure);
    EXPECT_NE(worker, caller);
}

TEST(BackgroundSearch, TheFirstHitsAreTakenWhileTheRunGoesOn)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool goOn = false;
    BackgroundSearch search([&](FoundHits& found, const std::atomic<bool>&) {
        found.hit(hitAt(1));
        std::unique_lock lock(mutex);
        // Holds the run between its two hits. The predicate also covers a notify that comes before
        // the wait begins.
        changed.wait(lock, [&] { return goOn; });
        found.hit(hitAt(2));
    });
    BackgroundSearch::Taken first;
    // Early takes may be empty. The loop ends with hit 1 alone, as hit 2 waits for goOn.
    while (first.hits.empty())
        first = search.take();
    EXPECT_FALSE(first.finished);
    {
        const std::lock_guard lock(mutex);
        goOn = true;
    }
    changed.notify_all();
    const BackgroundSearch::Taken rest = takeAll(search);
    ASSERT_EQ(rest.hits.size(), 1u);
    EXPECT_EQ(rest.hits[0].line, 2);
}

TEST(BackgroundSearch, AStopReachesTheRunAndAFailureTheCaller)
{
    BackgroundSearch stopped([](FoundHits& found, const std::atomic<bool>& stop) {
        while (!stop)
            std::this_thread::yield();
        // Reported after the stop, this hit must still reach the caller.
        found.hit(hitAt(7));
    });
    stopped.stop();
    const BackgroundSearch::Taken all = takeAll(stopped);
    ASSERT_EQ(all.hits.size(), 1u);
    EXPECT_TRUE(stopped.stopRequested());

    BackgroundSearch failing([](FoundHits&, const std::atomic<bool>&) { throw std::runtime_error("bad"); });
    const BackgroundSearch::Taken failed = takeAll(failing);
    ASSERT_TRUE(failed.failure);
    // Rethrown here to show that the exception kept its type on the way between threads.
    EXPECT_THROW(std::rethrow_exception(failed.failure), std::runtime_error);
}

TEST(BackgroundSearch, DestroyingItStopsTheRunAndWaits)
{
    std::atomic<bool> ended = false;
    {
        BackgroundSearch search([&](FoundHits&, const std::atomic<bool>& stop) {
            while (!stop)
                std::this_thread::yield();
            // Set last, so a destructor that returned without waiting could leave it false at the
            // check below.
            ended = true;
        });
    }
    EXPECT_TRUE(ended);
}

} // namespace
} // namespace merivand
