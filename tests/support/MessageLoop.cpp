/*
 * Pumps the message loop by hand, one dispatch at a time, with the condition and the deadline
 * checked in between.
 */
#include "tests/support/MessageLoop.h"

#include "appkit/support/JuceInternals.h"

#include <juce_events/juce_events.h>

namespace verdell::test
{
void pumpMessages (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}

bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return done();
        // Sleeps only when the dispatch returns false, so a backlog drains without pauses and an
        // idle wait doesn't spin.
        if (! brisquel::appkit::support::JuceInternals::dispatchPendingMessages())
            juce::Thread::sleep (1);
    }
    return true;
}
} // namespace verdell::test
