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
