/*
 * Draws the last stats handed to setStats as right-aligned text, choosing the colour from the
 * stored load at paint time, and reports clicks through onClick.
 */
#include "appkit/chrome/PerfBadge.h"

namespace brisquel::appkit
{
PerfBadge::PerfBadge (const Config& config)
{
    setTooltip (config.tooltip);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void PerfBadge::setStats (const Stats& stats)
{
    JUCE_ASSERT_MESSAGE_THREAD
    shown = stats;
    repaint();
}

juce::String PerfBadge::text (const Stats& stats)
{
    return juce::String (stats.latencySamples) + " smp  " + juce::String (stats.loadPercent, 1) + "%";
}

juce::Colour PerfBadge::textColour() const
{
    const auto load = shown.loadPercent;
    // Each limit belongs to the higher level: 49.9 picks colour 0, 50 picks 1 and 80 picks 2.
    return levelColours[load < 50.0f ? 0u : (load < 80.0f ? 1u : 2u)];
}

juce::Font PerfBadge::font()
{
    return juce::Font (11.0f, juce::Font::bold);
}

void PerfBadge::paint (juce::Graphics& g)
{
    g.setColour (textColour());
    g.setFont (font());
    g.drawText (text (shown), getLocalBounds(), juce::Justification::centredRight, false);
}

void PerfBadge::mouseUp (const juce::MouseEvent& e)
{
    // A press that is dragged off the badge before release does not count as a click.
    if (getLocalBounds().contains (e.getPosition()) && onClick)
        onClick();
}
} // namespace brisquel::appkit
