// Pure pieces of the frame's forward and post passes: the planets' pixel rectangles, the
// lamps chosen to light the springs, and the bloom chain's level sizes.

#include "lumivex/RenderSize.h"
#include "lumivex/Renderer.h"
#include "lumivex/SpringLamps.h"
#include "lumivex/ViewSetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using lumivex::PixelRect;
using lumivex::Renderer;
using lumivex::Scene;
using lumivex::Vec3;

namespace
{
// The eye sits at (0, 1, 0) and looks along -z, so in the cases below a centre with negative z is
// ahead and one with positive z is behind. Fields not set here keep their defaults.
lumivex::View lookingDownZ()
{
    lumivex::View view;
    view.eye = { 0.0f, 1.0f, 0.0f };
    view.dir = { 0.0f, 0.0f, -1.0f };
    view.fov = 1.2f;
    return view;
}
} // namespace

TEST (PlanetRect, WholeInsideEmptyBehindAndWholeAcrossTheEyePlane)
{
    const lumivex::View view = lookingDownZ();
    // The centre is 1 m ahead and the radius 5, so the eye is inside the sphere and no finite
    // silhouette exists; the whole target is the answer.
    EXPECT_EQ (Renderer::planetRect (view, 160, 90, { 0.0f, 1.0f, -1.0f }, 5.0f, 2), (PixelRect { 0, 0, 160, 90 }));
    EXPECT_EQ (Renderer::planetRect (view, 160, 90, { 0.0f, 1.0f, 0.5f }, 0.5f, 2), (PixelRect { 0, 0, 160, 90 })); // on the sphere
    // Both of these lie wholly behind the eye. The second is 30 m aside as well: its offset (30,
    // 0, 40) is 50 m long against a radius of 1, so its silhouette cone stays behind the eye's
    // plane.
    EXPECT_FALSE (Renderer::planetRect (view, 160, 90, { 0.0f, 1.0f, 100.0f }, 10.0f, 2).hasArea());
    EXPECT_FALSE (Renderer::planetRect (view, 160, 90, { 30.0f, 1.0f, 40.0f }, 1.0f, 2).hasArea());
    // Beside the eye, its silhouette cone crosses the eye's plane: the whole target.
    EXPECT_EQ (Renderer::planetRect (view, 160, 90, { 10.0f, 1.0f, 0.0f }, 2.0f, 2), (PixelRect { 0, 0, 160, 90 }));
    // Far off to the side of the view: nothing on screen.
    EXPECT_FALSE (Renderer::planetRect (view, 160, 90, { 100.0f, 1.0f, -10.0f }, 1.0f, 2).hasArea());
}

TEST (PlanetRect, ProjectedSamplesOfTheSphereLieInsideItsRectangle)
{
    struct Case
    {
        Vec3 centre;
        float radius;
    };
    // All five spheres lie wholly ahead of the eye. The nearest approach is 4 m, for the one at z
    // = -6 with radius 2, so no sample reaches the eye's plane and the check on cw below can hold.
    const Case cases[] = {
        { { 0.0f, 1.0f, -50.0f }, 5.0f },  { { 20.0f, 10.0f, -60.0f }, 8.0f }, { { -3.0f, -2.0f, -10.0f }, 1.0f },
        { { 4.0f, 1.0f, -6.0f }, 2.0f },   { { 0.0f, 15.0f, -40.0f }, 12.0f },
    };
    const lumivex::View view = lookingDownZ();
    constexpr int w = 160, h = 90;
    const lumivex::ViewSetup setup = lumivex::makeViewSetup (view, w, h);
    for (const Case& c : cases)
    {
        // Margin 0 asks for the bare rectangle, so a bound that is too tight is not hidden by
        // added pixels.
        const PixelRect r = Renderer::planetRect (view, w, h, c.centre, c.radius, 0);
        ASSERT_TRUE (r.hasArea()) << c.centre.x << ' ' << c.centre.z;
        EXPECT_LT (r.width * r.height, w * h) << "a small planet gets less than the whole frame";
        int seen = 0;
        for (int i = 0; i < 40; ++i)
            for (int j = 0; j < 20; ++j)
            {
                // The half step in theta keeps samples off the poles, where the 40 values of phi
                // would coincide: the first ring is at 4.5°, the last at 175.5°.
                const double theta = 3.14159265 * (j + 0.5) / 20.0, phi = 2.0 * 3.14159265 * i / 40.0;
                const Vec3 p { c.centre.x + c.radius * static_cast<float> (std::sin (theta) * std::cos (phi)),
                               c.centre.y + c.radius * static_cast<float> (std::cos (theta)),
                               c.centre.z + c.radius * static_cast<float> (std::sin (theta) * std::sin (phi)) };
                // The matrix is stored by columns, so row 0 is m[0], m[4], m[8], m[12]. The depth
                // row is left out because only the position on screen matters.
                const auto& m = setup.viewProj;
                const float cx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
                const float cy = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
                const float cw = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
                ASSERT_GT (cw, 0.0f);
                const float px = (cx / cw * 0.5f + 0.5f) * w, py = (cy / cw * 0.5f + 0.5f) * h;
                // Samples outside the target are skipped, since the rectangle has to cover just
                // what can be seen.
                if (px < 0.0f || px > w || py < 0.0f || py > h)
                    continue;
                ++seen;
                EXPECT_GE (px, static_cast<float> (r.x) - 0.01f);
                EXPECT_LE (px, static_cast<float> (r.x + r.width) + 0.01f);
                EXPECT_GE (py, static_cast<float> (r.y) - 0.01f);
                EXPECT_LE (py, static_cast<float> (r.y + r.height) + 0.01f);
            }
        // Without this a sphere whose samples were all skipped would pass with nothing compared.
        EXPECT_GT (seen, 0);
    }
    // The margin widens the rectangle on every side that is not at the edge.
    const PixelRect tight = Renderer::planetRect (view, w, h, { 0.0f, 1.0f, -50.0f }, 5.0f, 0);
    const PixelRect wide = Renderer::planetRect (view, w, h, { 0.0f, 1.0f, -50.0f }, 5.0f, 2);
    // Two pixels on both sides move the origin by -2 and add 4 to the size. This sphere is
    // straight ahead and small, so no side is cut off at the target's edge.
    EXPECT_EQ (wide, (PixelRect { tight.x - 2, tight.y - 2, tight.width + 4, tight.height + 4 }));
}

TEST (PlanetRect, UnionOfRectangles)
{
    // An empty rectangle adds nothing. Taken as a point at the origin it would stretch the result
    // to { 0, 0, 4, 6 }.
    EXPECT_EQ (lumivex::unite ({}, { 1, 2, 3, 4 }), (PixelRect { 1, 2, 3, 4 }));
    EXPECT_EQ (lumivex::unite ({ 1, 2, 3, 4 }, {}), (PixelRect { 1, 2, 3, 4 }));
    // The far corner is 5 + 1 by 6 + 1, and the gap between the two rectangles is covered too.
    EXPECT_EQ (lumivex::unite ({ 0, 0, 2, 2 }, { 5, 6, 1, 1 }), (PixelRect { 0, 0, 6, 7 }));
}

TEST (SpringLamps, ScoresChoosesTheEightStrongestAndDropsTheRest)
{
    lumivex::SpringSet springs;
    springs.lanes = { { { -0.1f, 0.0f, 0.0f }, { 0.1f, 0.0f, 0.0f } }, { { -0.1f, 0.0f, 0.2f }, { 0.1f, 0.0f, 0.2f } } };
    // The centre is (0, 0, 0.1).
    Scene scene;
    const auto point = [] (float power, Vec3 at) {
        Scene::Lamp lamp;
        lamp.kind = 0;
        lamp.position = at;
        lamp.power = power;
        lamp.radius = 0.01f;
        return lamp;
    };
    // Nine point lamps at 1 m, powers 10..90 W: the 10 W one is the ninth and is dropped.
    for (int i = 1; i <= 9; ++i)
        scene.lamps.push_back (point (10.0f * static_cast<float> (i), { 0.0f, 1.0f, 0.1f }));
    // This becomes lamp 9. At 1000 W it would outrank the others if its direction were ignored.
    Scene::Lamp away;
    away.kind = 1;
    away.position = { 0.0f, 1.0f, 0.1f };
    away.direction = { 0.0f, 1.0f, 0.0f }; // shines up, away from the springs
    away.power = 1000.0f;
    away.spotAngle = 60.0f;
    scene.lamps.push_back (away);

    const lumivex::SpringLamps chosen = lumivex::chooseSpringLamps (scene, springs, 1, true);
    ASSERT_EQ (chosen.count, 8u);
    // Entries run from strongest to weakest and hold indices into scene.lamps: index 8 is the 90 W
    // lamp, index 1 the 20 W one.
    EXPECT_EQ (chosen.entries[0].lamp, 8);
    EXPECT_EQ (chosen.entries[7].lamp, 1);
    // A point lamp scores power / 4π over the squared distance, here 90 / 12.566 / 1² = 7.16.
    EXPECT_NEAR (chosen.entries[0].score, 90.0f / (4.0f * 3.14159265f), 1e-3f);
    EXPECT_FLOAT_EQ (chosen.entries[0].parameter, 0.01f);
    EXPECT_NEAR (chosen.entries[0].color.x, 90.0f / (4.0f * 3.14159265f), 1e-4f);
    for (std::size_t i = 0; i < chosen.count; ++i)
        EXPECT_NE (chosen.entries[i].lamp, 9) << "a spot facing away scores 0";

    // The same spot turned toward the springs is chosen first, with its cone's cosine.
    scene.lamps[9].direction = { 0.0f, -1.0f, 0.0f };
    const lumivex::SpringLamps turned = lumivex::chooseSpringLamps (scene, springs, 1, true);
    EXPECT_EQ (turned.entries[0].lamp, 9);
    EXPECT_FLOAT_EQ (turned.entries[0].kind, 1.0f);
    // spotAngle is the full cone in degrees, so 60 gives the cosine of 30°, about 0.866.
    EXPECT_NEAR (turned.entries[0].parameter, std::cos (30.0f * 3.14159265f / 180.0f), 1e-6f);

    // An area lamp scores by its cosine toward the centre and carries √(sizeX · sizeY).
    Scene areaOnly;
    Scene::Lamp area;
    area.kind = 2;
    area.position = { 0.0f, 2.0f, 0.1f };
    area.direction = { 0.0f, -1.0f, 0.0f };
    area.power = 100.0f;
    area.sizeX = 0.5f;
    area.sizeY = 0.02f;
    areaOnly.lamps.push_back (area);
    const lumivex::SpringLamps lit = lumivex::chooseSpringLamps (areaOnly, springs, 1, true);
    ASSERT_EQ (lit.count, 1u);
    // The lamp is 2 m above the centre and faces it, so the cosine is 1 and the score is 100 / π /
    // 2² = 7.96. The parameter is √(0.5 · 0.02) = 0.1.
    EXPECT_NEAR (lit.entries[0].score, 100.0f / 3.14159265f / 4.0f, 1e-3f);
    EXPECT_NEAR (lit.entries[0].parameter, 0.1f, 1e-6f);
    areaOnly.lamps[0].direction = { 0.0f, 1.0f, 0.0f };
    EXPECT_EQ (lumivex::chooseSpringLamps (areaOnly, springs, 1, true).count, 0u);

    // None with the lamps off or without lanes.
    EXPECT_EQ (lumivex::chooseSpringLamps (scene, springs, 1, false).count, 0u);
    EXPECT_EQ (lumivex::chooseSpringLamps (scene, {}, 1, true).count, 0u);
}

TEST (BloomChain, LevelSizesHalveWhileAboveEight)
{
    using lumivex::RenderSize;
    struct Case
    {
        int w, h;
        std::vector<RenderSize> levels;
    };
    // Halves round down, as in 135 to 67. The 16-high rows end at 8, which is not above eight, and
    // a side of 8 at the start gives no level. The first row ends after six levels although 30 ×
    // 16 could still be halved by the size rule, so the count is limited too.
    const Case cases[] = {
        { 1920, 1080, { { 960, 540 }, { 480, 270 }, { 240, 135 }, { 120, 67 }, { 60, 33 }, { 30, 16 } } },
        { 64, 48, { { 32, 24 }, { 16, 12 }, { 8, 6 } } },
        { 16, 16, { { 8, 8 } } },
        { 40, 16, { { 20, 8 } } },
        { 8, 100, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ (lumivex::bloomLevelSizes (c.w, c.h), c.levels) << c.w << 'x' << c.h;
}
