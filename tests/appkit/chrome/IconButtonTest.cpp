// The icon button's glyphs: where they are drawn, how strongly, and that they stay square.

#include "appkit/chrome/IconButton.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/Screenshot.h"

#include <gtest/gtest.h>

using brisquel::appkit::IconButton;

namespace
{
// Calls paintButton directly with the two state flags, so no mouse, window or message loop is
// involved. The image starts cleared, so any alpha in it comes from the button.
juce::Image painted (IconButton& button, bool highlighted, bool down)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    button.paintButton (g, highlighted, down);
    return image;
}

// Smallest rectangle around the pixels whose alpha is at least minAlpha; with minAlpha 1 it
// includes the faintest anti-aliased edge.
juce::Rectangle<int> inkBounds (const juce::Image& image, int minAlpha)
{
    // The limits start inverted, so the first matching pixel sets all four. If none matches, right
    // stays -1, which the return turns into an empty rectangle.
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() >= minAlpha)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
    // right and bottom hold the last inked pixel, while a rectangle's far edges are exclusive: ink
    // in columns 10 to 39 gives 10 to 40, width 30.
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}

int maxAlpha (const juce::Image& image)
{
    int best = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            best = std::max (best, (int) image.getPixelAt (x, y).getAlpha());
    return best;
}

const IconButton::Kind allKinds[] = { IconButton::Kind::setup, IconButton::Kind::enterFullScreen,
                                      IconButton::Kind::leaveFullScreen };
} // namespace

TEST (IconButton, IsANamedButtonWithAPointingHand)
{
    IconButton button (IconButton::Kind::setup);
    EXPECT_EQ (button.getName(), "icon");
    EXPECT_EQ (button.kind(), IconButton::Kind::setup);
    EXPECT_EQ (button.iconColour().getARGB(), 0xffc0c0c8u);
    EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    // The numeric values are pinned as well as the names, so reordering or inserting kinds fails
    // here.
    EXPECT_EQ ((int) IconButton::Kind::setup, 4);
    EXPECT_EQ ((int) IconButton::Kind::enterFullScreen, 8);
    EXPECT_EQ ((int) IconButton::Kind::leaveFullScreen, 9);

    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    // The click arrives asynchronously, so the count can only be checked after messages have been
    // pumped.
    button.triggerClick(); // delivered through the message loop, like any framework button's
    EXPECT_TRUE (verdell::test::pumpUntil ([&] { return clicks == 1; }, 2000));
}

TEST (IconButton, GlyphsFillTheGlyphAreaAndNothingElse)
{
    for (const auto kind : allKinds)
    {
        SCOPED_TRACE ((int) kind);
        IconButton button (kind);
        button.setSize (50, 50);
        const auto image = painted (button, false, false);
        const auto ink = inkBounds (image, 1);
        // The glyph area is the bounds less 0.2 × 50 on every side, scaled from the 24-unit
        // box; the glyphs span 16 to 21 units of it, 20 px or more here.
        ASSERT_FALSE (ink.isEmpty());
        EXPECT_GE (ink.getX(), 10);
        EXPECT_GE (ink.getY(), 10);
        EXPECT_LE (ink.getRight(), 40);
        EXPECT_LE (ink.getBottom(), 40);
        // The 24-unit box is 30 px wide here, 1.25 px a unit, so the narrowest glyph of 16 units
        // gives exactly 20 px.
        EXPECT_GE (ink.getWidth(), 20);
        // The centres are whole numbers, and an anti-aliased edge may add a pixel on one side,
        // hence the tolerance of 1.
        EXPECT_NEAR (ink.getCentreX(), 25, 1);
        EXPECT_NEAR (ink.getCentreY(), 25, 1);
        EXPECT_GT (verdell::test::pixelsDiffering (image, image.getBounds(), juce::Colours::transparentBlack, 100), 60);
    }

    // The gear's hole is empty and its ring is filled.
    IconButton gear (IconButton::Kind::setup);
    gear.setSize (50, 50);
    const auto image = painted (gear, false, false);
    EXPECT_EQ (image.getPixelAt (25, 25).getAlpha(), 0);
    // A filled pixel has alpha near 209 (0.82 × 255) in the idle state; 150 leaves room for a
    // partly covered one.
    EXPECT_GT (image.getPixelAt (25 + 7, 25).getAlpha(), 150); // radius 5.8 of the 24 box: between hole and star
    // The full-screen glyphs are open in the middle.
    IconButton enter (IconButton::Kind::enterFullScreen);
    enter.setSize (50, 50);
    EXPECT_EQ (painted (enter, false, false).getPixelAt (25, 25).getAlpha(), 0);
}

// The state's factor must multiply the icon colour's own alpha, not replace it. The second colour
// shows this: its alpha 128 becomes about 105 when idle (128 × 0.82).
TEST (IconButton, GlyphAlphaFollowsTheState)
{
    struct Case
    {
        bool enabled, highlighted;
        float alpha;
    };
    const Case cases[] = { { true, false, 0.82f }, { true, true, 1.0f }, { false, false, 0.35f } };
    for (const juce::uint32 argb : { 0xffc0c0c8u, 0x80ff8a3du })
    {
        for (const auto& c : cases)
        {
            IconButton button (IconButton::Kind::setup);
            button.setSize (40, 40);
            button.setIconColour (juce::Colour (argb));
            button.setEnabled (c.enabled);
            // Highlighting also fills a background, so measure the gear's filled ring alone.
            const auto image = painted (button, c.highlighted, false);
            // At 40 px the glyph area is 24 px, one pixel per unit, so 6 px right of the centre
            // lies in the ring, clear of the hole.
            const auto glyph = image.getPixelAt (20 + 6, 20);
            const auto background = c.highlighted ? juce::Colour (0x1effffff) : juce::Colours::transparentBlack;
            const auto expected = juce::Colour (argb).withMultipliedAlpha (c.alpha);
            // The glyph is drawn over the highlight's fill, so their alphas combine: 128 over 30
            // gives about 143. Over the transparent background the expected colour stays as it is.
            const auto onBackground = background.overlaidWith (expected);
            EXPECT_NEAR (glyph.getAlpha(), onBackground.getAlpha(), 2) << c.enabled << c.highlighted;
            if (! c.highlighted)
            {
                // With no fill, the strongest pixel anywhere must be the glyph's own alpha; parts
                // overlapping in a translucent colour would come out denser.
                EXPECT_NEAR (maxAlpha (image), expected.getAlpha(), 2);
            }
        }
    }
}

TEST (IconButton, HighlightAndPressFillARoundedBackground)
{
    IconButton button (IconButton::Kind::enterFullScreen);
    button.setSize (40, 30);
    struct Case
    {
        bool highlighted, down;
        juce::uint32 fill;
    };
    // The last case sets both flags and expects the highlight's alpha 0x1e, not the press's 0x14:
    // highlighting takes precedence.
    const Case cases[] = { { true, false, 0x1effffffu }, { false, true, 0x14ffffffu }, { true, true, 0x1effffffu } };
    for (const auto& c : cases)
    {
        const auto image = painted (button, c.highlighted, c.down);
        EXPECT_EQ (image.getPixelAt (4, 15).getARGB(), c.fill);  // inside the fill, left of the glyph
        EXPECT_EQ (image.getPixelAt (0, 15).getAlpha(), 0);     // the 1-px margin
        EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);      // the rounded corner
    }
    // With neither flag set the same spot stays empty, so the fill above belongs to the states
    // alone.
    EXPECT_EQ (painted (button, false, false).getPixelAt (4, 15).getAlpha(), 0);
}

TEST (IconButton, ANonSquareButtonKeepsTheGlyphSquareAndCentred)
{
    // One wide and one tall size, so each dimension is once the shorter one; a glyph scaled from
    // the width alone or the height alone would fail one of them.
    for (const auto size : { juce::Point<int> (96, 40), juce::Point<int> (30, 80) })
    {
        IconButton button (IconButton::Kind::leaveFullScreen);
        button.setSize (size.x, size.y);
        const auto ink = inkBounds (painted (button, false, false), 1);
        ASSERT_FALSE (ink.isEmpty());
        EXPECT_NEAR (ink.getWidth(), ink.getHeight(), 1);
        EXPECT_NEAR (ink.getCentreX(), size.x / 2, 1);
        EXPECT_NEAR (ink.getCentreY(), size.y / 2, 1);
    }
}
