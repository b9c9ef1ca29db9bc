#pragma once

#include "verdell/ui/ParamBinding.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace verdell::ui
{
/** A row of segments that selects one step of a stepped parameter (the number of
    springs): click a segment, drag up or down across the steps, or use the wheel.
    Without its parameter it paints nothing and ignores the mouse. Message thread only. */
class Segments final : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** Segments named `names`, one per step, for `parameterId` of `tree`; `valueText` goes
        under them. */
    Segments (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& label,
              const juce::StringArray& names, const juce::String& valueText);

    /** The binding, for the editor's gesture hooks. */
    [[nodiscard]] ParamBinding& getBinding() noexcept { return binding; }
    /** The segment shown as selected (−1 before the first refresh). */
    [[nodiscard]] int getShownIndex() const noexcept { return shownIndex; }
    /** The segment under the pointer, −1 when none. */
    [[nodiscard]] int getHoveredIndex() const noexcept { return hoveredIndex; }

    /** Reads the parameter's step and repaints when it changed. */
    void refresh();

    /** Segment `index`'s box in local coordinates. */
    [[nodiscard]] juce::Rectangle<float> segmentBounds (int index) const noexcept;
    /** The segment whose hit area (its box grown a little) holds `position`; −1 when none. */
    [[nodiscard]] int segmentAt (juce::Point<float> position) const noexcept;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    /** The step the parameter stands at, 0..count − 1. */
    [[nodiscard]] int currentIndex() const;
    /** Sets the parameter to step `index`. */
    void select (int index);

    ParamBinding binding;
    juce::String label;
    juce::StringArray names;
    juce::String valueText;
    int shownIndex = -1;
    int hoveredIndex = -1;
    int dragStartIndex = 0;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Segments)
};
} // namespace verdell::ui
