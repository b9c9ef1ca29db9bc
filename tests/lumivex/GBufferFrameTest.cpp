// Full frames of fixture scenes, read back from the G-buffer: what a textured quad writes,
// the fallbacks for missing pixels, which batches are drawn, the frame's sizes, when GL
// errors are read, and a picture of a textured box on a floor.

#include "lumivex/Renderer.h"
#include "lumivex/gl/GlCheck.h"
#include "tests/lumivex/GlReadBack.h"
#include "tests/lumivex/SceneFixtures.h"
#include "tests/support/GlCallCounter.h"
#include "tests/support/ViewSources.h"
#include "tools/png/PngWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <set>

using lumivex::Renderer;
using lumivex::Scene;
using lumivex::Vec3;
using lumivex::gl::Functions;
using namespace verdell::test;

namespace
{
// The context and most frames share this size, and the read-back arrays are indexed with it. A
// test that draws at another size has to pass its own width to the pixel helpers.
constexpr int frameWidth = 64;
constexpr int frameHeight = 48;

// Gives each test its own GL context, shader sources, view and log. Tests build a scene, upload it
// to a renderer from makeRenderer, render, then read the renderer's main targets back and look up
// single pixels through pixelOf.
class GBufferFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (context.open (frameWidth, frameHeight)) << context.lastError();
        // The countdown of frames that read GL errors is shared outside the renderer, so an
        // earlier test could have used it up. Starting it again makes the first frames here report
        // their errors.
        gle::resetGlCheckCountdown();
        sources = viewSources();
        // The eye is 2 m from the origin on +z and looks back along -z, so an unturned fixture
        // quad in the plane z = 0 shows its front.
        view.eye = { 0, 0, 2 };
        view.dir = { 0, 0, -1 };
    }

    // Tests that draw run the countdown down; this hands a full one to whatever runs next in the
    // process.
    void TearDown() override { gle::resetGlCheckCountdown(); }

    // A renderer on `table` with small shadow maps whose log goes to `lines`. Only the
    // G-buffer adds to the lit image: no light, no ambient, no mirror view.
    std::unique_ptr<Renderer> makeRenderer (const Functions& table)
    {
        auto renderer = std::make_unique<Renderer> (table);
        renderer->settings.roomMapSize = 256;
        renderer->settings.focusMapSize = 256;
        // With these terms off, the HDR target holds just what the G-buffer stage writes, so
        // emission can be compared with exact numbers.
        renderer->settings.suns = false;
        renderer->settings.lamps = false;
        renderer->settings.ambient = 0.0f;
        renderer->settings.bounce = 0.0f;
        renderer->settings.mirror = 0.0f;
        // The callback keeps a pointer to the fixture, so the renderer must not log after the
        // fixture is gone. The tests hold their renderers as locals, which end first.
        renderer->log = [this] (const std::string& line) { lines.push_back (line); };
        return renderer;
    }

    // Where the world point lands in the main targets: pixel column and row from the bottom.
    std::pair<int, int> pixelOf (const Renderer& renderer, Vec3 p) const
    {
        // Uses the size of the targets from the last frame. They have width 0 until something has
        // been rendered, so call this after render.
        const auto& targets = renderer.gpuObjects().main;
        const auto setup = lumivex::makeViewSetup (view, targets.width, targets.height);
        // One row of the matrix times (p, 1), which gives one clip coordinate.
        const auto row = [&] (int r) {
            return lumivex::element (setup.viewProj, r, 0) * p.x + lumivex::element (setup.viewProj, r, 1) * p.y
                   + lumivex::element (setup.viewProj, r, 2) * p.z + lumivex::element (setup.viewProj, r, 3);
        };
        // Dividing by w gives -1..1, which is then mapped to 0..width and cut down to a whole
        // pixel. Nothing is clamped, so the point has to be in front of the eye and inside the
        // frame.
        const float w = row (3);
        return { static_cast<int> ((row (0) / w * 0.5f + 0.5f) * static_cast<float> (targets.width)),
                 static_cast<int> ((row (1) / w * 0.5f + 0.5f) * static_cast<float> (targets.height)) };
    }

    // The log's "GL error" lines.
    std::vector<std::string> glErrorLines() const
    {
        std::vector<std::string> found;
        // rfind from position 0 can match only at the start, so this is a test for the prefix.
        for (const auto& line : lines)
            if (line.rfind ("GL error", 0) == 0)
                found.push_back (line);
        return found;
    }

    // Lives as long as the fixture, longer than a renderer local to a test, so a renderer still
    // has its context when it is released.
    verdell::tools::HeadlessGl context;
    Renderer::Sources sources;
    lumivex::View view;
    // Gathers lines from every renderer a test makes; it is not emptied between the rows of a
    // table.
    std::vector<std::string> lines;
};

// An 8 × 8 texture of four 4 × 4 blocks, stored rows from the first: red and green, then
// blue and an sRGB grey of 188 (linear 0.5).
Scene::Texture quadrants()
{
    return texture8 (8, 8, [] (int x, int y) {
        // Rows 0 to 3 are stored first and land at the bottom of the quad, so red and green form
        // its lower half.
        if (y < 4)
            return x < 4 ? std::array<std::uint8_t, 4> { 255, 0, 0, 255 } : std::array<std::uint8_t, 4> { 0, 255, 0, 255 };
        return x < 4 ? std::array<std::uint8_t, 4> { 0, 0, 255, 255 } : std::array<std::uint8_t, 4> { 188, 188, 188, 255 };
    });
}

// Picks one RGBA pixel from a read-back whose rows run from the bottom. With width 64, pixel (1,
// 1) starts at (64 + 1) · 4 = 260. The index is not checked, so the pixel must lie inside the
// image.
std::array<int, 4> pixel8 (const std::vector<std::uint8_t>& image, int width, std::pair<int, int> at)
{
    const std::size_t i = (static_cast<std::size_t> (at.second) * static_cast<std::size_t> (width) + static_cast<std::size_t> (at.first)) * 4;
    return { image[i], image[i + 1], image[i + 2], image[i + 3] };
}

// The same index as pixel8 in an array of floats: four values to a pixel, even where a target's
// channels mean different things.
std::array<float, 4> pixelFloat (const std::vector<float>& image, int width, std::pair<int, int> at)
{
    const std::size_t i = (static_cast<std::size_t> (at.second) * static_cast<std::size_t> (width) + static_cast<std::size_t> (at.first)) * 4;
    return { image[i], image[i + 1], image[i + 2], image[i + 3] };
}

// Two steps of 255 are allowed per channel, enough for rounding to 8 bits and the sRGB conversion
// of the texture.
void expectColour (std::array<int, 4> got, std::array<int, 4> expected, const std::string& what)
{
    for (std::size_t c = 0; c < 4; ++c)
        EXPECT_NEAR (got[c], expected[c], 2) << what << ", channel " << c;
}
} // namespace

TEST_F (GBufferFrame, ATexturedQuadWritesAlbedoNormalCoatAndEmission)
{
    Scene scene;
    scene.textures.push_back (quadrants());
    Scene::Material m = material();
    m.baseTexture.image = 0;
    m.metallic = 0.25f;
    m.roughness = 0.6f;
    m.coat = 0.3f;
    m.coatRoughness = 0.2f;
    m.emissive = { 0.1f, 0.2f, 0.3f };
    m.emissiveStrength = 2.0f;
    scene.materials = { m };
    // At 30° the quad's +z normal becomes (0.5, 0, 0.866), so a normal left unturned would show up
    // in both x and z.
    const float turn = static_cast<float> (std::numbers::pi / 6); // 30° about y
    addDraw (scene, addMesh (scene, { quad (0) }), rotationY (turn));

    auto renderer = makeRenderer (context.functions());
    ASSERT_TRUE (renderer->upload (scene, sources)) << renderer->problems;
    renderer->render (view, frameWidth, frameHeight, context.framebuffer(), {}, {});
    const auto& gl = context.functions();
    const auto& targets = renderer->gpuObjects().main;
    // The read-backs below are sized by the constants, so the test stops here if the targets
    // differ.
    ASSERT_EQ (targets.width, frameWidth);
    const auto albedo = readTexture8 (gl, targets.albedo.get(), frameWidth, frameHeight);
    const auto normal = readTextureFloat (gl, targets.normal.get(), frameWidth, frameHeight);
    const auto coat = readTexture8 (gl, targets.coat.get(), frameWidth, frameHeight);
    const auto hdr = readTextureFloat (gl, targets.hdr.get(), frameWidth, frameHeight);
    const auto depth = readTextureFloat (gl, targets.depth.get(), frameWidth, frameHeight, gle::DEPTH_COMPONENT);

    // The centre of each quadrant of the quad, turned as the draw turns it.
    const auto quadrantCentre = [&] (float u, float v) {
        // Maps texture coordinates 0..1 to the quad's corners at -1..1: u = 0.25 gives x = -0.5,
        // the middle of the left half.
        return lumivex::transformPoint (rotationY (turn), { u * 2 - 1, v * 2 - 1, 0 });
    };
    // Metalness is kept in the albedo's fourth channel: 0.25 · 255 = 63.75, rounded to 64.
    const int metal = 64; // 0.25 of 255
    expectColour (pixel8 (albedo, frameWidth, pixelOf (*renderer, quadrantCentre (0.25f, 0.25f))), { 255, 0, 0, metal }, "first stored rows at the bottom");
    expectColour (pixel8 (albedo, frameWidth, pixelOf (*renderer, quadrantCentre (0.75f, 0.25f))), { 0, 255, 0, metal }, "lower right");
    expectColour (pixel8 (albedo, frameWidth, pixelOf (*renderer, quadrantCentre (0.25f, 0.75f))), { 0, 0, 255, metal }, "upper left");
    expectColour (pixel8 (albedo, frameWidth, pixelOf (*renderer, quadrantCentre (0.75f, 0.75f))), { 128, 128, 128, metal },
                  "sRGB 188 is linear 0.5");

    const auto centre = pixelOf (*renderer, quadrantCentre (0.5f, 0.5f));
    const auto n = pixelFloat (normal, frameWidth, centre);
    // Turning +z about y gives (sin, 0, cos). The values are compared as signed numbers, so the
    // target stores the normal without packing it into 0..1.
    EXPECT_NEAR (n[0], std::sin (turn), 2e-3f);
    EXPECT_NEAR (n[1], 0.0f, 2e-3f);
    EXPECT_NEAR (n[2], std::cos (turn), 2e-3f);
    EXPECT_NEAR (n[3], 0.6f, 2e-3f) << "roughness rides in w";
    // 0.3 · 255 = 76.5 gives 77 and 0.2 · 255 = 51; the tolerance covers either rounding of the
    // first.
    expectColour (pixel8 (coat, frameWidth, centre), { 77, 51, 0, 255 }, "coat weight and roughness");
    const auto e = pixelFloat (hdr, frameWidth, centre);
    // Emission is the colour times its strength, 0.1 · 2 = 0.2 for red. It is written in linear
    // light, so no sRGB curve enters here.
    EXPECT_NEAR (e[0], 0.2f, 1e-3f);
    EXPECT_NEAR (e[1], 0.4f, 1e-3f);
    EXPECT_NEAR (e[2], 0.6f, 1e-3f);
    // Depth is cleared to 1, so a smaller value shows that the quad covered this pixel.
    EXPECT_LT (depth[static_cast<std::size_t> (centre.second * frameWidth + centre.first)], 1.0f);

    // Where nothing was drawn the G-buffer keeps its clear values.
    expectColour (pixel8 (albedo, frameWidth, { 1, 1 }), { 0, 0, 0, 0 }, "background albedo");
    EXPECT_EQ (pixelFloat (normal, frameWidth, { 1, 1 }), (std::array<float, 4> { 0, 0, 0, 0 }));
    // Index frameWidth + 1 is pixel (1, 1) again, in an array with one value to a pixel.
    EXPECT_EQ (depth[frameWidth + 1], 1.0f);
    EXPECT_EQ (gl.GetError(), 0u);
    EXPECT_TRUE (glErrorLines().empty());
    renderer->release();
}

// Runs one table of material rules through the same scene, a single quad filling the middle of the
// frame, and looks at the centre pixel. A new rule needs just a setup and a check.
TEST_F (GBufferFrame, SurfaceRulesOfTheGBufferStage)
{
    // What the centre of a quad facing the eye writes, for one material change a row.
    struct Sample
    {
        std::array<int, 4> albedo;
        std::array<float, 4> normal;
        std::array<float, 4> emission;
        // Derived from depth rather than colour, so a black or fully transparent surface still
        // counts as drawn.
        bool drawn = false;
    };
    struct Row
    {
        const char* name;
        // Runs before the material is copied into the scene and before the upload. It may add
        // textures, edit the material or change the renderer's settings.
        std::function<void (Scene&, Scene::Material&, Renderer&)> setup;
        bool fromBehind;
        std::function<void (const Sample&)> check;
    };
    // A texture of one colour, so the value at the centre does not depend on filtering or on the
    // texture coordinates.
    const auto solid = [] (std::array<std::uint8_t, 4> c) { return texture8 (4, 4, [c] (int, int) { return c; }); };
    const Row rows[] = {
        { "a metal-roughness texel of green 0 gives roughness 0.03, blue gives metalness",
          [&] (Scene& scene, Scene::Material& m, Renderer&) {
              // Green times the roughness factor would be 0, but the stage keeps a minimum of
              // 0.03. Blue 128 times the factor 1 comes back as metalness 128.
              scene.textures.push_back (solid ({ 0, 0, 128, 255 }));
              m.metalRoughTexture.image = 0;
              m.metallic = 1.0f;
              m.roughness = 1.0f;
          },
          false, [] (const Sample& s) {
              EXPECT_NEAR (s.normal[3], 0.03f, 1e-3f);
              EXPECT_NEAR (s.albedo[3], 128, 1);
          } },
        { "opaque mode never discards, whatever the alpha",
          [] (Scene&, Scene::Material& m, Renderer&) {
              // Alpha 0 lies below the cutoff 0.5, so this quad would vanish if the cutoff were
              // applied outside mask mode.
              m.baseColor[3] = 0.0f;
              m.alphaCutoff = 0.5f;
          },
          false, [] (const Sample& s) { EXPECT_TRUE (s.drawn); } },
        { "mask mode discards below the cutoff",
          [] (Scene&, Scene::Material& m, Renderer&) {
              m.alphaMode = 1;
              m.alphaCutoff = 0.5f;
              // 0.4 and, in the next row, 0.6 lie on either side of the cutoff 0.5, with nothing
              // else changed between the two.
              m.baseColor[3] = 0.4f;
          },
          false, [] (const Sample& s) { EXPECT_FALSE (s.drawn); } },
        { "mask mode keeps what passes the cutoff",
          [] (Scene&, Scene::Material& m, Renderer&) {
              m.alphaMode = 1;
              m.alphaCutoff = 0.5f;
              m.baseColor[3] = 0.6f;
          },
          false, [] (const Sample& s) { EXPECT_TRUE (s.drawn); } },
        { "a back face is culled", [] (Scene&, Scene::Material&, Renderer&) {}, true, [] (const Sample& s) { EXPECT_FALSE (s.drawn); } },
        { "a double-sided back face is drawn with its normal turned to the eye",
          [] (Scene&, Scene::Material& m, Renderer&) { m.doubleSided = true; }, true,
          [] (const Sample& s) {
              EXPECT_TRUE (s.drawn);
              // The quad's own normal is +z, but the eye is now at z = -2, so the normal that is
              // written points to -z.
              EXPECT_NEAR (s.normal[2], -1.0f, 1e-3f);
          } },
        { "a normal map tilts the normal along the texture's u",
          [&] (Scene& scene, Scene::Material& m, Renderer&) {
              // Red 255 decodes to 1, while 128 decodes to about 0.004 for the other two, so the
              // normal lies almost wholly along u, which is +x on this quad.
              scene.textures.push_back (solid ({ 255, 128, 128, 255 }));
              m.normalTexture.image = 0;
              m.normalScale = 1.0f;
          },
          false, [] (const Sample& s) { EXPECT_GT (s.normal[0], 0.9f); } },
        { "a flat normal map leaves the normal",
          [&] (Scene& scene, Scene::Material& m, Renderer&) {
              // 128 decodes to 0.004 rather than 0, so even the flat map leaves a tiny tilt. That
              // is why the tolerance is 1e-2.
              scene.textures.push_back (solid ({ 128, 128, 255, 255 }));
              m.normalTexture.image = 0;
              m.normalScale = 1.0f;
          },
          false, [] (const Sample& s) { EXPECT_NEAR (s.normal[2], 1.0f, 1e-2f); } },
        { "a lamp-switch group gives its colour and glow (\"line\" of palette 1)",
          [] (Scene&, Scene::Material& m, Renderer&) {
              m.lampSwitch = "line";
              m.switchStrength = 3.0f;
              m.emissive = { 1, 1, 1 };
              // Deliberately far too bright: an emission of 100 would show at once if the group
              // did not replace the material's own glow. The expected red is 0.42 · 3 = 1.26, and
              // its albedo is 0.42 · 255 = 107.
              m.emissiveStrength = 100.0f;
          },
          false, [] (const Sample& s) {
              EXPECT_NEAR (s.albedo[0], 107, 2);
              EXPECT_NEAR (s.albedo[1], 26, 2);
              EXPECT_NEAR (s.albedo[2], 255, 2);
              EXPECT_NEAR (s.emission[0], 0.42f * 3, 2e-3f);
              EXPECT_NEAR (s.emission[2], 3.0f, 2e-3f);
          } },
        { "with the emissive setting off nothing glows",
          [] (Scene&, Scene::Material& m, Renderer& r) {
              m.emissive = { 1, 1, 1 };
              m.emissiveStrength = 5.0f;
              r.settings.emissive = false;
          },
          false, [] (const Sample& s) {
              // Checked first, because a missing quad would also read as zero emission.
              EXPECT_TRUE (s.drawn);
              EXPECT_EQ (s.emission[0], 0.0f);
          } },
    };

    for (const Row& row : rows)
    {
        SCOPED_TRACE (row.name);
        Scene scene;
        Scene::Material m = material ({ 0.5f, 0.5f, 0.5f, 1.0f });
        // Made before setup runs, since a row may change its settings.
        auto renderer = makeRenderer (context.functions());
        row.setup (scene, m, *renderer);
        // The material is stored after setup; a copy made earlier would miss the row's changes.
        scene.materials = { m };
        addDraw (scene, addMesh (scene, { quad (0) }));
        ASSERT_TRUE (renderer->upload (scene, sources)) << renderer->problems;
        // Moving the eye to the other side needs the direction reversed too, or the quad would be
        // behind the view.
        view.eye = { 0, 0, row.fromBehind ? -2.0f : 2.0f };
        view.dir = { 0, 0, row.fromBehind ? 1.0f : -1.0f };
        renderer->render (view, frameWidth, frameHeight, context.framebuffer(), {}, {});

        const auto& targets = renderer->gpuObjects().main;
        const auto& gl = context.functions();
        const std::pair<int, int> centre { frameWidth / 2, frameHeight / 2 };
        Sample sample;
        sample.albedo = pixel8 (readTexture8 (gl, targets.albedo.get(), frameWidth, frameHeight), frameWidth, centre);
        sample.normal = pixelFloat (readTextureFloat (gl, targets.normal.get(), frameWidth, frameHeight), frameWidth, centre);
        sample.emission = pixelFloat (readTextureFloat (gl, targets.hdr.get(), frameWidth, frameHeight), frameWidth, centre);
        // The comparison with the clear depth 1 happens here, on the same centre pixel as the
        // three colours.
        sample.drawn = readTextureFloat (gl, targets.depth.get(), frameWidth, frameHeight, gle::DEPTH_COMPONENT)
                           [static_cast<std::size_t> (centre.second * frameWidth + centre.first)]
                       < 1.0f;
        row.check (sample);
        // front() is evaluated only when the expectation fails, and then the list is not empty.
        // The log is shared by the rows, so one error also fails the rows after it.
        EXPECT_TRUE (glErrorLines().empty()) << glErrorLines().front();
        renderer->release();
    }
}

TEST_F (GBufferFrame, MissingPixelsGiveTheFallbackAndPixelsFreedAfterTheUploadDoNotMatter)
{
    // Each row: what the base texture's pixels are at upload, and the albedo a quad of base
    // colour (0.5, 0.25, 1) gets from it.
    struct Row
    {
        const char* name;
        int keepBytes;          // -1 all of them
        std::int32_t image;     // the slot's image index
        std::array<int, 4> albedo;
    };
    // White times the factor (0.5, 0.25, 1) gives 128, 64, 255, whereas the red texel gives 128,
    // 0, 0. Green and blue therefore tell the fallback from the texture. An incomplete image of
    // 255 bytes out of 256 is replaced as a whole, not used in part.
    const Row rows[] = {
        { "all pixels: the texture, times the factor", -1, 0, { 128, 0, 0, 0 } },
        { "one byte short: the white fallback", 8 * 8 * 4 - 1, 0, { 128, 64, 255, 0 } },
        { "not decoded: the white fallback", 0, 0, { 128, 64, 255, 0 } },
        { "no texture (-1): the white fallback", -1, -1, { 128, 64, 255, 0 } },
        { "an index past the table: the white fallback", -1, 5, { 128, 64, 255, 0 } },
    };
    for (const Row& row : rows)
    {
        Scene scene;
        scene.textures.push_back (quadrants());
        // A negative count leaves the pixels as they are; 0 empties them, as for an image that was
        // not decoded.
        if (row.keepBytes >= 0)
            scene.textures[0].pixels.resize (static_cast<std::size_t> (row.keepBytes));
        Scene::Material m = material ({ 0.5f, 0.25f, 1.0f, 1.0f });
        m.baseTexture.image = row.image;
        scene.materials = { m };
        addDraw (scene, addMesh (scene, { quad (0) }));

        auto renderer = makeRenderer (context.functions());
        ASSERT_TRUE (renderer->upload (scene, sources)) << renderer->problems;
        // The room frees its decoded pixels once the view has uploaded them.
        scene.textures[0].pixels.clear();
        // Clearing alone would keep the memory allocated. Asking for its release as well makes a
        // late read of the pixels more likely to show up.
        scene.textures[0].pixels.shrink_to_fit();
        renderer->render (view, frameWidth, frameHeight, context.framebuffer(), {}, {});
        const auto albedo = readTexture8 (context.functions(), renderer->gpuObjects().main.albedo.get(), frameWidth, frameHeight);
        // The point is the middle of the lower left quadrant, which is red in the texture.
        expectColour (pixel8 (albedo, frameWidth, pixelOf (*renderer, { -0.5f, -0.5f, 0 })), row.albedo, row.name);
        renderer->release();
    }
}

TEST_F (GBufferFrame, DrawCallsAreTheOpaqueBatchesAndTheShownDrawRecords)
{
    // Still: quads of materials 0, 2 and the glass material 1. Draw records: a moving box
    // of materials 0 and 2 (2 batches), a still quad of device 1 and one of device 2 (kept
    // apart, 1 batch each).
    Scene scene;
    scene.materials = { material(), material(), material() };
    // Transmission is what sends material 1 to the glass list, leaving materials 0 and 2 as the
    // two opaque batches.
    scene.materials[1].transmission = 0.9f;
    addDraw (scene, addMesh (scene, { quad (0) }));
    addDraw (scene, addMesh (scene, { quad (2) }));
    addDraw (scene, addMesh (scene, { quad (1) }));
    addDraw (scene, addMesh (scene, { box (0), box (2, 0.3f) }));
    // One mesh is used by two draws that differ in their device, so they can be shown and hidden
    // separately.
    const auto small = addMesh (scene, { quad (0, 0.2f) });
    addDraw (scene, small, lumivex::identityMatrix(), 1);
    addDraw (scene, small, lumivex::identityMatrix(), 2);

    Functions gl = context.functions();
    // The counter is put into this local table before the renderer is made from it, so the
    // renderer's calls pass through it.
    countCalls<&Functions::DrawElements> (gl);
    auto renderer = makeRenderer (gl);
    // One class per draw, in order: three still draws and the moving box. The list ends before the
    // two device draws, which become records of their own all the same.
    renderer->drawClasses = { 0, 0, 0, 1 };
    ASSERT_TRUE (renderer->upload (scene, sources)) << renderer->problems;
    const auto& buffers = renderer->gpuObjects().buffers;
    ASSERT_EQ (buffers.opaque.size(), 2u);
    ASSERT_EQ (buffers.glass.size(), 1u);
    ASSERT_EQ (buffers.records.size(), 3u);

    // Each row: the device shown (0: showDevice not called), and the draw calls expected:
    // the G-buffer's opaque batches and shown records, then the glass pass's one batch.
    const std::pair<std::int32_t, long> rows[] = { { 0, 2 + 2 + 1 + 1 + 1 }, { 1, 2 + 2 + 1 + 1 }, { 2, 2 + 2 + 1 + 1 } };
    for (const auto& [device, calls] : rows)
    {
        if (device != 0)
            renderer->showDevice (device);
        // Reset directly before render, so that calls made by the upload or by showDevice are not
        // counted.
        resetCount<&Functions::DrawElements>();
        renderer->render (view, frameWidth, frameHeight, context.framebuffer(), {}, {});
        EXPECT_EQ (callCount<&Functions::DrawElements>(), calls) << "device " << device;
    }
    // Device 2 was shown last, so draw 4, which belongs to device 1, is the hidden one. Draws
    // without a device stay visible.
    EXPECT_EQ (renderer->hiddenDraws(), (std::vector<std::uint8_t> { 0, 0, 0, 0, 1, 0 }));

    // A pass whose bit `hiddenPasses` sets still draws hidden draws; the main view has none.
    renderer->hiddenPasses = 7;
    resetCount<&Functions::DrawElements>();
    renderer->render (view, frameWidth, frameHeight, context.framebuffer(), {}, {});
    EXPECT_EQ (callCount<&Functions::DrawElements>(), 6);
    EXPECT_TRUE (glErrorLines().empty()) << glErrorLines().front();
    renderer->release();
}

TEST_F (GBufferFrame, PosesMoveMovingDrawsAndLeaveKeptApartDrawsAlone)
{
    Scene scene;
    scene.materials = { material ({ 1, 0, 0, 1 }), material ({ 0, 1, 0, 1 }) };
    // The red quad is centred at x = -0.5 and the green one at 0.5. With a half size of 0.3 they
    // do not overlap until a pose moves one.
    addDraw (scene, addMesh (scene, { quad (0, 0.3f) }), lumivex::translation ({ -0.5f, 0, 0 }));
    addDraw (scene, addMesh (scene, { quad (1, 0.3f) }), lumivex::translation ({ 0.5f, 0, 0 }));

    // Each row: the two draws' classes, and where the red and green quads are seen then.
    struct Row
    {
        const char* name;
        std::vector<std::uint8_t> classes;
        bool redAtLeft, redAtRight, greenAtRight;
    };
    // Both draws have a pose in all three rows, so the class alone decides whether it is used. In
    // the middle row just the red one is moving.
    const Row rows[] = {
        { "still: poses do not apply", { 0, 0 }, true, false, true },
        { "moving: the red quad's pose takes it right, over the green one", { 1, 0 }, false, true, true },
        { "kept apart: no pose", { 3, 3 }, true, false, true },
    };
    for (const Row& row : rows)
    {
        auto renderer = makeRenderer (context.functions());
        renderer->drawClasses = row.classes;
        // The red quad moves 1 m right and 0.1 m forward; the green one leaves the frame.
        renderer->poses = { lumivex::translation ({ 1, 0, 0.1f }), lumivex::translation ({ 0, 50, 0 }) };
        ASSERT_TRUE (renderer->upload (scene, sources)) << renderer->problems;
        renderer->render (view, frameWidth, frameHeight, context.framebuffer(), {}, {});
        const auto albedo = readTexture8 (context.functions(), renderer->gpuObjects().main.albedo.get(), frameWidth, frameHeight);
        // Both probes are the quads' resting places, so a quad that moved leaves the background at
        // the left one.
        const auto left = pixel8 (albedo, frameWidth, pixelOf (*renderer, { -0.5f, 0, 0 }));
        const auto right = pixel8 (albedo, frameWidth, pixelOf (*renderer, { 0.5f, 0, 0 }));
        EXPECT_EQ (left[0] == 255, row.redAtLeft) << row.name;
        EXPECT_EQ (right[0] == 255, row.redAtRight) << row.name;
        // The right place shows red or green in all rows; this fails if neither quad covers it.
        EXPECT_EQ (right[1] == 255 || right[0] == 255, row.greenAtRight || row.redAtRight) << row.name;
        renderer->release();
    }
}

TEST_F (GBufferFrame, FrameSizes)
{
    Scene scene;
    scene.materials = { material() };
    addDraw (scene, addMesh (scene, { quad (0) }));
    Functions gl = context.functions();
    countCalls<&Functions::BindFramebuffer> (gl);
    countCalls<&Functions::DrawElements> (gl);
    auto renderer = makeRenderer (gl);
    ASSERT_TRUE (renderer->upload (scene, sources)) << renderer->problems;

    // A frame of no width, or no height, draws nothing at all.
    renderer->gpuMs = 3.5;
    renderer->planetsShown = 5;
    resetCount<&Functions::BindFramebuffer>();
    // Zero width, zero height and a negative width are tried in turn. The counters run over all
    // three, so a single bind or draw is enough to fail.
    for (const auto& [width, height] : { std::pair { 0, 480 }, std::pair { 640, 0 }, std::pair { -4, 48 } })
        renderer->render (view, width, height, context.framebuffer(), {}, {});
    EXPECT_EQ (callCount<&Functions::BindFramebuffer>(), 0);
    EXPECT_EQ (callCount<&Functions::DrawElements>(), 0);
    EXPECT_EQ (renderer->gpuMs, 3.5);
    EXPECT_EQ (renderer->planetsShown, 5);
    EXPECT_EQ (renderer->gpuObjects().main.width, 0) << "no targets were made";

    // Each row: the scale and frame size, then the main and the mirror targets' sizes.
    struct Row
    {
        float scale;
        int width, height;
        int mainWidth, mainHeight, mirrorWidth, mirrorHeight;
    };
    // Sizes are frame size times scale, with 16 as the least for a side: 100 · 0.1 = 10 becomes
    // 16. The mirror takes half of the main size under the same limit, so 32 × 24 gives 16 × 12
    // and then 16 × 16.
    const Row rows[] = {
        { 0.1f, 100, 50, 16, 16, 16, 16 },
        { 1.0f, 64, 48, 64, 48, 32, 24 },
        { 0.5f, 64, 48, 32, 24, 16, 16 },
        { 1.5f, 64, 48, 96, 72, 48, 36 },
    };
    for (const Row& row : rows)
    {
        // The same renderer is used for all rows, so its targets have to follow a change of scale
        // from one frame to the next.
        renderer->settings.scale = row.scale;
        renderer->render (view, row.width, row.height, context.framebuffer(), {}, {});
        const auto& gpu = renderer->gpuObjects();
        EXPECT_EQ (gpu.main.width, row.mainWidth) << row.scale;
        EXPECT_EQ (gpu.main.height, row.mainHeight) << row.scale;
        EXPECT_EQ (gpu.mirror.width, row.mirrorWidth) << row.scale;
        EXPECT_EQ (gpu.mirror.height, row.mirrorHeight) << row.scale;
        // Asks GL for the texture's width, so the renderer's own record is compared with what was
        // really allocated.
        EXPECT_EQ (textureFacts (context.functions(), gpu.main.albedo.get()).width, row.mainWidth);
    }
    EXPECT_TRUE (renderer->problems.empty()) << renderer->problems;
    renderer->release();
}

TEST_F (GBufferFrame, GlErrorsAreReadInTheFirstTwoFullFramesOnly)
{
    Scene scene;
    scene.materials = { material() };
    addDraw (scene, addMesh (scene, { quad (0) }));
    Functions gl = context.functions();
    // Counted on the renderer's table. Checks that ask for errors through another table would not
    // appear in these numbers.
    countCalls<&Functions::GetError> (gl);
    auto renderer = makeRenderer (gl);
    ASSERT_TRUE (renderer->upload (scene, sources)) << renderer->problems;

    // Each full frame reads errors at its checks while the countdown runs.
    std::vector<long> reads;
    for (int frame = 0; frame < 4; ++frame)
    {
        // Each frame is counted by itself, which lets the end of the countdown show as a drop from
        // the same count to 0 in the third frame.
        resetCount<&Functions::GetError>();
        renderer->render (view, frameWidth, frameHeight, context.framebuffer(), {}, {});
        reads.push_back (callCount<&Functions::GetError>());
    }
    EXPECT_GE (reads[0], 7) << "before, shadow, mirror, gbuffer, lights, ambient, main view";
    EXPECT_EQ (reads[1], reads[0]);
    EXPECT_EQ (reads[2], 0);
    EXPECT_EQ (reads[3], 0);
    EXPECT_FALSE (gle::glCheckActive());

    // The test's hook starts the count again; a pending error is then logged at its place.
    gle::resetGlCheckCountdown();
    // 0x1234 is not a texture target, so GL records an invalid enum, 0x500. The error stays
    // pending until it is read, which happens at the frame's first check. Reading clears it, so
    // exactly one line is expected.
    gl.BindTexture (0x1234, 0);
    renderer->render (view, frameWidth, frameHeight, context.framebuffer(), {}, {});
    EXPECT_EQ (glErrorLines(), (std::vector<std::string> { "GL error 0x500 at before\n" }));
    renderer->release();
}

TEST_F (GBufferFrame, APictureOfTheGBufferOfATexturedBoxOnAFloor)
{
    constexpr int width = 160;
    constexpr int height = 90;
    // The fixture opened the context at 64 × 48, so it has to grow before a frame of this size is
    // drawn.
    ASSERT_TRUE (context.resize (width, height)) << context.lastError();

    // A checked box of 1 m standing on a striped floor, seen from above and to the right.
    Scene scene;
    scene.textures.push_back (texture8 (8, 8, [] (int x, int y) {
        return (x + y) % 2 == 0 ? std::array<std::uint8_t, 4> { 230, 160, 40, 255 } : std::array<std::uint8_t, 4> { 60, 90, 200, 255 };
    }));
    scene.textures.push_back (texture8 (16, 16, [] (int x, int) {
        return x % 4 < 2 ? std::array<std::uint8_t, 4> { 200, 200, 200, 255 } : std::array<std::uint8_t, 4> { 120, 120, 120, 255 };
    }));
    Scene::Material checked = material();
    checked.baseTexture.image = 0;
    Scene::Material striped = material();
    striped.baseTexture.image = 1;
    // The texture repeats three times along both axes of the floor.
    striped.baseTexture.scale = { 3, 3 };
    scene.materials = { checked, striped };
    // The floor quad lies in y = 0, facing up: its y axis goes to -z, its z axis to +y.
    lumivex::Matrix flat = lumivex::identityMatrix();
    // Elements 4 to 6 are the second column, the image of the y axis, and 8 to 10 the third, the
    // image of z. The identity's ones at 5 and 10 have to be cleared as well.
    flat[5] = 0;
    flat[6] = -1;
    flat[9] = 1;
    flat[10] = 0;
    addDraw (scene, addMesh (scene, { quad (1, 2.0f) }), flat);
    // The turn is applied first and the lift second. Raising the box by half its height puts its
    // base at y = 0, on the floor, and its top at y = 1.
    addDraw (scene, addMesh (scene, { box (0) }), lumivex::multiply (lumivex::translation ({ 0, 0.5f, 0 }), rotationY (0.3f)));

    view.eye = { 2.4f, 1.8f, 2.4f };
    // The direction leads from the eye to (0, 0.4, 0), a little below the middle of the box. It is
    // not of unit length.
    view.dir = { -2.4f, -1.4f, -2.4f };
    auto renderer = makeRenderer (context.functions());
    ASSERT_TRUE (renderer->upload (scene, sources)) << renderer->problems;
    renderer->render (view, width, height, context.framebuffer(), {}, {});
    const auto& gl = context.functions();
    const auto& targets = renderer->gpuObjects().main;
    const auto albedo = readTexture8 (gl, targets.albedo.get(), width, height);
    const auto normal = readTextureFloat (gl, targets.normal.get(), width, height);

    // Albedo on the left, the normals (n / 2 + 1/2) on the right, rows from the top.
    verdell::tools::PngImage picture;
    picture.width = width * 2;
    picture.height = height;
    picture.channels = 3;
    // The read-back starts at the bottom row and the picture at the top one, so the rows are taken
    // from the last to the first. One picture row is 160 albedo pixels followed by 160 normals.
    for (int y = height - 1; y >= 0; --y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto a = pixel8 (albedo, width, { x, y });
            picture.pixels8.insert (picture.pixels8.end(), { std::uint8_t (a[0]), std::uint8_t (a[1]), std::uint8_t (a[2]) });
        }
        for (int x = 0; x < width; ++x)
        {
            const auto n = pixelFloat (normal, width, { x, y });
            // A cleared normal is all zeros, which the mapping would turn into mid grey, 128. It
            // is painted black so that the background differs from real surfaces.
            const bool empty = n[0] == 0 && n[1] == 0 && n[2] == 0;
            for (int c = 0; c < 3; ++c)
                picture.pixels8.push_back (empty ? 0 : static_cast<std::uint8_t> (std::lround ((n[static_cast<std::size_t> (c)] * 0.5f + 0.5f) * 255)));
        }
    }
    std::string error;
    const std::string path = pictureFolder() + "/gbuffer_box_on_floor.png";
    // Written before the checks on the normals, so a failure there still leaves a picture to look
    // at.
    ASSERT_TRUE (verdell::tools::writePng (picture, path, error)) << error;

    // The floor faces up; the box shows its top and two sides, three normals apart; the
    // sky above the floor is empty.
    const auto normalAt = [&] (Vec3 p) { return pixelFloat (normal, width, pixelOf (*renderer, p)); };
    const auto floor = normalAt ({ -1.5f, 0, 1.5f });
    EXPECT_NEAR (floor[1], 1.0f, 1e-3f);
    const auto top = normalAt ({ 0, 1, 0 });
    EXPECT_NEAR (top[1], 1.0f, 1e-3f);
    const auto boxFrame = rotationY (0.3f);
    // The middle of the box's +x side, taken through the box's own transform. Turned by 0.3 about
    // y its normal is (cos, 0, -sin) = (0.955, 0, -0.296); the +z side gives (0.296, 0, 0.955).
    const auto sideA = normalAt (lumivex::transformPoint (lumivex::multiply (lumivex::translation ({ 0, 0.5f, 0 }), boxFrame), { 0.5f, 0, 0 }));
    const auto sideB = normalAt (lumivex::transformPoint (lumivex::multiply (lumivex::translation ({ 0, 0.5f, 0 }), boxFrame), { 0, 0, 0.5f }));
    EXPECT_NEAR (sideA[0], std::cos (0.3f), 1e-3f);
    EXPECT_NEAR (sideA[2], -std::sin (0.3f), 1e-3f);
    EXPECT_NEAR (sideB[0], std::sin (0.3f), 1e-3f);
    EXPECT_NEAR (sideB[2], std::cos (0.3f), 1e-3f);
    // Height - 2 is the second row from the top, since rows count from the bottom here.
    EXPECT_EQ (pixel8 (albedo, width, { width / 2, height - 2 }), (std::array<int, 4> { 0, 0, 0, 0 })) << "nothing drawn up there";

    // The box's top is checked in two colours; the floor is striped in two greys.
    std::set<std::array<int, 4>> topColours;
    const auto topCentre = pixelOf (*renderer, { 0, 1, 0 });
    // Thirteen pixels across the middle of the top are gathered in a set, so equal colours count
    // once and two entries prove that the pattern is there.
    for (int dx = -6; dx <= 6; ++dx)
        topColours.insert (pixel8 (albedo, width, { topCentre.first + dx, topCentre.second }));
    EXPECT_GE (topColours.size(), 2u);
    EXPECT_TRUE (glErrorLines().empty()) << glErrorLines().front();
    renderer->release();
}
