/*
 * Shows the build's version on one line and asks the checker twice a second whether a newer
 * release is known. The label and the full text are fixed at construction; the cached `newer` flag
 * decides the tooltip, the dot and the room left for the text. A change goes from poll to
 * applyNewer, which lays the parent out again and repaints. displayVersion, which the badge uses
 * too, keeps the suffix that labelFor cuts off.
 */
#include "appkit/updates/VersionStamp.h"

#include "appkit/chrome/Fonts.h"
#include "appkit/chrome/TrackedText.h"
#include "appkit/support/ThreadRules.h"
#include "appkit/updates/Versions.h"

namespace brisquel::appkit
{
namespace
{
constexpr float stampFontHeight = 11.0f;
constexpr int pollIntervalMs = 500;
// Covers the 9 pixels from the dot's left edge to the text, as paint places it, and 4 to spare.
constexpr float dotRoom = 13.0f;
constexpr float dotSize = 6.0f;

const char* const newerTooltip = "A newer release is available. Click for version and updates";
const char* const plainTooltip = "Version, build stamp and updates";
} // namespace

juce::String displayVersion (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return {};
    if (trimmed[0] == 'v' || trimmed[0] == 'V')
        return "v" + trimmed.substring (1);
    if (juce::CharacterFunctions::isDigit (trimmed[0]))
        return "v" + trimmed;
    return trimmed;
}

juce::String VersionStamp::labelFor (const juce::String& version)
{
    const auto trimmed = version.trim();
    auto core = trimmed;
    if (core.startsWithChar ('v') || core.startsWithChar ('V'))
        core = core.substring (1);
    core = core.upToFirstOccurrenceOf ("-", false, false);
    auto text = "v" + (core.isEmpty() ? juce::String ("0.0.0") : core);
    // Tests the whole text, not the shortened core, or the plus would be lost: '1.0.0-3-gabc1234'
    // gives 'v1.0.0+'. An empty version gives 'v0.0.0+'.
    if (! isPlainVersion (trimmed))
        text << "+";
    return text;
}

// `full` is built from `labelText`, so `labelText` must stay declared before it in the class.
VersionStamp::VersionStamp (UpdateChecker& checkerToUse, const juce::String& formatName)
    : checker (checkerToUse),
      labelText (labelFor (checkerToUse.getConfig().version)),
      full (labelText + juce::String::fromUTF8 (" \xc2\xb7 ") + formatName)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Read here so that the first paint is right without waiting for a timer tick.
    newer = checker.newerReleaseKnown();
    setTooltip (newer ? newerTooltip : plainTooltip);
    startTimer (pollIntervalMs);
}

VersionStamp::~VersionStamp() = default;

juce::Font VersionStamp::font() const
{
    return chrome::fontIn (face, stampFontHeight, chrome::FallbackStyle::plain);
}

float VersionStamp::textWidth (const juce::String& text) const
{
    return chrome::trackedTextWidth (text, font(), tracking);
}

juce::String VersionStamp::shownText() const
{
    // With the dot shown, a stamp 100 wide leaves 87 for the text. The label is the last resort
    // and is returned even when it does not fit either.
    const float available = (float) getWidth() - (newer ? dotRoom : 0.0f);
    return textWidth (full) <= available ? full : labelText;
}

void VersionStamp::setTypeface (juce::Typeface::Ptr typeface, float newTracking)
{
    face = std::move (typeface);
    tracking = newTracking;
    relayoutParent();
    repaint();
}

void VersionStamp::setColours (juce::Colour text, juce::Colour hover, juce::Colour hint)
{
    if (text == colour && hover == hoverColour && hint == hintColour)
        return;
    colour = text;
    hoverColour = hover;
    hintColour = hint;
    repaint();
}

void VersionStamp::relayoutParent()
{
    // The parent's own size has not changed, so JUCE would not call its resized; calling it
    // directly lets it place the stamp anew.
    if (auto* parent = getParentComponent())
        parent->resized();
}

void VersionStamp::poll()
{
    const bool known = checker.newerReleaseKnown();
    // Acting only on a change keeps the timer from causing a layout and a repaint on each tick.
    if (known != newer)
        applyNewer (known);
}

void VersionStamp::applyNewer (bool isNewer)
{
    // Set before the parent's layout, which may ask for shownText and needs the new state.
    newer = isNewer;
    setTooltip (newer ? newerTooltip : plainTooltip);
    relayoutParent();
    repaint();
}

void VersionStamp::timerCallback()
{
    poll();
}

void VersionStamp::paint (juce::Graphics& g)
{
    const auto text = shownText();
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (hovered ? hoverColour : colour);
    chrome::drawTrackedText (g, text, bounds, font(), tracking, juce::Justification::centredRight);

    if (newer)
    {
        // The text is right-aligned, so its left edge follows from its width: 60 in a stamp of 100
        // starts at 40, and the dot spans 31 to 37.
        const float textLeft = bounds.getX() + juce::jmax (0.0f, bounds.getWidth() - textWidth (text));
        g.setColour (hintColour);
        g.fillEllipse (textLeft - 9.0f, bounds.getCentreY() - 3.0f, dotSize, dotSize);
    }
}

void VersionStamp::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void VersionStamp::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void VersionStamp::mouseUp (const juce::MouseEvent& e)
{
    if (getLocalBounds().contains (e.getPosition()) && onClick)
        onClick (e.x, e.y);
}
} // namespace brisquel::appkit
