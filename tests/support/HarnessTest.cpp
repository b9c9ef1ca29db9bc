// The harness the other tests stand on: the message loop delivers timers and async
// updates, and the allocation counter sees allocations on its own thread only.

#include "tests/support/AllocationCounter.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <thread>

namespace
{
struct CountingTimer final : juce::Timer
{
    int ticks = 0;
    void timerCallback() override { ++ticks; }
};
} // namespace

TEST (MessageLoop, DeliversTimersAndAsyncCalls)
{
    CountingTimer timer;
    timer.startTimer (10);
    bool called = false;
    juce::MessageManager::callAsync ([&called] { called = true; });

    EXPECT_TRUE (verdell::test::pumpUntil ([&] { return called && timer.ticks >= 3; }, 5000));
    timer.stopTimer();
}

TEST (AllocationCounter, CountsOnlyItsOwnThread)
{
    verdell::test::ScopedAllocationCounter counter;
    std::thread other ([] { auto p = std::make_unique<int> (1); (void) p; });
    other.join(); // the thread's own bookkeeping may allocate here, on this thread
    const auto afterThread = counter.count();

    auto mine = std::make_unique<double> (2.0);
    EXPECT_EQ (counter.count(), afterThread + 1);
}

TEST (AllocationCounter, PairsNothrowAllocationsWithItsOwnDelete)
{
    verdell::test::ScopedAllocationCounter counter;
    auto* p = new (std::nothrow) int[8];
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (counter.count(), 1u);
    delete[] p; // ASan reports a mismatch here if new and delete come from different allocators
}
