#pragma once

#include <functional>

namespace verdell::test
{
/** Runs JUCE's message loop on the calling (message) thread for about `milliseconds`,
    delivering timers, async updates and posted messages. */
void pumpMessages (int milliseconds);

/** Runs the message loop until `done` returns true or `timeoutMs` passes.
    Returns the last value of `done`. */
bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 5000);
} // namespace verdell::test
