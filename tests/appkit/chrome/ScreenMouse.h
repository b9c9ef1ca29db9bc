#pragma once

// A user's mouse over a window on the desktop: the X server's pointer is moved and pressed
// (XTest), and the message loop runs after each step so that the window receives the
// events as the platform delivers them.

#include "tests/appkit/chrome/XPointer.h"
#include "tests/support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace verdell::test
{
class ScreenMouse
{
public:
    /** Drives the pointer over `window`, a component on the desktop. */
    explicit ScreenMouse (juce::Component& window) : target (window) {}

    /** True when the X server takes fake pointer events. */
    [[nodiscard]] static bool available() { return xPointerMoveTo (1590, 990); }

    /** The pointer moves to `at` (window coordinates). */
    void move (juce::Point<float> at)
    {
        const auto screen = target.localPointToGlobal (at).roundToInt();
        xPointerMoveTo (screen.x, screen.y);
        pumpMessages (15);
    }
    /** A button goes down at `at`. */
    void down (juce::Point<float> at, bool right = false)
    {
        move (at);
        held = right ? 3 : 1;
        xPointerButton (held, true);
        pumpMessages (15);
    }
    /** The pointer moves to `at` in `steps` steps from `from`, the button still held. */
    void drag (juce::Point<float> from, juce::Point<float> at, int steps = 6)
    {
        for (int i = 1; i <= steps; ++i)
            move (from + (at - from) * ((float) i / (float) steps));
    }
    /** The button comes up at `at`. */
    void up (juce::Point<float> at)
    {
        move (at);
        xPointerButton (held, false);
        pumpMessages (30);
    }
    /** A click at `at`. */
    void click (juce::Point<float> at, bool right = false)
    {
        down (at, right);
        up (at);
    }

private:
    juce::Component& target;
    int held = 1;
};
} // namespace verdell::test
