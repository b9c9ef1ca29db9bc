// Pictures of what the tank view paints itself: the splash at two sizes, the "Live tank
// off" banner as a window on the X server shows it, and the still of every model and look.
// The PNGs go to <build>/screenshots; the checks fail when a part of the splash draws
// nothing where its layout puts it, the banner is missing, or a still is blank or the
// same for two looks.

#include "TankViewFixture.h"
#include "appkit/support/ImageLoader.h"
#include "resources/ResourceSets.h"
#include "tests/support/Screenshot.h"
#include "verdell/ui/Palette.h"
#include "verdell/view/LiveOffBanner.h"
#include "verdell/view/SplashPicture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using namespace verdell;
using namespace verdell::test;

/** The splash's sky alone, placed as the splash places it. */
juce::Image skyOnly (int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (ui::palette::editorBackground);
    const auto sky = resources::viewResource ("verdell_splash_sky.webp");
    const auto picture = brisquel::appkit::support::loadImage (sky.data, sky.size);
    if (picture.isValid())
        g.drawImageWithin (picture, 0, 0, width, height,
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination);
    return image;
}

/** Pixels of `area` where the two pictures differ by more than `tolerance` in a channel. */
int pixelsUnlike (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int tolerance = 24)
{
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            count += std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance
                     || std::abs (p.getBlue() - q.getBlue()) > tolerance;
        }
    return count;
}

TEST (TankPictures, TheSplashPutsTheLogoAndBothLinesWhereItsLayoutSays)
{
    for (const auto& [w, h] : { std::pair { 1000, 500 }, std::pair { 600, 300 } })
    {
        const auto name = juce::String ("tank_splash_") + juce::String (w) + "x" + juce::String (h);
        const auto splash = view::makeSplashImage (w, h, 1.0f);
        ASSERT_EQ (splash.getWidth(), w);
        ASSERT_EQ (splash.getHeight(), h);
        EXPECT_NE (writePng (splash, name), juce::File());

        const auto sky = skyOnly (w, h);
        const auto layout = view::splashLayout (static_cast<float> (w), static_cast<float> (h));
        const struct
        {
            const char* part;
            juce::Rectangle<int> area;
        } parts[] = { { "logo", layout.logo.toNearestInt() },
                      { "maker line", layout.makerLine.toNearestInt() },
                      { "product line", layout.productLine.toNearestInt() } };
        for (const auto& p : parts)
        {
            ASSERT_FALSE (p.area.isEmpty()) << name << " " << p.part;
            EXPECT_GT (pixelsUnlike (splash, sky, p.area), p.area.getWidth() * p.area.getHeight() / 20)
                << name << " " << p.part << " at " << p.area.toString();
        }
        // Each part sits inside the picture, horizontally centred, one under the other.
        EXPECT_LT (layout.logo.getBottom(), layout.makerLine.getY()) << name;
        EXPECT_LT (layout.makerLine.getBottom(), layout.productLine.getBottom()) << name;
        EXPECT_NEAR (layout.makerLine.getCentreX(), static_cast<float> (w) / 2.0f, 1.0f) << name;
        EXPECT_NEAR (layout.productLine.getCentreX(), static_cast<float> (w) / 2.0f, 1.0f) << name;
        // Away from the block the sky shows untouched.
        EXPECT_EQ (pixelsUnlike (splash, sky, { 0, 0, w / 8, h / 8 }), 0) << name;
    }
}

TEST (TankPictures, TheBannerShowsItsReasonAtTheBottomLeft)
{
    TankRig rig;
    rig.view->setSize (600, 300);
    rig.view->skipSplash();
    const auto plain = snapshotOf (*rig.view);
    const juce::String reason = "the live tank's textures: tex_007.webp does not decode";
    rig.view->setLiveOff (reason);

    showOnDesktop (*rig.view, { 40, 420, 600, 300 });
    juce::String error;
    const auto shown = captureWindow (*rig.view, &error);
    rig.view->removeFromDesktop();
    ASSERT_TRUE (shown.isValid()) << error;
    EXPECT_NE (writePng (shown, "tank_banner"), juce::File());

    const auto box = view::liveOffBannerBounds (reason, 600, 300);
    EXPECT_EQ (box.getPosition(), juce::Point<int> (8, 270));
    EXPECT_EQ (box.getHeight(), 22);
    EXPECT_GT (box.getWidth(), 200);
    EXPECT_GT (pixelsUnlike (shown, plain, box, 8), box.getWidth() * box.getHeight() / 2) << "the box darkens the still";
    EXPECT_EQ (pixelsUnlike (shown, plain, { 0, 0, 600, 260 }, 8), 0) << "nothing else changes";
    // The light text inside the box.
    int light = 0;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = 16; x < box.getRight(); ++x)
            light += shown.getPixelAt (x, y).getBrightness() > 0.45f;
    EXPECT_GT (light, 100);
}

TEST (TankPictures, EachModelAndLookHasItsOwnStill)
{
    std::vector<juce::Image> stills;
    for (int model = 0; model < 2; ++model)
        for (int look = 0; look < 3; ++look)
        {
            TankRig rig (model, look);
            rig.view->setSize (600, 300);
            rig.view->skipSplash();
            ASSERT_TRUE (rig.view->getStill().isValid()) << model << look;
            auto image = snapshotOf (*rig.view);
            const auto name = juce::String ("tank_still_mk") + juce::String (model + 1) + "_"
                              + juce::String::charToString (static_cast<juce::juce_wchar> ('a' + look));
            EXPECT_NE (writePng (image, name), juce::File());
            EXPECT_FALSE (isBlank (image, 4)) << name;
            stills.push_back (image);
        }
    for (std::size_t i = 0; i < stills.size(); ++i)
        for (std::size_t j = i + 1; j < stills.size(); ++j)
            EXPECT_GT (pixelsUnlike (stills[i], stills[j], stills[i].getBounds(), 8), 600 * 300 / 100)
                << "stills " << i << " and " << j;
}
} // namespace
