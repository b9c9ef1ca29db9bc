// Who may touch message-thread state: the message thread, and a thread that holds the
// message manager's lock; no other.

#include "appkit/support/JuceInternals.h"
#include "appkit/support/ThreadRules.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using brisquel::appkit::support::isMessageThreadOrNoLoop;
using brisquel::appkit::support::JuceInternals;

TEST (ThreadRules, OnlyTheMessageThreadOrTheLockHolderMayTouchItsState)
{
    EXPECT_TRUE (isMessageThreadOrNoLoop());

    bool elsewhere = true;
    std::thread ([&] { elsewhere = isMessageThreadOrNoLoop(); }).join();
    EXPECT_FALSE (elsewhere);

    // The lock is granted by the message thread, which keeps serving messages meanwhile.
    std::atomic<bool> done { false };
    bool holdingTheLock = false;
    std::thread locker ([&]
    {
        const juce::MessageManagerLock lock;
        holdingTheLock = lock.lockWasGained() && isMessageThreadOrNoLoop();
        done = true;
    });
    for (int round = 0; round < 5000 && ! done; ++round)
        if (! JuceInternals::dispatchPendingMessages())
            juce::Thread::sleep (1);
    locker.join();
    EXPECT_TRUE (holdingTheLock);
}
} // namespace
