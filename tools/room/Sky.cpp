/*
 * Paints an evening sky as linear radiance, packs such pictures into RGBE bytes, and paints the
 * planets' surface maps from noise. The sky is built in two passes: rows in parallel for air,
 * galaxy, land and sun, then stars one after another, because each star reads back the pixels it
 * brightens. Both passes share one mapping between pixels and directions, which skyDirection
 * defines and the star loop inverts. The encoder and decoder likewise have to agree on the
 * exponent offset and the half-step rounding.
 */
#include "tools/room/Sky.h"

#include "tools/room/Paint.h"
#include "tools/room/Parallel.h"
#include "tools/room/Textures.h"

#include <cmath>

namespace roomgen
{
V3 skyDirection (float column, float row, int width, int height)
{
    const float u = (column + 0.5f) / static_cast<float> (width), v = 1.0f - (row + 0.5f) / static_cast<float> (height);
    const float phi = (0.5f - u) * 2.0f * pi, elevation = (v - 0.5f) * pi;
    // The sky frame is z up: b = (g.x, −g.z, g.y) for a world direction g.
    const float bx = std::cos (elevation) * std::cos (phi), by = std::cos (elevation) * std::sin (phi), bz = std::sin (elevation);
    return { bx, bz, -by };
}

namespace
{
/** Height of the far ridge above the horizon, radians, at world azimuth `phi` (atan2 of
    z and x). Behind the door (around −z) the land lies low, under the planets, which the
    renderer draws over the whole sky picture; mountains rise elsewhere. */
float ridge (float phi)
{
    const float u = phi / (2.0f * pi) + 0.5f;
    const float far = fbm (u, 0.5f, 9, 5, 307U);
    const float near = fbm (u, 0.25f, 23, 4, 311U);
    // The added 6° shifts the middle of the low stretch from −z toward −x. Within 34° of that
    // middle the ridge keeps a tenth of its height, beyond 55° all of it.
    const float fromDoor = std::abs (std::atan2 (std::cos (phi), -std::sin (phi)) + radians (6.0f)); // 0 straight through the door
    const float lowland = 0.1f + 0.9f * smoothstep (radians (34.0f), radians (55.0f), fromDoor);
    // The powers flatten middling noise so that peaks stand apart. With both noises at 0.5 the sum
    // is about 0.4 + 1.2 + 0.19 = 1.8°, and in the lowland about 0.18°.
    return (radians (0.4f) + std::pow (far, 2.2f) * radians (5.5f) + std::pow (near, 3.0f) * radians (1.5f)) * lowland;
}

V3 atmosphere (V3 g, V3 towardSun, V3 sunColour)
{
    // Rounding can push a unit vector's y just past 1, where asin gives NaN; the clamps here and
    // before acos prevent that.
    const float elevation = std::asin (std::clamp (g.y, -1.0f, 1.0f));
    const V3 flat = normalize ({ g.x, 0.0f, g.z }), sunFlat = normalize ({ towardSun.x, 0.0f, towardSun.z });
    const float facing = std::max (0.0f, dot (flat, sunFlat));
    const float toSun = std::acos (std::clamp (dot (g, towardSun), -1.0f, 1.0f));

    const V3 zenith { 0.006f, 0.011f, 0.032f };
    const V3 horizonAway { 0.05f, 0.055f, 0.085f };
    const V3 horizonSun { 0.9f, 0.36f, 0.12f };
    const V3 horizon = mix (horizonAway, horizonSun, std::pow (facing, 3.0f));
    // Full horizon colour at and below the horizon, fading to 1/e of its weight about 9° up.
    const float lift = std::exp (-std::max (elevation, 0.0f) / 0.16f);
    V3 c = mix (zenith, horizon, lift);
    // A violet belt between the glow and the deep blue, brightest toward the sun.
    c = c + V3 { 0.03f, 0.012f, 0.05f } * (std::exp (-std::abs (elevation - 0.35f) / 0.2f) * (0.3f + 0.7f * facing));
    // Forward scattering round the sun.
    c = c + sunColour * (0.5f * std::exp (-toSun / 0.06f) + 0.12f * std::exp (-toSun / 0.35f));
    return c;
}

/** The galaxy: a soft band along a tilted great circle, broken by dust. */
float galaxy (V3 g)
{
    const V3 pole = normalize ({ 0.35f, 0.5f, 0.79f });
    const float across = dot (g, pole);
    const float band = std::exp (-across * across / 0.018f);
    // Beyond about 21° from the great circle the band is too faint to see, so the two noise sums
    // are skipped.
    if (band < 1e-3f)
        return 0.0f;
    const float u = std::atan2 (g.z, g.x) / (2.0f * pi) + 0.5f, v = across * 0.5f + 0.5f;
    const float clouds = fbm (u, v, 12, 5, 317U);
    const float dust = smoothstep (0.45f, 0.7f, fbm (u, v, 20, 4, 331U));
    // Dust is weighted by the band again, so it cuts deepest along the middle, by up to 70%, and
    // hardly at the edges.
    return band * clouds * (1.0f - 0.7f * dust * band);
}
} // namespace

Image paintSky (int width, int height, V3 towardSun, V3 sunColour, int threads)
{
    Image sky (width, height);
    const V3 sun = normalize (towardSun);
    // The ridge depends on the azimuth alone, which is the column.
    std::vector<float> ridgeTop (static_cast<std::size_t> (width));
    for (int column = 0; column < width; ++column)
    {
        // The row halfway down lies next to the horizon, where the horizontal part of the
        // direction is longest and the azimuth is well defined.
        const V3 g = skyDirection (static_cast<float> (column), static_cast<float> (height) * 0.5f, width, height);
        ridgeTop[static_cast<std::size_t> (column)] = ridge (std::atan2 (g.z, g.x));
    }
    // A row writes only its own pixels and reads the finished ridge table, so the result doesn't
    // depend on the number of threads or their order.
    parallelFor (height, threads, [&] (int row)
    {
        for (int column = 0; column < width; ++column)
        {
            const V3 g = skyDirection (static_cast<float> (column), static_cast<float> (row), width, height);
            const float elevation = std::asin (std::clamp (g.y, -1.0f, 1.0f));
            const float phi = std::atan2 (g.z, g.x);
            V3 c = atmosphere (g, sun, sunColour);
            const float skyLight = (c.x + c.y + c.z) / 3.0f;
            // The edges are given in falling order: the galaxy shows fully where the sky's mean is
            // 0.02 or less and vanishes from 0.15 up.
            c = c + V3 { 0.020f, 0.019f, 0.024f } * (galaxy (g) * smoothstep (0.15f, 0.02f, skyLight));

            const float top = ridgeTop[static_cast<std::size_t> (column)];
            // Land replaces the sky's colour instead of adding to it, which hides the galaxy and
            // the sun's glow behind the ridge.
            if (elevation < top)
            {
                // Far mountains in the blue of the air, the plain darker and warmer below.
                const float depth = smoothstep (top, top - radians (4.0f), elevation);
                const float sunward = std::pow (std::max (0.0f, dot (normalize ({ g.x, 0, g.z }), normalize ({ sun.x, 0, sun.z }))), 4.0f);
                const V3 haze = mix (V3 { 0.075f, 0.07f, 0.095f }, V3 { 0.2f, 0.11f, 0.06f }, sunward);
                const V3 plain = mix (V3 { 0.02f, 0.016f, 0.014f }, V3 { 0.06f, 0.035f, 0.02f }, sunward);
                const float texture = fbm (phi / (2.0f * pi) + 0.5f, elevation * 2.0f + 0.5f, 64, 3, 337U);
                c = mix (haze, plain, depth) * (0.85f + texture * 0.3f);
            }

            // The sun's disc with a bright rim of glare.
            const float toSun = std::acos (std::clamp (dot (g, sun), -1.0f, 1.0f));
            // Only pixels above the ridge get the disc, so mountains can cover the sun. The disc
            // is full within 0.38° of the centre and gone at 0.5°.
            if (elevation >= top)
                c = c + sunColour * (300.0f * smoothstep (radians (0.5f), radians (0.38f), toSun) + 6.0f * std::exp (-toSun / 0.012f));
            sky.set (column, row, c);
        }
    });

    // Stars, splatted with sub-pixel placement; fewer show where the sky is bright.
    Random random (347U);
    for (int i = 0; i < 14000; ++i)
    {
        // An even spread over height and angle is even over the sphere; picking the elevation
        // evenly would crowd stars at the zenith. Here z is the world's height, g.y.
        const float z = random.range (-1.0f, 1.0f), a = random.range (0.0f, 2.0f * pi);
        const float s = std::sqrt (1.0f - z * z);
        const V3 g { s * std::cos (a), z, s * std::sin (a) };
        const float m = random.next(), warm = random.next();
        const float elevation = std::asin (z), phi = std::atan2 (g.z, g.x);
        // The ridge is worked out afresh because a star's azimuth falls between columns. All four
        // random numbers are drawn before this test, so a change to the ridge leaves the other
        // stars where they were.
        if (elevation < ridge (phi) + radians (0.3f))
            continue;
        // Few bright stars, many faint ones, all dimmed by the thick air near the horizon.
        const float extinction = smoothstep (radians (1.0f), radians (18.0f), elevation);
        // The twelfth power makes bright stars rare: before extinction, m = 0.5 gives about 0.074
        // and m = 1 gives 3.38.
        const float brightness = (0.03f + 3.0f * std::pow (m, 12.0f) + 0.35f * std::pow (m, 3.0f)) * extinction;
        const V3 tint = warm < 0.2f ? V3 { 1.0f, 0.78f, 0.55f } : (warm < 0.45f ? V3 { 0.75f, 0.85f, 1.0f } : V3 { 1.0f, 0.97f, 0.92f });
        // Back to pixel coordinates: u = 0.5 − atan2(b.y, b.x) / 2π with b = (g.x, −g.z, g.y).
        const float u = 0.5f - std::atan2 (-g.z, g.x) / (2.0f * pi), v = 0.5f + elevation / pi;
        // The half is taken off because pixel n has its centre at n + 0.5. A star toward −z has u
        // = 0.25, so a width of 4096 puts it at 1023.5.
        const float fx = u * static_cast<float> (width) - 0.5f, fy = (1.0f - v) * static_cast<float> (height) - 0.5f;
        // Columns crowd together toward the zenith, so a star must cover more of them to look
        // round. At 45° the stretch is 1.41 and the reach 3 columns to each side.
        const float stretch = 1.0f / std::max (std::cos (elevation), 0.05f);
        const int cx = static_cast<int> (std::lround (fx)), cy = static_cast<int> (std::lround (fy));
        const int reach = std::min (8, static_cast<int> (std::ceil (stretch)) + 1);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
            {
                // Columns wrap across the seam while rows past the edge are dropped. The distance
                // below uses the unwrapped column, or a star on the seam would be measured across
                // the whole picture.
                const int x = wrap (cx + dx, width), y = cy + dy;
                if (y < 0 || y >= height)
                    continue;
                const float ex = (static_cast<float> (cx + dx) - fx) / stretch, ey = static_cast<float> (y) - fy;
                // Dividing by the stretch keeps a widened star's total light about the same.
                const float w = std::exp (-(ex * ex + ey * ey) / 0.5f) / stretch;
                const V3 old = sky.rgb (x, y);
                // The mean includes stars already splatted, so the outcome depends on their order
                // and this loop must stay serial.
                const float visible = smoothstep (0.5f, 0.05f, (old.x + old.y + old.z) / 3.0f);
                sky.set (x, y, old + tint * (brightness * w * visible));
            }
    }
    return sky;
}

bool encodeRgbePng (const Image& radiance, std::vector<std::uint8_t>& png)
{
    // The bytes start at zero, so a pixel skipped below is already stored as black.
    std::vector<std::uint8_t> bytes (static_cast<std::size_t> (radiance.width) * static_cast<std::size_t> (radiance.height) * 4);
    for (std::size_t i = 0, p = 0; p < radiance.pixels.size(); i += 4, p += 4)
    {
        const float r = std::max (radiance.pixels[p], 0.0f), g = std::max (radiance.pixels[p + 1], 0.0f), b = std::max (radiance.pixels[p + 2], 0.0f);
        // The largest channel sets the shared exponent, which keeps all three within a byte.
        const float m = std::max ({ r, g, b });
        if (m < 1e-32f)
            continue; // (0, 0, 0, 0) decodes as black
        int exponent = 0;
        (void) std::frexp (m, &exponent);
        // The largest floats have exponent 128, which the fourth byte can't hold; they get 127 and
        // their channels are capped at 255.
        if (exponent + 128 > 255)
            exponent = 127;
        if (exponent + 128 < 1)
            continue;
        // Brings the largest channel to between 128 and 255. For (1, 0.5, 0.25) the exponent is 1
        // and the scale 128, giving bytes 128, 64, 32 and 129.
        const float scale = std::ldexp (1.0f, 8 - exponent);
        const auto channel = [scale] (float c) { return static_cast<std::uint8_t> (std::clamp (std::floor (c * scale), 0.0f, 255.0f)); };
        bytes[i] = channel (r);
        bytes[i + 1] = channel (g);
        bytes[i + 2] = channel (b);
        bytes[i + 3] = static_cast<std::uint8_t> (exponent + 128);
    }
    return encodePng (bytes, radiance.width, radiance.height, true, png);
}

V3 decodeRgbe (const std::uint8_t* p)
{
    if (p[3] == 0)
        return {};
    // 136 is the exponent's offset of 128 plus the 8 bits of the channel. The added half makes up
    // for the encoder's rounding down: bytes 128 and 129 decode to about 1.004.
    const float f = std::ldexp (1.0f, static_cast<int> (p[3]) - 136);
    return { (static_cast<float> (p[0]) + 0.5f) * f, (static_cast<float> (p[1]) + 0.5f) * f, (static_cast<float> (p[2]) + 0.5f) * f };
}

// ---- planet maps: longitude along u, north at the top row ----

namespace
{
struct Band
{
    float lat;   // degrees, the band's northern edge
    V3 colour;   // sRGB
};

Texture8 jupiter()
{
    Image image (1024, 512);
    const Band bands[] = {
        { 90, hex (0x8d8779) }, { 62, hex (0xb5a58a) }, { 48, hex (0x9c7b5e) }, { 38, hex (0xd9cdb4) }, { 28, hex (0xa66f45) },
        { 18, hex (0xe6dcc6) }, { 7, hex (0xd7c4a2) },  { -7, hex (0xb98558) }, { -18, hex (0xe3d6bd) }, { -29, hex (0xad7b52) },
        { -40, hex (0xd2c2a3) }, { -52, hex (0x9a8066) }, { -64, hex (0x8b857a) },
    };
    forEachPixel (image, [&] (float u, float v, int x, int y)
    {
        const float wobble = (fbm (u, v, 8, 5, 401U) - 0.5f) * 5.0f + (fbm (u, v, 72, 24, 3, 409U) - 0.5f) * 2.0f;
        float lat = 90.0f - v * 180.0f + wobble;
        // The great red spot, a swirl that bends the bands round it.
        const float sx = (u - 0.62f) * 2.0f * pi * std::cos (radians (22.0f)), sy = radians (lat + 22.0f);
        // The spot fades to 1/e about 6° to the sides and 3.4° north and south. Its centre is at u
        // = 0.62, 22° south.
        const float spot = std::exp (-(sx * sx / 0.012f + sy * sy / 0.0035f));
        // The doubled angle pushes the latitude up in two opposite quarters and down in the other
        // two. This must come before the band is chosen, or the bands would run straight through.
        lat += spot * 6.0f * std::sin (std::atan2 (sy, sx) * 2.0f);
        V3 c = bands[0].colour;
        // The bands run north to south and the last match wins, so their order matters: latitude
        // 10 passes the edges from 90 down to 18, fails at 7, and takes the colour of 18.
        for (const auto& b : bands)
            if (lat <= b.lat)
                c = b.colour;
        const float grain = fbm (u, v, 128, 64, 3, 419U);
        c = c * (0.9f + grain * 0.18f);
        c = mix (c, hex (0xb3573a), smoothstep (0.25f, 0.8f, spot));
        image.set (x, y, c);
    });
    return toBytes (image, false, 86);
}

Texture8 mars()
{
    Image image (512, 256);
    forEachPixel (image, [&] (float u, float v, int x, int y)
    {
        const float lat = 90.0f - v * 180.0f;
        const float dark = smoothstep (0.5f, 0.65f, fbm (u, v, 4, 6, 421U));
        const auto crater = cellNoise (u * 40.0f, v * 20.0f, 40, 431U);
        V3 c = mix (hex (0xc1653a), hex (0x6e3a26), dark * 0.8f);
        c = c * (0.9f + 0.2f * smoothstep (0.05f, 0.25f, crater.nearest));
        // Noise is added to the latitude to make the ice caps ragged. At a noise of 0.5 the ice
        // begins at 69° and is complete at 75°.
        c = mix (c, hex (0xf1ede6), smoothstep (72.0f, 78.0f, std::abs (lat) + fbm (u, v, 16, 3, 433U) * 6.0f));
        image.set (x, y, c);
    });
    return toBytes (image, false, 86);
}

Texture8 moon()
{
    Image image (512, 256);
    Random random (439U);
    forEachPixel (image, [&] (float u, float v, int x, int y)
    {
        const float maria = smoothstep (0.52f, 0.6f, fbm (u, v, 3, 5, 443U));
        const float grain = fbm (u, v, 64, 3, 449U);
        image.set (x, y, mix (hex (0xb9b6ae), hex (0x5f5e5a), maria * 0.85f) * (0.88f + grain * 0.2f));
    });
    for (int i = 0; i < 260; ++i)
    {
        // Cubing keeps most craters small: a draw of 0.5 gives a radius of 2.75 pixels, against 15
        // at the top of the range. Centres stay 10 rows clear of the poles.
        const float cx = random.range (0, 512), cy = random.range (10, 246), r = 1.0f + std::pow (random.next(), 3.0f) * 14.0f;
        image.ring (cx, cy, r * 0.8f, r * 1.05f, hex (0xdedbd3), 0.55f);
        image.disc (cx, cy, r * 0.8f, hex (0x77746d), 0.45f);
    }
    return toBytes (image, false, 86);
}
} // namespace

// Any other id gets the moon's map.
Texture8 paintPlanet (int id)
{
    if (id == planetJupiter)
        return jupiter();
    if (id == planetMars)
        return mars();
    return moon();
}
} // namespace roomgen
