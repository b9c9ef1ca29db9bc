/*
 * Builds the control strip and places its controls in one fixed-width row. The knobs, `springs`
 * and `lock` are bound to parameters, so `refresh` and `setGestureHooks` cover them; the kick pad
 * and look picker are not bound and take no part in either. `resized` positions the controls and
 * records the separator positions that `paint` then uses.
 */
#include "verdell/ui/Panel.h"

#include "verdell/ui/Palette.h"

#include <algorithm>

namespace verdell::ui
{
namespace
{
// Equals the look picker's offset plus its width in `resized`, 837 + 122; change them together.
constexpr int contentWidth = 959;
constexpr int knobWidth = 75;
constexpr int marginY = 6;

struct KnobSpec
{
    const char* id;
    const char* title;
};

// The order here is the order on screen, left to right. Each id is the parameter the knob binds
// to.
constexpr std::array<KnobSpec, Panel::knobCount> knobSpecs { { { "decay", "Decay" },
                                                               { "tone", "Tone" },
                                                               { "tension", "Tension" },
                                                               { "dwell", "Dwell" },
                                                               { "predelay", "Pre-delay" },
                                                               { "lowcut", "Low cut" },
                                                               { "mix", "Mix" } } };

std::array<std::unique_ptr<Knob>, Panel::knobCount> makeKnobs (juce::AudioProcessorValueTreeState& tree)
{
    std::array<std::unique_ptr<Knob>, Panel::knobCount> knobs;
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i] = std::make_unique<Knob> (tree, knobSpecs[i].id, knobSpecs[i].title);
    return knobs;
}
} // namespace

Panel::Panel (juce::AudioProcessorValueTreeState& tree)
    : knobs (makeKnobs (tree)),
      springs (tree, "springs", "Springs", { "2", "3", "4" }, "springs"),
      lock (tree, "lock", "Lock", "caged", "free"),
      kickPad ("Kick", "strike")
{
    JUCE_ASSERT_MESSAGE_THREAD
    setOpaque (true);
    for (auto& knob : knobs)
        addAndMakeVisible (*knob);
    addAndMakeVisible (springs);
    addAndMakeVisible (lock);
    addAndMakeVisible (kickPad);
    addAndMakeVisible (lookPicker);
    // Gives the controls their current values before the first paint.
    refresh();
}

void Panel::setGestureHooks (std::function<void (bool, const juce::String&)> onGesture,
                             std::function<void (const juce::String&)> onWheelGesture)
{
    // Each binding gets its own copy of the hooks. `lock` is given no wheel hook.
    JUCE_ASSERT_MESSAGE_THREAD
    for (auto& knob : knobs)
    {
        knob->getBinding().onGesture = onGesture;
        knob->getBinding().onWheelGesture = onWheelGesture;
    }
    springs.getBinding().onGesture = onGesture;
    springs.getBinding().onWheelGesture = onWheelGesture;
    lock.getBinding().onGesture = onGesture;
}

void Panel::setReservedRight (int width)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (width == reservedRight)
        return;
    reservedRight = width;
    resized();
}

void Panel::refresh()
{
    JUCE_ASSERT_MESSAGE_THREAD
    for (auto& knob : knobs)
        knob->refresh();
    springs.refresh();
    lock.refresh();
}

int Panel::contentLeft (int width, int reserved) noexcept
{
    // Two pixels stay clear of the reserved width on the right.
    return std::max (4, std::min (width - reserved - contentWidth - 2, (width - contentWidth) / 2));
}

void Panel::resized()
{
    const auto x0 = contentLeft (getWidth(), reservedRight);
    const auto h = getHeight() - 2 * marginY;
    // Seven knobs of 75 fill 525 pixels. From there each control and separator position leaves 8
    // pixels after the previous one, as with the separator at 533 and `springs` at 541.
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i]->setBounds (x0 + knobWidth * (int) i, marginY, knobWidth, h);
    separatorX[0] = x0 + 533;
    springs.setBounds (x0 + 541, marginY, 120, h);
    lock.setBounds (x0 + 669, marginY, 72, h);
    kickPad.setBounds (x0 + 749, marginY, 72, h);
    separatorX[1] = x0 + 829;
    lookPicker.setBounds (x0 + 837, marginY, 122, h);
}

void Panel::paint (juce::Graphics& g)
{
    g.fillAll (palette::panel);
    g.setColour (palette::topLine);
    g.fillRect (0, 0, getWidth(), 1);
    g.setColour (palette::separator);
    for (const auto x : separatorX)
        g.fillRect (x, 20, 1, getHeight() - 40);
}
} // namespace verdell::ui
