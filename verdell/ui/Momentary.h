#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace verdell::ui
{
/** The kick pad: a round pad that strikes when clicked and, pulled downward like the
    tank's plunger, strikes as hard as it was pulled. It drives no parameter itself; it
    reports the press, the pull and the release, and shows the last strike's level on a
    ring of five segments. Message thread only. */
class Momentary final : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** A pad titled `label` with `valueText` under it. */
    Momentary (const juce::String& label, const juce::String& valueText);

    /** The pad was pressed. */
    std::function<void()> onPress;
    /** The pull changed during a drag (0..1). */
    std::function<void (float pull)> onDrag;
    /** The pad was let go: `value` is the pull after a drag, 1 after a plain click. */
    std::function<void (float value, bool wasClick)> onRelease;

    /** Lights floor(level × 5) of the ring's five segments (clamped to 0..5). */
    void setLevel (float level);

    /** How many ring segments are lit. */
    [[nodiscard]] int getLevel() const noexcept { return level; }
    /** The pull of the drag under way, 0 otherwise. */
    [[nodiscard]] float getPull() const noexcept { return pull; }
    /** Whether the pad is held down. */
    [[nodiscard]] bool isPressed() const noexcept { return pressed; }
    /** Whether the press has turned into a pull. */
    [[nodiscard]] bool isDragging() const noexcept { return dragging; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

private:
    juce::String label;
    juce::String valueText;
    bool pressed = false;
    bool hovered = false;
    bool dragging = false;
    bool fine = false;
    float pull = 0.0f;
    float anchorValue = 0.0f;
    float anchorY = 0.0f;
    int level = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Momentary)
};
} // namespace verdell::ui
