/*
 * Measures the ink of two names once, at a fixed font height, and scales those numbers to whatever
 * height the mark is given. layoutFor does that arithmetic without touching any state, and both
 * idealWidth and paint go through it, so the width asked for and the drawing agree. The setters
 * store a value and repaint; the mouse handlers keep the hover flag and report a click through
 * onLink.
 */
#include "appkit/chrome/BrandMark.h"

#include "appkit/chrome/Fonts.h"
#include "appkit/chrome/Logo.h"
#include "appkit/chrome/TrackedText.h"

#include <cmath>

namespace brisquel::appkit::chrome
{
namespace
{
constexpr float measureHeight = 100.0f;
constexpr float lineGap = 0.3f;    // between the maker's ink and the product's, in maker heights
constexpr float top = 5.0f;        // the logo, text and icon squares start this far down
constexpr float margins = 11.0f;   // 5 above, 6 below (one of them for the header's hairline)
constexpr float logoLeft = 47.0f;  // when no blister sets the inset
constexpr float textGapCompact = 10.0f;
constexpr float textGap = 18.0f;

/** The text's glyph outlines at `height`, baseline at y = 0. */
juce::Path inkPath (const juce::String& text, float height)
{
    const auto font = fontForText (brandFont (height), text);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    return path;
}

// y grows downwards from the baseline at 0, so the ascent is the negated top edge. Ink that ends
// above the baseline would give a negative descent, hence the floor of 0.
BrandMark::InkMetrics measure (const juce::String& text)
{
    const auto bounds = inkPath (text, measureHeight).getBounds();
    return { bounds.getWidth(), -bounds.getY(), std::max (bounds.getBottom(), 0.0f) };
}
} // namespace

// The page is copied by pointer and length because a string_view need not end in a zero byte.
BrandMark::BrandMark (const ProductInfo& product, IconPainter painter)
    : onLink ([] (const juce::URL& url) { url.launchInDefaultBrowser(); }),
      makerName (typographicApostrophes (product.maker)),
      productName (typographicApostrophes (product.name)),
      pageUrl (juce::String::fromUTF8 (product.pageUrl.data(), (int) product.pageUrl.size())),
      iconPainter (std::move (painter))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    makerInk = measure (makerName);
    productInk = measure (productName);

    // The face's own ascender and descender, seen through letters that reach them.
    const auto tall = inkPath (juce::String::fromUTF8 ("Hbdfhklt\xe2\x80\x99"), measureHeight).getBounds();
    const auto deep = inkPath ("gjpqy", measureHeight).getBounds();
    ascentRatio = -tall.getY() / measureHeight;
    descentRatio = deep.getBottom() / measureHeight;
}

void BrandMark::setColours (juce::Colour maker, juce::Colour product)
{
    if (maker == makerColour && product == productColour)
        return;
    makerColour = maker;
    productColour = product;
    repaint();
}

void BrandMark::setHoverColours (std::optional<juce::Colour> maker, std::optional<juce::Colour> product)
{
    makerHoverColour = maker;
    productHoverColour = product;
    repaint();
}

void BrandMark::setLogoTint (juce::Colour tint)
{
    logoTint = tint;
    repaint();
}

// Changes what idealWidth returns but does not resize the mark, so whoever sized it has to ask
// again.
void BrandMark::setCompact (bool shouldBeCompact)
{
    compact = shouldBeCompact;
    repaint();
}

void BrandMark::setScaleLimit (float newLimit)
{
    // A limit below 0.9 would turn the range that layoutFor clamps to upside down, and the finite
    // test also stops NaN.
    if (! std::isfinite (newLimit) || newLimit < 0.9f || newLimit == limit)
        return;
    limit = newLimit;
    repaint();
}

BrandMark::Layout BrandMark::layoutFor (float height) const
{
    Layout l;
    const auto H = std::max (height - margins, 0.0f);
    const auto logoX = leftInset.value_or (logoLeft);
    // Set before the early returns, because idealWidth uses it even when the layout is invalid.
    l.contentHeight = H;

    // The comparisons are negated so that NaN, which fails every ordering test, ends up here too.
    if (! (ascentRatio > 0.0f) || ! (descentRatio >= 0.0f) || ! (limit >= 0.9f) || ! (limit < 1.0e30f))
        return l;
    // Block height in units of the maker's font height if the product line took the largest scale.
    // With ascent 0.8, descent 0.2 and limit 1.6 it is 1.6 + 0.8 + 0.3 = 2.7, so a mark 50 px high
    // (H = 39) gets u = 14.4. The maker's descent is not counted; it hangs into the gap.
    const auto f = (descentRatio + ascentRatio) * limit + ascentRatio + lineGap;
    if (! std::isfinite (f))
        return l;

    const auto u = H / f;
    if (! (H > 0.0f) || ! (u > 0.0f) || ! (makerInk.width > 0.0f) || ! (productInk.width > 0.0f)
        || ! (makerInk.ascent > 0.0f) || ! (productInk.ascent > 0.0f) || ! (productInk.descent >= 0.0f))
        return l;

    // At one font height the width ratio is the scale that makes both lines equally wide: inks of
    // 300 and 200 give 1.5. When the clamp takes effect the widths differ, but the block still
    // fits the height reserved above.
    const auto s = juce::jlimit (0.9f, limit, makerInk.width / productInk.width);
    const auto P = u * s;

    // f * u equals H except for float rounding, which the tolerance absorbs. The second test uses
    // the names' real ink, which can reach further than the sample letters, as an accented capital
    // may.
    const auto tolerance = H * 1.00001f;
    const auto ink = (productInk.ascent + productInk.descent) / measureHeight * P
                   + (makerInk.ascent / measureHeight + lineGap) * u;
    if (f * u > tolerance || ink > tolerance)
        return l;

    l.makerHeight = u;
    l.productScale = s;
    l.productHeight = P;
    // Centres the real ink: half the unused height goes above the maker's line.
    l.makerBaseline = (H - ink) * 0.5f + u * makerInk.ascent / measureHeight;
    l.productBaseline = l.makerBaseline + lineGap * u + P * productInk.ascent / measureHeight;
    l.makerWidth = makerInk.width * u / measureHeight;
    l.productWidth = productInk.width * P / measureHeight;
    l.logo = { logoX, top, H, H };
    l.textX = logoX + H + (compact ? textGapCompact : textGap);
    if (! compact)
        l.icon = { l.textX + std::max (l.makerWidth, l.productWidth) + textGap, top, H, H };
    l.valid = true;
    return l;
}

int BrandMark::idealWidth (int height) const
{
    const auto l = layoutFor ((float) height);
    const auto H = l.contentHeight;
    // Two pixels of slack after the text, which an invalid layout does not have.
    const auto text = l.valid ? std::max (l.makerWidth, l.productWidth) + 2.0f : 0.0f;
    // Leaves out the left inset, which belongs to the blister. At height 50 with 100 px of text
    // this is 102 + 39 + 10 = 151 compact and 102 + 2 * (39 + 18) = 216 in full.
    const auto width = compact ? text + H + textGapCompact : text + 2.0f * (H + textGap);
    return (int) std::ceil (width);
}

void BrandMark::drawLine (juce::Graphics& g, const juce::String& text, float height, float x, float baselineY) const
{
    const auto path = inkPath (text, height);
    // Subtracting the path's own left edge puts the ink, not the glyph origin, at x, so both lines
    // start flush whatever their first letters' side bearings.
    g.fillPath (path, juce::AffineTransform::translation (x - path.getBounds().getX(), baselineY));
}

void BrandMark::paint (juce::Graphics& g)
{
    const auto l = layoutFor ((float) getHeight());
    if (! l.valid)
        return;

    if (const auto* logo = logoDrawable (logoTint))
        logo->drawWithin (g, l.logo, juce::RectanglePlacement::centred, 1.0f);

    if (! compact && iconPainter)
        iconPainter (g, l.icon, hovered);

    const auto colourOf = [this] (juce::Colour base, const std::optional<juce::Colour>& hover) {
        return hovered ? hover.value_or (base.brighter (0.3f)) : base;
    };
    g.setColour (colourOf (makerColour, makerHoverColour));
    drawLine (g, makerName, l.makerHeight, l.textX, top + l.makerBaseline);
    g.setColour (colourOf (productColour, productHoverColour));
    drawLine (g, productName, l.productHeight, l.textX, top + l.productBaseline);
}

void BrandMark::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void BrandMark::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void BrandMark::mouseUp (const juce::MouseEvent& e)
{
    // The component that took the press also gets the release, wherever it happens, so dragging
    // off the mark before letting go cancels the click.
    if (getLocalBounds().contains (e.getPosition()) && onLink)
        onLink (juce::URL (pageUrl));
}
} // namespace brisquel::appkit::chrome
