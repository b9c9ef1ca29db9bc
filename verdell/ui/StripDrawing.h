#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the strip's controls share: the split of a control into title strip, control band
// and value strip, the captions, the round pad of the lock switch and the kick pad, and
// the rounded face of a segment or a picker item.
namespace verdell::ui::strip
{
/** Height of the title strip at the top of a control `h` high. */
[[nodiscard]] float titleHeight (float h) noexcept;
/** Height of the value strip at the bottom of a control `h` high. */
[[nodiscard]] float valueHeight (float h) noexcept;
/** Height of the control band between the two strips. */
[[nodiscard]] float bandHeight (float h) noexcept;

/** The value strip of a control with these bounds. */
[[nodiscard]] juce::Rectangle<float> valueStrip (juce::Rectangle<float> bounds) noexcept;

/** The label upper-cased, letter-spaced in the display face, centred in the title strip. */
void drawTitle (juce::Graphics& g, const juce::String& label, juce::Rectangle<float> bounds, bool highlighted);

/** A value text in the text face, centred in the value strip, shortened with an ellipsis
    when it does not fit. */
void drawValue (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> bounds, bool highlighted);

/** The round pad of the lock switch and the kick pad. */
struct Pad
{
    float d = 0.0f;   ///< diameter
    float left = 0.0f;
    float top = 0.0f;
    float cx = 0.0f;  ///< centre
    float cy = 0.0f;

    /** A circle around the centre inset by `inset` from the pad square on every side. */
    [[nodiscard]] juce::Rectangle<float> circle (float inset) const noexcept
    {
        return { left + inset, top + inset, d - 2.0f * inset, d - 2.0f * inset };
    }
};

/** The pad of a control with these bounds: 0.86 of the band's smaller side, centred. */
[[nodiscard]] Pad padFor (juce::Rectangle<float> bounds) noexcept;

/** A glow for a lit pad: `colour` at `alpha` at the centre fading out towards the pad's
    rim and beyond, over the pad grown by 0.2 of its diameter. */
void drawPadGlow (juce::Graphics& g, const Pad& pad, juce::Colour colour, float alpha);

/** A segment's or a picker item's face: a rounded box, its outline and its name, every
    colour's alpha multiplied by `alpha`. */
void drawChoiceFace (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& name, bool selected,
                     bool hovered, float alpha = 1.0f);

/** Whether the pointer has moved at least `pixels` from where it was pressed. */
[[nodiscard]] bool movedAtLeast (const juce::MouseEvent& e, float pixels) noexcept;
} // namespace verdell::ui::strip
