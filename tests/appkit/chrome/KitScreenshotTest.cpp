// Pictures of the product header as a window shows it: the band with its blister and brand
// mark, the compare cell, the preset slot with its modified dot, a load badge and an icon
// button in the slots, and the hairline; once at the editor's width and once narrow enough
// to slide the row left. The checks fail when a part is not drawn where the layout puts it.

#include "appkit/chrome/IconButton.h"
#include "appkit/chrome/PerfBadge.h"
#include "appkit/chrome/ProductHeader.h"
#include "tests/appkit/chrome/XPointer.h"
#include "tests/support/Screenshot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace chrome = brisquel::appkit::chrome;
namespace presetmenu = brisquel::appkit::presetmenu;

namespace
{
const juce::Colour backdrop (0xff2a3a4a); // what lies under the header: lighter than its band
const brisquel::appkit::ProductInfo product { "Quorvane", "Verdell", "verdell", "https://maker.example/verdell",
                                              "verdell", "Verdell", "", juce::Colour (0xff9778ff) };

/** The editor's header theme, filled as the editor fills it. */
chrome::ChromeTheme editorTheme()
{
    chrome::ChromeTheme theme;
    theme.background = juce::Colour (0xff0b0d14);
    theme.hairline = juce::Colour (0x40ffffff);
    theme.accentAlt = juce::Colour (0xffff9a3c);
    theme.text = juce::Colours::white;
    theme.textDim = juce::Colour (0xffa8a8b8);
    return theme;
}

struct Window final : public juce::Component
{
    Window()
        : header (product, nullptr, editorTheme(), { 30.0f, 50.0f, false }, 4),
          badge ({ "DSP load" }),
          setup (brisquel::appkit::IconButton::Kind::setup)
    {
        setOpaque (true);
        addAndMakeVisible (header);
        badge.setStats ({ 512, 10.7f, 3.4f });
        setup.setIconColour (juce::Colour (0xffa8a8b8));
        header.setSlot (1, &badge, (int) std::ceil (juce::Font (11.0f, juce::Font::bold).getStringWidthFloat ("8888 smp  100.0%")) + 2 + 4);
        header.setSlot (3, &setup, 30);

        chrome::CompareCell::State cell;
        cell.active = 1;
        cell.filled = { true, true, false, true };
        cell.canUndo = true;
        cell.undoText = "Decay";
        header.compareCell().setState (cell);

        presetmenu::State preset;
        preset.groups = { "Guitar", "Dub & FX" };
        preset.factory = { { 0, "Amp Spring" }, { 0, "Surf Drip" }, { 1, "Endless Tank" } };
        preset.kind = presetmenu::factoryKind;
        preset.index = 1;
        preset.name = "Surf Drip";
        preset.modified = true;
        header.presetSlot().setState (preset);
    }
    void paint (juce::Graphics& g) override { g.fillAll (backdrop); }
    void resized() override { header.setBounds (0, 0, getWidth(), 50); }

    chrome::ProductHeader header;
    brisquel::appkit::PerfBadge badge;
    brisquel::appkit::IconButton setup;
};

juce::Rectangle<int> in (juce::Component& window, juce::Component& part)
{
    return window.getLocalArea (&part, part.getLocalBounds());
}
} // namespace

TEST (HeaderScreenshots, TheHeaderWithItsBlisterAndBadge)
{
    struct Case
    {
        int width;
        const char* name;
    };
    verdell::test::xPointerMoveTo (1590, 990); // nothing under the mouse
    for (const auto& c : { Case { 1000, "chrome_product_header" }, Case { 420, "chrome_product_header_narrow" } })
    {
        SCOPED_TRACE (c.name);
        Window window;
        verdell::test::showOnDesktop (window, { 40, 40, c.width, 70 });
        juce::String error;
        const auto image = verdell::test::captureWindow (window, &error);
        window.removeFromDesktop();
        ASSERT_TRUE (image.isValid()) << error;
        EXPECT_NE (verdell::test::writePng (image, c.name), juce::File());
        EXPECT_FALSE (verdell::test::isBlank (image));
        // The two halves twice as large, for a closer look.
        for (const int half : { 0, 1 })
            verdell::test::writePng (window.createComponentSnapshot ({ half * c.width / 2, 0, c.width / 2, 70 }, true, 2.0f),
                                     juce::String (c.name) + "_x2_" + juce::String (half));

        auto& header = window.header;
        const auto band = editorTheme().background;
        const auto blister = in (window, header.blister());
        // The blister hangs below the band, filled with the band's colour (below the mark and
        // above the hairline along its bottom);
        // beside it, below the band, the backdrop shows through.
        const auto underBand = juce::Rectangle<int> (std::max (blister.getX(), 0), 32, blister.getRight() - 44 - std::max (blister.getX(), 0), 14);
        if (! underBand.isEmpty())
        {
            EXPECT_EQ (verdell::test::pixelsDiffering (image, underBand.withY (45).withHeight (3), band, 4), 0);
        }
        EXPECT_EQ (verdell::test::pixelsDiffering (image, { blister.getRight() + 4, 33, c.width - blister.getRight() - 8, 17 }, backdrop, 4), 0);
        EXPECT_EQ (verdell::test::pixelsDiffering (image, { 0, 51, c.width, 19 }, backdrop, 4), 0);
        // The band itself, right of the blister.
        EXPECT_EQ (image.getPixelAt (c.width - 3, 2), band);

        // The brand mark's logo and text inside the blister.
        const auto markLayout = header.mark().layoutFor (50.0f);
        const auto mark = in (window, header.mark());
        if (mark.getRight() > 0)
        {
            const auto logo = (markLayout.logo + mark.getPosition().toFloat()).toNearestInt().getIntersection (image.getBounds());
            if (logo.getWidth() > 8)
            {
                EXPECT_TRUE (verdell::test::regionDiffers (image, logo, band, 40));
            }
            const juce::Rectangle<float> text (markLayout.textX, 5.0f, std::max (markLayout.makerWidth, markLayout.productWidth), markLayout.contentHeight);
            EXPECT_TRUE (verdell::test::regionDiffers (image, (text + mark.getPosition().toFloat()).toNearestInt(), band, 60));
        }

        // The badge's text, right-aligned in its slot, in the colour for a light load.
        const auto badge = in (window, window.badge);
        EXPECT_TRUE (verdell::test::regionDiffers (image, badge, band, 30));
        int levelPixels = 0;
        for (int y = badge.getY(); y < badge.getBottom(); ++y)
            for (int x = badge.getX(); x < badge.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.3f)
                    ++levelPixels;
        EXPECT_GT (levelPixels, 30);
        EXPECT_EQ (verdell::test::pixelsDiffering (image, badge.withWidth (8), band, 8), 0); // empty at the left

        // The compare cell's four letters and the active register's frame; the preset's name and dot.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE (verdell::test::regionDiffers (image, in (window, header.compareCell().registerButton (i)).reduced (6, 4), band, 8)) << i;
        EXPECT_TRUE (verdell::test::regionDiffers (image, in (window, header.presetSlot().nameButton()), band, 30));
        const auto slot = in (window, header.presetSlot());
        const auto dot = image.getPixelAt (slot.getX() + header.presetSlot().dotX() + 2,
                                           slot.getY() + (int) std::floor (header.presetSlot().dotY() + 2.0f));
        EXPECT_NEAR (dot.getHue(), editorTheme().accentAlt.getHue(), 0.03f);
        EXPECT_TRUE (verdell::test::regionDiffers (image, in (window, window.setup).reduced (6), band, 20));

        // The hairline on the band's lower edge, between the blister and the row's end.
        const auto lineX = c.width - 4;
        EXPECT_GT (image.getPixelAt (lineX, 30).getBrightness(), backdrop.getBrightness() + 0.05f);
    }
}
