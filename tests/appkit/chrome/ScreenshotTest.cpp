// Pictures of the chrome as a window on the X server shows it: the brand mark, the icon
// buttons and tracked text in both faces. The PNGs go to <build>/screenshots for a person
// to look at; the checks below fail when something that should be drawn is not.

#include "appkit/chrome/BrandMark.h"
#include "appkit/chrome/Fonts.h"
#include "appkit/chrome/IconButton.h"
#include "appkit/chrome/Logo.h"
#include "appkit/chrome/TrackedText.h"
#include "appkit/l10n/Localisation.h"
#include "tests/support/Screenshot.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace chrome = brisquel::appkit::chrome;
using brisquel::appkit::IconButton;

namespace
{
// The colour each sheet is filled with, and the one the checks hand over as what a drawn region
// must differ from. It is near black, with a red of 14, so the light glyphs and marks stand out
// from it.
const juce::Colour backdrop (0xff0e1014);

/** A window that fills itself and runs a painter over its content. */
class Sheet final : public juce::Component
{
public:
    // May stay empty, as in the tests whose child components do the drawing. Set it before the
    // sheet is passed to shoot, since the picture is taken there.
    std::function<void (juce::Graphics&)> painter;

    void paint (juce::Graphics& g) override
    {
        // The fill comes first so that the painter's drawing lies on top of it; child components
        // are drawn after paint returns. It also covers the whole area, which a component declared
        // opaque has to do.
        g.fillAll (backdrop);
        if (painter)
            painter (g);
    }
};

/** Puts `sheet` on the desktop at `size`, captures it and writes it as `name`. */
juce::Image shoot (Sheet& sheet, juce::Point<int> size, const juce::String& name)
{
    // Set before the window is made, so that the window is created as an opaque one.
    sheet.setOpaque (true);
    verdell::test::showOnDesktop (sheet, { 40, 40, size.x, size.y });
    juce::String error;
    auto image = verdell::test::captureWindow (sheet, &error);
    // An EXPECT, because ASSERT cannot be used in a function that returns a value. A failed
    // capture still returns its invalid image, so each caller asserts isValid before it reads
    // pixels.
    EXPECT_TRUE (image.isValid()) << error;
    if (image.isValid())
    {
        // An empty File is the result that counts as a failed write here; the picture is still
        // returned and checked.
        EXPECT_NE (verdell::test::writePng (image, name), juce::File()) << name;
    }
    // The window goes before the pixel checks, but the children keep their bounds, which the tests
    // read afterwards to find their regions in the image.
    sheet.removeFromDesktop();
    return image;
}

const brisquel::appkit::ProductInfo quorvane { "Quorvane", "Verdell", "verdell", "https://maker.example/brisquel/verdell",
                                               "verdell", "Verdell", "", juce::Colour (0xff9778ff) };
} // namespace

// Two marks share one sheet: a compact one 50 high at the top and a full one 96 high from y 60,
// which therefore ends at y 156. The regions to check are taken from the marks' own layout, so
// they follow a change in the layout.
TEST (Screenshots, BrandMark)
{
    Sheet sheet;
    chrome::BrandMark header (quorvane, {});
    header.setColours (juce::Colour (0xffac93ff), juce::Colours::white);
    header.setCompact (true);
    header.leftInset = 5.0f; // as the header's blister sets it
    // The width is the ideal one plus the left inset, 5 here and 12 for the second mark, so that
    // the inset does not eat into the room for the text.
    header.setBounds (0, 0, header.idealWidth (50) + 5, 50);

    // The second mark gets a painter for its icon; the first is given none, so the icon is checked
    // only for this one.
    chrome::BrandMark about (quorvane, [] (juce::Graphics& g, juce::Rectangle<float> r, bool) {
        g.setColour (juce::Colour (0xffff8a3d));
        g.drawEllipse (r.reduced (4.0f), 2.0f);
    });
    about.setColours (juce::Colour (0xff9778ff), juce::Colour (0xffdedde8));
    about.setLogoTint (juce::Colour (0xffff8a3d));
    about.leftInset = 12.0f;
    about.setBounds (0, 60, about.idealWidth (96) + 12, 96);

    sheet.addAndMakeVisible (header);
    sheet.addAndMakeVisible (about);
    // The sheet is 20 wider than the wider mark, and 170 leaves 14 below the lower one.
    const auto image = shoot (sheet, { std::max (header.getRight(), about.getRight()) + 20, 170 }, "chrome_brand_mark");
    ASSERT_TRUE (image.isValid());
    EXPECT_FALSE (verdell::test::isBlank (image));

    for (auto* mark : { &header, &about })
    {
        // The layout is in the mark's own coordinates. Adding the mark's position turns it into
        // sheet coordinates, which are used directly as pixels of the image.
        const auto l = mark->layoutFor ((float) mark->getHeight());
        const auto origin = mark->getPosition().toFloat();
        EXPECT_TRUE (verdell::test::regionDiffers (image, (l.logo + origin).toNearestInt(), backdrop, 100));
        // One box for both lines of text, as wide as the longer of them. For the second mark its
        // top lands at 60 + 5 = 65 in the image.
        const juce::Rectangle<float> text (l.textX, 5.0f, std::max (l.makerWidth, l.productWidth), l.contentHeight);
        EXPECT_TRUE (verdell::test::regionDiffers (image, (text + origin).toNearestInt(), backdrop, 50));
    }
    const auto aboutIcon = about.layoutFor (96.0f).icon + about.getPosition().toFloat();
    EXPECT_TRUE (verdell::test::regionDiffers (image, aboutIcon.toNearestInt(), backdrop, 20));
}

TEST (Screenshots, Logo)
{
    // The maker's mark large, in its own colours and in the two tints the product uses.
    Sheet sheet;
    const juce::Colour tints[] = { juce::Colours::white, juce::Colour (0xffff8a3d), juce::Colour (0xffac93ff) };
    // The array is captured by reference, which holds because the painter runs while shoot has the
    // sheet on the desktop, within this test.
    sheet.painter = [&tints] (juce::Graphics& g) {
        // The columns start at x 10, 280 and 550, so the last ends at 806 on a sheet 820 wide.
        for (int i = 0; i < 3; ++i)
            if (const auto* logo = chrome::logoDrawable (tints[i]))
                logo->drawWithin (g, { 10.0f + 270.0f * (float) i, 10.0f, 256.0f, 260.0f }, juce::RectanglePlacement::centred, 1.0f);
    };
    const auto image = shoot (sheet, { 820, 280 }, "chrome_logo");
    ASSERT_TRUE (image.isValid());
    // The same three boxes as in the painter. A tint whose drawable came back null leaves its box
    // at the backdrop, and the index printed tells which one it was.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (verdell::test::regionDiffers (image, { 10 + 270 * i, 10, 256, 260 }, backdrop, 10000)) << i;
}

TEST (Screenshots, IconButtons)
{
    Sheet sheet;
    // The vector owns the buttons, as addAndMakeVisible keeps only a pointer. They must outlive
    // the capture and the checks of their bounds.
    std::vector<std::unique_ptr<IconButton>> buttons;
    const IconButton::Kind kinds[] = { IconButton::Kind::setup, IconButton::Kind::enterFullScreen,
                                       IconButton::Kind::leaveFullScreen };
    // Row 1 at rest, row 2 highlighted, row 3 disabled; the last column is not square.
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            // Column 3 wraps round to the first kind, so the wide button shows the same glyph as
            // column 0.
            auto button = std::make_unique<IconButton> (kinds[column % 3]);
            // Cells are 40 apart: the columns start at 10, 50, 90 and 130, and the wide one ends
            // at 190.
            button->setBounds (10 + column * 40, 10 + row * 40, column == 3 ? 60 : 32, 32);
            // The hover look is set by hand, with no pointer over the window.
            if (row == 1)
                button->setState (juce::Button::buttonOver);
            button->setEnabled (row != 2);
            sheet.addAndMakeVisible (*button);
            buttons.push_back (std::move (button));
        }
    }
    const auto image = shoot (sheet, { 240, 135 }, "chrome_icon_buttons");
    ASSERT_TRUE (image.isValid());

    for (const auto& button : buttons)
    {
        const auto area = button->getBounds();
        // A fifth of the shorter side comes off each edge. For 32 by 32 that is 6.4, cut to 6,
        // leaving 20 by 20; the 60 by 32 button also loses 6 and leaves 48 by 20.
        const auto glyph = area.reduced ((int) (0.2f * (float) std::min (area.getWidth(), area.getHeight())));
        EXPECT_TRUE (verdell::test::regionDiffers (image, glyph, backdrop, 30));
    }
    // A disabled glyph is fainter than the same glyph at rest.
    const auto strength = [&image] (juce::Rectangle<int> area) {
        // The brightest red in the area serves as the glyph's strength, since the backdrop's own
        // red is only 14.
        int best = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                best = std::max (best, (int) image.getPixelAt (x, y).getRed());
        return best;
    };
    // Buttons are stored row by row, four to a row, so index 8 is row 2, column 0: the disabled
    // twin of index 0. The margin of 40 keeps a barely visible dimming from passing.
    EXPECT_LT (strength (buttons[8]->getBounds()), strength (buttons[0]->getBounds()) - 40);
}

TEST (Screenshots, TrackedTextInBothFaces)
{
    struct Line
    {
        juce::String text;
        juce::Font font;
        float tracking;
        juce::Justification justification;
        juce::Rectangle<float> area;
    };
    const float w = 560.0f;
    const std::vector<Line> lines = {
        { "QUORVANE VERDELL", chrome::brandFont (20.0f), 0.12f, juce::Justification::left, { 10, 8, w, 30 } },
        { "DSP LOAD  MEAN / WORST", chrome::brandFont (13.0f), 0.1f, juce::Justification::centred, { 10, 42, w, 22 } },
        { "Science Gothic, tracked 0.06: 512 smp  3.4%", chrome::uiFont (18.0f), 0.06f, juce::Justification::left, { 10, 68, w, 28 } },
        { brisquel::appkit::l10n::translateTo ("uk", "Check for updates") + "  \xc2\xb7  "
              + brisquel::appkit::l10n::translateTo ("ru", "Latest release: v{version}, download"),
          chrome::uiFont (18.0f), 0.02f, juce::Justification::right, { 10, 100, w, 28 } },
        { juce::String::fromUTF8 ("\xd0\x97\xd0\xb0\xd0\xba\xd1\x80\xd0\xb8\xd1\x82\xd0\xb8 (default face)"),
          chrome::brandFont (16.0f), 0.05f, juce::Justification::left, { 10, 132, w, 26 } },
    };

    Sheet sheet;
    sheet.painter = [&lines] (juce::Graphics& g) {
        for (const auto& line : lines)
        {
            // White at alpha 48 of 255 lifts the backdrop's red from 14 to about 59, far below the
            // 222 of the text colour.
            g.setColour (juce::Colour (0x30ffffff));
            g.drawRect (line.area); // the laid-out area, for the eye
            g.setColour (juce::Colour (0xffdedde8));
            chrome::drawTrackedText (g, line.text, line.area, line.font, line.tracking, line.justification);
        }
    };
    const auto image = shoot (sheet, { 580, 168 }, "chrome_tracked_text");
    ASSERT_TRUE (image.isValid());

    for (const auto& line : lines)
    {
        SCOPED_TRACE (line.text);
        const auto width = chrome::trackedTextWidth (line.text, line.font, line.tracking);
        auto left = line.area.getX();
        if (line.justification.testFlags (juce::Justification::right))
            left = line.area.getRight() - width;
        else if (! line.justification.testFlags (juce::Justification::left))
            left = line.area.getCentreX() - width * 0.5f;
        // Two pixels come off the top and the bottom to keep the horizontal edges of the outline
        // out of the count.
        const juce::Rectangle<float> laidOut (left, line.area.getY() + 2.0f, width, line.area.getHeight() - 4.0f);
        // Bright glyph pixels where the text is laid out, in its first and last fifth too.
        const auto glyphs = [&] (juce::Rectangle<float> r) {
            return verdell::test::pixelsDiffering (image, r.toNearestInt(), backdrop, 60);
        };
        EXPECT_GT (glyphs (laidOut), 40);
        // The end fifths catch a line that is cut short or shifted, which the total count could
        // miss. For a width of 200 they are the first and the last 40 pixels.
        EXPECT_GT (glyphs (laidOut.withWidth (width * 0.2f)), 5);
        EXPECT_GT (glyphs (laidOut.withTrimmedLeft (width * 0.8f)), 5);
    }
}
