#include "verdell/KickControl.h"

#include "verdell/KickRequest.h"

#include "appkit/support/ThreadRules.h"

#include <algorithm>

namespace verdell
{
KickControl::KickControl (juce::RangedAudioParameter& kickParameter) noexcept : kick (kickParameter) {}

void KickControl::setKick (float value)
{
    kick.setValueNotifyingHost (kick.convertTo0to1 (value));
}

void KickControl::closeGesture()
{
    if (gestureOpen)
    {
        kick.endChangeGesture();
        gestureOpen = false;
    }
}

void KickControl::arm()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    if (! isHeld() && ! gestureOpen)
    {
        kick.beginChangeGesture();
        gestureOpen = true;
    }
}

bool KickControl::strike (double time, float strength)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    // NaN fails every comparison; it must release rather than reach the parameter.
    if (! (strength >= 0.0f) || std::min (strength, 1.0f) <= KickRequest::threshold)
    {
        release();
        return false;
    }

    if (! isHeld() && ! gestureOpen)
        kick.beginChangeGesture();
    gestureOpen = false;

    // A kick still up is taken down first, so that the new value is a rise and a new request.
    if (kick.convertFrom0to1 (kick.getValue()) > KickRequest::threshold)
        setKick (0.0f);

    setting.store (true);
    setKick (std::min (strength, 1.0f));
    setting.store (false);

    pressedAt = time;
    held.store (true, std::memory_order_relaxed);
    return true;
}

void KickControl::release()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    closeGesture();
    if (isHeld())
    {
        setKick (0.0f);
        kick.endChangeGesture();
        held.store (false, std::memory_order_relaxed);
    }
}

void KickControl::shiftPressTime (double offset)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    pressedAt += offset;
}
} // namespace verdell
