#pragma once

#include "verdell/ui/Knob.h"
#include "verdell/ui/LookPicker.h"
#include "verdell/ui/Momentary.h"
#include "verdell/ui/Segments.h"
#include "verdell/ui/Toggle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace verdell::ui
{
/** The strip of 2D controls under the tank view, laid out in a logical frame of
    1000 × 100 that the editor scales: seven knobs, the springs selector, the lock switch,
    the kick pad and the tank picker. Message thread only. */
class Panel final : public juce::Component
{
public:
    /** The knobs, in their order along the strip. */
    enum KnobIndex
    {
        decayKnob, toneKnob, tensionKnob, dwellKnob, predelayKnob, lowcutKnob, mixKnob,
        knobCount
    };

    /** Builds every control bound to `tree`, which outlives the strip. */
    explicit Panel (juce::AudioProcessorValueTreeState& tree);

    /** Gives every knob and the springs selector both hooks, and the lock switch `onGesture`. */
    void setGestureHooks (std::function<void (bool begin, const juce::String& name)> onGesture,
                          std::function<void (const juce::String& name)> onWheelGesture);

    /** Keeps `width` pixels free at the right edge (for the editor's corner resizer); lays
        the strip out again when it changed. */
    void setReservedRight (int width);

    /** Brings the knobs, the springs selector and the lock switch in line with the tree. */
    void refresh();

    /** Knob `index` (a `KnobIndex`). */
    [[nodiscard]] Knob& getKnob (int index) noexcept { return *knobs[(size_t) index]; }
    /** The springs selector. */
    [[nodiscard]] Segments& getSprings() noexcept { return springs; }
    /** The lock switch. */
    [[nodiscard]] Toggle& getLock() noexcept { return lock; }
    /** The kick pad, whose hooks the editor sets. */
    [[nodiscard]] Momentary& getKickPad() noexcept { return kickPad; }
    /** The tank picker, whose hooks the editor sets. */
    [[nodiscard]] LookPicker& getLookPicker() noexcept { return lookPicker; }
    /** The width kept free at the right edge. */
    [[nodiscard]] int getReservedRight() const noexcept { return reservedRight; }
    /** Where the two separators stand. */
    [[nodiscard]] std::array<int, 2> getSeparatorX() const noexcept { return separatorX; }

    /** The left edge of the strip's content for a strip `width` wide that keeps
        `reservedRight` free: centred, but clear of the reserved width, and never under 4. */
    [[nodiscard]] static int contentLeft (int width, int reservedRight) noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::array<std::unique_ptr<Knob>, knobCount> knobs;
    Segments springs;
    Toggle lock;
    Momentary kickPad;
    LookPicker lookPicker;
    std::array<int, 2> separatorX {};
    int reservedRight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};
} // namespace verdell::ui
