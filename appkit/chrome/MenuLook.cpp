/*
 * Styles popup menus from a stored theme: the constructor fills in the colours, and the framework
 * calls the two overrides while it measures and draws a menu. Both take their text font from
 * font(), but fall back to the version-4 look when the theme has no typeface.
 */
#include "appkit/chrome/MenuLook.h"

namespace brisquel::appkit::chrome
{
MenuLook::MenuLook (const ChromeTheme& theme)
    : chromeTheme (theme)
{
    setColour (juce::PopupMenu::backgroundColourId, theme.background.brighter (0.25f));
    setColour (juce::PopupMenu::textColourId, theme.text);
    setColour (juce::PopupMenu::headerTextColourId, theme.textDim);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, theme.accent.withAlpha (0.35f));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
}

juce::Font MenuLook::font (float height) const
{
    if (chromeTheme.typeface == nullptr)
        return juce::Font (height);
    // Built from the face itself and never restyled: a restyled embedded face is looked up
    // again by name and lost.
    return juce::Font (chromeTheme.typeface).withHeight (height).withExtraKerningFactor (chromeTheme.tracking);
}

juce::Font MenuLook::getPopupMenuFont()
{
    // The fallback keeps the framework's own menu font, not the 14-high default font that font()
    // would return.
    return chromeTheme.typeface != nullptr ? font (14.0f) : juce::LookAndFeel_V4::getPopupMenuFont();
}

void MenuLook::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                           const juce::String& sectionName)
{
    if (chromeTheme.typeface == nullptr)
    {
        juce::LookAndFeel_V4::drawPopupMenuSectionHeader (g, area, sectionName);
        return;
    }
    g.setFont (font (12.0f));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // The text starts 12 px in and ends 4 px before the right edge. It sits on the bottom of the
    // upper 80 %, so a 20 px header leaves 4 px below it.
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) ((float) area.getHeight() * 0.8f), juce::Justification::bottomLeft, 1);
}
} // namespace brisquel::appkit::chrome
