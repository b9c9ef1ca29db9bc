/*
 * Draws the padlock switch and turns clicks into parameter changes. The drawn state is a cached
 * copy in shownOn: refresh pulls it from the binding, mouseUp writes its opposite and reads the
 * result back, and paint uses the copy without touching the parameter. Both update paths take 0.5
 * and above as on. With no parameter bound, the switch shows off after a refresh and ignores
 * clicks.
 */
#include "verdell/ui/Toggle.h"

#include "verdell/ui/Palette.h"
#include "verdell/ui/StripDrawing.h"

namespace verdell::ui
{
namespace
{
constexpr float bodyInset = 0.12f;   // of the pad's diameter
constexpr float rimWidth = 1.5f;
constexpr float shackleWidth = 1.6f;

/** The padlock, centred on (cx, cy) for a pad of diameter d: its body and its shackle,
    closed when `caged`, standing open otherwise. */
void drawPadlock (juce::Graphics& g, float cx, float cy, float d, bool caged)
{
    // With d = 100 the body is 32 wide and 24 high, from 5 above cy to 19 below. Both shackle
    // shapes are measured from this top edge, so moving it moves the whole lock.
    const auto a = cy - 0.05f * d; // the body's top
    g.fillRoundedRectangle (cx - 0.16f * d, a, 0.32f * d, 0.24f * d, 1.5f);

    const auto leg = 0.09f * d;
    juce::Path shackle;
    if (caged)
    {
        shackle.startNewSubPath (cx - leg, a);
        shackle.lineTo (cx - leg, a - 0.11f * d);
        shackle.quadraticTo (cx, a - 0.25f * d, cx + leg, a - 0.11f * d);
        shackle.lineTo (cx + leg, a);
    }
    else
    {
        // The open shackle sits 0.09 of d higher than the closed one, and both legs stop short of
        // the body.
        shackle.startNewSubPath (cx - leg, a - 0.056f * d);
        shackle.lineTo (cx - leg, a - 0.2f * d);
        shackle.quadraticTo (cx, a - 0.34f * d, cx + leg, a - 0.2f * d);
        shackle.lineTo (cx + leg, a - 0.14f * d);
    }
    g.strokePath (shackle, juce::PathStrokeType (shackleWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

Toggle::Toggle (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& title,
                const juce::String& on, const juce::String& off)
    : binding (tree, parameterId), label (title), onText (on), offText (off)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void Toggle::refresh()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto on = binding.isBound() && binding.value() >= 0.5f;
    if (on == shownOn)
        return;
    shownOn = on;
    repaint();
}

void Toggle::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto pad = strip::padFor (bounds);
    const auto body = pad.circle (bodyInset * pad.d);
    const auto lit = shownOn || hovered;

    if (shownOn)
        strip::drawPadGlow (g, pad, palette::accent, 0.45f);

    g.setColour (shownOn ? (hovered ? palette::accentLight : palette::accent) : palette::control);
    g.fillEllipse (body);
    g.setColour (shownOn ? palette::accentLight : (hovered ? palette::accentLight.withAlpha (0.6f) : palette::topLine));
    g.drawEllipse (body, rimWidth);

    g.setColour (lit ? palette::textBright : palette::textDim);
    drawPadlock (g, pad.cx, pad.cy, pad.d, shownOn);

    strip::drawTitle (g, label, bounds, lit);
    strip::drawValue (g, shownOn ? onText : offText, bounds, lit);
}

void Toggle::mouseUp (const juce::MouseEvent& e)
{
    if (! binding.isBound() || ! getLocalBounds().toFloat().contains (e.position))
        return;
    binding.beginGesture();
    // Takes the opposite of the drawn state, so a click reverses what the user sees even if the
    // parameter has moved since the last refresh.
    binding.setValue (shownOn ? 0.0f : 1.0f);
    binding.endGesture();
    // Shows what the parameter now holds instead of assuming the write took.
    const auto on = binding.value() >= 0.5f;
    if (on != shownOn)
    {
        shownOn = on;
        repaint();
    }
}

void Toggle::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void Toggle::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}
} // namespace verdell::ui
