/*
 * Builds a juce::MouseEvent for the main mouse source in which the press has the same place and
 * time as the event itself: one click, not dragged.
 */
#pragma once

// A mouse event for calling a component's mouse handlers directly, without a window.

#include <juce_gui_basics/juce_gui_basics.h>

namespace verdell::test
{
// `at` is in `component`'s own coordinates, and the component is both the event's target and its
// originator.
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> at, juce::ModifierKeys mods = {})
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             at,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             at,
             now,
             1,
             false };
}
} // namespace verdell::test
