// The brand mark's layout (line heights, the product line's scale, squares and widths),
// its colours under the mouse, and the click that opens the product's page.

#include "appkit/chrome/BrandMark.h"
#include "appkit/chrome/Fonts.h"
#include "tests/support/Screenshot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace chrome = brisquel::appkit::chrome;
using brisquel::appkit::ProductInfo;

namespace
{
// The fields are filled by position, so the order here has to follow the order of ProductInfo's
// members. Only the two texts that are measured and drawn differ between tests; the page address
// is fixed, which lets the click test compare against a literal.
ProductInfo product (std::string_view maker, std::string_view name)
{
    return { maker, name, "verdell", "https://maker.example/brisquel/verdell", "verdell", "Verdell", "", juce::Colour (0xff9778ff) };
}

// Builds an event by hand, so the handlers can be called directly without a window or a real
// pointer. `position` is relative to `component` and may lie outside its bounds; the press stays
// at (10, 10) whatever the release point, and `dragged` only sets the flag that the mouse moved in
// between.
juce::MouseEvent mouseUpAt (juce::Component& component, juce::Point<float> position, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &component, &component, now, { 10.0f, 10.0f }, now, 1, dragged);
}

/** The brightest red channel among fully opaque pixels right of `x` (the text, not the logo). */
int brightestRedRightOf (const juce::Image& image, int x)
{
    // Stays 0 when no pixel is opaque. Partly covered edge pixels are skipped because their colour
    // is blended or rounded, while the inside of a stroke carries the exact text colour.
    int best = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int px = x; px < image.getWidth(); ++px)
            if (const auto c = image.getPixelAt (px, y); c.getAlpha() == 255)
                best = std::max (best, (int) c.getRed());
    return best;
}
} // namespace

TEST (BrandMark, MeasuresBothLinesWithTypographicApostrophes)
{
    chrome::BrandMark mark (product ("Quorvane's", "Verdell"), {});
    EXPECT_EQ (mark.makerText(), juce::String::fromUTF8 ("Quorvane\xe2\x80\x99s"));
    EXPECT_EQ (mark.productText(), "Verdell");
    // Both widths are measured at the same nominal size, so the longer text must be the wider one
    // whatever scale the layout later gives the product line.
    EXPECT_GT (mark.makerMetrics().width, mark.productMetrics().width);
    EXPECT_GT (mark.makerMetrics().ascent, 50.0f); // cap height of a 100-px line
    EXPECT_LT (mark.makerMetrics().ascent, 100.0f);
    EXPECT_GE (mark.productMetrics().descent, 0.0f);
    EXPECT_EQ (mark.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST (BrandMark, ElevenPixelsOrLessHaveNoLayout)
{
    chrome::BrandMark mark (product ("Quorvane", "Verdell"), {});
    // The content height is the height less 11 px: 11 leaves 0 and no layout, 12 leaves 1 px and
    // is the smallest height that has one.
    for (const float height : { 0.0f, 5.0f, 11.0f })
        EXPECT_FALSE (mark.layoutFor (height).valid) << height;
    EXPECT_TRUE (mark.layoutFor (12.0f).valid);

    mark.setCompact (true);
    // Without a layout the squares and texts count as nothing and only the gaps remain: one of 10
    // px in the compact form, two of 18 px, thus 36, in the full one.
    EXPECT_EQ (mark.idealWidth (11), 10);
    mark.setCompact (false);
    EXPECT_EQ (mark.idealWidth (11), 36);

    mark.setSize (200, 11);
    EXPECT_TRUE (verdell::test::isBlank (verdell::test::snapshotOf (mark)));
}

TEST (BrandMark, ProductLineScaleFollowsTheWidthRatioWithinItsLimits)
{
    struct Case
    {
        const char* maker;
        const char* name;
        float limit;
        float expected; // 0: the width ratio itself
    };
    // The scale is maker width over product width, held between 0.9 and the limit. The second and
    // third rows use the same texts, so only the raised limit can move the result from 1.6 to 4.
    // The last row needs a ratio that already lies between 0.9 and 1.6, as it expects the ratio
    // unclamped.
    const Case cases[] = {
        { "Q", "A VERY WIDE PRODUCT NAME", 1.6f, 0.9f }, // product far wider: the floor
        { "QUORVANE AUDIO WORKS", "V", 1.6f, 1.6f },     // maker far wider: the limit
        { "QUORVANE AUDIO WORKS", "V", 4.0f, 4.0f },
        { "Quorvane", "Verdell", 1.6f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.maker);
        chrome::BrandMark mark (product (c.maker, c.name), {});
        mark.setScaleLimit (c.limit);
        const auto l = mark.layoutFor (50.0f);
        ASSERT_TRUE (l.valid);
        const auto ratio = mark.makerMetrics().width / mark.productMetrics().width;
        EXPECT_FLOAT_EQ (l.productScale, c.expected > 0.0f ? c.expected : ratio);
        EXPECT_FLOAT_EQ (l.productHeight, l.makerHeight * l.productScale);
        // Both lines' ink fits the content height.
        const auto bottom = l.productBaseline + mark.productMetrics().descent / 100.0f * l.productHeight;
        // The metrics belong to a 100 px line, so dividing by 100 and multiplying by the line's
        // height gives pixels: an ascent of 70 in a 20 px line reaches 14 px above the baseline.
        const auto top = l.makerBaseline - mark.makerMetrics().ascent / 100.0f * l.makerHeight;
        EXPECT_GE (top, -0.01f);
        EXPECT_LE (bottom, l.contentHeight + 0.01f);
        // The space above the maker's ink equals the space below the product's ink. The tolerance
        // only absorbs float rounding.
        EXPECT_NEAR (top, l.contentHeight - bottom, 0.01f); // centred
    }
}

TEST (BrandMark, SquaresAndIdealWidthFollowTheLayout)
{
    chrome::BrandMark mark (product ("Quorvane", "Verdell"), {});
    auto l = mark.layoutFor (50.0f);
    ASSERT_TRUE (l.valid);
    // 50 less 11: 5 px stay free above the squares and 6 px below. Both squares take this height
    // as their side.
    EXPECT_FLOAT_EQ (l.contentHeight, 39.0f);
    EXPECT_EQ (l.logo, (juce::Rectangle<float> { 47.0f, 5.0f, 39.0f, 39.0f }));
    EXPECT_FLOAT_EQ (l.textX, 47.0f + 39.0f + 18.0f);
    const auto wMax = std::max (l.makerWidth, l.productWidth);
    // The icon follows the wider of the two lines, so neither text can run into it.
    EXPECT_EQ (l.icon, (juce::Rectangle<float> { l.textX + wMax + 18.0f, 5.0f, 39.0f, 39.0f }));
    // The sum is the wider line, 2 px of slack and two squares with a gap each, rounded up so that
    // no fraction of a pixel is lost. With a line of 100.3 px: 100.3 + 2 + 114 = 216.3, so 217.
    EXPECT_EQ (mark.idealWidth (50), (int) std::ceil (wMax + 2.0f + 2.0f * (39.0f + 18.0f)));

    mark.leftInset = 5.0f;
    mark.setCompact (true);
    // A layout is a plain result, so it has to be asked for again after the inset or the mode
    // changes. `wMax` stays usable below because the line widths depend on the height, not on the
    // mode.
    l = mark.layoutFor (50.0f);
    EXPECT_FLOAT_EQ (l.logo.getX(), 5.0f);
    EXPECT_FLOAT_EQ (l.textX, 5.0f + 39.0f + 10.0f);
    EXPECT_TRUE (l.icon.isEmpty());
    EXPECT_EQ (mark.idealWidth (50), (int) std::ceil (wMax + 2.0f + 39.0f + 10.0f)); // the inset is not counted
}

TEST (BrandMark, ScaleLimitRefusesValuesBelowTheFloorAndNonFinite)
{
    chrome::BrandMark mark (product ("Quorvane", "Verdell"), {});
    // Each refused value must leave the limit as it was, here the default of 1.6. NaN compares
    // false with everything and infinity lies above the floor, so a simple "less than 0.9" test
    // would let both through.
    for (const float bad : { 0.5f, 0.89f, -1.0f, std::nanf (""), INFINITY })
    {
        mark.setScaleLimit (bad);
        EXPECT_FLOAT_EQ (mark.scaleLimit(), 1.6f);
    }
    // The floor itself is accepted; the range of scales then shrinks to the single value 0.9.
    mark.setScaleLimit (0.9f);
    EXPECT_FLOAT_EQ (mark.scaleLimit(), 0.9f);
    mark.setScaleLimit (3.0f);
    EXPECT_FLOAT_EQ (mark.scaleLimit(), 3.0f);
}

TEST (BrandMark, PaintsLogoTextAndIconOnlyWhereTheLayoutPutsThem)
{
    juce::Rectangle<float> iconSquare;
    // Starts as true, the opposite of what is expected, so the check below fails if the painter is
    // never called. The painter writes to these locals by reference, which is why they are
    // declared before the mark.
    bool iconHovered = true;
    chrome::BrandMark mark (product ("Quorvane", "Verdell"), [&] (juce::Graphics& g, juce::Rectangle<float> r, bool hovered) {
        iconSquare = r;
        iconHovered = hovered;
        g.setColour (juce::Colours::orange);
        g.fillEllipse (r);
    });
    mark.setSize (mark.idealWidth (80), 80);
    // Must use the height the mark was sized to; otherwise the painted squares and the expected
    // ones belong to different layouts.
    const auto l = mark.layoutFor (80.0f);
    const auto image = verdell::test::snapshotOf (mark);
    const auto none = juce::Colours::transparentBlack;

    EXPECT_EQ (iconSquare, l.icon);
    EXPECT_FALSE (iconHovered);
    EXPECT_TRUE (verdell::test::regionDiffers (image, l.logo.toNearestInt(), none, 200));
    const auto text = juce::Rectangle<float> (l.textX, 5.0f, std::max (l.makerWidth, l.productWidth), l.contentHeight);
    EXPECT_TRUE (verdell::test::regionDiffers (image, text.toNearestInt(), none, 100));
    // Nothing left of the logo, in the gaps, or below the squares.
    EXPECT_FALSE (verdell::test::regionDiffers (image, { 0, 0, (int) l.logo.getX() - 1, 80 }, none));
    // Two pixels are left out at each end for soft edges. At height 80 the logo spans 47 to 116
    // and the text starts at 134, so columns 118 to 131 must be empty.
    EXPECT_FALSE (verdell::test::regionDiffers (image, { (int) l.logo.getRight() + 2, 0, (int) l.textX - (int) l.logo.getRight() - 4, 80 }, none));
    EXPECT_FALSE (verdell::test::regionDiffers (image, { 0, (int) l.logo.getBottom() + 1, image.getWidth(), 80 }, none));

    mark.setCompact (true);
    // Cleared because the first snapshot filled it; the old square would otherwise look like an
    // icon painted in compact mode.
    iconSquare = {};
    (void) verdell::test::snapshotOf (mark);
    EXPECT_TRUE (iconSquare.isEmpty()); // the compact layout has no icon
}

TEST (BrandMark, HoverBrightensTheTextUnlessHoverColoursAreSet)
{
    chrome::BrandMark mark (product ("QUORVANE", "VERDELL"), {});
    mark.setCompact (true);
    // Large type gives strokes wide enough to contain fully opaque pixels, the only ones
    // `brightestRedRightOf` counts.
    mark.setSize (mark.idealWidth (140), 140);
    const juce::Colour base (0xff606060);
    // One grey for both lines, so the brightest red is the same whichever line supplies it.
    mark.setColours (base, base);
    const auto textX = (int) mark.layoutFor (140.0f).textX;
    const auto event = mouseUpAt (mark, { 5.0f, 5.0f }, false);

    EXPECT_EQ (brightestRedRightOf (verdell::test::snapshotOf (mark), textX), base.getRed());
    mark.mouseEnter (event);
    EXPECT_TRUE (mark.isHovered());
    // The red channel moves part of the way towards 255: from 0x60, which is 96, to about 132.
    EXPECT_EQ (brightestRedRightOf (verdell::test::snapshotOf (mark), textX), base.brighter (0.3f).getRed());
    // Both hover colours are darker than the base, which shows that they replace the brightening
    // instead of being added to it. The result is 0x30 because the product line is the lighter of
    // the two.
    mark.setHoverColours (juce::Colour (0xff202020), juce::Colour (0xff303030));
    EXPECT_EQ (brightestRedRightOf (verdell::test::snapshotOf (mark), textX), 0x30);
    mark.mouseExit (event);
    EXPECT_FALSE (mark.isHovered());
    // The hover colours are still set here, yet they must not show once the mouse has left.
    EXPECT_EQ (brightestRedRightOf (verdell::test::snapshotOf (mark), textX), base.getRed());
}

TEST (BrandMark, MouseUpInsideOpensThePageAndADragOutDoesNot)
{
    chrome::BrandMark mark (product ("Quorvane", "Verdell"), {});
    mark.setSize (300, 50);
    juce::StringArray opened;
    // Catches the address in place of a browser, so running the test opens no page.
    mark.onLink = [&] (const juce::URL& url) { opened.add (url.toString (false)); };

    mark.mouseUp (mouseUpAt (mark, { 120.0f, 25.0f }, false));
    ASSERT_EQ (opened.size(), 1);
    EXPECT_EQ (opened[0], "https://maker.example/brisquel/verdell");

    // The mark is 300 by 50, so x = 320 is past its right edge and y = -3 above its top. The
    // release point decides, not the press, which was inside both times.
    mark.mouseUp (mouseUpAt (mark, { 320.0f, 25.0f }, true)); // released beside the mark
    mark.mouseUp (mouseUpAt (mark, { 120.0f, -3.0f }, true)); // released above it
    EXPECT_EQ (opened.size(), 1);

    mark.onLink = nullptr;
    mark.mouseUp (mouseUpAt (mark, { 120.0f, 25.0f }, false)); // no callback: nothing happens
}
