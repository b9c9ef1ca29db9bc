// Frames through the forward passes: the sky per direction from a coded equirectangular
// image, planets in front of and behind the eye, the live springs (lit, never NaN seen
// end-on, absent from the mirror view, shadowing the floor through the focus maps), marker
// and outline pixels, and a tone-mapped picture of a fixture room with all of them.

#include "lumivex/MatrixMath.h"
#include "lumivex/Renderer.h"
#include "lumivex/gl/GlCheck.h"
#include "tests/lumivex/GlReadBack.h"
#include "tests/lumivex/SceneFixtures.h"
#include "tests/support/GlCallCounter.h"
#include "tests/support/ViewSources.h"
#include "tools/png/PngWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using lumivex::Renderer;
using lumivex::Scene;
using lumivex::Vec3;
using namespace verdell::test;

namespace
{
constexpr float pi = 3.14159265f;

// Turns a quad that lies in the XY plane into a level floor. The matrix is stored column by
// column, so a local point (x, y, z) lands at (x, height + z, -y), and a +z normal ends up
// pointing straight up.
lumivex::Matrix floorAt (float height)
{
    lumivex::Matrix flat = lumivex::identityMatrix();
    flat[5] = 0;
    flat[6] = -1;
    flat[9] = 1;
    flat[10] = 0;
    flat[13] = height;
    return flat;
}

// A sky whose red channel is the image's u and whose green is its v (1 straight up), so
// that every direction can be checked against the shader's mapping.
Scene::Texture codedSky()
{
    // Values are taken at texel centres: column 0 holds u = 0.5 / 64 = 0.0078, and row 0, the top
    // of the sky, holds v = 1 - 0.5 / 32 = 0.984. Blue is a constant 0.25, which lets tests tell
    // sky from other surfaces.
    Scene::Texture sky;
    sky.width = 64;
    sky.height = 32;
    sky.isFloat = true;
    for (int j = 0; j < sky.height; ++j)
        for (int i = 0; i < sky.width; ++i)
            sky.floatPixels.insert (sky.floatPixels.end(), { (static_cast<float> (i) + 0.5f) / 64.0f,
                                                             1.0f - (static_cast<float> (j) + 0.5f) / 32.0f, 0.25f, 1.0f });
    return sky;
}

// Holds one GL context and one renderer per test. A test calls upload() to build the renderer, may
// then change settings, springs or the view, and calls frame() to draw and read the result back.
// The renderer is null until upload() or the test itself creates it, so frame() must not come
// first. The helpers at(), pixelOf() and directionOf() share one pixel convention, with row 0 at
// the bottom.
class ForwardFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body but still runs TearDown, which is why TearDown
        // checks for a null renderer.
        ASSERT_TRUE (context.open (width, height)) << context.lastError();
        gle::resetGlCheckCountdown();
        sources = viewSources();
        view.eye = { 0, 1, 4 };
        view.dir = { 0, 0, -1 };
    }

    void TearDown() override
    {
        if (renderer)
            renderer->release();
        gle::resetGlCheckCountdown();
        // Searching backwards from position 0 can only match at the start of the line, so this
        // fails the test for each logged line that begins with "GL error".
        for (const std::string& line : lines)
            EXPECT_NE (line.rfind ("GL error", 0), 0u) << line;
    }

    // The floor (6 m, grey) and the coded sky.
    static Scene room()
    {
        Scene scene;
        scene.materials = { material ({ 0.5f, 0.5f, 0.5f, 1 }) };
        addDraw (scene, addMesh (scene, { quad (0, 3.0f) }), floorAt (0));
        scene.textures.push_back (codedSky());
        // This is an index into textures, so it is right only because the coded sky is the first
        // texture pushed.
        scene.skyImage = 0;
        scene.boundsMin = { -3, 0, -3 };
        scene.boundsMax = { 3, 1, 3 };
        return scene;
    }

    // The half length is half the distance between the ends, less 0.04. Ends at x = -0.2 and 0.2
    // give 0.2 - 0.04 = 0.16.
    static lumivex::SpringSet oneSpring (Vec3 a, Vec3 b)
    {
        lumivex::SpringSet springs;
        springs.lanes = { { a, b } };
        springs.meanRadius = 0.02f;
        springs.wireRadius = 0.004f;
        springs.pitch = 0.012f;
        springs.halfLength = 0.5f * std::sqrt ((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z)) - 0.04f;
        return springs;
    }

    // The renderer keeps the scene, so the fixture holds its own copy.
    void upload (Scene scene)
    {
        // On a second upload the old renderer releases its objects while the scene it was built
        // from is still in place; only then is held overwritten.
        if (renderer)
            renderer->release();
        held = std::move (scene);
        renderer = std::make_unique<Renderer> (context.functions());
        // Effects that would add to or spread the light are off or low, so that pixel values can
        // be compared with simple formulas. Tests that need the mirror, the probe, the focus maps
        // or bloom switch them on after the upload.
        renderer->settings.roomMapSize = 256;
        renderer->settings.focusMapSize = 256;
        renderer->settings.envFaceSize = 16;
        renderer->settings.bounce = 0;
        renderer->settings.ambient = 0.02f;
        renderer->settings.mirror = 0;
        renderer->settings.bloom = 0;
        renderer->settings.haze = 0;
        renderer->log = [this] (const std::string& line) { lines.push_back (line); };
        ASSERT_TRUE (renderer->upload (held, sources)) << renderer->problems;
    }

    void frame (const std::vector<Renderer::Marker>& markers = {}, const std::vector<Vec3>& outline = {})
    {
        renderer->render (view, width, height, context.framebuffer(), markers, outline);
        // Colour is read from the renderer's floating-point target, not from the output
        // framebuffer, so tests see values above 1. Both arrays are replaced by each frame; a test
        // that compares two frames must copy the first.
        hdr = readTextureFloat (context.functions(), renderer->gpuObjects().main.hdr.get(), width, height);
        depth = readTextureFloat (context.functions(), renderer->gpuObjects().main.depth.get(), width, height, gle::DEPTH_COMPONENT);
    }

    [[nodiscard]] Vec3 at (int x, int y) const
    {
        // Each pixel takes four floats, and alpha is dropped. There is no range check, so x and y
        // must lie inside the frame.
        const std::size_t i = (static_cast<std::size_t> (y) * width + static_cast<std::size_t> (x)) * 4;
        return { hdr[i], hdr[i + 1], hdr[i + 2] };
    }

    // Projects a world point: multiply by the view-projection matrix, divide by w, then map -1..1
    // to pixels. The centre of the view lands at (80, 45), and 0.5 across gives 0.75 * 160 = 120.
    // The point must be in front of the eye and inside the view, since nothing is clamped.
    [[nodiscard]] std::pair<int, int> pixelOf (Vec3 p) const
    {
        const auto setup = lumivex::makeViewSetup (view, width, height);
        const auto row = [&] (int r) {
            return lumivex::element (setup.viewProj, r, 0) * p.x + lumivex::element (setup.viewProj, r, 1) * p.y
                   + lumivex::element (setup.viewProj, r, 2) * p.z + lumivex::element (setup.viewProj, r, 3);
        };
        const float w = row (3);
        return { static_cast<int> ((row (0) / w * 0.5f + 0.5f) * width), static_cast<int> ((row (1) / w * 0.5f + 0.5f) * height) };
    }

    // The reverse of pixelOf(): takes the centre of the pixel, unprojects it at a normalised depth
    // of 1, and returns the unit vector from the eye to that point. Column 0 becomes 0.5 / 160 * 2
    // - 1 = -0.99375.
    [[nodiscard]] Vec3 directionOf (int x, int y) const
    {
        const auto setup = lumivex::makeViewSetup (view, width, height);
        const float nx = (static_cast<float> (x) + 0.5f) / width * 2 - 1;
        const float ny = (static_cast<float> (y) + 0.5f) / height * 2 - 1;
        float o[4];
        for (int r = 0; r < 4; ++r)
            o[r] = lumivex::element (setup.invViewProj, r, 0) * nx + lumivex::element (setup.invViewProj, r, 1) * ny
                   + lumivex::element (setup.invViewProj, r, 2) + lumivex::element (setup.invViewProj, r, 3);
        const Vec3 d { o[0] / o[3] - view.eye.x, o[1] / o[3] - view.eye.y, o[2] / o[3] - view.eye.z };
        const float l = std::sqrt (d.x * d.x + d.y * d.y + d.z * d.z);
        return { d.x / l, d.y / l, d.z / l };
    }

    [[nodiscard]] bool allFinite() const
    {
        for (const float v : hdr)
            if (! std::isfinite (v))
                return false;
        return true;
    }

    static constexpr int width = 160;
    static constexpr int height = 90;
    verdell::tools::HeadlessGl context;
    Renderer::Sources sources;
    lumivex::View view;
    Scene held;
    std::vector<std::string> lines;
    // Declared after the context, the held scene and the log lines, so it is destroyed before
    // them; its log callback writes to lines.
    std::unique_ptr<Renderer> renderer;
    std::vector<float> hdr;
    std::vector<float> depth;
};
} // namespace

TEST_F (ForwardFrame, TheSkyFollowsItsImagePerDirectionAndPlanetsShowOnlyInFront)
{
    Scene scene = room();
    Scene::Planet ahead;
    ahead.centre = { 20, 12, -100 };
    ahead.radius = 8;
    ahead.albedo = 1;
    Scene::Planet behind;
    // The sphere spans z = 10 to 130 and the eye is at z = 4 looking towards -z, so its nearest
    // point is 6 units behind the eye.
    behind.centre = { 0, 1, 70 }; // a huge sphere wholly behind the eye
    behind.radius = 60;
    behind.albedo = 1;
    scene.planets = { ahead, behind };
    scene.sunOn = true;
    scene.sun.kind = 3;
    // The direction is the way the light travels, so this sun shines away from the eye and lights
    // the side of the planet that the eye sees.
    scene.sun.direction = { 0, 0, -1 };
    scene.sun.power = 50;
    upload (std::move (scene));
    frame();
    EXPECT_EQ (renderer->planetsShown, 1) << "only the planet in front shows";

    const auto [px, py] = pixelOf (ahead.centre);
    int skyPixels = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // A depth below 1 means that geometry such as the floor was drawn here, so the pixel
            // says nothing about the sky.
            if (depth[static_cast<std::size_t> (y * width + x)] < 1.0f)
                continue;
            const Vec3 d = directionOf (x, y);
            if (std::abs (x - px) + std::abs (y - py) < 14)
                continue; // the planet and its limb
            // The sky frame is (x, -z, y); u runs against the azimuth, v = 1 straight up.
            const float u = 0.5f - std::atan2 (-d.z, d.x) / (2 * pi);
            // Straight ahead, d = (0, 0, -1) gives u = 0.5 - 0.25 = 0.25 and v = 0.5. In this view
            // d.z is negative, so u stays between 0 and 0.5 and the seam of the image is never
            // crossed.
            const float v = 0.5f + std::asin (d.y) / pi;
            const Vec3 c = at (x, y);
            // Half a row of the image is 1 / 64 = 0.0156 in v, more than the tolerance of 0.01, so
            // a lookup that snapped to the nearest row would fail on many pixels.
            ASSERT_NEAR (c.x, u + 0.0015f, 0.01f) << x << ',' << y;
            ASSERT_NEAR (c.y, v + 0.0018f, 0.01f) << x << ',' << y;
            ASSERT_NEAR (c.z, 0.25f + 0.003f, 0.005f) << x << ',' << y;
            ++skyPixels;
        }
    // Without a minimum the loop could pass by skipping all pixels. The bound is 160 * 90 / 3 =
    // 4800.
    EXPECT_GT (skyPixels, width * height / 3);

    // The lit face of the planet ahead is white × sun / π, far from the sky's blue 0.25.
    const Vec3 planet = at (px, py);
    EXPECT_GT (planet.z, 2.0f) << planet.x << ' ' << planet.y << ' ' << planet.z;
    EXPECT_NEAR (planet.x, planet.z, 0.05f * planet.z);
}

TEST_F (ForwardFrame, APlanetSeenOnlyInTheDeckMirrorShowsItsBitButMakesNoKeepUnderCopy)
{
    Scene scene = room();
    Scene::Planet low;
    low.centre = { 0, -40, -100 };
    low.radius = 6;
    scene.planets = { low };
    upload (std::move (scene));
    // The view tilts up by about 27 degrees while the planet lies about 21 degrees below the
    // horizon, some 48 degrees off the axis. Flipped in a level mirror, the view looks down by 27
    // degrees and the planet is close to its axis.
    view.dir = { 0, 0.5f, -1 };
    renderer->settings.mirror = 1;
    frame();
    EXPECT_EQ (renderer->planetsShown, 1);
    EXPECT_FALSE (renderer->gpuObjects().keepUnder.texture) << "nothing of the sky was kept";
    // The same view with the mirror off counts no planet, which shows that the earlier count came
    // from the mirror's view alone.
    renderer->settings.mirror = 0;
    frame();
    EXPECT_EQ (renderer->planetsShown, 0);
}

TEST_F (ForwardFrame, SpringsAreLitFiniteEndOnAbsentFromTheMirrorAndShadowThroughTheFocusMaps)
{
    Scene scene = room();
    scene.sunOn = true;
    scene.sun.kind = 3;
    scene.sun.name = "sun";
    scene.sun.direction = { 0, -1, 0 };
    scene.sun.power = 20;
    Scene::Lamp lamp;
    lamp.kind = 0;
    lamp.position = { 0.3f, 0.6f, 0.4f };
    lamp.power = 60;
    scene.lamps.push_back (lamp);
    upload (std::move (scene));
    view.eye = { 0, 0.5f, 0.6f };
    view.dir = { 0, -0.5f, -0.6f };
    renderer->settings.focus = true;
    // The focus box has to enclose both the spring at y = 0.15 and the floor at y = 0 that
    // receives its shadow.
    renderer->settings.focusLo = { -0.3f, 0, -0.1f };
    renderer->settings.focusHi = { 0.3f, 0.3f, 0.1f };

    frame();
    // The reference frame uses the same view, lights and focus settings as the next one, so the
    // springs are the only difference.
    const std::vector<float> bare = hdr;
    const auto [sx, sy] = pixelOf ({ 0, 0.15f, 0 });
    // The sight line to this point passes the spring's axis at a distance of about 0.115, against
    // a mean radius of 0.02, so the pixel shows floor and not coil. The sun shines straight down,
    // so the shadow falls here.
    const auto [fx, fy] = pixelOf ({ 0.05f, 0, 0 }); // the floor under the spring, seen beside it

    renderer->springs = oneSpring ({ -0.2f, 0.15f, 0 }, { 0.2f, 0.15f, 0 });
    frame();
    EXPECT_TRUE (allFinite());
    int changed = 0;
    for (std::size_t i = 0; i < hdr.size(); i += 4)
        changed += std::abs (hdr[i] - bare[i]) + std::abs (hdr[i + 2] - bare[i + 2]) > 1e-3f ? 1 : 0;
    EXPECT_GT (changed, 50) << "the spring covers pixels of the frame";
    const std::size_t spring = (static_cast<std::size_t> (sy) * width + static_cast<std::size_t> (sx)) * 4;
    EXPECT_GT (std::abs (hdr[spring] - bare[spring]), 1e-3f);
    // Its shadow on the floor through the sun's focus map.
    const std::size_t shadowed = (static_cast<std::size_t> (fy) * width + static_cast<std::size_t> (fx)) * 4;
    EXPECT_LT (hdr[shadowed + 1], 0.8f * bare[shadowed + 1]) << "the spring shades the floor under it";

    // The motion glow shows beside the coil, where the coil's own coverage is zero.
    const Vec3 beside { 0, 0.15f - 0.035f * 0.8638f, 0.035f * 0.5039f }; // off the axis across the ribbon
    const auto [gx, gy] = pixelOf (beside);
    const std::size_t glowPixel = (static_cast<std::size_t> (gy) * width + static_cast<std::size_t> (gx)) * 4;
    EXPECT_NEAR (hdr[glowPixel + 2], bare[glowPixel + 2], 1e-3f) << "no coil there";
    renderer->springs.displacement.clear();
    // One entry of four floats is added for each point of the single lane. The array is cleared
    // again after the check, so the later frames draw the spring without the glow.
    for (int j = 0; j < lumivex::SpringSet::points; ++j)
        renderer->springs.displacement.insert (renderer->springs.displacement.end(), { 0.0f, 0.0f, 0.03f, 1.0f });
    frame();
    EXPECT_GT (hdr[glowPixel + 2], bare[glowPixel + 2] + 0.2f) << "the glow band";
    EXPECT_TRUE (allFinite());
    renderer->springs.displacement.clear();

    // Seen end-on along its axis the shader's divisions stay finite.
    const lumivex::View side = view;
    // With offset 0 the central ray runs exactly along the spring's axis; 0.001 tests the nearly
    // parallel case, where a divisor may be tiny rather than zero.
    for (const float offset : { 0.0f, 0.001f })
    {
        view.eye = { -1.0f, 0.15f, offset };
        view.dir = { 1, 0, 0 };
        frame();
        EXPECT_TRUE (allFinite()) << offset;
    }
    view = side;

    // The deck mirror's image does not hold the springs.
    renderer->settings.mirror = 1;
    frame();
    const auto& mirror = renderer->gpuObjects().mirror;
    const auto withSprings = readTextureFloat (context.functions(), mirror.hdr.get(), mirror.width, mirror.height);
    renderer->springs.lanes.clear();
    frame();
    // The comparison is exact. The view and the settings are the same in both frames, so a spring
    // drawn into the mirror would show as a difference.
    EXPECT_EQ (readTextureFloat (context.functions(), mirror.hdr.get(), mirror.width, mirror.height), withSprings);
}

TEST_F (ForwardFrame, TheReflectionProbeHoldsNoSprings)
{
    // Each run uploads again and so gets a new renderer, which keeps the first probe from being
    // reused in the second run. The spring passes 0.3 from the probe's position, close enough to
    // be seen if it were drawn.
    const auto probeFaces = [&] (bool withSprings) {
        upload (room());
        renderer->settings.env = true;
        renderer->settings.envPosition = { 0, 0.3f, 0.3f };
        if (withSprings)
            renderer->springs = oneSpring ({ -0.2f, 0.3f, 0 }, { 0.2f, 0.3f, 0 });
        frame();
        const auto& gl = context.functions();
        // Six faces of 16 by 16 RGBA texels, to match the envFaceSize set in upload(). Face n
        // starts at float n * 1024.
        std::vector<float> faces (6 * 16 * 16 * 4);
        gl.BindTexture (gle::TEXTURE_CUBE_MAP, renderer->gpuObjects().lighting.envCube.get());
        gl.PixelStorei (gle::PACK_ALIGNMENT, 4);
        for (gle::GLenum face = 0; face < 6; ++face)
            gl.GetTexImage (gle::TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, gle::RGBA, gle::FLOAT, faces.data() + face * 16 * 16 * 4);
        gl.BindTexture (gle::TEXTURE_CUBE_MAP, 0);
        return faces;
    };
    const auto without = probeFaces (false);
    const auto with = probeFaces (true);
    EXPECT_EQ (with, without);
    float sum = 0;
    for (const float v : with)
        sum += v;
    // Two black probes would also compare equal, so the sum proves that something was rendered
    // into them.
    EXPECT_GT (sum, 0.0f) << "the probe saw the sky";
}

TEST_F (ForwardFrame, HazeFieldAndOutlineDrawOncePerVolumeOrLoop)
{
    Scene scene = room();
    Scene::Volume haze;
    haze.name = "haze";
    haze.lo = { -2, 0, -2 };
    haze.hi = { 2, 2, 2 };
    haze.density = 0.05f;
    Scene::Volume field;
    field.name = "atmo_field";
    field.lo = { -1, 0, -1 };
    field.hi = { 1, 1, -1 };
    scene.volumes = { haze, haze, field };
    held = std::move (scene);
    gle::Functions gl = context.functions();
    // The counter has to be installed in the function table before the renderer is built from it,
    // so this test makes its own renderer instead of calling upload().
    countCalls<&gle::Functions::DrawArrays> (gl);
    renderer = std::make_unique<Renderer> (gl);
    renderer->settings.roomMapSize = 64;
    renderer->settings.mirror = 0;
    renderer->settings.bloom = 0;
    renderer->log = [this] (const std::string& line) { lines.push_back (line); };
    ASSERT_TRUE (renderer->upload (held, sources)) << renderer->problems;

    struct Row
    {
        float haze;
        bool field;
        std::size_t outlinePoints;
        long extra; // DrawArrays beyond the frame without haze, field or outline
    };
    // The first row has everything off and sets the baseline. Haze adds 2 draws because the scene
    // has two haze volumes, the field adds 1, and an outline adds 1 once it has two points; the
    // last row gives 2 + 1 + 1 = 4.
    const Row rows[] = { { 0, false, 0, 0 }, { 0.1f, false, 0, 2 }, { 0, true, 0, 1 }, { 0, false, 1, 0 }, { 0, false, 2, 1 }, { 0.1f, true, 3, 4 } };
    long base = -1;
    for (const Row& row : rows)
    {
        renderer->settings.haze = row.haze;
        renderer->settings.field = row.field;
        const std::vector<Vec3> outline (row.outlinePoints, Vec3 { 0, 0.5f, 0 });
        // Resetting right before the render keeps the upload and the earlier rows out of the
        // count.
        resetCount<&gle::Functions::DrawArrays>();
        renderer->render (view, width, height, context.framebuffer(), {}, outline);
        const long calls = callCount<&gle::Functions::DrawArrays>();
        if (base < 0)
            base = calls;
        EXPECT_EQ (calls - base, row.extra) << "haze " << row.haze << ", field " << row.field << ", outline " << row.outlinePoints;
    }
}

TEST_F (ForwardFrame, MarkerPucksAndTheOutlineLoop)
{
    upload (room());
    view.eye = { 0, 2, 2 };
    view.dir = { 0, -1, -1 };
    frame();
    const std::vector<float> bare = hdr;

    const Renderer::Marker puck { .position = { -0.4f, 0, 0 }, .color = { 2, 0.1f, 0.1f }, .radius = 0.15f, .height = 0.05f };
    const std::vector<Vec3> outline { { 0.2f, 0.01f, -0.3f }, { 0.8f, 0.01f, -0.3f }, { 0.8f, 0.01f, 0.3f }, { 0.2f, 0.01f, 0.3f } };
    frame ({ puck }, outline);
    // The marker's position is its foot, so the centre of its top face lies at its height, 0.05
    // above the floor.
    const auto [mx, my] = pixelOf ({ -0.4f, 0.05f, 0 });
    const Vec3 m = at (mx, my);
    EXPECT_GT (m.x, 4 * m.y) << "the puck shows its red";

    // Every pixel that changed lies at the puck or along the outline's square.
    int onLine = 0;
    // The edge at z = 0.3 is the one nearer the eye. The right limit comes from the far corner,
    // which perspective draws closer to the middle, so the scan stays within the near edge.
    const auto [x0, y0] = pixelOf ({ 0.2f, 0.01f, 0.3f });
    const auto [x1, y1] = pixelOf ({ 0.8f, 0.01f, -0.3f });
    for (int x = x0 + 2; x < x1 - 2; ++x)
    {
        const std::size_t i = (static_cast<std::size_t> (y0) * width + static_cast<std::size_t> (x)) * 4;
        const std::size_t j = (static_cast<std::size_t> (y0 + 1) * width + static_cast<std::size_t> (x)) * 4;
        const std::size_t k = (static_cast<std::size_t> (y0 - 1) * width + static_cast<std::size_t> (x)) * 4;
        // The line may fall a row above or below the projected one, so three rows are tried. The
        // break counts each column at most once, which allows a comparison with half the number of
        // columns.
        for (const std::size_t p : { i, j, k })
            if (hdr[p + 2] > bare[p + 2] + 0.05f && hdr[p + 2] > hdr[p])
            {
                ++onLine;
                break;
            }
    }
    EXPECT_GT (onLine, (x1 - x0 - 4) / 2) << "the outline's near edge is drawn in its blue";
    (void) y1;

    // One point is no outline.
    frame ({}, { { 0.2f, 0.01f, -0.3f } });
    // Exact equality also shows that the puck and the loop of the previous frame leave nothing
    // behind.
    EXPECT_EQ (hdr, bare);
}

TEST_F (ForwardFrame, APictureOfARoomWithSkyPlanetGlassSpringsAndMarkers)
{
    Scene scene = room();
    scene.materials.push_back (material ({ 0.7f, 0.85f, 1.0f, 0.3f }));
    scene.materials.back().transmission = 0.9f;
    scene.materials.back().roughness = 0.05f;
    scene.materials.push_back (material ({ 0.6f, 0.3f, 0.2f, 1 }));
    // A pane of glass standing on the floor and a box behind it.
    lumivex::Matrix pane = lumivex::multiply (lumivex::translation ({ -0.8f, 0.5f, 0.5f }), lumivex::scaling ({ 0.5f, 0.5f, 1 }));
    addDraw (scene, addMesh (scene, { quad (1) }), pane);
    addDraw (scene, addMesh (scene, { box (2, 0.25f) }), lumivex::translation ({ -0.8f, 0.25f, -0.2f }));
    Scene::Planet planet;
    planet.centre = { 28, 12, -110 };
    planet.radius = 9;
    planet.albedo = 0.8f;
    scene.planets = { planet };
    Scene::Volume field;
    field.name = "atmo_field";
    field.lo = { 1.0f, 0.0f, -1.2f };
    field.hi = { 2.2f, 1.4f, -1.0f };
    scene.volumes = { field };
    scene.sunOn = true;
    scene.sun.kind = 3;
    scene.sun.name = "sun";
    scene.sun.direction = { 0.4f, -0.7f, 0.6f };
    scene.sun.power = 30;
    Scene::Lamp lamp;
    lamp.kind = 0;
    lamp.position = { 0.5f, 1.0f, 1.5f };
    lamp.power = 80;
    scene.lamps.push_back (lamp);
    upload (std::move (scene));
    renderer->settings.bloom = 0.05f;
    renderer->settings.exposure = -2.0f;
    renderer->springs = oneSpring ({ -0.2f, 0.3f, 1.5f }, { 0.6f, 0.3f, 1.5f });
    // The second lane has the same length of 0.8 as the first, so the shared half length of 0.4 -
    // 0.04 = 0.36 fits both.
    renderer->springs.lanes.push_back ({ { -0.2f, 0.3f, 1.7f }, { 0.6f, 0.3f, 1.7f } });
    view.eye = { 0, 1, 3.2f };
    view.dir = { 0, -0.25f, -1 };

    const std::vector<Renderer::Marker> markers { { .position = { 0.9f, 0, 0.6f }, .color = { 0.1f, 1.5f, 0.3f }, .radius = 0.12f, .height = 0.04f } };
    const std::vector<Vec3> outline { { -0.3f, 0.01f, 1.3f }, { 0.7f, 0.01f, 1.3f }, { 0.7f, 0.01f, 1.9f }, { -0.3f, 0.01f, 1.9f } };
    // This renders directly instead of through frame(), because the picture needs the tone-mapped
    // bytes of the output framebuffer.
    renderer->render (view, width, height, context.framebuffer(), markers, outline);
    const auto& gl = context.functions();
    std::vector<std::uint8_t> pixels (static_cast<std::size_t> (width * height * 4));
    gl.BindFramebuffer (gle::FRAMEBUFFER, context.framebuffer());
    gl.PixelStorei (gle::PACK_ALIGNMENT, 1);
    gl.ReadPixels (0, 0, width, height, gle::RGBA, gle::UNSIGNED_BYTE, pixels.data());

    verdell::tools::PngImage picture;
    picture.width = width;
    picture.height = height;
    picture.channels = 3;
    long top = 0, bottom = 0;
    // GL returns the bottom row first and the picture starts at the top, so y runs downwards. The
    // sums cover rows 68 to 89 and rows 0 to 21, 22 rows each, which makes them comparable; the
    // rows between add 0.
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
            {
                const std::uint8_t v = pixels[(static_cast<std::size_t> (y) * width + static_cast<std::size_t> (x)) * 4 + static_cast<std::size_t> (c)];
                picture.pixels8.push_back (v);
                (y > height * 3 / 4 ? top : bottom) += y > height * 3 / 4 || y < height / 4 ? v : 0;
            }
    std::string error;
    ASSERT_TRUE (verdell::tools::writePng (picture, pictureFolder() + "/forward_room.png", error)) << error;
    // Not blank, and the sky at the top differs from the floor at the bottom.
    EXPECT_GT (top + bottom, 0);
    EXPECT_NE (top, bottom);
    EXPECT_EQ (renderer->planetsShown, 1);
}
