// Full frames through the post passes into the caller's framebuffer: the bloom adds light
// round a bright box and, when off, the tone map reads black instead of an old level; the
// FXAA pass leaves flat regions bit-identical and softens edges.

#include "lumivex/MatrixMath.h"
#include "lumivex/Renderer.h"
#include "lumivex/gl/GlCheck.h"
#include "tests/lumivex/GlReadBack.h"
#include "tests/lumivex/SceneFixtures.h"
#include "tests/support/ViewSources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using lumivex::Renderer;
using lumivex::Scene;
using lumivex::Vec3;
using namespace verdell::test;

namespace
{
// Each test gets its own GL context, scene and renderer. A test sets renderer->settings, calls
// frame() and compares the bytes it returns with those of an earlier call.
class PostFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (context.open (width, height)) << context.lastError();
        // The countdown is shared by the whole process, so a test that ran earlier may have used
        // it up. Without the reset, GL errors in these frames would not be logged and TearDown
        // would have nothing to find.
        gle::resetGlCheckCountdown();
        view.eye = { 0, 2, 4 };
        view.dir = { 0, -0.5f, -1 };

        // A grey floor and a glowing box on it.
        scene.materials = { material ({ 0.5f, 0.5f, 0.5f, 1 }), material ({ 0.2f, 0.2f, 0.2f, 1 }) };
        scene.materials[1].emissive = { 1, 0.8f, 0.6f };
        scene.materials[1].emissiveStrength = 40;
        // A quarter turn about x: y and z change places and one changes sign, so the upright quad
        // lies flat as the floor. The determinant stays 1, which keeps the winding and so the side
        // that faces up.
        lumivex::Matrix flat = lumivex::identityMatrix();
        flat[5] = 0;
        flat[6] = -1;
        flat[9] = 1;
        flat[10] = 0;
        addDraw (scene, addMesh (scene, { quad (0, 3.0f) }), flat);
        addDraw (scene, addMesh (scene, { box (1, 0.3f) }), lumivex::translation ({ 0, 0.3f, 0 }));
        scene.boundsMin = { -3, 0, -3 };
        scene.boundsMax = { 3, 1, 3 };

        renderer = std::make_unique<Renderer> (context.functions());
        renderer->settings.roomMapSize = 256;
        renderer->settings.focusMapSize = 64;
        renderer->settings.mirror = 0;
        renderer->settings.ambient = 0.05f;
        renderer->settings.bounce = 0;
        renderer->log = [this] (const std::string& line) { lines.push_back (line); };
        ASSERT_TRUE (renderer->upload (scene, viewSources())) << renderer->problems;
    }

    void TearDown() override
    {
        // Released while the context is still open, and before the lines are read, so an error
        // logged during the release is tested too.
        renderer->release();
        gle::resetGlCheckCountdown();
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        for (const std::string& line : lines)
            EXPECT_NE (line.rfind ("GL error", 0), 0u) << line;
    }

    // Renders one full frame with the current settings and returns its RGBA bytes, 96 * 64 * 4 =
    // 24576 of them. The framebuffer is bound again before reading, so the result does not depend
    // on what the renderer left bound.
    std::vector<std::uint8_t> frame()
    {
        renderer->render (view, width, height, context.framebuffer(), {}, {});
        std::vector<std::uint8_t> pixels (static_cast<std::size_t> (width * height * 4));
        const auto& gl = context.functions();
        gl.BindFramebuffer (gle::FRAMEBUFFER, context.framebuffer());
        // No padding at the end of a row, so the buffer size above is exact.
        gl.PixelStorei (gle::PACK_ALIGNMENT, 1);
        gl.ReadPixels (0, 0, width, height, gle::RGBA, gle::UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Adds red, green and blue and skips alpha. The largest total is 96 * 64 * 765 = 4700160,
    // which fits a 32-bit long.
    static long sum (const std::vector<std::uint8_t>& pixels)
    {
        long total = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            total += pixels[i] + pixels[i + 1] + pixels[i + 2];
        return total;
    }

    static constexpr int width = 96;
    static constexpr int height = 64;
    // Members are destroyed from the bottom up: the renderer goes before the lines its log writes
    // to and before the context that owns its GL objects. Keep this order.
    verdell::tools::HeadlessGl context;
    Scene scene;
    lumivex::View view;
    std::vector<std::string> lines;
    std::unique_ptr<Renderer> renderer;
};
} // namespace

TEST_F (PostFrame, BloomAddsLightAndWhenOffTheToneMapReadsBlack)
{
    // Taken first, before any frame with bloom, so this is the reference for a chain that has no
    // old light in it.
    renderer->settings.bloom = 0;
    const auto plain = frame();
    EXPECT_GT (sum (plain), 0) << "the frame is tone-mapped into the framebuffer";

    renderer->settings.bloom = 0.5f;
    const auto bloomed = frame();
    const auto& levels = renderer->gpuObjects().bloom.levels;
    ASSERT_EQ (levels.size(), 3u); // 48×32, 24×16, 12×8
    for (std::size_t i = 0; i < levels.size(); ++i)
    {
        const auto facts = textureFacts (context.functions(), levels[i].texture.get());
        EXPECT_EQ (facts.width, width >> (i + 1));
        EXPECT_EQ (facts.height, height >> (i + 1));
        EXPECT_EQ (facts.internalFormat, static_cast<int> (gle::RGBA16F));
    }
    // The margin of 6144 is one level in one channel per pixel on average, so a few rounded pixels
    // are not enough to pass.
    EXPECT_GT (sum (bloomed), sum (plain) + width * height) << "the bloom brightens the frame round the glowing box";

    // The chain still holds the last frame's bloom: a negative strength must not subtract it.
    renderer->settings.bloom = -1;
    // Comparing whole frames byte for byte also needs the dither to repeat exactly from one frame
    // to the next.
    EXPECT_EQ (frame(), plain);
    renderer->settings.bloom = 0;
    EXPECT_EQ (frame(), plain);
}

TEST_F (PostFrame, FxaaLeavesFlatRegionsBitIdenticalAndSoftensEdges)
{
    renderer->settings.bloom = 0;
    const auto without = frame();
    renderer->settings.fxaa = true;
    const auto with = frame();
    ASSERT_EQ (without.size(), with.size());

    // Rows follow each other without gaps: x = 2, y = 1, c = 1 reads byte (96 + 2) * 4 + 1 = 393.
    const auto at = [&] (const std::vector<std::uint8_t>& p, int x, int y, int c) {
        return static_cast<int> (p[(static_cast<std::size_t> (y) * width + static_cast<std::size_t> (x)) * 4 + static_cast<std::size_t> (c)]);
    };
    int flat = 0, changed = 0;
    // The outermost pixels are left out so that the 3 by 3 neighbourhood stays inside the frame;
    // 94 * 62 = 5828 pixels remain.
    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < width - 1; ++x)
        {
            // Flat: every neighbour within a few levels of the pixel (the dither's noise).
            int spread = 0;
            // Measured on the frame without FXAA, since the filtered one may already have been
            // smoothed. Alpha does not count here.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    for (int c = 0; c < 3; ++c)
                        spread = std::max (spread, std::abs (at (without, x + dx, y + dy, c) - at (without, x, y, c)));
            bool same = true;
            // Alpha is compared as well: the pass has to carry it through unchanged in flat
            // regions.
            for (int c = 0; c < 4; ++c)
                same = same && at (without, x, y, c) == at (with, x, y, c);
            if (spread <= 2)
            {
                ++flat;
                EXPECT_TRUE (same) << "flat pixel " << x << ',' << y << " changed";
            }
            changed += same ? 0 : 1;
        }
    // At least 1537 flat pixels must have been found, otherwise the check inside the loop could
    // pass by never running.
    EXPECT_GT (flat, width * height / 4);
    EXPECT_GT (changed, 0) << "FXAA touched no edge";
    const auto facts = textureFacts (context.functions(), renderer->gpuObjects().fxaa.texture.get());
    EXPECT_EQ (facts.width, width);
    EXPECT_EQ (facts.height, height);
}
