// Partial frames against a real GL context: the sky's region redrawn after a planet turns
// matches a full frame at that turn and leaves every other pixel alone, repeatedly, without
// touching what the last full frame recorded; and the refusals a frame of one planet shows.

#include "lumivex/Renderer.h"
#include "lumivex/gl/GlCheck.h"
#include "tests/lumivex/GlReadBack.h"
#include "tests/lumivex/SceneFixtures.h"
#include "tools/headless/HeadlessGl.h"
#include "tests/support/ViewSources.h"
#include "tools/png/PngWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using lumivex::Renderer;
using lumivex::Scene;
using namespace verdell::test;

namespace
{
// A planet map of eight coloured bands around its equator, so that a turn moves them.
Scene::Texture bandedMap()
{
    Scene::Texture map;
    map.width = 64;
    map.height = 32;
    map.isFloat = true;
    for (int j = 0; j < map.height; ++j)
        for (int i = 0; i < map.width; ++i)
        {
            // 64 columns in steps of 8 give bands 0 to 7. Red flips with each band and green with
            // every second one, so bands 0 to 3 get (1.0, 0.9), (0.1, 0.9), (1.0, 0.2) and (0.1,
            // 0.2), and bands 4 to 7 repeat them. A shift of 32 columns would therefore look like
            // no shift at all.
            const int band = i / 8;
            map.floatPixels.insert (map.floatPixels.end(), { band % 2 == 0 ? 1.0f : 0.1f, (band / 2) % 2 == 0 ? 0.9f : 0.2f, 0.4f, 1.0f });
        }
    return map;
}

// Each test starts with an uploaded scene but no rendered frame. Tests change settings, view or
// planetTurns and then call full() to set the frame that later partial frames are measured
// against.
class PartialFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The context has to be open before the renderer takes its function table below. A failure
        // here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_TRUE (context.open (width, height)) << context.lastError();
        gle::resetGlCheckCountdown();
        view.eye = { 0, 1, 4 };
        view.dir = { 0, 0, -1 };

        // A grey floor, a box, a sky of one colour and one banded planet lit from the front.
        scene.materials = { material ({ 0.5f, 0.5f, 0.5f, 1 }), material ({ 0.6f, 0.3f, 0.2f, 1 }) };
        // With columns stored first, this sends y to -z and z to +y: a quarter turn about x that
        // lays the upright quad down as the floor.
        lumivex::Matrix flat = lumivex::identityMatrix();
        flat[5] = 0;
        flat[6] = -1;
        flat[9] = 1;
        flat[10] = 0;
        addDraw (scene, addMesh (scene, { quad (0, 3.0f) }), flat);
        addDraw (scene, addMesh (scene, { box (1, 0.3f) }), lumivex::translation ({ -0.5f, 0.3f, 0 }));
        Scene::Texture sky;
        sky.width = 4;
        sky.height = 2;
        sky.isFloat = true;
        for (int i = 0; i < 8; ++i)
            sky.floatPixels.insert (sky.floatPixels.end(), { 0.05f, 0.1f, 0.3f, 1.0f });
        // The order matters: skyImage 0 and planet.image 1 are indices into this list.
        scene.textures = { sky, bandedMap() };
        scene.skyImage = 0;
        planet.centre = { 8, 9, -50 };
        planet.radius = 9;
        planet.albedo = 1;
        planet.image = 1;
        scene.planets = { planet };
        scene.sunOn = true;
        scene.sun.kind = 3;
        scene.sun.direction = { -0.3f, -0.3f, -1 };
        scene.sun.power = 8;
        // The bounds enclose the floor and the box but not the planet, which sits far outside at z
        // -50.
        scene.boundsMin = { -3, 0, -3 };
        scene.boundsMax = { 3, 1, 3 };

        renderer = std::make_unique<Renderer> (context.functions());
        renderer->settings.roomMapSize = 256;
        renderer->settings.focusMapSize = 64;
        renderer->settings.envFaceSize = 16;
        // A planet seen in the mirror makes renderSky refuse, so the mirror stays off except where
        // a test asks for that refusal.
        renderer->settings.mirror = 0;
        renderer->settings.bloom = 0; // every pixel outside the sky's region stays bit-identical
        renderer->settings.bounce = 0;
        renderer->settings.ambient = 0.05f;
        // One turn for each entry of scene.planets.
        renderer->planetTurns = { 0.0f };
        renderer->log = [this] (const std::string& line) { lines.push_back (line); };
        ASSERT_TRUE (renderer->upload (scene, viewSources())) << renderer->problems;
    }

    void TearDown() override
    {
        // Null when SetUp stopped before making the renderer. The release is explicit so that it
        // happens while the context is still open.
        if (renderer)
            renderer->release();
        gle::resetGlCheckCountdown();
        // rfind with position 0 matches at the start of the line only, so a log line that mentions
        // the words further along passes.
        for (const std::string& line : lines)
            EXPECT_NE (line.rfind ("GL error", 0), 0u) << line;
    }

    [[nodiscard]] std::vector<std::uint8_t> output() const
    {
        const auto& gl = context.functions();
        std::vector<std::uint8_t> pixels (static_cast<std::size_t> (width * height * 4));
        gl.BindFramebuffer (gle::FRAMEBUFFER, context.framebuffer());
        // Tight rows whatever pack state was left behind; the buffer size of 128 * 64 * 4 bytes
        // assumes no padding. Row 0 of the result is the bottom of the image.
        gl.PixelStorei (gle::PACK_ALIGNMENT, 1);
        gl.ReadPixels (0, 0, width, height, gle::RGBA, gle::UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    std::vector<std::uint8_t> full()
    {
        renderer->render (view, width, height, context.framebuffer(), {}, {});
        return output();
    }

    void writePicture (const std::vector<std::uint8_t>& pixels, const std::string& name) const
    {
        verdell::tools::PngImage picture;
        picture.width = width;
        picture.height = height;
        picture.channels = 3;
        // ReadPixels starts at the bottom row and a PNG at the top one, so row 63 is written
        // first. Alpha is dropped.
        for (int y = height - 1; y >= 0; --y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    picture.pixels8.push_back (pixels[(static_cast<std::size_t> (y) * width + static_cast<std::size_t> (x)) * 4 + static_cast<std::size_t> (c)]);
        std::string error;
        // A fatal failure here leaves only this helper; the calling test carries on.
        ASSERT_TRUE (verdell::tools::writePng (picture, pictureFolder() + "/" + name, error)) << error;
    }

    static constexpr int width = 128;
    static constexpr int height = 64;
    // Declared before the renderer, as is lines, so both outlive it: the renderer uses the
    // context's functions and its log callback writes into lines.
    verdell::tools::HeadlessGl context;
    Scene scene;
    Scene::Planet planet;
    lumivex::View view;
    std::vector<std::string> lines;
    std::unique_ptr<Renderer> renderer;
};

[[nodiscard]] int largestDifference (const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    int most = 0;
    // Bytes promote to int before the subtraction, so 3 against 250 gives 247 instead of wrapping.
    // All four channels count, and b must be at least as long as a.
    for (std::size_t i = 0; i < a.size(); ++i)
        most = std::max (most, std::abs (a[i] - b[i]));
    return most;
}
} // namespace

TEST_F (PartialFrame, RepeatedSkyFramesMatchFullFramesAndLeaveTheRestAlone)
{
    // Uploading is not enough: a partial frame needs an earlier full frame to build on, and says
    // so through refusal.
    EXPECT_FALSE (renderer->renderSky (view, width, height, context.framebuffer(), {}, {}));
    EXPECT_EQ (renderer->refusal, "no full frame since the shaders were made");

    renderer->showDevice (1); // only shared draws: nothing is hidden, nothing dirty
    const std::vector<std::uint8_t> first = full();
    ASSERT_EQ (renderer->planetsShown, 1);
    const lumivex::PixelRect rect = Renderer::planetRect (view, width, height, planet.centre, planet.radius, 2);
    ASSERT_TRUE (rect.hasArea());
    const auto& gpu = renderer->gpuObjects();
    // Compared exactly after each partial frame below. The second one follows the first with no
    // full frame between, so it depends on these pixels still being those of the full frame.
    const std::vector<float> kept = readTextureFloat (context.functions(), gpu.keepUnder.texture.get(), gpu.keepUnder.width, gpu.keepUnder.height);

    std::vector<std::vector<std::uint8_t>> partials;
    for (const float turn : { 0.8f, 1.9f })
    {
        renderer->showDevice (1);
        renderer->planetTurns = { turn };
        ASSERT_TRUE (renderer->renderSky (view, width, height, context.framebuffer(), {}, {})) << renderer->refusal;
        EXPECT_EQ (renderer->refusal, "");
        partials.push_back (output());
        // Still compared with the full frame at turn 0.
        EXPECT_EQ (renderer->snapshot().planetTurns, std::vector<float> { 0.0f });
        EXPECT_EQ (renderer->planetsShown, 1);
        EXPECT_EQ (readTextureFloat (context.functions(), gpu.keepUnder.texture.get(), gpu.keepUnder.width, gpu.keepUnder.height), kept);
    }

    // Outside the sky's region nothing moved; inside it the bands did.
    long insideChanged = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const bool inside = x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
            for (int c = 0; c < 3; ++c)
            {
                // Same layout as output(): x 5, y 2, green gives (2 * 128 + 5) * 4 + 1 = 1045.
                const std::size_t i = (static_cast<std::size_t> (y) * width + static_cast<std::size_t> (x)) * 4 + static_cast<std::size_t> (c);
                if (inside)
                    insideChanged += partials[0][i] != first[i] ? 1 : 0;
                else
                    ASSERT_EQ (partials[0][i], first[i]) << x << ',' << y;
            }
        }
    // This counts changed channel values, not pixels; one pixel can add up to three.
    EXPECT_GT (insideChanged, 20);
    EXPECT_GT (largestDifference (partials[0], partials[1]), 10) << "the second turn moved the bands again";
    writePicture (first, "partial_full_frame.png");
    writePicture (partials[0], "partial_sky_frame.png");

    // The full frames come last because each replaces the recorded frame that the partial ones
    // relied on. A difference of 2 steps in 255 is allowed here, while pixels outside the region
    // had to match exactly.
    renderer->planetTurns = { 0.8f };
    EXPECT_LE (largestDifference (full(), partials[0]), 2);
    renderer->planetTurns = { 1.9f };
    EXPECT_LE (largestDifference (full(), partials[1]), 2);
}

TEST_F (PartialFrame, RefusesForAMirroredPlanetAndForAFrameWithoutPlanets)
{
    renderer->settings.mirror = 1;
    (void) full();
    ASSERT_EQ (renderer->snapshot().mirrorBits, 1) << "the planet's mirror image shows below the horizon";
    renderer->planetTurns = { 0.5f };
    EXPECT_FALSE (renderer->renderSky (view, width, height, context.framebuffer(), {}, {}));
    EXPECT_EQ (renderer->refusal, "a planet shows in the deck's mirror");

    // Both changes need a new full frame, so that the refusals below are judged against one with
    // no mirror and no planet in view.
    renderer->settings.mirror = 0;
    view.dir = { 0, 0, 1 }; // the planet is behind the eye
    (void) full();
    EXPECT_EQ (renderer->planetsShown, 0);
    // Asked twice, to show that a refusal leaves nothing behind that would let the next call
    // through.
    for (const float turn : { 0.7f, 1.4f })
    {
        renderer->planetTurns = { turn };
        EXPECT_FALSE (renderer->renderSky (view, width, height, context.framebuffer(), {}, {}));
        EXPECT_EQ (renderer->refusal, "no planet in the frame");
    }
    // The frame still has no planet, yet the size is the reason given, so that check takes
    // precedence.
    EXPECT_FALSE (renderer->renderSky (view, width + 1, height, context.framebuffer(), {}, {}));
    EXPECT_EQ (renderer->refusal, "the size changed");
}

TEST_F (PartialFrame, TimedPassesLeaveThePictureAndTheSnapshotAloneAndBloomFollowsTheTurn)
{
    renderer->settings.bloom = 0.05f; // a partial frame's bloom runs over the whole image again
    const std::vector<std::uint8_t> untimed = full();
    EXPECT_TRUE (renderer->passTimes().empty());

    renderer->timePasses = true;
    // Exact equality: timing may not alter a single byte of an otherwise identical frame.
    EXPECT_EQ (full(), untimed);
    std::vector<std::string> names;
    for (const Renderer::PassTime& pass : renderer->passTimes())
    {
        names.emplace_back (pass.name);
        EXPECT_GE (pass.ms, 0.0) << pass.name;
    }
    // The order is part of the expectation. "mirror view" is listed even though the mirror is off
    // in this test.
    const std::vector<std::string> fullPasses { "targets", "cached passes", "focus maps", "reflection probe", "mirror view", "g-buffer",
                                                "lights", "ambient", "keep under", "forward", "bloom", "tone map" };
    EXPECT_EQ (names, fullPasses);

    renderer->planetTurns = { 0.8f };
    ASSERT_TRUE (renderer->renderSky (view, width, height, context.framebuffer(), {}, {})) << renderer->refusal;
    const std::vector<std::uint8_t> partial = output();
    // passTimes now holds the partial frame's passes alone, so the names of the full frame have to
    // go first.
    names.clear();
    for (const Renderer::PassTime& pass : renderer->passTimes())
        names.emplace_back (pass.name);
    EXPECT_EQ (names, (std::vector<std::string> { "restore", "sky region", "bloom", "tone map" }));
    EXPECT_GT (largestDifference (partial, untimed), 10) << "the bands moved";

    renderer->timePasses = false;
    // full() runs with timing off, which also empties the list of times checked next.
    EXPECT_LE (largestDifference (full(), partial), 2);
    EXPECT_TRUE (renderer->passTimes().empty());
}
