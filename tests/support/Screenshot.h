#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Pictures for the tests that draw: a component's own drawing or what its window shows on
// the X server, written as PNG under the build folder for a person to look at, and the
// checks that tell a picture is not blank and that a region holds a drawing.
namespace verdell::test
{
/** Where pictures go: "screenshots" in the build folder (VERDELL_BINARY_DIR, which CTest
    sets), else in the working folder; created when missing. */
[[nodiscard]] juce::File screenshotFolder();

/** Writes `image` as `name` (".png" added when missing) into `screenshotFolder()`; returns
    the file, or a default file when writing failed. */
juce::File writePng (const juce::Image& image, const juce::String& name);

/** The component's own drawing at `scale`, with its children; opaque or not as it paints. */
[[nodiscard]] juce::Image snapshotOf (juce::Component& component, float scale = 1.0f);

/** Puts `component` on the desktop as a visible window at `bounds` (screen coordinates),
    with X errors made harmless first (see tolerateXErrors). */
void showOnDesktop (juce::Component& component, juce::Rectangle<int> bounds);

/** What the X server shows of the window of `onDesktop` (a component added to the desktop
    and visible), after its pending repaints have run; an invalid image, with `error` set,
    when it cannot be read. */
[[nodiscard]] juce::Image captureWindow (juce::Component& onDesktop, juce::String* error = nullptr);

/** The number of pixels in `area` (clipped to the image) whose colour differs from
    `background` by more than `tolerance` in some channel, alpha included. */
[[nodiscard]] int pixelsDiffering (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background,
                                   int tolerance = 8);

/** True when every pixel has the colour of the first one, within `tolerance`; an invalid
    or empty image is blank. */
[[nodiscard]] bool isBlank (const juce::Image& image, int tolerance = 0);

/** True when at least `minimumPixels` pixels of `area` differ from `background`. */
[[nodiscard]] bool regionDiffers (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background,
                                  int minimumPixels = 1, int tolerance = 8);
} // namespace verdell::test
