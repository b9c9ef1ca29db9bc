#pragma once

#include "appkit/chrome/ChromeTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brisquel::appkit::chrome
{
/** The kit's look for popup menus: the framework's version-4 look with its default scheme,
    popup colours from the theme, and the theme's typeface and tracking for menu text.
    The product header owns one; every menu of the product uses it. */
class MenuLook : public juce::LookAndFeel_V4
{
public:
    /** Sets the popup colours from `theme`: background brighter by 0.25, text, section-header
        text dim, highlight the accent at alpha 0.35 under white text. */
    explicit MenuLook (const ChromeTheme& theme);

    /** The theme's typeface at `height` with its tracking as extra kerning; the default font
        at that height without a typeface. */
    [[nodiscard]] juce::Font font (float height) const;

    /** The theme's own copy. */
    [[nodiscard]] const ChromeTheme& theme() const noexcept { return chromeTheme; }

    juce::Font getPopupMenuFont() override;
    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;

private:
    ChromeTheme chromeTheme;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuLook)
};
} // namespace brisquel::appkit::chrome
