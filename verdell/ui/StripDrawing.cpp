/*
 * Holds the geometry and drawing that strip controls share, so that titles, faces and values line
 * up across them. A control's height is split into a title strip at the top, a value strip at the
 * bottom and a band between them; the drawing functions and padFor place their parts from that
 * split. No state is kept between calls: callers pass bounds, text and highlight flags each time.
 */
#include "verdell/ui/StripDrawing.h"

#include "appkit/chrome/Fonts.h"
#include "appkit/chrome/TrackedText.h"
#include "verdell/ui/Palette.h"

#include <algorithm>

namespace verdell::ui::strip
{
namespace
{
constexpr float titleStrip = 17.0f;
constexpr float valueStripHeight = 19.0f;
constexpr float titleFontHeight = 10.5f;
constexpr float titleTracking = 0.12f;
constexpr float valueFontHeight = 13.0f;
constexpr float choiceFontHeight = 15.0f;
constexpr float choiceCorner = 4.0f;
constexpr float padShare = 0.86f;
constexpr float glowGrowth = 0.2f;   // of the diameter, on every side
constexpr float glowReach = 0.25f;   // the fade ends this far above the pad, in diameters
} // namespace

float titleHeight (float h) noexcept
{
    return std::min (h, titleStrip);
}

float valueHeight (float h) noexcept
{
    return std::min (h, valueStripHeight);
}

float bandHeight (float h) noexcept
{
    const auto t = titleHeight (h);
    // A height of 100 leaves 100 − 17 − 19 = 64 for the band. In a short control the title takes
    // its share first, then the value: at 30 the value gets the remaining 13 and the band is 0,
    // not negative.
    return h - t - std::min (h - t, valueStripHeight);
}

juce::Rectangle<float> valueStrip (juce::Rectangle<float> bounds) noexcept
{
    const auto v = valueHeight (bounds.getHeight());
    return { bounds.getX(), bounds.getBottom() - v, bounds.getWidth(), v };
}

void drawTitle (juce::Graphics& g, const juce::String& label, juce::Rectangle<float> bounds, bool highlighted)
{
    g.setColour (highlighted ? palette::textBright : palette::textDim);
    const juce::Rectangle<float> area (bounds.getX(), bounds.getY(), bounds.getWidth(), titleHeight (bounds.getHeight()));
    brisquel::appkit::chrome::drawTrackedText (g, label.toUpperCase(), area, brisquel::appkit::chrome::brandFont (titleFontHeight),
                                               titleTracking, juce::Justification::centred);
}

void drawValue (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> bounds, bool highlighted)
{
    g.setColour (highlighted ? palette::textBright : palette::textDim);
    g.setFont (brisquel::appkit::chrome::fontForText (brisquel::appkit::chrome::uiFont (valueFontHeight), text));
    g.drawText (text, valueStrip (bounds), juce::Justification::centred, true);
}

Pad padFor (juce::Rectangle<float> bounds) noexcept
{
    const auto h = bounds.getHeight();
    const auto t = titleHeight (h);
    const auto b = bandHeight (h);
    Pad pad;
    // The smaller side limits the circle, so it fits a narrow control too: bounds 80 wide and 100
    // high have a band of 64, giving a diameter of 0.86 × 64 = 55.04.
    pad.d = padShare * std::min (b, bounds.getWidth());
    const auto r = pad.d * 0.5f;
    pad.cx = bounds.getX() + bounds.getWidth() * 0.5f;
    pad.cy = bounds.getY() + t + b * 0.5f;
    pad.left = pad.cx - r;
    pad.top = pad.cy - r;
    return pad;
}

void drawPadGlow (juce::Graphics& g, const Pad& pad, juce::Colour colour, float alpha)
{
    // The second point sets the radius of the radial fade: half a diameter to the pad's edge plus
    // a quarter beyond it, so the colour reaches zero at 0.75 diameters from the centre.
    g.setGradientFill (juce::ColourGradient (colour.withAlpha (alpha), pad.cx, pad.cy, colour.withAlpha (0.0f), pad.cx,
                                             pad.top - glowReach * pad.d, true));
    g.fillEllipse (pad.circle (-glowGrowth * pad.d));
}

void drawChoiceFace (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& name, bool selected,
                     bool hovered, float alpha)
{
    // Hovering strengthens the fill of a selected box only; an unselected one shows the pointer
    // through its outline and text.
    const auto fill = selected ? palette::accent.withAlpha (hovered ? 0.75f : 0.6f) : palette::control;
    // Multiplying keeps the colour's own transparency: a hovered selected box at alpha 0.5 is
    // filled at 0.75 × 0.5 = 0.375.
    g.setColour (fill.withMultipliedAlpha (alpha));
    g.fillRoundedRectangle (box, choiceCorner);

    const auto outline = selected ? palette::accentLight : (hovered ? palette::accentLight.withAlpha (0.6f) : palette::topLine);
    g.setColour (outline.withMultipliedAlpha (alpha));
    // Inset by half a pixel so that the one-pixel stroke, centred on its path, stays inside the
    // box.
    g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, box.getWidth() - 1.0f, box.getHeight() - 1.0f,
                            choiceCorner, 1.0f);

    g.setColour ((selected || hovered ? palette::textBright : palette::textDim).withMultipliedAlpha (alpha));
    g.setFont (brisquel::appkit::chrome::fontForText (brisquel::appkit::chrome::uiFont (choiceFontHeight), name));
    g.drawText (name, box, juce::Justification::centred, false);
}

bool movedAtLeast (const juce::MouseEvent& e, float pixels) noexcept
{
    // Straight-line distance from the press, with the limit included: 3 across and 4 down counts
    // as 5.
    return e.position.getDistanceFrom (e.mouseDownPosition) >= pixels;
}
} // namespace verdell::ui::strip
