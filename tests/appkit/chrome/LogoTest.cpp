// The maker's logo: the SVG's id, view box and its three tones, and tinting that keeps
// the tones' proportions and hands out one drawable per tint.

#include "appkit/chrome/Logo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <map>
#include <set>

namespace chrome = brisquel::appkit::chrome;

namespace
{
juce::Image render (const juce::Drawable& drawable, int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    drawable.drawWithin (g, { 0.0f, 0.0f, (float) size, (float) size }, juce::RectanglePlacement::centred, 1.0f);
    return image;
}

/** Counts of fully opaque pixels at each of three levels of `tint` (its RGB × the level),
    and of covered pixels that are not a shade of the tint between the darkest and the
    lightest level (as anti-aliased edges between two tones are). */
struct ToneCounts
{
    int light = 0, middle = 0, dark = 0, offTint = 0, covered = 0;
};

ToneCounts countTones (const juce::Image& image, juce::Colour tint, float lightLevel, float middleLevel, float darkLevel)
{
    ToneCounts counts;
    const int channels[] = { tint.getRed(), tint.getGreen(), tint.getBlue() };
    const auto strongest = std::max ({ channels[0], channels[1], channels[2], 1 });
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getAlpha() < 128)
                continue;
            ++counts.covered;
            const int got[] = { c.getRed(), c.getGreen(), c.getBlue() };
            const auto at = [&] (float level) {
                for (int i = 0; i < 3; ++i)
                    if (std::abs (got[i] - (int) std::lround ((float) channels[i] * level)) > 1)
                        return false;
                return true;
            };
            if (c.getAlpha() == 255 && at (lightLevel))
                ++counts.light;
            else if (c.getAlpha() == 255 && at (middleLevel))
                ++counts.middle;
            else if (c.getAlpha() == 255 && at (darkLevel))
                ++counts.dark;
            else
            {
                // Unpremultiplying a partly covered pixel loses up to 255 / alpha per channel.
                const auto slack = 2.0f + 2.0f * 255.0f / (float) c.getAlpha();
                const auto channelOfStrongest = channels[0] == strongest ? 0 : (channels[1] == strongest ? 1 : 2);
                const auto k = (float) got[channelOfStrongest] / (float) strongest;
                const auto spread = slack / (float) strongest;
                bool shade = k >= darkLevel - spread && k <= lightLevel + spread;
                for (int i = 0; i < 3; ++i)
                    shade = shade && std::abs ((float) got[i] - k * (float) channels[i]) <= slack;
                if (! shade)
                    ++counts.offTint;
            }
        }
    }
    return counts;
}

ToneCounts countTintLevels (const juce::Image& image, juce::Colour tint)
{
    return countTones (image, tint, 1.0f, 0.8f, 0.45f);
}
} // namespace

TEST (Logo, SvgHasItsIdViewBoxAndExactlyThreeFills)
{
    const auto xml = juce::parseXML (chrome::logoSvgText());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("svg"));
    EXPECT_EQ (xml->getStringAttribute ("id"), "quorvane-logo");
    EXPECT_EQ (xml->getStringAttribute ("viewBox"), "0 0 850 865");

    const auto* style = xml->getChildByName ("style");
    ASSERT_NE (style, nullptr);
    const auto css = style->getAllSubText().removeCharacters (" \n\t");
    EXPECT_EQ (css, ".lit{fill:#fff}.mid{fill:#999}.dark{fill:#444}");

    std::set<juce::String> used;
    int paths = 0;
    for (auto* child : xml->getChildIterator())
    {
        if (! child->hasTagName ("path"))
            continue;
        ++paths;
        used.insert (child->getStringAttribute ("class"));
        EXPECT_FALSE (child->hasAttribute ("fill"));
        EXPECT_FALSE (child->hasAttribute ("style"));
    }
    EXPECT_GT (paths, 3);
    EXPECT_EQ (used, (std::set<juce::String> { "lit", "mid", "dark" }));
}

TEST (Logo, OwnColoursAreWhiteMidGreyAndDarkGrey)
{
    const auto* plain = chrome::logoDrawable (juce::Colours::white);
    ASSERT_NE (plain, nullptr);
    const auto counts = countTones (render (*plain, 256), juce::Colours::white, 1.0f, 0x99 / 255.0f, 0x44 / 255.0f);
    EXPECT_GT (counts.light, 500);
    EXPECT_GT (counts.middle, 500);
    EXPECT_GT (counts.dark, 500);
    EXPECT_EQ (counts.offTint, 0);
}

TEST (Logo, TintHoldsOnlyTheTintAtThreeLevels)
{
    for (const juce::uint32 argb : { 0xffff8a3du, 0xff9778ffu, 0xff40c0ffu })
    {
        const juce::Colour tint (argb);
        SCOPED_TRACE (tint.toDisplayString (true));
        const auto* tinted = chrome::logoDrawable (tint);
        ASSERT_NE (tinted, nullptr);
        const auto counts = countTintLevels (render (*tinted, 256), tint);
        EXPECT_GT (counts.light, 500);
        EXPECT_GT (counts.middle, 500);
        EXPECT_GT (counts.dark, 500);
        EXPECT_EQ (counts.offTint, 0);
        // Edges between tones are a thin minority of the mark.
        EXPECT_LT (counts.covered - counts.light - counts.middle - counts.dark, counts.covered / 6);
    }
}

TEST (Logo, ATintEqualToOneOfTheTonesRecoloursEveryToneOnce)
{
    // White becomes #999 here; a one-at-a-time replacement would then recolour it again.
    const juce::Colour grey (0xff999999);
    const auto counts = countTintLevels (render (*chrome::logoDrawable (grey), 256), grey);
    EXPECT_GT (counts.light, 500);
    EXPECT_GT (counts.middle, 500);
    EXPECT_GT (counts.dark, 500);
}

TEST (Logo, TintAlphaCarriesOver)
{
    const juce::Colour tint (0x80ff8a3du);
    const auto image = render (*chrome::logoDrawable (tint), 128);
    // Inside a facet the pixel has the tint's alpha; only seams, where two facets' edges
    // overlap, and the tail lying over the ring, are denser.
    std::map<int, int> alphas;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto a = image.getPixelAt (x, y).getAlpha(); a > 0)
                ++alphas[a];
    const auto mode = std::max_element (alphas.begin(), alphas.end(), [] (auto& a, auto& b) { return a.second < b.second; });
    EXPECT_NEAR (mode->first, 0x80, 1);
}

TEST (Logo, EachTintIsMadeOnce)
{
    const auto* white = chrome::logoDrawable (juce::Colours::white);
    EXPECT_EQ (chrome::logoDrawable (juce::Colours::white), white);

    const auto* orange = chrome::logoDrawable (juce::Colour (0xffff8a3d));
    const auto* violet = chrome::logoDrawable (juce::Colour (0xff9778ff));
    EXPECT_EQ (chrome::logoDrawable (juce::Colour (0xffff8a3d)), orange);
    EXPECT_EQ (chrome::logoDrawable (juce::Colour (0xff9778ff)), violet);
    EXPECT_NE (orange, violet);
    EXPECT_NE (orange, white);
    // The same RGB with another alpha is another tint.
    EXPECT_NE (chrome::logoDrawable (juce::Colour (0x80ff8a3d)), orange);
}
