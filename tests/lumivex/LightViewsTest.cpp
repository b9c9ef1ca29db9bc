/*
 * Checks which lamps are chosen for shadow maps, the fitted view of a sun, and the pixel rectangle
 * that bounds a lamp's light. The first tests put lamps that differ in kind, power and switch
 * group into a scene and look at the indices returned into its lamp list. The sun test feeds
 * degenerate boxes and asks for finite matrices. The scissor test projects one lamp position
 * through a fixed 160 by 90 view and compares the rectangles of different cone angles with each
 * other, so it depends on no exact pixel numbers except the full target.
 */
#include "lumivex/LightViews.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumivex
{
namespace
{
Scene::Lamp lampOf (std::int32_t kind, float power, std::string lampSwitch = {})
{
    Scene::Lamp lamp;
    lamp.kind = kind;
    lamp.power = power;
    lamp.lampSwitch = std::move (lampSwitch);
    return lamp;
}

// Rows sit on both sides of the limit: 300 W at half strength counts as 150 and passes, 298 W
// counts as 149 and fails.
TEST (ShadowedLamps, ThresholdIs150WattsAfterThePaletteGroup)
{
    struct Row
    {
        std::int32_t kind;
        float power;
        const char* lampSwitch;
        std::int32_t palette;
        bool shadowed;
    };
    // Palette 7's "bar" group shines at half strength.
    const Row rows[] = {
        { 0, 150, "", 1, true },      { 0, 149, "", 1, false },    { 1, 150, "", 1, true },
        { 1, 300, "bar", 7, true },   { 1, 298, "bar", 7, false }, { 2, 5000, "", 1, false }, // area lamps have no lamp map
        { 3, 5000, "", 1, false },                                                             // nor has a sun among the lamps
    };
    for (const Row& row : rows)
    {
        Scene scene;
        scene.lamps.push_back (lampOf (row.kind, row.power, row.lampSwitch));
        EXPECT_EQ (shadowedLamps (scene, row.palette).size(), row.shadowed ? 1u : 0u) << row.kind << " " << row.power << " " << row.lampSwitch;
    }
}

TEST (ShadowedLamps, TheFortyNinthStrongestGetsNone)
{
    Scene scene;
    // As 17 and 49 share no factor, (i * 17) % 49 takes each value from 0 to 48 once, in shuffled
    // order. The powers are thus distinct, 200 to 248 W, and just one lamp has 200 W.
    for (int i = 0; i < 49; ++i)
        scene.lamps.push_back (lampOf (i % 2, 200.0f + static_cast<float> ((i * 17) % 49)));
    const std::vector<std::int32_t> chosen = shadowedLamps (scene, 1);
    ASSERT_EQ (chosen.size(), 48u);
    for (std::size_t i = 1; i < chosen.size(); ++i)
        EXPECT_GT (scene.lamps[static_cast<std::size_t> (chosen[i - 1])].power, scene.lamps[static_cast<std::size_t> (chosen[i])].power);
    for (const std::int32_t index : chosen)
        EXPECT_NE (scene.lamps[static_cast<std::size_t> (index)].power, 200.0f) << "the weakest is left out";
}

TEST (SunView, EmptyAndFlatBoxesGiveFiniteViews)
{
    // An inverted box (low above high), a single point, and a flat box 160 m wide that runs into
    // the cap of 60 on the half size.
    const std::pair<Vec3, Vec3> boxes[] = { { { 1e9f, 1e9f, 1e9f }, { -1e9f, -1e9f, -1e9f } }, { { 2, 2, 2 }, { 2, 2, 2 } }, { { -80, 0, -80 }, { 80, 0, 80 } } };
    for (const auto& [lo, hi] : boxes)
    {
        const SunView sun = sunView (lo, hi, { 0, -1, 0 });
        EXPECT_GT (sun.half, 0.0f);
        EXPECT_LE (sun.half, 60.0f);
        for (const float v : sun.view)
            EXPECT_TRUE (std::isfinite (v));
        for (const float v : sun.projection)
            EXPECT_TRUE (std::isfinite (v));
    }
}
} // namespace
} // namespace lumivex

#include "lumivex/ViewSetup.h"
#include "lumivex/passes/LightsPass.h"

namespace lumivex
{
namespace
{
TEST (LampScissor, WideSpotsTakeTheRangeBoxAndNarrowerOnesTheirCone)
{
    View view;
    view.eye = { 0, 2, 10 };
    view.dir = { 0, 0, -1 };
    const ViewSetup setup = makeViewSetup (view, 160, 90);
    Scene::Lamp spot;
    spot.kind = 1;
    spot.position = { 0, 2, 0 };
    spot.direction = { 0, -1, 0 };
    const auto area = [] (const passes::PixelRect& r) { return r.width * r.height; };

    Scene::Lamp point = spot;
    point.kind = 0;
    const auto box = passes::LightsPass::lampScissor (point, 1.0f, setup.viewProj, 160, 90);
    ASSERT_TRUE (box.has_value());
    spot.spotAngle = 170;
    EXPECT_EQ (passes::LightsPass::lampScissor (spot, 1.0f, setup.viewProj, 160, 90), box) << "170°: the ±range box";
    spot.spotAngle = 155;
    const auto wide = passes::LightsPass::lampScissor (spot, 1.0f, setup.viewProj, 160, 90);
    spot.spotAngle = 40;
    const auto narrow = passes::LightsPass::lampScissor (spot, 1.0f, setup.viewProj, 160, 90);
    ASSERT_TRUE (wide && narrow);
    // 155°: the box of a 150° cone, which spreads far wider than the range below the lamp.
    EXPECT_NE (wide, box);
    // A 150° cone has a half angle of 75°, whose tangent is about 3.73, so one range below the
    // lamp it reaches 3.73 ranges to each side where the box reaches one.
    EXPECT_GT (wide->width, box->width);
    EXPECT_LT (area (*narrow), area (*box));

    // A lamp wholly off to the side is skipped; one by the eye covers the whole target.
    point.position = { 100, 2, 0 };
    EXPECT_FALSE (passes::LightsPass::lampScissor (point, 1.0f, setup.viewProj, 160, 90).has_value());
    point.position = view.eye;
    EXPECT_EQ (passes::LightsPass::lampScissor (point, 1.0f, setup.viewProj, 160, 90), (passes::PixelRect { 0, 0, 160, 90 }));
}
} // namespace
} // namespace lumivex
