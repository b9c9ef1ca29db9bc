#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace verdell::ui
{
/** Ties one 2D control to one parameter of the tree: sets its value and opens and closes
    its change gestures, telling the editor through two hooks so that a drag becomes one
    undo step. Message thread only. */
class ParamBinding
{
public:
    /** Looks `parameterId` up in `tree`; the binding is empty when the tree has no such
        parameter. The tree outlives the binding. */
    ParamBinding (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId);

    /** Closes every gesture level still open, so a control that goes away mid-drag still
        ends its gesture. */
    ~ParamBinding();

    /** The bound parameter, or null when the tree has none of that id. */
    [[nodiscard]] juce::RangedAudioParameter* parameter() const noexcept { return param; }

    /** Whether a parameter is bound. */
    [[nodiscard]] bool isBound() const noexcept { return param != nullptr; }

    /** How many gesture levels are open. */
    [[nodiscard]] int gestureDepth() const noexcept { return depth; }

    /** The normalised value, 0 when unbound. */
    [[nodiscard]] float value() const;

    /** The parameter's name as the hooks receive it: cut to 64 characters. */
    [[nodiscard]] juce::String gestureName() const;

    /** Opens a gesture level; the outermost one calls `onGesture (true, name)`, then the
        parameter's own change gesture. */
    void beginGesture();

    /** Closes a gesture level (nothing when none is open); the outermost one ends the
        parameter's change gesture, then calls `onGesture (false, "")`. */
    void endGesture();

    /** Sets the normalised value, clamped to 0..1, notifying the host. */
    void setValue (float normalised);

    /** Sets the normalised value for one wheel notch. Outside a gesture the step becomes a
        change gesture of its own: the workspace's wheel gesture when `onWheelGesture` is set
        (the workspace merges a run of notches into one undo step), else a gesture level of
        this binding. Inside a gesture (a drag) it is just a value change. */
    void wheelStep (float normalised);

    /** Undo grouping: (true, name) at the start of the outermost gesture, (false, "") at its end. */
    std::function<void (bool begin, const juce::String& name)> onGesture;

    /** Opens the workspace's wheel gesture, named after the parameter. */
    std::function<void (const juce::String& name)> onWheelGesture;

private:
    juce::RangedAudioParameter* param = nullptr;
    int depth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamBinding)
};
} // namespace verdell::ui
