// The tank's textures: the two enclosure finishes, the printed plates of both models, and
// the small maps of the mechanism.

#include "tools/room/Font.h"
#include "tools/room/Paint.h"
#include "tools/room/TankLayout.h"
#include "tools/room/Textures.h"

#include <string>

namespace roomgen
{
namespace
{
using namespace tank;

/** Hammered enamel: shallow dimples of a few millimetres (a tile is 0.25 m). */
Texture8 enamel (int id)
{
    Image image (512, 512);
    forEachPixel (image, [&] (float u, float v, int x, int y)
    {
        // Sixty-four cells over a 0.25 m tile put the dimples about 3.9 mm apart. The value is 0
        // at a cell's point and reaches 1 from 0.75 cells out; the power of 1.6 flattens the pit's
        // floor, so half way out it is about 0.33.
        const auto d = cellNoise (u * 64.0f, v * 64.0f, 64, 191U);
        const float dimple = std::pow (clamp01 (d.nearest / 0.75f), 1.6f);
        const float speck = unitHash (x, y, 193U) > 0.985f ? 1.0f : 0.0f;
        const float cloud = fbm (u, v, 4, 4, 197U);
        // The colour map darkens the pit floors to 0.92 of the base with the same noise that
        // shapes the normal map. Changing a seed or a scale for one id alone would shift the
        // shading off the relief.
        if (id == mk1EnamelColour)
        {
            V3 c = hex (0xd6ccb0) * (0.92f + dimple * 0.08f + (cloud - 0.5f) * 0.06f);
            image.set (x, y, mix (c, hex (0x8c826c), speck * 0.5f));
        }
        else
            image.at (x, y)[0] = dimple;
    });
    // Channel 0 holds bare heights until here. Normals need neighbouring pixels, so they are made
    // once the whole image is filled.
    if (id == mk1EnamelNormal)
        image = normalsFromHeight (image, 1.4f);
    return toBytes (image, false, 90);
}

/** Graphite anodising over brushed aluminium (a tile is 0.25 m, brushed along u). */
Texture8 anodised (int id)
{
    Image image (512, 512);
    forEachPixel (image, [&] (float u, float v, int x, int y)
    {
        // Frequency 1 along u against 24 along v stretches the noise into long lines in the
        // brushing direction.
        const float streak = fbm (u, v, 1, 24, 6, 211U);
        const float cloud = fbm (u, v, 3, 4, 223U);
        if (id == mk2AnodisedColour)
            image.set (x, y, hex (0x34373b) * (0.9f + streak * 0.14f + (cloud - 0.5f) * 0.08f));
        else
            setRoughMetal (image, x, y, 0.34f + streak * 0.12f + cloud * 0.06f, 1.0f);
    });
    return toBytes (image, false, 90);
}

/** Pixel scale and origin of a print laid over a rectangle of the tank: x runs along the
    tank, s up the slope (or up the wall); pixels grow to the right and down. */
struct PlateSpace
{
    float x0, s1, pixelsPerMetre;

    [[nodiscard]] float px (float x) const { return (x - x0) * pixelsPerMetre; }
    // s1 is the upper edge and falls on row 0, so a greater s gives a smaller row.
    [[nodiscard]] float py (float s) const { return (s1 - s) * pixelsPerMetre; }
};

// One print passes a single style to its knob scales, wordmark and label atlas, which keeps their
// colours alike. The modern flag changes one argument of the large wordmark text and nothing else
// here.
struct PrintStyle
{
    V3 plate;  // ground
    V3 ink;    // lettering
    V3 accent; // rules and the wordmark
    bool modern = false;
};

/** A knob's scale: ticks from 7 to 5 o'clock and numbers 0 to 10, the label below (or
    above, on the narrow front plate). */
void knobScale (Image& image, const PlateSpace& p, float x, const char* label, const PrintStyle& style, float ppm,
                bool labelAbove = false)
{
    // The knob's pivot lies at s = 0, which gives the centre row. mm is the number of pixels in a
    // millimetre, so strokes and letters keep their physical size when the print's resolution
    // changes.
    const float cx = p.px (x), cy = p.py (0.0f), mm = ppm * 0.001f;
    for (int k = 0; k <= 20; ++k)
    {
        // k = 0 gives -135 degrees, k = 10 the top and k = 20 gives 135 degrees. Points take sine
        // for x and minus cosine for y because rows grow downward.
        const float a = radians (-135.0f + 13.5f * static_cast<float> (k)); // clockwise from 12
        // Ticks start 1.2 mm outside the knob. Even ones mark whole numbers and are 2.4 mm long;
        // odd ones mark the halves and are 1.4 mm long.
        const float r0 = (knobRadius + 0.0012f) * ppm, r1 = r0 + ((k % 2) == 0 ? 2.4f : 1.4f) * mm;
        image.line (cx + std::sin (a) * r0, cy - std::cos (a) * r0, cx + std::sin (a) * r1, cy - std::cos (a) * r1, 0.35f * mm,
                    style.ink);
    }
    for (int n = 0; n <= 10; n += 2)
    {
        // One unit of the scale is 27 degrees, two ticks, so number n stands at tick 2n: 4 lies at
        // -27 degrees, where k = 8 is.
        const float a = radians (-135.0f + 27.0f * static_cast<float> (n));
        const float r = (knobRadius + 0.0052f) * ppm;
        drawText (image, std::to_string (n), cx + std::sin (a) * r, cy - std::cos (a) * r + 0.9f * mm, 1.8f * mm, style.ink,
                  Align::centre, 0.13f);
    }
    // Below the knob the label uses the scale's open quarter. Above it there is room too: odd
    // numbers are not printed, so 12 o'clock has just the tick of 5, which ends 3.6 mm out while
    // the label sits at 6.2 mm.
    const float labelY = labelAbove ? cy - (knobRadius + 0.0062f) * ppm : cy + (knobRadius + 0.0078f) * ppm;
    drawText (image, label, cx, labelY, 2.6f * mm, style.ink, Align::centre, 0.13f, 0.5f);
}

void wordmark (Image& image, const PlateSpace& p, float x, const char* model, const PrintStyle& style, float ppm)
{
    // Offsets are millimetres on the plate around the knob line, positive down the slope. The rule
    // closes the block 15.5 mm above that line and is 68 mm wide.
    const float mm = ppm * 0.001f, cx = p.px (x), cy = p.py (0.0f);
    drawText (image, "VERDELL", cx, cy + 2.5f * mm, 8.0f * mm, style.accent, Align::centre, 0.11f, style.modern ? 1.6f : 0.8f);
    drawText (image, "SPRING REVERBERATION", cx, cy + 8.5f * mm, 2.2f * mm, style.ink, Align::centre, 0.12f, 0.8f);
    drawText (image, model, cx, cy - 9.0f * mm, 3.2f * mm, style.ink, Align::centre, 0.12f, 0.6f);
    drawText (image, "QUORVANE", cx, cy + 13.5f * mm, 1.8f * mm, style.ink, Align::centre, 0.12f, 1.2f);
    image.rect (cx - 34 * mm, cy - 15.5f * mm, cx + 34 * mm, cy - 15.2f * mm, style.accent);
}

/** The label atlas under the plate: small labels, the selector dial, the tension quadrant
    and the serial plate. */
void labels (Image& image, const PrintStyle& style, const char* model)
{
    // The order is the index given to labelCell, so a part that shows a label must use the same
    // index. Raising labelCount without adding a text would leave a null pointer at the end of the
    // array.
    const char* texts[labelCount] = { "LOCK", "FREE", "KICK", "TENSION", "DECAY", "IN", "OUT", "SPRINGS" };
    for (int i = 0; i < labelCount; ++i)
    {
        const auto c = labelCell (i);
        image.rect (c.x0, c.y0, c.x1, c.y1, style.plate);
        image.rect (c.x0 + 3, c.y0 + 3, c.x1 - 3, c.y0 + 4.2f, style.accent);
        image.rect (c.x0 + 3, c.y1 - 4.2f, c.x1 - 3, c.y1 - 3, style.accent);
        drawText (image, texts[i], (c.x0 + c.x1) * 0.5f, c.y1 - 9.0f, 14.0f, style.ink, Align::centre, 0.14f, 0.6f);
    }

    const auto d = selectorDialCell;
    // The radius comes from the cell's width alone, so the dial cell has to be square for the ring
    // to fit its height.
    const float dcx = (d.x0 + d.x1) * 0.5f, dcy = (d.y0 + d.y1) * 0.5f, dr = (d.x1 - d.x0) * 0.5f;
    image.rect (d.x0, d.y0, d.x1, d.y1, style.plate);
    image.ring (dcx, dcy, dr - 3.0f, dr - 1.5f, style.accent);
    const char* counts[3] = { "2", "3", "4" };
    for (int k = 0; k < 3; ++k)
    {
        const float a = radians (-40.0f + 40.0f * static_cast<float> (k)); // clockwise from 12: 2 at the left
        image.line (dcx + std::sin (a) * dr * 0.55f, dcy - std::cos (a) * dr * 0.55f, dcx + std::sin (a) * dr * 0.7f,
                    dcy - std::cos (a) * dr * 0.7f, 2.0f, style.ink);
        drawText (image, counts[k], dcx + std::sin (a) * dr * 0.84f, dcy - std::cos (a) * dr * 0.84f + 5.0f, 10.0f, style.ink,
                  Align::centre, 0.16f);
    }

    const auto t = tensionScaleCell;
    image.rect (t.x0, t.y0, t.x1, t.y1, style.plate);
    // The lever's pivot sits tensionScaleZ − 0.016 m below the cell's bottom edge.
    const float ppm = (t.x1 - t.x0) / tensionScaleWidth;
    // The arc is centred on the lever's pivot, in the cell's own pixel scale, so the ticks follow
    // the lever's swing. If the pivot or the cell's place on the tank changes, the print follows.
    const float pcx = (t.x0 + t.x1) * 0.5f, pcy = t.y1 + (tensionScaleZ - tensionLever.pivot.z) * ppm;
    for (int k = 0; k < 13; ++k)
    {
        // Thirteen ticks run from -30 to 30 degrees, with a longer one at every 15. The outermost
        // reach 26 mm to either side, half of 52 mm, so the cell must be at least that wide.
        const float a = radians (-30.0f + 5.0f * static_cast<float> (k));
        const float r0 = 0.046f * ppm, r1 = (k % 3 == 0 ? 0.052f : 0.0495f) * ppm;
        image.line (pcx + std::sin (a) * r0, pcy - std::cos (a) * r0, pcx + std::sin (a) * r1, pcy - std::cos (a) * r1, 1.6f, style.ink);
    }
    drawText (image, "SLACK", t.x0 + 6, t.y0 + 16, 9.0f, style.ink, Align::left, 0.14f);
    drawText (image, "TAUT", t.x1 - 6, t.y0 + 16, 9.0f, style.ink, Align::right, 0.14f);

    const auto s = serialPlateCell;
    image.rect (s.x0, s.y0, s.x1, s.y1, style.accent);
    // The plate colour is laid over the accent block and leaves a 3 pixel frame of it visible; the
    // order matters.
    image.rect (s.x0 + 3, s.y0 + 3, s.x1 - 3, s.y1 - 3, style.plate);
    drawText (image, "QUORVANE VERDELL", s.x0 + 12, s.y0 + 22, 11.0f, style.ink, Align::left, 0.13f, 0.4f);
    drawText (image, std::string ("TYPE 4 ") + model, s.x0 + 12, s.y0 + 40, 9.0f, style.ink, Align::left, 0.13f);
    drawText (image, "No 0417  117V  50/60", s.x0 + 12, s.y0 + 56, 9.0f, style.ink, Align::left, 0.13f);
}

Texture8 consolePrint (bool mk2)
{
    const PrintStyle style = mk2 ? PrintStyle { hex (0x1e2023), hex (0xd9dde2), hex (0xf08a24), true }
                                 : PrintStyle { hex (0x17150f), hex (0xe8dcc0), hex (0xc9a45c), false };
    Image image (printWidth, printHeight, style.plate);
    // The scale is taken from the width and used for both directions, so circles stay round.
    const float ppm = static_cast<float> (printWidth) / (consoleX1 - consoleX0);
    const PlateSpace p { consoleX0, consoleS1, ppm };
    // A fine border and, on MK-I, the faint grain of a painted plate.
    image.rect (6, 6, printWidth - 6.0f, 8, style.accent, 0.8f);
    // The plate ends at platePrintHeight. The rows below belong to the label atlas, which labels()
    // fills.
    image.rect (6, platePrintHeight - 8.0f, printWidth - 6.0f, platePrintHeight - 6.0f, style.accent, 0.8f);
    if (mk2)
    {
        // The knob positions are the layout's constants, so a knob moved there takes its printed
        // scale along.
        knobScale (image, p, mk2PredelayX, "PRE-DELAY", style, ppm);
        knobScale (image, p, dwellX, "DWELL", style, ppm);
        knobScale (image, p, mk2LowcutX, "LOW CUT", style, ppm);
        knobScale (image, p, toneX, "TONE", style, ppm);
        knobScale (image, p, mk2MixX, "MIX", style, ppm);
        wordmark (image, p, 0.0f, "MK-II", style, ppm);
    }
    else
    {
        knobScale (image, p, dwellX, "DWELL", style, ppm);
        knobScale (image, p, toneX, "TONE", style, ppm);
        // Centred at -20 mm, the wordmark's rule ends at 14 mm and stays clear of the lamp ring,
        // whose left side is at 53.8 mm.
        wordmark (image, p, -0.02f, "MK-I", style, ppm);
        // The pilot lamp's ring.
        image.ring (p.px (0.06f), p.py (0.0f), 0.0052f * ppm, 0.0062f * ppm, style.accent);
        drawText (image, "POWER", p.px (0.06f), p.py (-0.0105f), 2.2f * ppm * 0.001f, style.ink, Align::centre, 0.13f, 0.4f);
    }
    labels (image, style, mk2 ? "MK-II" : "MK-I");
    return toBytes (image, true);
}

Texture8 frontPrint()
{
    // These are the colours of MK-I's console print, written out again; change both together or
    // the two plates will differ.
    const PrintStyle style { hex (0x17150f), hex (0xe8dcc0), hex (0xc9a45c), false };
    Image image (512, 128, style.plate);
    const float ppm = 512.0f / (frontX1 - frontX0);
    const PlateSpace p { frontX0, frontS1, ppm };
    knobScale (image, p, mk1PredelayX, "PRE-DELAY", style, ppm, true);
    knobScale (image, p, mk1LowcutX, "LOW CUT", style, ppm, true);
    knobScale (image, p, mk1MixX, "MIX", style, ppm, true);
    image.rect (4, 4, 508, 5.5f, style.accent);
    return toBytes (image, true);
}

/** Straight knurling round a skirt: u runs round the axis (lathe coordinates). */
Texture8 knurl()
{
    Image image (256, 256);
    forEachPixel (image, [&] (float u, float, int x, int y)
    {
        // The absolute sine gives 60 ridges a turn, a whole number, so the knurling closes where u
        // wraps. The power of 0.6 widens the crests and narrows the grooves.
        const float ridge = std::abs (std::sin (u * 60.0f * pi));
        image.at (x, y)[0] = std::pow (ridge, 0.6f);
    });
    return toBytes (normalsFromHeight (image, 3.0f), false, 92);
}

/** Enamelled copper wire, wound along u. */
Texture8 coil()
{
    Image image (256, 256);
    forEachPixel (image, [&] (float u, float v, int x, int y)
    {
        // The absolute sine makes 96 turns of wire across v: dark in the gaps, bright copper on
        // the crests.
        const float turn = std::abs (std::sin (v * 96.0f * pi));
        const float tint = fbm (u, v, 8, 3, 229U);
        image.set (x, y, mix (hex (0x5a2a12), hex (0xd88a52), std::pow (turn, 0.7f)) * (0.85f + tint * 0.3f));
    });
    return toBytes (image, false, 90);
}

Texture8 felt()
{
    Image image (256, 256);
    forEachPixel (image, [&] (float u, float v, int x, int y)
    {
        const float fuzz = fbm (u, v, 32, 4, 233U) * 0.7f + unitHash (x, y, 239U) * 0.3f;
        image.set (x, y, hex (0x5b1f24) * (0.75f + fuzz * 0.45f));
    });
    return toBytes (image, false, 86);
}

/** Worn steel: fine scratches in every direction over a satin ground. */
Texture8 scratched()
{
    // Channel 1 is the roughness, 0.3 before the scratches; the other two channels stay at 1.
    Image image (512, 512, { 1.0f, 0.3f, 1.0f });
    Random random (241U);
    for (int i = 0; i < 900; ++i)
    {
        // The order of these draws decides where the strokes fall, so an added or moved draw
        // changes the whole pattern.
        const float x = random.range (0, 512), y = random.range (0, 512), a = random.range (0, 2 * pi), l = random.range (8, 70);
        image.line (x, y, x + std::cos (a) * l, y + std::sin (a) * l, random.range (0.6f, 1.4f), { 1.0f, random.range (0.12f, 0.5f), 1.0f },
                    0.6f);
    }
    // The cloudy variation comes after the scratches so that it shifts them and the ground alike.
    forEachPixel (image, [&] (float u, float v, int x, int y)
    {
        float* px = image.at (x, y);
        px[1] = clamp01 (px[1] + (fbm (u, v, 6, 4, 251U) - 0.5f) * 0.2f);
    });
    return toBytes (image, false, 90);
}
} // namespace

Texture8 paintTankTexture (int id)
{
    // Maps of one finish share a painter, which gets the id to choose its output. An id not listed
    // gives an empty texture.
    switch (id)
    {
        case mk1EnamelColour:
        case mk1EnamelNormal: return enamel (id);
        case mk2AnodisedColour:
        case mk2AnodisedRoughness: return anodised (id);
        case mk1ConsolePrint: return consolePrint (false);
        case mk2ConsolePrint: return consolePrint (true);
        case mk1FrontPrint: return frontPrint();
        case knurlNormal: return knurl();
        case coilColour: return coil();
        case feltColour: return felt();
        case scratchedRoughness: return scratched();
        default: return {};
    }
}
} // namespace roomgen
