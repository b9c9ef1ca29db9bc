// Lit frames of small fixture rooms: suns and lamps on a floor against a CPU evaluation of
// the shading model, shadows of a box under the sun and under shadowed lamps, a spot's
// hard edge, the deck mirror's height, which cached passes a change retakes, the log lines
// of the cached passes, and pictures of a lit box on a floor.

#include "lumivex/MatrixMath.h"
#include "lumivex/Renderer.h"
#include "lumivex/gl/GlCheck.h"
#include "tests/lumivex/GlReadBack.h"
#include "tests/lumivex/SceneFixtures.h"
#include "tests/support/ViewSources.h"
#include "tools/png/PngWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

using lumivex::Renderer;
using lumivex::Scene;
using lumivex::Vec3;
using namespace verdell::test;

namespace
{
constexpr float pi = 3.14159265f;

Vec3 sub (Vec3 a, Vec3 b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
float dot (Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Divides by the length, so the vector must not be zero.
Vec3 unit (Vec3 v)
{
    const float l = std::sqrt (dot (v, v));
    return { v.x / l, v.y / l, v.z / l };
}

// The shading model's brdf × n·l for a surface without coat, specular on.
Vec3 brdf (Vec3 n, Vec3 v, Vec3 l, Vec3 albedo, float metal, float rough, float widen = 0)
{
    // A light at or below the surface's horizon gives black, which also keeps the later divisions
    // away from nl = 0.
    const float nl = dot (n, l);
    if (nl <= 0)
        return {};
    const float nv = std::max (dot (n, v), 1e-4f);
    const Vec3 h = unit ({ l.x + v.x, l.y + v.y, l.z + v.z });
    const float nh = std::max (dot (n, h), 0.0f);
    const float vh = std::max (dot (v, h), 0.0f);
    // The lobe's width is the squared roughness: 0.5 gives 0.25. The floor of 0.002 keeps a
    // mirror-smooth surface from dividing by nearly zero.
    const float a = std::max (rough * rough, 0.002f);
    // `widen` spreads the highlight for a light that has a size. The factor (a / aw)² below dims
    // the peak in exchange: a = 0.25 widened by 0.25 gives aw = 0.5 and a factor of 0.25. With
    // `widen` 0 and roughness up to 1 the factor is 1.
    const float aw = std::clamp (a + widen, 0.002f, 1.0f);
    const float a2 = aw * aw;
    const float dd = nh * nh * (a2 - 1) + 1;
    const float d = a2 / (pi * dd * dd) * (a / aw) * (a / aw);
    // The visibility term already holds the 1 / (4 nl nv) of the microfacet formula, so `channel`
    // multiplies by nl alone and divides by nothing more.
    const float vis = 0.5f / std::max (nl * std::sqrt (nv * nv * (1 - a2) + a2) + nv * std::sqrt (nl * nl * (1 - a2) + a2), 1e-5f);
    const float fw = std::pow (1 - vh, 5.0f);
    const auto channel = [&] (float c) {
        // Reflectance at normal incidence goes from 0.04 for a non-metal to the albedo itself for
        // a metal. At metal = 1 the diffuse part drops out through (1 - metal).
        const float f0 = 0.04f + (c - 0.04f) * metal;
        const float f = f0 + (1 - f0) * fw;
        return ((1 - f) * (1 - metal) * c / pi + f * d * vis) * nl;
    };
    return { channel (albedo.x), channel (albedo.y), channel (albedo.z) };
}

// The floor quad turned to lie in y = `height`, facing up.
lumivex::Matrix floorAt (float height)
{
    // Elements 4 to 6 are where the y axis goes and 8 to 10 where z goes: y turns to -z and z to
    // +y, so a quad facing +z ends up facing up. Element 13 is the shift along y.
    lumivex::Matrix flat = lumivex::identityMatrix();
    flat[5] = 0;
    flat[6] = -1;
    flat[9] = 1;
    flat[10] = 0;
    flat[13] = height;
    return flat;
}

// The tests use kind 0 for a point lamp, 1 for a spot, 2 for an area lamp and 3 for a sun. The
// direction is normalised here, so callers may pass any nonzero vector. Cone and face sizes keep
// their defaults until a test sets them.
Scene::Lamp lamp (std::int32_t kind, Vec3 position, Vec3 direction, float power)
{
    Scene::Lamp l;
    l.kind = kind;
    l.name = "lamp";
    l.position = position;
    l.direction = unit (direction);
    l.power = power;
    return l;
}

// Shared frame for the lighting tests. A test builds a scene, puts setting overrides in `changes`,
// and calls draw(), which makes a new renderer and fills `hdr`; frame() then draws again with the
// same renderer and its caches. pixelOf() and floorPointOf() convert between the world and pixels
// through the current `view`, so the view must not change between drawing and looking up. Pixel
// rows count from the bottom throughout.
class LightingFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (context.open (width, height)) << context.lastError();
        gle::resetGlCheckCountdown();
        sources = viewSources();
        // From (0, 4, 4) along (0, -1, -1) the view's centre line meets the floor at the origin,
        // where room() puts the box.
        view.eye = { 0, 4, 4 };
        view.dir = { 0, -1, -1 };
    }

    void TearDown() override
    {
        // The renderer is null when the context failed to open or the test never drew. It is
        // released here while the context still exists.
        if (renderer)
            renderer->release();
        gle::resetGlCheckCountdown();
    }

    // A floor of 6 m (white, roughness 0.5) with a 1 m box on it, when `withBox`.
    static Scene room (bool withBox)
    {
        // Material 0 is the floor's and 1 the box's; added draws refer to them by index. The box
        // has half size 0.5, so lifting it by 0.5 rests it on the floor, and the bounds' top of 1
        // is its top.
        Scene scene;
        scene.materials = { material ({ 0.8f, 0.8f, 0.8f, 1 }), material ({ 0.6f, 0.3f, 0.2f, 1 }) };
        addDraw (scene, addMesh (scene, { quad (0, 3.0f) }), floorAt (0));
        if (withBox)
            addDraw (scene, addMesh (scene, { box (1) }), lumivex::translation ({ 0, 0.5f, 0 }));
        scene.boundsMin = { -3, 0, -3 };
        scene.boundsMax = { 3, 1, 3 };
        return scene;
    }

    // Sets the scene's single sun, and a second call replaces it. The position is left at zero
    // because a sun is used through its direction and power.
    static void addSun (Scene& scene, Vec3 direction, float power)
    {
        scene.sunOn = true;
        scene.sun = lamp (3, {}, direction, power);
        scene.sun.name = "sun";
    }

    // Uploads `scene` to a renderer with small maps and only direct light, and draws a frame.
    void draw (const Scene& scene)
    {
        // A new renderer each time means that no cached pass survives from an earlier draw().
        // `lines` is not cleared here, so a test that counts log lines over several draws has to
        // clear it itself.
        if (renderer)
            renderer->release();
        renderer = std::make_unique<Renderer> (context.functions());
        renderer->settings.roomMapSize = 512;
        renderer->settings.focusMapSize = 256;
        renderer->settings.envFaceSize = 16;
        // With ambient, bounce and mirror at zero the lit image holds nothing but direct light,
        // which the comparisons with a computed value and the tests for exact black rely on. The
        // cached passes still run and log.
        renderer->settings.ambient = 0;
        renderer->settings.bounce = 0;
        renderer->settings.mirror = 0;
        renderer->log = [this] (const std::string& line) { lines.push_back (line); };
        // Overrides come after the defaults, so that they win, and before the upload, so that
        // whatever the upload builds sees them.
        for (const auto& change : changes)
            change (*renderer);
        ASSERT_TRUE (renderer->upload (scene, sources)) << renderer->problems;
        frame();
    }

    // Draws with the renderer as it stands, so passes it has cached may be reused. The float
    // target is read instead of the framebuffer, which keeps values above 1.
    void frame()
    {
        renderer->render (view, width, height, context.framebuffer(), {}, {});
        hdr = readTextureFloat (context.functions(), renderer->gpuObjects().main.hdr.get(), width, height);
    }

    // Projects a world point to the pixel that holds it. The origin under the default view lands
    // at 0, 0 after the divide by w, hence at pixel 80, 45. There is no bounds check: the point
    // must lie in front of the eye and inside the picture, or hdrAt() would index outside `hdr`.
    std::pair<int, int> pixelOf (Vec3 p) const
    {
        const auto setup = lumivex::makeViewSetup (view, width, height);
        const auto row = [&] (int r) {
            return lumivex::element (setup.viewProj, r, 0) * p.x + lumivex::element (setup.viewProj, r, 1) * p.y
                   + lumivex::element (setup.viewProj, r, 2) * p.z + lumivex::element (setup.viewProj, r, 3);
        };
        const float w = row (3);
        return { static_cast<int> ((row (0) / w * 0.5f + 0.5f) * width), static_cast<int> ((row (1) / w * 0.5f + 0.5f) * height) };
    }

    // The lit image at a pixel, and the floor point its centre sees.
    Vec3 hdrAt (std::pair<int, int> p) const
    {
        // Four floats a pixel, rows from the bottom: pixel 80, 30 starts at (30 * 160 + 80) * 4 =
        // 19520.
        const std::size_t i = (static_cast<std::size_t> (p.second) * width + static_cast<std::size_t> (p.first)) * 4;
        return { hdr[i], hdr[i + 1], hdr[i + 2] };
    }

    Vec3 floorPointOf (std::pair<int, int> p, float floorHeight = 0) const
    {
        // Takes the pixel's centre back into the world at both ends of the depth range and cuts
        // the line between them with the plane y = floorHeight. The half pixel matters because
        // shading happens at the centre, not at the corner. A line parallel to the floor would
        // divide by zero, so the pixel must see the floor.
        const auto setup = lumivex::makeViewSetup (view, width, height);
        const auto unproject = [&] (float z) {
            const float x = (static_cast<float> (p.first) + 0.5f) / width * 2 - 1;
            const float y = (static_cast<float> (p.second) + 0.5f) / height * 2 - 1;
            const auto& m = setup.invViewProj;
            float o[4];
            for (int r = 0; r < 4; ++r)
                o[r] = lumivex::element (m, r, 0) * x + lumivex::element (m, r, 1) * y + lumivex::element (m, r, 2) * z + lumivex::element (m, r, 3);
            return Vec3 { o[0] / o[3], o[1] / o[3], o[2] / o[3] };
        };
        const Vec3 a = unproject (-1), b = unproject (1);
        const float t = (floorHeight - a.y) / (b.y - a.y);
        return { a.x + (b.x - a.x) * t, floorHeight, a.z + (b.z - a.z) * t };
    }

    static float grey (Vec3 c) { return (c.x + c.y + c.z) / 3; }

    int linesStarting (const std::string& start) const
    {
        // rfind with position 0 can match at the very start alone, which makes it a prefix test. A
        // `start` that ends in a newline therefore matches the whole text up to it.
        return static_cast<int> (std::count_if (lines.begin(), lines.end(), [&] (const std::string& l) { return l.rfind (start, 0) == 0; }));
    }

    // A failed write fails the test, but the assertion returns from this function only, and the
    // caller goes on.
    void writePicture (const std::string& name) const
    {
        verdell::tools::PngImage picture;
        picture.width = width;
        picture.height = height;
        picture.channels = 3;
        // The image file wants its top row first while `hdr` starts at the bottom, so y runs
        // downwards.
        for (int y = height - 1; y >= 0; --y)
            for (int x = 0; x < width; ++x)
            {
                const Vec3 c = hdrAt ({ x, y });
                // v / (1 + v) squeezes the open range into 0 to 1, and the power of 1 / 2.2
                // encodes it for display: a value of 1 becomes 0.5, then 0.73, stored as 186.
                for (const float v : { c.x, c.y, c.z })
                    picture.pixels8.push_back (static_cast<std::uint8_t> (std::lround (255 * std::pow (v / (1 + v), 1 / 2.2f))));
            }
        std::string error;
        ASSERT_TRUE (verdell::tools::writePng (picture, pictureFolder() + "/" + name, error)) << error;
    }

    static constexpr int width = 160;
    static constexpr int height = 90;
    // Declared before `renderer`, so it is destroyed after it and the GL objects never outlive
    // their context.
    verdell::tools::HeadlessGl context;
    Renderer::Sources sources;
    lumivex::View view;
    std::vector<std::string> lines;
    // Kept from one draw() to the next within a test, until assigned anew.
    std::vector<std::function<void (Renderer&)>> changes;
    std::unique_ptr<Renderer> renderer;
    std::vector<float> hdr;
};

TEST_F (LightingFrame, SunPointAndSpotOnAFloorAgreeWithTheBrdf)
{
    struct Row
    {
        const char* name;
        bool sun;
        Scene::Lamp light;
    };
    // The expected value below has no cone term, so the checked pixels must lie where the spot
    // shines at full strength. Its 80° cone covers a circle of about 2.1 m radius from a height of
    // 2.5 m.
    Scene::Lamp spot = lamp (1, { 0.4f, 2.5f, 0.3f }, { 0, -1, 0 }, 100);
    spot.spotAngle = 80;
    const Row rows[] = {
        { "sun", true, lamp (3, {}, { 0.3f, -1, 0.2f }, 3) },
        { "point", false, lamp (0, { -0.5f, 2, 0.5f }, { 0, -1, 0 }, 100) },
        { "spot", false, spot },
    };
    for (const Row& row : rows)
    {
        Scene scene = room (false);
        if (row.sun)
            addSun (scene, row.light.direction, row.light.power);
        else
            scene.lamps.push_back (row.light);
        draw (scene);
        const auto& gl = context.functions();
        // The albedo is read back from the renderer's own target, so its 8-bit rounding enters the
        // expected value as well. The floor is grey, so the red channel serves for all three.
        const auto albedo8 = readTexture8 (gl, renderer->gpuObjects().main.albedo.get(), width, height);
        int checked = 0;
        for (const auto& pixel : { std::pair { 80, 30 }, std::pair { 60, 40 }, std::pair { 100, 25 }, std::pair { 75, 50 } })
        {
            const Vec3 p = floorPointOf (pixel);
            const std::size_t i = (static_cast<std::size_t> (pixel.second) * width + static_cast<std::size_t> (pixel.first)) * 4;
            const float a = albedo8[i] / 255.0f;
            const Vec3 v = unit (sub (view.eye, p));
            const Vec3 n { 0, 1, 0 };
            Vec3 expected;
            if (row.sun)
            {
                // The brdf wants the direction towards the light, the reverse of the way the sun
                // shines. A sun has no falloff, so its power multiplies directly.
                const Vec3 l { -row.light.direction.x, -row.light.direction.y, -row.light.direction.z };
                const Vec3 f = brdf (n, v, l, { a, a, a }, 0, 0.5f);
                expected = { f.x * row.light.power, f.y * row.light.power, f.z * row.light.power };
            }
            else
            {
                const Vec3 d = sub (row.light.position, p);
                const float dd = dot (d, d);
                const float dist = std::sqrt (dd);
                const Vec3 f = brdf (n, v, unit (d), { a, a, a }, 0, 0.5f);
                // Power spreads over the full sphere, for the spot too: 100 W give 7.96. The range
                // is the distance at which intensity / d² falls to 0.010471976, here about 27.6 m,
                // and the window `w` brings the light smoothly to zero there. At 2 m the window is
                // still practically 1.
                const float intensity = row.light.power / (4 * pi);
                const float range = std::sqrt (intensity / 0.010471976f);
                const float w = std::clamp (1 - std::pow (dist / range, 4.0f), 0.0f, 1.0f);
                const float k = intensity / dd * w * w;
                expected = { f.x * k, f.y * k, f.z * k };
            }
            const Vec3 got = hdrAt (pixel);
            // The tolerance below is relative, so a nearly black expected value would make the
            // comparison meaningless.
            ASSERT_GT (expected.x, 0.01f) << row.name;
            EXPECT_NEAR (got.x, expected.x, 0.03f * expected.x) << row.name << " at " << pixel.first << "," << pixel.second;
            EXPECT_NEAR (got.z, expected.z, 0.03f * expected.z) << row.name;
            ++checked;
        }
        // Guards against the pixel loop running short and the row passing without its checks.
        EXPECT_EQ (checked, 4);
    }
}

// The area lamp's sample sum of the light stage, and a fine numeric integral over its face.
struct AreaLight
{
    // The direction, `right` and `up` must be unit vectors at right angles, as the face is spanned
    // by `right` and `up` and shines along the direction.
    Scene::Lamp lamp;
    // A flat face sends power / pi straight ahead, and the distance where that fades to the
    // cut-off is extended by the longer side. For 200 W and a 2 m side this is about 78 + 2 = 80
    // m.
    float range() const { return std::sqrt (lamp.power / pi / 0.010471976f) + std::max (lamp.sizeX, lamp.sizeY); }
    float radiance() const { return lamp.power / (pi * lamp.sizeX * lamp.sizeY); }
    float fade (float d) const
    {
        const float w = std::clamp (1 - std::pow (d / range(), 4.0f), 0.0f, 1.0f);
        return w * w;
    }

    // Cuts the face into equal segments along its longer side and treats each as a small lamp at
    // its centre. The brdf is widened by the segment's apparent size, so a few samples do not show
    // up as separate highlights.
    float sampleSum (Vec3 p, Vec3 v, float albedo) const
    {
        const bool alongRight = lamp.sizeX >= lamp.sizeY;
        const Vec3 axis = alongRight ? lamp.right : lamp.up;
        const float length = alongRight ? lamp.sizeX : lamp.sizeY;
        const float centre = std::sqrt (dot (sub (lamp.position, p), sub (lamp.position, p)));
        // More samples the longer the lamp looks from the point: a 2 m lamp gets 4 at a distance
        // of 1 m, and a 0.6 m lamp gets 1 at 5 m. The count stays within 1 to 8.
        const int samples = std::clamp (static_cast<int> (std::ceil (2 * length / std::max (centre, 0.1f))), 1, 8);
        const float segment = lamp.sizeX * lamp.sizeY / static_cast<float> (samples);
        // Radius of the disc with the segment's area: 2 m by 0.1 m in 4 segments gives 0.05 m² and
        // about 0.126 m.
        const float rs = std::sqrt (segment / pi);
        float sum = 0;
        for (int i = 0; i < samples; ++i)
        {
            // Segment centres from -0.5 to 0.5 of the length; 4 samples lie at -0.375, -0.125,
            // 0.125 and 0.375.
            const float t = (static_cast<float> (i) + 0.5f) / static_cast<float> (samples) - 0.5f;
            const Vec3 q { lamp.position.x + axis.x * t * length, lamp.position.y + axis.y * t * length, lamp.position.z + axis.z * t * length };
            const Vec3 l = sub (q, p);
            // The floor on the squared distance stops the sum from blowing up when the point comes
            // close to a segment's centre.
            const float dd = std::max (dot (l, l), segment / 4);
            const float dist = std::sqrt (dd);
            const Vec3 u { l.x / dist, l.y / dist, l.z / dist };
            // Cosine at the lamp's face. Points behind the face get nothing, as it shines to one
            // side only.
            const float cl = -dot (u, lamp.direction);
            if (cl <= 0)
                continue;
            sum += brdf ({ 0, 1, 0 }, v, u, { albedo, albedo, albedo }, 0, 0.5f, rs / (2 * dist)).x * radiance() * segment * cl / dd * fade (dist);
        }
        return sum;
    }

    // Reference that shares no shortcut with sampleSum(): 200 by 200 tiles, each taken at its
    // centre, without widening or a distance floor. The sum is a double because 40,000 small
    // floats added up in a float would lose digits.
    float integral (Vec3 p, Vec3 v, float albedo) const
    {
        constexpr int steps = 200;
        const float da = lamp.sizeX * lamp.sizeY / (steps * steps);
        double sum = 0;
        for (int i = 0; i < steps; ++i)
            for (int j = 0; j < steps; ++j)
            {
                const float s = (static_cast<float> (i) + 0.5f) / steps - 0.5f, t = (static_cast<float> (j) + 0.5f) / steps - 0.5f;
                const Vec3 q { lamp.position.x + lamp.right.x * s * lamp.sizeX + lamp.up.x * t * lamp.sizeY, lamp.position.y + lamp.right.y * s * lamp.sizeX + lamp.up.y * t * lamp.sizeY,
                               lamp.position.z + lamp.right.z * s * lamp.sizeX + lamp.up.z * t * lamp.sizeY };
                const Vec3 l = sub (q, p);
                const float dd = dot (l, l);
                const float dist = std::sqrt (dd);
                const Vec3 u { l.x / dist, l.y / dist, l.z / dist };
                const float cl = -dot (u, lamp.direction);
                if (cl > 0)
                    sum += brdf ({ 0, 1, 0 }, v, u, { albedo, albedo, albedo }, 0, 0.5f).x * radiance() * cl * da / dd * fade (dist);
            }
        return static_cast<float> (sum);
    }
};

TEST_F (LightingFrame, AnAreaLampIsItsSampleSumAndFarAwayTheIntegralOfItsFace)
{
    struct Row
    {
        float height, sizeX, sizeY;
        bool far;
    };
    // The first lamp is a long tube close to the floor that needs up to 5 samples. The second, 5 m
    // up, needs one, and only there is the sum expected to match the integral.
    for (const Row row : { Row { 0.8f, 2.0f, 0.1f, false }, Row { 5.0f, 0.6f, 0.3f, true } })
    {
        Scene scene = room (false);
        Scene::Lamp l = lamp (2, { 0.2f, row.height, 0.3f }, { 0, -1, 0 }, 200);
        l.right = { 1, 0, 0 };
        l.up = { 0, 0, 1 };
        l.sizeX = row.sizeX;
        l.sizeY = row.sizeY;
        scene.lamps.push_back (l);
        draw (scene);
        const AreaLight area { l };
        const auto albedo8 = readTexture8 (context.functions(), renderer->gpuObjects().main.albedo.get(), width, height);
        for (const auto& pixel : { std::pair { 80, 30 }, std::pair { 60, 40 }, std::pair { 100, 25 } })
        {
            const Vec3 p = floorPointOf (pixel);
            const Vec3 v = unit (sub (view.eye, p));
            const float a = albedo8[(static_cast<std::size_t> (pixel.second) * width + static_cast<std::size_t> (pixel.first)) * 4] / 255.0f;
            const float got = hdrAt (pixel).x;
            const float sampled = area.sampleSum (p, v, a);
            ASSERT_GT (sampled, 0.005f);
            EXPECT_NEAR (got, sampled, 0.03f * sampled) << row.height << " at " << pixel.first << "," << pixel.second;
            if (row.far)
            {
                const float integral = area.integral (p, v, a);
                EXPECT_NEAR (got, integral, 0.03f * integral) << "far from the lamp, its samples are its face";
            }
        }
    }
}

TEST_F (LightingFrame, ABoxShadowsTheFloorUnderTheSunAndUnderLampsOfAtLeast150W)
{
    // The sun owns the room map.
    {
        Scene scene = room (true);
        addSun (scene, { 0.3f, -1, 0.2f }, 3);
        draw (scene);
        writePicture ("lit_box_sun.png");
        // The sun shifts the box's top edge by 0.3 in x and 0.2 in z on the way down, so the
        // shadow reaches x = 0.8, z = 0.7. The point at 0.7, 0.6 is inside it yet clear of the
        // box, which ends at 0.5.
        const float shadowed = grey (hdrAt (pixelOf ({ 0.7f, 0, 0.6f })));
        const float lit = grey (hdrAt (pixelOf ({ -1.2f, 0, 1.2f })));
        EXPECT_GT (lit, 0.3f);
        EXPECT_LT (shadowed, 0.1f * lit);
    }
    // Lamps at 150 W or more get maps (a 2D map for the spot, a cube for the point lamp);
    // at 149 W they light the shadow's place too.
    struct Row
    {
        std::int32_t kind;
        float power;
        bool shadowed;
    };
    for (const Row row : { Row { 1, 150, true }, Row { 1, 149, false }, Row { 0, 150, true }, Row { 0, 149, false } })
    {
        Scene scene = room (true);
        // Aimed at (1, 0, 0.75), halfway between the two points compared below, so both get
        // similar light. The ray to (1, 0, 0) passes through the box; the one to (1, 0, 1.5) is
        // already at z = 0.75 when it reaches the box's near side and misses it.
        Scene::Lamp l = lamp (row.kind, { -2, 3, 0 }, { 3, -3, 0.75f }, row.power);
        l.spotAngle = 120;
        scene.lamps.push_back (l);
        lines.clear();
        draw (scene);
        if (row.kind == 0 && row.shadowed)
            writePicture ("lit_box_point_lamp.png");
        EXPECT_EQ (linesStarting (row.shadowed ? "lamp shadows: 1" : "lamp shadows: 0"), 1);
        const float behind = grey (hdrAt (pixelOf ({ 1.0f, 0, 0 })));
        const float beside = grey (hdrAt (pixelOf ({ 1.0f, 0, 1.5f })));
        EXPECT_GT (beside, 0.05f);
        if (row.shadowed)
            EXPECT_LT (behind, 0.2f * beside) << row.kind << " " << row.power;
        else
            EXPECT_GT (behind, 0.6f * beside) << row.kind << " " << row.power;
    }
}

TEST_F (LightingFrame, ASpotWithoutBlendHasAHardEdge)
{
    // Looks almost straight down. The small tilt keeps the view direction from being parallel to
    // the y axis.
    view.eye = { 0, 6, 0.01f };
    view.dir = { 0, -1, -0.001f };
    for (const float blend : { 0.0f, 0.6f })
    {
        Scene scene = room (false);
        Scene::Lamp l = lamp (1, { 0, 2, 0 }, { 0, -1, 0 }, 100);
        l.spotAngle = 60;
        l.spotBlend = blend;
        scene.lamps.push_back (l);
        draw (scene);
        // Along the middle row: the largest fall from one pixel to the next, against the peak.
        const int row = pixelOf ({ 0, 0, 0 }).second;
        float peak = 0, fall = 0;
        // From 2 m up, a 60° cone lights a circle of about 1.15 m radius, so the row crosses the
        // edge twice. The absolute difference counts both the rise and the fall.
        for (int x = 1; x < width; ++x)
        {
            const float a = grey (hdrAt ({ x - 1, row })), b = grey (hdrAt ({ x, row }));
            peak = std::max (peak, a);
            fall = std::max (fall, std::abs (a - b));
        }
        ASSERT_GT (peak, 0.0f);
        if (blend == 0)
            EXPECT_GT (fall, 0.5f * peak) << "a step from lit to dark";
        else
            EXPECT_LT (fall, 0.25f * peak) << "a soft edge";
    }
}

TEST_F (LightingFrame, TheDeckMirrorReflectsOnlyWithinThreeCentimetresOfTheDeck)
{
    // A glowing box hangs above a glossy floor; the floor reflects it when it is the deck.
    for (const float floorHeight : { 0.029f, 0.031f })
    {
        // The two heights lie just on either side of 0.03. No lamp is added, so what reaches the
        // picture comes from the glowing box.
        Scene scene;
        scene.materials = { material ({ 0.5f, 0.5f, 0.5f, 1 }), material ({ 0.1f, 0.1f, 0.1f, 1 }) };
        scene.materials[0].roughness = 0.1f;
        scene.materials[1].emissive = { 1, 0.8f, 0.5f };
        scene.materials[1].emissiveStrength = 40;
        addDraw (scene, addMesh (scene, { quad (0, 3.0f) }), floorAt (floorHeight));
        addDraw (scene, addMesh (scene, { box (1) }), lumivex::translation ({ 0, 0.8f, 0 }));
        scene.boundsMin = { -3, 0, -3 };
        scene.boundsMax = { 3, 1.3f, 3 };
        view.eye = { 0, 1.2f, 3 };
        view.dir = { 0, -0.5f, -1 };

        changes = { [] (Renderer& r) { r.settings.emissive = true; } };
        draw (scene);
        // Both frames come from the same renderer and view, so that the mirror setting is the one
        // thing that can tell them apart. The exact zero expected below depends on this.
        renderer->settings.mirror = 0;
        frame();
        const std::vector<float> without = hdr;
        renderer->settings.mirror = 1;
        frame();
        if (floorHeight < 0.03f)
            writePicture ("deck_mirror.png");
        // Below the box on the floor, in front of it.
        const auto at = pixelOf ({ 0, floorHeight, 1.0f });
        const std::size_t i = (static_cast<std::size_t> (at.second) * width + static_cast<std::size_t> (at.first)) * 4;
        double difference = 0;
        for (std::size_t k = 0; k < hdr.size(); ++k)
            difference += std::abs (hdr[k] - without[k]);
        if (floorHeight < 0.03f)
        {
            EXPECT_GT (hdr[i], without[i] + 0.05f) << "the box's glow in the deck";
            EXPECT_GT (difference, 1.0);
        }
        else
            EXPECT_EQ (difference, 0.0) << "no deck, no mirror";
    }
}

TEST_F (LightingFrame, CachedPassesAreRetakenOnlyByWhatTheyDependOn)
{
    Scene scene = room (true);
    addSun (scene, { 0.3f, -1, 0.2f }, 3);
    scene.lamps.push_back (lamp (0, { -2, 3, 0 }, { 0, -1, 0 }, 200));
    // The small box belongs to device 1, so showDevice() can hide it later. The 200 W lamp is
    // strong enough for a shadow map, which gives that pass something to depend on.
    const auto small = addMesh (scene, { box (1, 0.1f) });
    addDraw (scene, small, lumivex::translation ({ 1.5f, 0.1f, 1.5f }), 1);
    draw (scene);
    EXPECT_EQ (linesStarting ("lamp shadows: "), 1);
    EXPECT_EQ (linesStarting ("bounce: "), 1);
    EXPECT_EQ (linesStarting ("probes 5x2x5 "), 1);

    // Nothing changed: nothing is retaken.
    frame();
    EXPECT_EQ (linesStarting ("lamp shadows: "), 1);
    EXPECT_EQ (linesStarting ("probes "), 1);

    // A palette change retakes the probe grid alone.
    renderer->settings.palette = 2;
    frame();
    EXPECT_EQ (linesStarting ("lamp shadows: "), 1);
    EXPECT_EQ (linesStarting ("bounce: "), 1);
    EXPECT_EQ (linesStarting ("probes "), 2);

    // Showing another device hides the small box that every pass drew: all are retaken,
    // and then showing it again changes nothing more.
    renderer->showDevice (2);
    frame();
    EXPECT_EQ (linesStarting ("lamp shadows: "), 2);
    EXPECT_EQ (linesStarting ("bounce: "), 2);
    EXPECT_EQ (linesStarting ("probes "), 3);
    // One such line stands for the whole change, not one for each pass. The count runs from the
    // start of the test, so the palette change above wrote none.
    EXPECT_EQ (linesStarting ("retake: "), 1);
    renderer->showDevice (2);
    frame();
    EXPECT_EQ (linesStarting ("lamp shadows: "), 2);
    EXPECT_EQ (linesStarting ("retake: "), 1);
}
} // namespace

namespace
{
TEST_F (LightingFrame, TheCachedPassesLogWhatTheyFound)
{
    struct Row
    {
        const char* name;
        std::function<void (Scene&)> build;
        // The strings that end in a newline match the whole line, so a count of 1 cannot pass for
        // 10. The probe strings end in a space, as the rest of that line is not checked.
        const char* lampShadows;
        const char* bounce; // the start of the bounce line, or empty when only its emissive count is known
        const char* probes;
    };
    const auto glowing = [] (Scene& scene) {
        Scene::Material glow = material();
        glow.emissive = { 1, 1, 1 };
        glow.emissiveStrength = 5;
        // The material goes in first, because the quad refers to it by the last index of the list.
        scene.materials.push_back (glow);
        addDraw (scene, addMesh (scene, { quad (static_cast<std::int32_t> (scene.materials.size() - 1), 0.2f) }), lumivex::translation ({ 0.5f, 0.5f, 0.5f }));
    };
    const Row rows[] = {
        { "a glowing patch", glowing, "lamp shadows: 0\n", "bounce: 1 virtual lights (1 emissive)\n", "probes 5x2x5 " },
        { "a 19 W lamp", [] (Scene& s) { s.lamps.push_back (lamp (0, { 0, 2, 0 }, { 0, -1, 0 }, 19)); }, "lamp shadows: 0\n",
          "bounce: 0 virtual lights (0 emissive)\n", "probes 5x2x5 " },
        { "a sun among the lamps", [] (Scene& s) { s.lamps.push_back (lamp (3, { 0, 2, 0 }, { 0, -1, 0 }, 500)); }, "lamp shadows: 0\n",
          "bounce: 0 virtual lights (0 emissive)\n", "probes 5x2x5 " },
        { "two shadowed lamps and the sun",
          [] (Scene& s) {
              s.lamps.push_back (lamp (0, { -2, 3, 0 }, { 0, -1, 0 }, 300));
              s.lamps.push_back (lamp (1, { 2, 3, 0 }, { 0, -1, 0 }, 150));
              addSun (s, { 0.3f, -1, 0.2f }, 3);
          },
          "lamp shadows: 2\n", "", "probes 5x2x5 " },
        { "a room of one metre",
          [] (Scene& s) {
              // Only the bounds change here; the floor and box stay as room() made them. The probe
              // grid is sized from the bounds.
              s.boundsMin = { 0, 0, 0 };
              s.boundsMax = { 1, 1, 1 };
          },
          "lamp shadows: 0\n", "bounce: 0 virtual lights (0 emissive)\n", "probes 2x2x2 " },
        { "a room of 100 m cut to 64 probes",
          [] (Scene& s) {
              // Both 100 m in x and 160 m in z run into the limit of 64 probes an axis, while the
              // height of 1 m still gets 2.
              s.boundsMin = { -50, 0, -80 };
              s.boundsMax = { 50, 1, 80 };
          },
          "lamp shadows: 0\n", "bounce: 0 virtual lights (0 emissive)\n", "probes 64x2x64 " },
    };
    for (const Row& row : rows)
    {
        Scene scene = room (true);
        row.build (scene);
        lines.clear();
        draw (scene);
        EXPECT_EQ (linesStarting (row.lampShadows), 1) << row.name;
        if (*row.bounce != 0)
            EXPECT_EQ (linesStarting (row.bounce), 1) << row.name;
        else
        {
            // The sun and lamps do bounce, but their exact number of virtual lights is left open.
            // What is checked is that no light is emissive and that the count is not 0.
            const auto line = std::find_if (lines.begin(), lines.end(), [] (const std::string& l) { return l.rfind ("bounce: ", 0) == 0; });
            ASSERT_NE (line, lines.end());
            EXPECT_NE (line->find ("(0 emissive)"), std::string::npos) << *line;
            EXPECT_EQ (line->find ("bounce: 0 "), std::string::npos) << *line;
        }
        EXPECT_EQ (linesStarting (row.probes), 1) << row.name;
        EXPECT_EQ (linesStarting ("GL error"), 0) << row.name;
        // A single NaN or infinity in any channel of any pixel fails the row.
        for (const float v : hdr)
            ASSERT_TRUE (std::isfinite (v)) << row.name;
    }
}

TEST_F (LightingFrame, WithAFocusBoxAnyChangeOfHiddenDrawsRetakesTheReflectionProbe)
{
    // A floor, and a moving box of device 1 that no cached pass draws.
    Scene scene = room (false);
    addDraw (scene, addMesh (scene, { box (1, 0.2f) }), lumivex::translation ({ 0, 0.2f, 0 }), 1);
    for (const bool focus : { false, true })
    {
        lines.clear();
        changes = { [focus] (Renderer& r) {
            r.drawClasses = { 0, 1 };
            r.settings.env = true;
            r.settings.envPosition = { 0, 1, 0 };
            r.settings.focus = focus;
            r.settings.focusLo = { -0.5f, 0, -0.5f };
            r.settings.focusHi = { 0.5f, 0.5f, 0.5f };
        } };
        draw (scene);
        EXPECT_EQ (linesStarting ("reflection probe: 16 px a face at 0.000 1.000 0.000\n"), 1);
        renderer->showDevice (1);
        renderer->showDevice (2);
        frame();
        // The line written by draw() is counted too, so 1 means that nothing was retaken and 2
        // that the probe was taken once more.
        EXPECT_EQ (linesStarting ("reflection probe: "), focus ? 2 : 1) << "focus " << focus;
        EXPECT_EQ (linesStarting ("lamp shadows: "), 1) << "the other passes never drew the box";
        EXPECT_EQ (linesStarting ("GL error"), 0);
    }
}
} // namespace

namespace
{
TEST_F (LightingFrame, ASunThatDoesNotOwnTheRoomMapCastsShadowsOnlyThroughItsFocusMap)
{
    // Two suns of equal power: the first owns the room map; the second shadows the floor
    // only inside the focus box, where it has a focus map.
    Scene scene = room (true);
    addSun (scene, { 0.3f, -1, 0.2f }, 3);
    // The second sun is the first mirrored in x, and so are the two points looked at. With the eye
    // at x = 0, both points are lit and seen under mirrored angles, so their brightness can be
    // compared directly.
    Scene::Lamp second = lamp (3, {}, { -0.3f, -1, 0.2f }, 3);
    second.name = "second sun";
    scene.suns = { scene.sun, second };
    const Vec3 inFirstShadow { 0.7f, 0, 0.6f }, inSecondShadow { -0.7f, 0, 0.6f };
    for (const bool focus : { false, true })
    {
        changes = { [focus] (Renderer& r) {
            r.settings.focus = focus;
            r.settings.focusLo = { -1.5f, 0, -1.5f };
            r.settings.focusHi = { 1.5f, 1.2f, 1.5f };
            r.settings.focusMapSize = 512;
        } };
        draw (scene);
        if (focus)
            writePicture ("lit_box_two_suns_focus.png");
        // Without the focus map the first point gets one sun and the second point both, a ratio of
        // about 2. With it each point loses one sun, and the ratio falls to 1.
        const float first = grey (hdrAt (pixelOf (inFirstShadow)));
        const float secondShadow = grey (hdrAt (pixelOf (inSecondShadow)));
        ASSERT_GT (first, 0.05f);
        if (focus)
            EXPECT_NEAR (secondShadow / first, 1.0f, 0.15f) << "each place is in one sun's shadow";
        else
            EXPECT_NEAR (secondShadow / first, 2.0f, 0.3f) << "the second sun has no shadow of its own";
        EXPECT_EQ (linesStarting ("GL error"), 0);
    }
}
} // namespace

namespace
{
TEST_F (LightingFrame, LampSwitchesAndTheWeakestPowerLeaveLampsOut)
{
    struct Row
    {
        float power;
        const char* lampSwitch;
        bool smallLamps;
        float minLampPower;
        bool lit;
    };
    // The "work" group shines at 3 % under palette 1: 500 W count as 15 W.
    const Row rows[] = {
        { 10, "", true, 0, true },      { 10, "", false, 0, false },    { 500, "work", true, 14, true },
        { 500, "work", true, 16, false }, { 500, "work", false, 0, false }, { 25, "", false, 0, true },
    };
    // The limit applies to the power after the switch group: 15 W pass a minimum of 14 but not of
    // 16. With small lamps off, 10 W and 15 W are left out while 25 W stay.
    for (const Row& row : rows)
    {
        Scene scene = room (false);
        Scene::Lamp l = lamp (0, { 0, 1, 0.5f }, { 0, -1, 0 }, row.power);
        l.lampSwitch = row.lampSwitch;
        scene.lamps.push_back (l);
        changes = { [row] (Renderer& r) {
            r.smallLamps = row.smallLamps;
            r.settings.minLampPower = row.minLampPower;
        } };
        draw (scene);
        // Comparing with exactly zero works because draw() turns off the indirect light, so a
        // floor without its one lamp is black.
        EXPECT_EQ (grey (hdrAt (pixelOf ({ 0, 0, 0.5f }))) > 0.0f, row.lit) << row.power << " " << row.lampSwitch << " " << row.smallLamps;
    }
}
} // namespace

namespace
{
TEST_F (LightingFrame, AMetalFloorReflectsTheRoomThroughTheReflectionProbe)
{
    Scene scene;
    scene.materials = { material ({ 0.9f, 0.9f, 0.9f, 1 }), material ({ 0.1f, 0.1f, 0.1f, 1 }) };
    // A full metal has no diffuse part, and the scene has no lamps, so without the probe the floor
    // has nothing to show.
    scene.materials[0].metallic = 1;
    scene.materials[0].roughness = 0.2f;
    scene.materials[1].emissive = { 1, 1, 1 };
    scene.materials[1].emissiveStrength = 10;
    addDraw (scene, addMesh (scene, { quad (0, 3.0f) }), floorAt (0.5f)); // above the deck: no mirror
    // The box is 3 m wide and spans y from 1 to 4, with its front face at z = -1.5.
    addDraw (scene, addMesh (scene, { box (1, 1.5f) }), lumivex::translation ({ 0, 2.5f, -3 }));
    scene.boundsMin = { -3, 0, -4.5f };
    scene.boundsMax = { 3, 4, 3 };
    view.eye = { 0, 1, 3 };
    view.dir = { 0, -0.25f, -1 };
    std::vector<float> frames[2];
    for (const bool env : { false, true })
    {
        changes = { [env] (Renderer& r) {
            r.settings.env = env;
            r.settings.envPosition = { 0, 1, 0 };
        } };
        draw (scene);
        frames[env ? 1 : 0] = hdr;
        if (env)
            writePicture ("reflection_probe_metal_floor.png");
    }
    // The glowing box shows in the metal floor only through the probe.
    const auto at = pixelOf ({ 0, 0.5f, 1 });
    const std::size_t i = (static_cast<std::size_t> (at.second) * width + static_cast<std::size_t> (at.first)) * 4;
    EXPECT_EQ (frames[0][i], 0.0f);
    EXPECT_GT (frames[1][i], 1.0f);
    // The lines of both draws are counted together, so the draw with the probe switched off must
    // have logged none.
    EXPECT_EQ (linesStarting ("reflection probe: 16 px"), 1);
}
} // namespace
