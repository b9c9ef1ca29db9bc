// The upload against a real GL context: the batches it reports for fixture scenes, the
// textures it makes (all at upload, in their formats), the tone-mapping table's texel
// rule, and a release that leaves no GL object behind.

#include "lumivex/Renderer.h"
#include "lumivex/gl/GlCheck.h"
#include "tests/lumivex/GlReadBack.h"
#include "tests/lumivex/SceneFixtures.h"
#include "tests/support/GlObjectTracker.h"
#include "tests/support/ViewSources.h"
#include "tools/png/PngWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <memory>

using lumivex::Renderer;
using lumivex::Scene;
using namespace verdell::test;

namespace
{
// Runs Renderer uploads on a headless GL context and judges them from outside: by the log lines,
// the problems text, the GL objects made and the texels read back. Each test fills a scene,
// adjusts the fixture's sources or the renderer's settings, and only then uploads, since the
// upload reads them. Frames come after a successful upload, and release comes last, while the
// context is still alive. The log callback gathers its lines in the fixture, where the tests
// search them.
class SceneUpload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test uploads without a
        // context.
        ASSERT_TRUE (context.open (64, 48)) << context.lastError();
        // The countdown lives outside the fixture, so it is reset before and after each test to
        // keep one test's count from reaching the next.
        gle::resetGlCheckCountdown();
        sources = viewSources();
    }

    void TearDown() override { gle::resetGlCheckCountdown(); }

    // A renderer on `table` with small shadow maps whose log goes to `lines`.
    std::unique_ptr<Renderer> makeRenderer (const gle::Functions& table)
    {
        auto renderer = std::make_unique<Renderer> (table);
        renderer->settings.roomMapSize = 256;
        renderer->settings.focusMapSize = 256;
        // The callback holds a pointer to the fixture, so a renderer must not outlive it. The
        // tests keep this rule by holding each renderer in a local variable. Lines arrive with
        // their closing newline, which the comparisons include.
        renderer->log = [this] (const std::string& line) { lines.push_back (line); };
        return renderer;
    }

    // The lines of the log that begin with `prefix`.
    std::vector<std::string> linesStarting (const std::string& prefix) const
    {
        std::vector<std::string> found;
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // rfind a plain prefix test.
        for (const auto& line : lines)
            if (line.rfind (prefix, 0) == 0)
                found.push_back (line);
        return found;
    }

    // Outlives the renderers, which are locals of the test bodies, so their GL calls still find a
    // context when they are released.
    verdell::tools::HeadlessGl context;
    Renderer::Sources sources;
    std::vector<std::string> lines;
};

// Uses EXPECT because a fatal assertion needs a function returning void. After a failed encoding
// the caller still gets whatever bytes were written, and the test is already marked as failed.
std::vector<std::uint8_t> pngBytes (const verdell::tools::PngImage& image)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE (verdell::tools::encodePng (image, bytes, error)) << error;
    return bytes;
}
} // namespace

// Uploads the same four draws under three sets of classes and devices and compares the whole log
// line. In the second row draws 0, 1 and 3 share material 0 and the box adds material 1, giving 2
// opaque batches, while the blended quad gives 1 glass batch. In the third row draw 1 moves and
// draw 3 is kept apart, so only draws 0 and 2 remain, for 1 opaque and 1 glass batch.
TEST_F (SceneUpload, ReportsItsBatchesForFixtureScenes)
{
    struct Row
    {
        const char* name;
        // One class per draw: 0 is still, 1 is moving and 2 is left out. An empty list leaves all
        // the draws still.
        std::vector<std::uint8_t> classes;
        std::vector<std::int32_t> devices;
        const char* line;
    };
    // Draws: a quad of material 0, a box of materials 0 and 1, a quad of material 2
    // (blended, not transmissive), a quad of material 0 again.
    const Row rows[] = {
        { "every draw left out", { 2, 2, 2, 2 }, { 0, 0, 0, 0 },
          "batches: 0 opaque, 0 glass, 0 moving draws, 4 draws left out, 0 still draws kept apart\n" },
        { "all still: a blended material goes to glass", {}, { 0, 0, 0, 0 },
          "batches: 2 opaque, 1 glass, 0 moving draws, 0 draws left out, 0 still draws kept apart\n" },
        { "a still draw of device 1 is kept apart, a moving one is moving", { 0, 1, 0, 0 }, { 0, 0, 0, 1 },
          "batches: 1 opaque, 1 glass, 1 moving draws, 0 draws left out, 1 still draws kept apart\n" },
    };
    for (const Row& row : rows)
    {
        Scene scene;
        scene.materials = { material(), material(), material() };
        scene.materials[2].alphaMode = 2;
        Scene::Primitive boxOf1 = box (1);
        const auto quadMesh = addMesh (scene, { quad (0) });
        const auto boxMesh = addMesh (scene, { box (0), boxOf1 });
        const auto blendedMesh = addMesh (scene, { quad (2) });
        const std::int32_t meshes[] { quadMesh, boxMesh, blendedMesh, quadMesh };
        for (std::size_t d = 0; d < 4; ++d)
            addDraw (scene, meshes[d], lumivex::identityMatrix(), row.devices[d]);

        // The rows share one log. Without this the second row would find two batch lines and fail
        // the count below.
        lines.clear();
        auto renderer = makeRenderer (context.functions());
        // Must be set before the upload, which sorts the draws into batches and reports them.
        renderer->drawClasses = row.classes;
        ASSERT_TRUE (renderer->upload (scene, sources)) << renderer->problems;
        const auto batchLines = linesStarting ("batches:");
        // Fatal, because the next check indexes the first line.
        ASSERT_EQ (batchLines.size(), 1u) << row.name;
        EXPECT_EQ (batchLines[0], row.line) << row.name;
        renderer->release();
    }
}

// Gives each texture a different use and checks that the use decides whether it is made, in which
// colour space and in which format. Afterwards it checks the fixed objects of the upload and the
// targets of one frame.
TEST_F (SceneUpload, MakesEveryTextureAFrameBindsInItsFormat)
{
    // Textures: 0 base, 1 metal-roughness, 2 normal, 3 emission, 4 a planet map, 5 the sky
    // (floats), 6 only on a material of a left-out draw, 7 cut short.
    Scene scene;
    const auto grey = [] (int, int) { return std::array<std::uint8_t, 4> { 90, 120, 150, 255 }; };
    for (int i = 0; i < 8; ++i)
        scene.textures.push_back (texture8 (4, 4, grey));
    scene.textures[5].isFloat = true;
    // A float image carries its data in floatPixels alone: 4 by 4 pixels of four channels make 64
    // floats.
    scene.textures[5].pixels.clear();
    scene.textures[5].floatPixels.assign (4 * 4 * 4, 0.5f);
    // Leaves 63 bytes where a 4 by 4 RGBA8 image needs 64, so the size check is tested at its very
    // edge.
    scene.textures[7].pixels.resize (4 * 4 * 4 - 1);
    scene.skyImage = 5;
    scene.planets.push_back ({});
    scene.planets[0].image = 4;

    Scene::Material textured = material();
    textured.baseTexture.image = 0;
    textured.metalRoughTexture.image = 1;
    textured.normalTexture.image = 2;
    textured.emissiveTexture.image = 3;
    Scene::Material unused = material();
    unused.baseTexture.image = 6;
    Scene::Material shortened = material();
    shortened.baseTexture.image = 7;
    scene.materials = { textured, unused, shortened };
    addDraw (scene, addMesh (scene, { quad (0) }));
    addDraw (scene, addMesh (scene, { quad (1) }));
    addDraw (scene, addMesh (scene, { quad (2) }));

    auto renderer = makeRenderer (context.functions());
    // Class 2 falls on the second draw, the only user of material 1 and so of texture 6.
    renderer->drawClasses = { 0, 2, 0 };
    ASSERT_TRUE (renderer->upload (scene, sources)) << renderer->problems;
    const auto& gpu = renderer->gpuObjects();
    const auto& gl = context.functions();
    // Fatal, because the anisotropy of 8 expected of each texture below depends on it.
    ASSERT_TRUE (gpu.anisotropic) << "llvmpipe offers anisotropic filtering";

    struct Expected
    {
        std::int32_t image;
        gle::ColourSpace space;
        int internalFormat;
    };
    // Colours meant for the eye (base, emission, planet map) are stored as sRGB, so sampling turns
    // them into linear light. Metal-roughness and normals are plain data that such a conversion
    // would distort, and the float sky is already linear.
    const Expected made[] = {
        { 0, gle::ColourSpace::srgb, static_cast<int> (gle::SRGB8_ALPHA8) },
        { 1, gle::ColourSpace::linear, static_cast<int> (gle::RGBA8) },
        { 2, gle::ColourSpace::linear, static_cast<int> (gle::RGBA8) },
        { 3, gle::ColourSpace::srgb, static_cast<int> (gle::SRGB8_ALPHA8) },
        { 4, gle::ColourSpace::srgb, static_cast<int> (gle::SRGB8_ALPHA8) },
        { 5, gle::ColourSpace::linear, static_cast<int> (gle::RGBA16F) },
    };
    for (const Expected& e : made)
    {
        // Textures are looked up by image and colour space together, and 0 means that none was
        // made for that pair.
        const gle::GLuint texture = gpu.textures.find (e.image, e.space);
        ASSERT_NE (texture, 0u) << "texture " << e.image << " was made at upload";
        const TextureFacts facts = textureFacts (gl, texture);
        EXPECT_EQ (facts.internalFormat, e.internalFormat) << e.image;
        EXPECT_EQ (facts.width, 4) << e.image;
        EXPECT_EQ (facts.minFilter, static_cast<int> (gle::LINEAR_MIPMAP_LINEAR)) << e.image;
        EXPECT_EQ (facts.magFilter, static_cast<int> (gle::LINEAR)) << e.image;
        EXPECT_EQ (facts.wrapS, static_cast<int> (gle::REPEAT)) << e.image;
        EXPECT_EQ (facts.anisotropy, 8.0f) << e.image;
    }
    // The sky is the same GL object as the one in the table, not a second copy, and the planet map
    // below follows the same rule.
    EXPECT_EQ (gpu.sky, gpu.textures.find (5, gle::ColourSpace::linear));
    EXPECT_EQ (textureFacts (gl, gpu.sky).wrapT, static_cast<int> (gle::CLAMP_TO_EDGE)) << "the sky does not wrap over the poles";
    ASSERT_EQ (gpu.planetMaps.size(), 1u);
    EXPECT_EQ (gpu.planetMaps[0], gpu.textures.find (4, gle::ColourSpace::srgb));
    EXPECT_EQ (gpu.textures.find (0, gle::ColourSpace::linear), 0u) << "made only in the space it is used in";
    EXPECT_EQ (gpu.textures.find (6, gle::ColourSpace::srgb), 0u) << "no frame binds a left-out draw's material";
    EXPECT_EQ (gpu.textures.find (7, gle::ColourSpace::srgb), 0u) << "a short pixel buffer is never read";

    const TextureFacts table = textureFacts (gl, gpu.toneMap.get(), gle::TEXTURE_3D);
    EXPECT_EQ (table.internalFormat, static_cast<int> (gle::RGBA16F));
    // 64 cubed is 262144, exactly the number of pixels in a 512 by 512 image, so each pixel of the
    // table image fills one texel.
    EXPECT_EQ (table.width * table.height * table.depth, 64 * 64 * 64);
    const TextureFacts roomMap = textureFacts (gl, gpu.roomMap.texture.get());
    EXPECT_EQ (roomMap.internalFormat, static_cast<int> (gle::DEPTH_COMPONENT32F));
    // This is the roomMapSize that makeRenderer sets.
    EXPECT_EQ (roomMap.width, 256);
    EXPECT_EQ (roomMap.compareMode, static_cast<int> (gle::COMPARE_REF_TO_TEXTURE));
    EXPECT_EQ (gpu.lampSphere.vertexCount, 960);
    EXPECT_EQ (gpu.lampCone.vertexCount, 144);
    EXPECT_EQ (gpu.puck.indexCount, 216);
    EXPECT_TRUE (gpu.timer.enabled()) << "llvmpipe has timer queries";

    // The frame's targets, once a frame has made them.
    renderer->render ({}, 64, 48, context.framebuffer(), {}, {});
    const auto& targets = gpu.main;
    const std::pair<gle::GLuint, gle::GLenum> formats[] = {
        { targets.albedo.get(), gle::RGBA8 }, { targets.normal.get(), gle::RGBA16F }, { targets.coat.get(), gle::RGBA8 },
        { targets.hdr.get(), gle::RGBA16F }, { targets.depth.get(), gle::DEPTH_COMPONENT32F },
    };
    for (const auto& [texture, format] : formats)
        EXPECT_EQ (textureFacts (gl, texture).internalFormat, static_cast<int> (format));
    EXPECT_EQ (textureFacts (gl, targets.hdr.get()).minFilter, static_cast<int> (gle::LINEAR));
    EXPECT_EQ (textureFacts (gl, targets.normal.get()).minFilter, static_cast<int> (gle::NEAREST));
    EXPECT_EQ (gl.GetError(), 0u);
    EXPECT_TRUE (renderer->problems.empty()) << renderer->problems;
    renderer->release();
}

// Uploads a table image whose pixels encode their own position, reads the 3D texture back and
// compares each texel with the pixel the rule assigns to it. A swapped axis, a flipped row or an
// offset of one pixel therefore shows up as a wrong value.
TEST_F (SceneUpload, TheToneMappingTableFollowsTheTexelRule)
{
    // Each pixel says where it is: red its column, green its row from the top, blue a
    // second code of the column.
    verdell::tools::PngImage image;
    image.width = 512;
    image.height = 512;
    image.channels = 4;
    // The largest codes, 511 · 128 = 65408 and 1000 + 511 · 100 = 52100, fit in 16 bits.
    // Neighbouring columns differ by 128 / 65535, about 0.002, over three times the tolerance used
    // below.
    for (int row = 0; row < 512; ++row)
        for (int column = 0; column < 512; ++column)
            image.pixels16.insert (image.pixels16.end(), { static_cast<std::uint16_t> (column * 128), static_cast<std::uint16_t> (row * 128),
                                                           static_cast<std::uint16_t> (1000 + column * 100), 9 });
    sources.toneMapTable = pngBytes (image);

    // An empty scene is enough, since the table comes from the sources.
    const Scene scene;
    auto renderer = makeRenderer (context.functions());
    ASSERT_TRUE (renderer->upload (scene, sources)) << renderer->problems;
    const auto& gl = context.functions();
    std::vector<float> texels (64 * 64 * 64 * 4);
    gl.BindTexture (gle::TEXTURE_3D, renderer->gpuObjects().toneMap.get());
    gl.GetTexImage (gle::TEXTURE_3D, 0, gle::RGBA, gle::FLOAT, texels.data());
    gl.BindTexture (gle::TEXTURE_3D, 0);

    // Texel (r, g, b) is pixel column 64·(b mod 8) + r of row 511 − 64·(b / 8) − g.
    int wrong = 0;
    for (int b = 0; b < 64; ++b)
        for (int g = 0; g < 64; ++g)
            for (int r = 0; r < 64; ++r)
            {
                // For example, r = 5, g = 2, b = 9 lies in tile column 1 and tile row 1, so it is
                // pixel column 64 + 5 = 69 of row 511 − 64 − 2 = 445.
                const int column = 64 * (b % 8) + r;
                const int row = 511 - 64 * (b / 8) - g;
                // GetTexImage returns red running fastest, then green, then blue, with four floats
                // to a texel.
                const float* t = &texels[static_cast<std::size_t> (((b * 64 + g) * 64 + r) * 4)];
                // Alpha is expected to be 1 although the image stores 9, so the upload must not
                // carry the image's alpha over.
                const float expected[4] { static_cast<float> (column * 128) / 65535.0f, static_cast<float> (row * 128) / 65535.0f, static_cast<float> (1000 + column * 100) / 65535.0f, 1.0f };
                // Half floats just below 1 are about 0.0005 apart, so 6e-4 allows for their
                // rounding but not for a neighbouring pixel. All mismatches are counted, but only
                // the first five are printed.
                for (int c = 0; c < 4; ++c)
                    if (std::abs (t[c] - expected[c]) > 6e-4f && ++wrong <= 5)
                        ADD_FAILURE() << "texel " << r << " " << g << " " << b << " channel " << c << ": " << t[c] << " not " << expected[c];
            }
    EXPECT_EQ (wrong, 0);
    renderer->release();
}

// Tries an image one row short, no bytes at all, and the first four bytes of a PNG signature. All
// three must fail with the same message.
TEST_F (SceneUpload, ATableNotOf512By512FailsTheUpload)
{
    verdell::tools::PngImage image;
    image.width = 512;
    image.height = 511;
    // The data matches the declared 511 rows, so it is the height that rules this table out and
    // not a damaged file.
    image.pixels16.assign (512 * 511 * 4, 30000);
    const std::vector<std::vector<std::uint8_t>> tables { pngBytes (image), {}, { 0x89, 'P', 'N', 'G' } };
    for (const auto& table : tables)
    {
        sources.toneMapTable = table;
        sources.source = "the fixture set";
        const Scene scene;
        auto renderer = makeRenderer (context.functions());
        EXPECT_FALSE (renderer->upload (scene, sources));
        // The message names the place given in sources.source. Comparing the whole text also shows
        // that nothing else was reported.
        EXPECT_EQ (renderer->problems, "no tone-mapping table at the fixture set (run live/tools/prepare.py)\n");
        renderer->release();
    }
}

// Makes the renderer create as many kinds of GL object as it can, through a tracked function
// table, and then expects none alive after release. The second half repeats this for an upload
// that fails.
TEST_F (SceneUpload, ReleaseDeletesEveryObjectTheUploadAndTheFramesMade)
{
    Scene scene;
    scene.textures.push_back (texture8 (4, 4, [] (int x, int y) { return std::array<std::uint8_t, 4> { std::uint8_t (x * 60), std::uint8_t (y * 60), 0, 255 }; }));
    scene.materials = { material(), material() };
    scene.materials[0].baseTexture.image = 0;
    scene.materials[1].transmission = 1.0f;
    scene.skyImage = 0;
    const auto mesh = addMesh (scene, { quad (0), box (1) });
    addDraw (scene, mesh);
    addDraw (scene, mesh);
    addDraw (scene, mesh, lumivex::identityMatrix(), 2);
    // Lights that make every cached pass: the room map, a cube and a 2D lamp map, a fine
    // map of an area lamp by the focus box, focus maps, bounce captures, the probe grid's
    // volumes and the reflection probe.
    scene.sunOn = true;
    scene.sun.kind = 3;
    scene.sun.direction = { 0, -1, 0.2f };
    scene.sun.power = 2;
    for (const std::int32_t kind : { 0, 1, 2 })
    {
        Scene::Lamp lamp;
        lamp.kind = kind;
        lamp.position = { 0.5f * static_cast<float> (kind), 1.5f, 0.5f };
        lamp.direction = { 0, -1, 0 };
        // The three axes are perpendicular, and right × up gives the direction, here straight
        // down.
        lamp.right = { 1, 0, 0 };
        lamp.up = { 0, 0, 1 };
        lamp.sizeX = lamp.sizeY = 0.2f;
        lamp.power = 200;
        scene.lamps.push_back (lamp);
    }
    // Neither addMesh nor addDraw grows the bounds, so without these lines the box would stay
    // inverted at its defaults.
    scene.boundsMin = { -1, -1, -1 };
    scene.boundsMax = { 1, 1, 1 };
    // And what the forward and post passes make: the keep-under copy under a planet in view,
    // the springs' table, the streamed outline, the bloom chain and the FXAA target.
    Scene::Planet planet;
    planet.centre = { 0, 1.7f, -50 };
    planet.radius = 5;
    scene.planets = { planet };

    // The tracker is given this copy of the function table. The renderer must be built on it
    // afterwards, so that its GL calls pass through the tracker.
    gle::Functions gl = context.functions();
    trackObjects (gl);
    auto renderer = makeRenderer (gl);
    // Makes the first draw still and the second moving, although both place the same mesh, so both
    // paths have work.
    renderer->drawClasses = { 0, 1 };
    renderer->settings.env = true;
    renderer->settings.envFaceSize = 16;
    renderer->settings.focus = true;
    renderer->settings.focusLo = { -0.5f, 0, -0.5f };
    renderer->settings.focusHi = { 0.5f, 1, 0.5f };
    renderer->settings.fxaa = true;
    renderer->springs.lanes = { { { -0.3f, 0.5f, 0 }, { 0.3f, 0.5f, 0 } } };
    ASSERT_TRUE (renderer->upload (scene, sources)) << renderer->problems;
    renderer->showDevice (1);
    const std::vector<Renderer::Marker> markers { { .position = { 0, 0, -1 }, .color = { 1, 0, 0 }, .radius = 0.1f, .height = 0.1f } };
    const std::vector<lumivex::Vec3> outline { { 0, 0, -1 }, { 1, 0, -1 } };
    renderer->render ({}, 64, 48, context.framebuffer(), markers, outline);
    // A target of the first frame that is replaced here without being deleted would still be
    // listed as alive after the release.
    renderer->settings.scale = 0.5f; // remakes the targets
    renderer->render ({}, 64, 48, context.framebuffer(), markers, outline);
    renderer->render ({}, 64, 48, context.framebuffer(), {}, {});
    EXPECT_EQ (renderer->planetsShown, 1);
    EXPECT_TRUE (renderer->gpuObjects().keepUnder.texture);
    EXPECT_TRUE (renderer->gpuObjects().springTable);
    // Shows that the tracker really saw the objects; otherwise the empty list after release would
    // prove nothing.
    EXPECT_GT (objectsMade(), 40u);
    EXPECT_FALSE (aliveObjects().empty());
    // Compares whole lines, so the texts searched for must include the closing newline.
    const auto logged = [&] (const std::string& line) { return std::find (lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE (logged ("lamp shadows: 3\n")) << "a cube, a 2D map and a fine map";
    EXPECT_TRUE (logged ("reflection probe: 16 px a face at 0.000 0.000 0.000\n"));

    renderer->release();
    // The list is text, so a failure prints which objects are left.
    EXPECT_EQ (aliveObjects(), "");
    EXPECT_EQ (context.functions().GetError(), 0u);

    // A failed upload's objects go too.
    sources.toneMapTable.clear();
    trackObjects (gl);
    auto failed = makeRenderer (gl);
    EXPECT_FALSE (failed->upload (scene, sources));
    // Shows that the upload had already made objects before it failed, so the release that follows
    // has something to delete.
    EXPECT_FALSE (aliveObjects().empty());
    failed->release();
    EXPECT_EQ (aliveObjects(), "");
}
