// The hooks into the framework's Linux message loop, on the message thread without a
// display. If a framework update changes what they rely on, these fail first.

#include "appkit/support/JuceInternals.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

namespace
{
using brisquel::appkit::support::JuceInternals;

bool contains (const std::vector<int>& fds, int fd)
{
    return std::find (fds.begin(), fds.end(), fd) != fds.end();
}

TEST (JuceInternals, PendingMessagesAreServedWithoutWaiting)
{
    bool delivered = false;
    juce::MessageManager::callAsync ([&] { delivered = true; });
    // The limit of 100 rounds turns a lost message into a failed test instead of an endless loop.
    for (int round = 0; round < 100 && ! delivered; ++round)
        JuceInternals::dispatchPendingMessages();
    EXPECT_TRUE (delivered);

    // Nothing pending: returns at once.
    while (JuceInternals::dispatchPendingMessages()) {}
    // The loop above first drains whatever is queued; after that, false means nothing was left to
    // serve.
    EXPECT_FALSE (JuceInternals::dispatchPendingMessages());
}

TEST (JuceInternals, DescriptorChangesAreReportedAndServed)
{
    int fds[2] = { -1, -1 };
    ASSERT_EQ (::pipe (fds), 0);

    int changes = 0;
    // Has to exist before the descriptor is registered, or that change would go uncounted.
    JuceInternals::FdSetWatcher watcher ([&] { ++changes; });
    int served = 0;
    juce::LinuxEventLoop::registerFdCallback (fds[0], [&] (int fd) { char c; served += (int) ::read (fd, &c, 1); });
    // No message was dispatched in between, so the watcher is told within the registration itself.
    EXPECT_EQ (changes, 1);
    EXPECT_TRUE (contains (JuceInternals::eventLoopFds(), fds[0]));

    // The byte must be in the pipe before serving, because the callback's read would block on an
    // empty one.
    ASSERT_EQ (::write (fds[1], "x", 1), 1);
    JuceInternals::serveEventLoopFd (fds[0]);
    EXPECT_EQ (served, 1);

    // Comes before the descriptors close and the locals the callback refers to go out of scope.
    juce::LinuxEventLoop::unregisterFdCallback (fds[0]);
    EXPECT_EQ (changes, 2);
    EXPECT_FALSE (contains (JuceInternals::eventLoopFds(), fds[0]));
    ::close (fds[0]);
    ::close (fds[1]);
}

TEST (JuceInternals, X11CallsDoNothingWithoutAConnection)
{
    JuceInternals::flushX11();
    JuceInternals::serveQueuedX11Events();
    EXPECT_FALSE (JuceInternals::x11WindowState (1).has_value());
}
} // namespace
