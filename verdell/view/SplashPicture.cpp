/*
 * Lays out and paints the splash: a sky picture, a square logo box and two centred title lines.
 * Both entry points build the glyphs with linesFor and position them with place, so the layout a
 * caller asks for matches what is painted at the same size. Logo and text sizes derive from the
 * height alone; the width only centres them. Painting happens in logical units, with the pixel
 * scale left to the graphics transform.
 */
#include "verdell/view/SplashPicture.h"

#include "appkit/chrome/Fonts.h"
#include "appkit/chrome/Logo.h"
#include "appkit/support/ImageLoader.h"
#include "resources/ResourceSets.h"
#include "verdell/ui/Palette.h"

#include <algorithm>
#include <cmath>

namespace verdell::view
{
namespace
{
/** The brand typeface at `height`, or the framework's default when it is missing. */
juce::Font splashFont (float height)
{
    auto font = brisquel::appkit::chrome::brandFont (height);
    if (font.getTypefaceName().isEmpty())
        return juce::Font (height);
    return font;
}

juce::GlyphArrangement arranged (const juce::String& text, float height)
{
    juce::GlyphArrangement glyphs;
    // The baseline lies at y = 0, so the glyph bounds start above 0 until place moves them.
    glyphs.addLineOfText (splashFont (height), text, 0.0f, 0.0f);
    return glyphs;
}

struct Lines
{
    juce::GlyphArrangement maker, product;
    float makerHeight = 0.0f, productHeight = 0.0f;
};

Lines linesFor (float height)
{
    const float m = 0.064f * height;
    const float makerWidth = splashFont (100.0f).getStringWidthFloat (splashMakerLine);
    const float productWidth = splashFont (100.0f).getStringWidthFloat (splashProductLine);
    // Both widths are measured at height 100, so their ratio is the factor that would make the two
    // lines equally wide. The clamp can leave them unequal: a ratio of 0.6 gives 0.9. A product
    // line without width takes 1.
    const float u = productWidth > 0.0f ? std::clamp (makerWidth / productWidth, 0.9f, 1.6f) : 1.0f;
    Lines lines;
    lines.makerHeight = m;
    lines.productHeight = u * m;
    lines.maker = arranged (splashMakerLine, lines.makerHeight);
    lines.product = arranged (splashProductLine, lines.productHeight);
    return lines;
}

/** Places both lines for a W × H splash and returns the layout. */
SplashLayout place (Lines& lines, float W, float H)
{
    const float F = 0.25f * H, G = 0.055f * H, L = 0.3f * (0.064f * H);
    // T is the top margin that centres the stack, counting each line by its font height. With H =
    // 400 and equal line heights the stack is 100 + 22 + 25.6 + 7.68 + 25.6 = 180.88, so T =
    // 109.56.
    const float T = (H - (G + F + lines.makerHeight + L + lines.productHeight)) * 0.5f;

    const auto makerBounds = lines.maker.getBoundingBox (0, -1, true);
    const float makerX = W * 0.5f - makerBounds.getCentreX();
    // Y is the maker line's baseline, chosen so that its glyph tops sit at T + F + G. The product
    // line's top goes L below this baseline.
    const float Y = T + F + G - makerBounds.getY();
    lines.maker.moveRangeOfGlyphs (0, -1, makerX, Y);

    const auto productBounds = lines.product.getBoundingBox (0, -1, true);
    const float productX = W * 0.5f - productBounds.getCentreX();
    lines.product.moveRangeOfGlyphs (0, -1, productX, Y + L - productBounds.getY());

    return { { W * 0.5f - F * 0.5f, T, F, F },
             lines.maker.getBoundingBox (0, -1, true),
             lines.product.getBoundingBox (0, -1, true) };
}

void drawSky (juce::Graphics& g, float W, float H)
{
    const auto sky = resources::viewResource ("verdell_splash_sky.webp");
    const auto image = sky.data != nullptr ? brisquel::appkit::support::loadImage (sky.data, sky.size) : juce::Image();
    if (! image.isValid())
    {
        g.fillAll (ui::palette::editorBackground);
        return;
    }
    g.fillAll (ui::palette::editorBackground);
    g.drawImageWithin (image, 0, 0, juce::roundToInt (W), juce::roundToInt (H),
                       juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination);
}
} // namespace

SplashLayout splashLayout (float width, float height)
{
    auto lines = linesFor (height);
    return place (lines, width, height);
}

juce::Image makeSplashImage (int width, int height, float scale)
{
    const int pw = std::max (1, juce::roundToInt (static_cast<float> (width) * scale));
    const int ph = std::max (1, juce::roundToInt (static_cast<float> (height) * scale));
    juce::Image image (juce::Image::RGB, pw, ph, true);
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // From here on coordinates are logical: at scale 2 a 400-unit width fills 800 pixels.
    g.addTransform (juce::AffineTransform::scale (scale));

    const auto W = static_cast<float> (width), H = static_cast<float> (height);
    drawSky (g, W, H);

    auto lines = linesFor (H);
    const auto layout = place (lines, W, H);
    if (const auto* logo = brisquel::appkit::chrome::logoDrawable (juce::Colours::white))
        logo->drawWithin (g, layout.logo, juce::RectanglePlacement::centred, 1.0f);

    g.setColour (ui::palette::link);
    lines.maker.draw (g);
    g.setColour (juce::Colours::white);
    lines.product.draw (g);
    return image;
}
} // namespace verdell::view
