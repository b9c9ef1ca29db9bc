// Tracked text: where the glyphs land for each justification, how tracking spreads them,
// and the width the chrome lays out with.

#include "appkit/chrome/Fonts.h"
#include "appkit/chrome/TrackedText.h"
#include "tests/support/Screenshot.h"

#include <gtest/gtest.h>

#include <optional>

namespace chrome = brisquel::appkit::chrome;

namespace
{
// The size of the image that `drawn` makes. The areas used below lie inside it, so its edge does
// not cut the text.
constexpr int width = 480;
constexpr int height = 60;

// Draws white text on an image cleared to transparent, so a pixel's alpha tells how far a glyph
// covers it. The helpers below rely on that.
juce::Image drawn (const juce::String& text, juce::Rectangle<float> area, const juce::Font& font, float tracking,
                   juce::Justification justification)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    chrome::drawTrackedText (g, text, area, font, tracking, justification);
    return image;
}

/** The box of pixels with more than a quarter of full alpha; empty when there are none. */
juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    // The edges start the wrong way round, so the first pixel found sets all four. A right edge
    // still at -1 means that none was found.
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 64)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
    // The right and bottom edges lie one past the last pixel: ink in columns 12 to 20 gives a box
    // from 12 to 21, 9 wide.
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}

// Walks the size of `a` only, so both images must have the same size, as two results of `drawn`
// do.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** The untracked line's glyph box, as the layout measures it. */
juce::Rectangle<float> lineBox (const juce::String& text, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // The -1 takes in the glyphs up to the end of the line, and `true` counts white space, so a
    // space keeps its width in the box.
    return glyphs.getBoundingBox (0, -1, true);
}
} // namespace

TEST (TrackedText, EmptyTextDrawsNothing)
{
    const auto image = drawn ({}, { 0, 0, (float) width, (float) height }, chrome::brandFont (24.0f), 0.2f,
                              juce::Justification::centred);
    // The untouched image is transparent black throughout, so a count of 0 means that no pixel was
    // drawn on.
    EXPECT_EQ (verdell::test::pixelsDiffering (image, image.getBounds(), juce::Colours::transparentBlack, 0), 0);
}

TEST (TrackedText, NegativeTrackingDrawsLikeNone)
{
    for (const auto& font : { chrome::brandFont (22.0f), chrome::uiFont (22.0f) })
    {
        const juce::Rectangle<float> area { 10, 5, 400, 50 };
        const auto none = drawn ("TRACKING", area, font, 0.0f, juce::Justification::left);
        // Taken at its word, -0.5 would pull each glyph of a 22 high font about 11 pixels back
        // over the one before.
        const auto negative = drawn ("TRACKING", area, font, -0.5f, juce::Justification::left);
        // Needed because two blank images would also pass as the same pixels.
        EXPECT_FALSE (verdell::test::isBlank (none));
        EXPECT_TRUE (samePixels (none, negative));
        EXPECT_FLOAT_EQ (chrome::trackedTextWidth ("TRACKING", font, -0.5f), chrome::trackedTextWidth ("TRACKING", font, 0.0f));
    }
}

TEST (TrackedText, WidthAddsTrackingBetweenGlyphsOnly)
{
    const auto font = chrome::brandFont (20.0f);
    for (const float tracking : { 0.0f, 0.06f, 0.5f, 2.0f })
    {
        SCOPED_TRACE (tracking);
        // A single glyph has no gap, so its width stays the same however large the tracking is.
        EXPECT_FLOAT_EQ (chrome::trackedTextWidth ("W", font, tracking), lineBox ("W", font).getWidth());
        // Eight glyphs, the space included, have seven gaps. Tracking is a share of the font
        // height, so 0.5 at height 20 adds 10 a gap and 70 in all.
        EXPECT_FLOAT_EQ (chrome::trackedTextWidth ("DSP LOAD", font, tracking),
                         lineBox ("DSP LOAD", font).getWidth() + 20.0f * tracking * 7.0f);
        // No glyphs must give zero, not the minus one gap that counting glyphs less one would
        // give.
        EXPECT_EQ (chrome::trackedTextWidth ({}, font, tracking), 0.0f);
    }

    // The drawn line grows by the same amount as the measured one.
    const juce::Rectangle<float> area { 4, 0, (float) width - 8, (float) height };
    const auto tight = inkBounds (drawn ("DSP LOAD", area, font, 0.0f, juce::Justification::left));
    const auto loose = inkBounds (drawn ("DSP LOAD", area, font, 0.5f, juce::Justification::left));
    // 70 pixels are expected. The tolerance is there because inkBounds works in whole pixels and
    // drops the faint ones at a glyph's edge.
    EXPECT_NEAR (loose.getWidth() - tight.getWidth(), 20.0f * 0.5f * 7.0f, 1.5f);
}

TEST (TrackedText, JustificationPlacesTheLineAndCentresTheFontBand)
{
    const auto font = chrome::uiFont (24.0f);
    const juce::Rectangle<float> area { 40, 8, 300, 44 };
    const auto box = lineBox ("Hello", font);
    const auto widthDrawn = chrome::trackedTextWidth ("Hello", font, 0.1f);

    struct Case
    {
        juce::Justification justification;
        float lineLeft; // where the glyph box starts
    };
    const Case cases[] = {
        { juce::Justification::left, area.getX() },
        { juce::Justification::centredLeft, area.getX() },
        { juce::Justification::right, area.getRight() - widthDrawn },
        { juce::Justification::centredRight, area.getRight() - widthDrawn },
        { juce::Justification::centred, area.getCentreX() - widthDrawn * 0.5f },
        { juce::Justification::centredTop, area.getCentreX() - widthDrawn * 0.5f },
    };
    // Centres the band from ascent to descent, not the ink. The area's centre is at y 30: with an
    // ascent of 18 and a descent of 6 the baseline is at 36, and the band runs from 18 to 42.
    const auto baseline = area.getCentreY() + (font.getAscent() - font.getDescent()) * 0.5f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.justification.getFlags());
        const auto image = drawn ("Hello", area, font, 0.1f, c.justification);
        const auto ink = inkBounds (image);
        // An empty box would make the edge checks below meaningless, so the test stops here.
        ASSERT_FALSE (ink.isEmpty());
        // The ink sits inside the glyph box, a side bearing in from each end.
        EXPECT_GE ((float) ink.getX(), c.lineLeft - 1.0f);
        // Allows a side bearing of up to a quarter of the font's height; the right end gets the
        // same allowance.
        EXPECT_LE ((float) ink.getX(), c.lineLeft + 0.25f * font.getHeight());
        EXPECT_LE ((float) ink.getRight(), c.lineLeft + widthDrawn + 1.0f);
        EXPECT_GE ((float) ink.getRight(), c.lineLeft + widthDrawn - 0.25f * font.getHeight());
        // "Hello" has no descender: its ink ends on the baseline.
        EXPECT_NEAR ((float) ink.getBottom(), baseline, 1.5f);
        // Glyph pixels appear where the text is laid out, and nowhere else.
        EXPECT_EQ (verdell::test::pixelsDiffering (image, image.getBounds(), juce::Colours::transparentBlack, 64),
                   verdell::test::pixelsDiffering (image, area.getSmallestIntegerContainer().expanded (1),
                                                   juce::Colours::transparentBlack, 64));
    }
    EXPECT_GT (box.getWidth(), 0.0f);
}

TEST (TrackedText, TextOutsideTheFaceIsDrawnInTheDefaultFace)
{
    const auto cyrillic = juce::String::fromUTF8 ("\xd0\x97\xd0\xb0\xd0\xba\xd1\x80\xd0\xb8\xd1\x82\xd0\xb8"); // Закрити
    const juce::Rectangle<float> area { 0, 0, (float) width, (float) height };
    const auto viaBrand = drawn (cyrillic, area, chrome::brandFont (24.0f), 0.1f, juce::Justification::centred);
    // The expected picture asks for the default face outright, with the height, tracking and place
    // of the first and in bold. The fallback has to keep all of these for the images to match.
    const auto viaDefault = drawn (cyrillic, area, juce::Font (24.0f, juce::Font::bold), 0.1f, juce::Justification::centred);
    EXPECT_FALSE (verdell::test::isBlank (viaBrand));
    EXPECT_TRUE (samePixels (viaBrand, viaDefault));
    // The measured width must switch faces as the drawing does, or layouts made from it would not
    // fit the text drawn.
    EXPECT_FLOAT_EQ (chrome::trackedTextWidth (cyrillic, chrome::brandFont (24.0f), 0.1f),
                     chrome::trackedTextWidth (cyrillic, juce::Font (24.0f, juce::Font::bold), 0.1f));
}
