#include "platform/Seam.h"

#include <gtest/gtest.h>

#include <thread>

namespace merivand {
namespace {

TEST(Seam, ScopesNestAndEachPutsBackWhatWasThereBeforeIt)
{
    int real = 1;
    int outerStandIn = 2;
    int innerStandIn = 3;
    Seam<int> seam(real);
    // Addresses are compared, not values, to prove that current() refers to the object itself.
    EXPECT_EQ(&seam.current(), &real);
    {
        Seam<int>::Scope outer(seam, outerStandIn);
        EXPECT_EQ(&seam.current(), &outerStandIn);
        {
            Seam<int>::Scope inner(seam, innerStandIn);
            EXPECT_EQ(&seam.current(), &innerStandIn);
        }
        EXPECT_EQ(&seam.current(), &outerStandIn);
    }
    EXPECT_EQ(&seam.current(), &real);
}

TEST(Seam, AWorkerThreadSeesTheStandInPutInBeforeItStarted)
{
    int real = 1;
    int standIn = 2;
    Seam<int> seam(real);
    Seam<int>::Scope scope(seam, standIn);
    int seen = 0;
    std::thread worker([&] { seen = seam.current(); });
    worker.join();
    EXPECT_EQ(seen, 2);
}

} // namespace
} // namespace merivand
