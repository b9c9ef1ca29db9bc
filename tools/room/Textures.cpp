/*
 * Paints the room's surfaces and prints from noise and simple shapes, and fills the table that
 * holds one texture per id. paintTextures() runs the ids in parallel and sends each, by its range,
 * to the tank, planet or room painter; paintRoomTexture() then picks the surface. A surface with
 * several maps is painted afresh for each one: its painter evaluates the same noise with the same
 * seeds, then writes a colour, a roughness or a height that becomes normals at the end. That is
 * why seams and joints line up between maps, and why a change to a pattern belongs before the
 * branches on the id. Images and random sequences are local to each painter, so jobs do not depend
 * on the order they run in.
 */
#include "tools/room/Textures.h"

#include "tools/room/Font.h"
#include "tools/room/Paint.h"
#include "tools/room/Parallel.h"

#include <string>

namespace roomgen
{
namespace
{
// ---- the bench top: butcher-block walnut strips, 1 m a tile, strips along u ----

constexpr int deckStrips = 20; // 5 cm strips

// One board strip as seen from a pixel. Apart from across, the values depend on the strip's index
// alone, so they are constant over its whole width and length.
struct Strip
{
    int index = 0;
    float across = 0.0f; // 0..1 across the strip
    float tone = 0.0f;   // the strip's own shade, -1..1
    float offset = 0.0f; // where its grain starts
};

Strip stripAt (float v)
{
    Strip s;
    // v = 0.33 gives f = 6.6: strip 6, 0.6 of the way across it.
    const float f = v * static_cast<float> (deckStrips);
    s.index = static_cast<int> (std::floor (f));
    s.across = f - std::floor (f);
    s.tone = unitHash (s.index, 0, 11U) * 2.0f - 1.0f;
    s.offset = unitHash (s.index, 1, 11U);
    return s;
}

/** Walnut grain: long streaks along u, bent by low noise; 0 light wood to 1 dark figure. */
float walnutGrain (float u, float v, const Strip& s)
{
    // The offset slides the noise along u and the index changes its seed, so neighbouring strips
    // do not continue each other's grain.
    const float bend = fbm (u + s.offset, v, 3, 3, 21U + static_cast<std::uint32_t> (s.index)) - 0.5f;
    // Seven half waves cross a strip, 70 full waves a tile, so the lines meet at the tile's edge.
    // The bend, centred on 0 by the subtraction above, pushes them sideways into figure.
    const float rings = std::sin ((v * static_cast<float> (deckStrips) * 7.0f + bend * 9.0f + s.offset * 20.0f) * pi);
    const float fine = fbm (u, v + s.offset, 16, 4, 4, 31U);
    // Frequency 4 along u against 384 across it makes hair-thin streaks. They carry the largest
    // weight in the sum, which is clamped because the terms together can leave 0 to 1.
    const float streak = fbm (u, v, 4, 384, 3, 41U + static_cast<std::uint32_t> (s.index));
    return clamp01 (0.5f + rings * 0.22f + (fine - 0.5f) * 0.5f + (streak - 0.5f) * 0.9f);
}

Texture8 deck (int id)
{
    // The colour map has twice the resolution of the other two. Patterns built on u and v keep
    // their size; those built on x and y do not.
    const int size = id == deckColour ? 1024 : 512;
    Image image (size, size);
    const V3 light = hex (0x6e4630), dark = hex (0x2b190f);
    forEachPixel (image, [&] (float u, float v, int x, int y)
    {
        const Strip s = stripAt (v);
        const float grain = walnutGrain (u, v, s);
        const float seam = smoothstep (0.03f, 0.0f, std::min (s.across, 1.0f - s.across));
        // Pores are chosen per pixel, about one in 25, so a pore is about 1 mm in the 1024 pixel
        // colour map and 2 mm in a 512 pixel map.
        const float pore = unitHash (x, y, 51U) < 0.04f ? 1.0f : 0.0f;
        if (id == deckColour)
        {
            V3 c = mix (light, dark, grain * 0.85f);
            c = c * (1.0f + s.tone * 0.12f);
            // The two weights add up to 0.85 at most, so the mix cannot run past the dark tone.
            c = mix (c, dark * 0.6f, seam * 0.6f + pore * 0.25f);
            image.set (x, y, c);
        }
        else if (id == deckRoughness)
            setRoughMetal (image, x, y, 0.42f + grain * 0.15f + seam * 0.3f, 0.0f);
        else
            image.at (x, y)[0] = 1.0f - seam * 0.8f - pore * 0.25f - grain * 0.08f;
    });
    // Until here channel 0 of the normal map holds heights; the conversion needs the finished
    // image because it compares neighbouring pixels.
    if (id == deckNormal)
        image = normalsFromHeight (image, 2.5f);
    return toBytes (image, false, id == deckColour ? 85 : 90);
}

// ---- polished concrete: 2 m a tile, saw-cut joints at the tile's edges ----

Texture8 concrete (int id)
{
    const int size = id == floorColour ? 1024 : 512;
    Image image (size, size);
    const V3 base = hex (0x8d8a85);
    forEachPixel (image, [&] (float u, float v, int x, int y)
    {
        const float cloud = fbm (u, v, 4, 5, 61U);
        // Noise below 0.55 gives no stain at all, which leaves separate patches instead of an
        // overall tint.
        const float stain = smoothstep (0.55f, 0.8f, fbm (u, v, 3, 4, 67U));
        const auto stone = cellNoise (u * 90.0f, v * 90.0f, 90, 71U);
        // Cells are about 22 mm wide (2 m over 90). A stone is solid to 0.18 of a cell, about 4
        // mm, and gone by 0.28, about 6 mm. The hash of the cell's id shows roughly two stones in
        // five, and shows or hides a stone as a whole.
        const float aggregate = smoothstep (0.28f, 0.18f, stone.nearest) * (unitHash (static_cast<std::int32_t> (stone.id), 0, 73U) > 0.6f ? 1.0f : 0.0f);
        // The joint reaches 0.0025 of the tile, 5 mm, in from each edge. The adjoining tile adds
        // its own half, so the full cut is 10 mm wide.
        const float joint = smoothstep (0.0025f, 0.0f, std::min ({ u, 1.0f - u, v, 1.0f - v }));
        // The sixth power keeps just the peaks of the noise: 0.9 stays at 0.53 while 0.5 drops to
        // 0.016.
        const float scratch = std::pow (fbm (u, v, 10, 384, 2, 79U), 6.0f);
        if (id == floorColour)
        {
            V3 c = base * (0.82f + cloud * 0.32f);
            c = mix (c, hex (0x6e675f), stain * 0.35f);
            // The second hash argument is 1 here and 0 in the choice of stones above, so a stone's
            // shade does not depend on the value that selected it.
            const float tone = unitHash (static_cast<std::int32_t> (stone.id), 1, 73U);
            c = mix (c, mix (hex (0xb8b2a8), hex (0x5a5650), tone), aggregate * 0.7f);
            // The joint is mixed in last so that it covers stains and stones.
            c = mix (c, hex (0x3a3835), joint);
            image.set (x, y, c);
        }
        else if (id == floorRoughness)
            setRoughMetal (image, x, y, 0.32f + (1.0f - cloud) * 0.2f + stain * 0.15f + scratch * 0.3f + joint * 0.5f, 0.0f);
        else
            image.at (x, y)[0] = cloud * 0.3f + aggregate * 0.15f - joint;
    });
    if (id == floorNormal)
        image = normalsFromHeight (image, 1.5f);
    return toBytes (image, false, id == floorColour ? 84 : 90);
}

// ---- painted brick: 4 bricks by 12 courses (0.9 m) a tile, running bond ----

struct Brick
{
    float mortar = 0.0f; // 1 in the joints
    std::int32_t id = 0;
};

Brick brickAt (float u, float v)
{
    constexpr float courses = 12.0f, across = 4.0f, joint = 0.045f;
    const float row = v * courses;
    const int r = static_cast<int> (std::floor (row));
    // Odd courses move by half a brick. The number of courses is even, so the bond also continues
    // from the top of one tile into the bottom of the next.
    const float shifted = u * across + ((r % 2) != 0 ? 0.5f : 0.0f);
    const int c = static_cast<int> (std::floor (shifted));
    const float fu = shifted - std::floor (shifted), fv = row - std::floor (row);
    // Distances are measured in course heights. A brick is 225 mm long and a course 75 mm high, so
    // the distance along the brick is multiplied by 3 to match.
    const float edge = std::min ({ fu * 3.0f, (1.0f - fu) * 3.0f, fv, 1.0f - fv }); // joints look equal in metres
    Brick b;
    // Mortar is full up to 0.027 of a course, 2 mm, and ends at 0.054, 4 mm, on each side of the
    // joint.
    b.mortar = smoothstep (joint * 1.2f, joint * 0.6f, edge);
    // In an odd course the last half brick has c = 4. Wrapping it to 0 gives it the id of the half
    // brick at the left edge, so both halves look like one brick across the tile's border. The
    // mask clears the top bit and keeps the id non-negative.
    b.id = static_cast<std::int32_t> (hash (wrap (c, 4), r, 83U) & 0x7fffffff);
    return b;
}

Texture8 brick (int id)
{
    const int size = id == brickColour ? 1024 : 512;
    Image image (size, size);
    const V3 paint = hex (0x3d3b3a), brickRed = hex (0x7a3b2a), mortar = hex (0x8f8a82);
    forEachPixel (image, [&] (float u, float v, int x, int y)
    {
        const Brick b = brickAt (u, v);
        const float shade = unitHash (b.id, 0, 89U);
        const float pits = fbm (u, v, 64, 3, 97U);
        // The brick's shade moves the noise up by as much as 0.08 before the threshold, so some
        // bricks lose more paint than their neighbours.
        const float worn = smoothstep (0.62f, 0.72f, fbm (u, v, 6, 5, 101U) + shade * 0.08f);
        if (id == brickColour)
        {
            V3 c = paint * (0.85f + shade * 0.25f + (pits - 0.5f) * 0.2f);
            // Worn paint bares brick red outside the joints, because the factor falls to 0 in the
            // mortar. The mortar goes on afterwards.
            c = mix (c, brickRed * (0.8f + shade * 0.4f), worn * (1.0f - b.mortar));
            c = mix (c, mortar * (0.7f + pits * 0.3f), b.mortar * 0.85f);
            image.set (x, y, c);
        }
        else if (id == brickRoughness)
            setRoughMetal (image, x, y, 0.7f + b.mortar * 0.2f + worn * 0.1f, 0.0f);
        else
            image.at (x, y)[0] = (1.0f - b.mortar) * (0.8f + pits * 0.2f) - worn * 0.05f;
    });
    if (id == brickNormal)
        image = normalsFromHeight (image, 5.0f);
    return toBytes (image, false, id == brickColour ? 84 : 90);
}

// ---- plaster, boards, fabric ----

Texture8 plaster (int id)
{
    Image image (512, 512);
    forEachPixel (image, [&] (float u, float v, int x, int y)
    {
        const float n = fbm (u, v, 4, 6, 107U);
        // Twice the frequency along u gives the trowel marks a direction that the cloudy noise
        // does not have.
        const float trowel = fbm (u, v, 12, 6, 3, 109U);
        if (id == plasterColour)
            image.set (x, y, hex (0xd8d2c6) * (0.9f + n * 0.12f + (trowel - 0.5f) * 0.06f));
        else
            image.at (x, y)[0] = n * 0.6f + trowel * 0.4f;
    });
    if (id == plasterNormal)
        image = normalsFromHeight (image, 3.0f);
    return toBytes (image, false, 88);
}

Texture8 planks (int id)
{
    Image image (512, 512);
    constexpr int boards = 8; // 12.5 cm boards over a 1 m tile
    forEachPixel (image, [&] (float u, float v, int x, int y)
    {
        const float f = v * boards;
        const int board = static_cast<int> (std::floor (f));
        const float across = f - std::floor (f);
        const float offset = unitHash (board, 3, 113U);
        // The board's number goes into the seed and the offset into u, so the grain breaks at each
        // gap. Frequency 4 along u against 48 across makes it run the length of the board.
        const float grain = fbm (u + offset, v, 4, 48, 4, 127U + static_cast<std::uint32_t> (board));
        // Three rings cross a board before the grain bends them; the offset moves their phase from
        // board to board.
        const float ring = std::sin ((across * 3.0f + grain * 4.0f + offset * 10.0f) * pi * 2.0f);
        // The gap fades out 2.5 percent into a board, about 3 mm, on both sides of the line.
        const float gap = smoothstep (0.025f, 0.0f, std::min (across, 1.0f - across));
        if (id == planksColour)
        {
            V3 c = mix (hex (0xb08a5e), hex (0x7a5634), clamp01 (0.5f + ring * 0.25f + (grain - 0.5f)));
            c = c * (0.9f + offset * 0.2f);
            image.set (x, y, mix (c, hex (0x2a1d12), gap));
        }
        else
            image.at (x, y)[0] = 1.0f - gap - ring * 0.03f;
    });
    if (id == planksNormal)
        image = normalsFromHeight (image, 3.0f);
    return toBytes (image, false, 86);
}

Texture8 fabric (int id)
{
    Image image (512, 512);
    constexpr float threads = 160.0f; // over half a metre: about 3 mm a thread
    forEachPixel (image, [&] (float u, float v, int x, int y)
    {
        const float wu = std::sin (u * threads * 2.0f * pi), wv = std::sin (v * threads * 2.0f * pi);
        // The cells alternate like a chessboard between the threads of the two directions, a plain
        // weave. The thread count is even, so the alternation carries on across the tile's edges.
        const bool over = (static_cast<int> (std::floor (u * threads)) + static_cast<int> (std::floor (v * threads))) % 2 == 0;
        const float weave = over ? std::abs (wu) : std::abs (wv);
        const float slub = fbm (u, v, 32, 6, 3, 131U);
        if (id == fabricColour)
            image.set (x, y, V3 { 0.62f, 0.62f, 0.62f } * (0.82f + weave * 0.15f + (slub - 0.5f) * 0.2f));
        else
            image.at (x, y)[0] = weave * 0.7f + slub * 0.3f;
    });
    if (id == fabricNormal)
        image = normalsFromHeight (image, 1.2f);
    return toBytes (image, false, 88);
}

/** A woven rug with a border and stepped diamonds in madder red, indigo and cream. */
Texture8 rug()
{
    Image image (512, 512);
    const V3 red = hex (0x8e2f25), indigo = hex (0x27324f), cream = hex (0xd9c9a8), ochre = hex (0xb8862f);
    forEachPixel (image, [&] (float u, float v, int x, int y)
    {
        // The border is the distance to the nearest edge as a fraction of the image. The bands are
        // tested from the outside in, so each limit needs to state just its inner edge: 0.02 is
        // indigo, 0.04 cream and 0.05 falls in the striped band.
        const float bx = std::min (u, 1.0f - u), by = std::min (v, 1.0f - v), border = std::min (bx, by);
        V3 c = red;
        if (border < 0.03f)
            c = indigo;
        else if (border < 0.045f)
            c = cream;
        else if (border < 0.1f)
            c = ((static_cast<int> ((u + v) * 40.0f) % 2) == 0) ? ochre : indigo;
        else if (border < 0.115f)
            c = cream;
        else
        {
            // The field repeats 3 times along u and 4 times along v, with cx and cy measured from
            // the middle of a repeat.
            const float cx = std::fmod (u * 3.0f, 1.0f) - 0.5f, cy = std::fmod (v * 4.0f, 1.0f) - 0.5f;
            // The sum of the absolute values is constant along a diamond, and rounding down to
            // tenths makes the steps. With cx = 0.2 and cy = 0.15 the step is 3, whose remainder
            // by 3 is 0: indigo.
            const float d = std::floor ((std::abs (cx) + std::abs (cy)) * 10.0f);
            c = static_cast<int> (d) % 3 == 0 ? indigo : (static_cast<int> (d) % 3 == 1 ? cream : red);
        }
        // Fine wool and broad wear multiply the finished pattern, so they run unbroken over its
        // colour borders.
        const float wool = fbm (u, v, 64, 3, 137U);
        const float wear = fbm (u, v, 5, 4, 139U);
        image.set (x, y, c * (0.78f + wool * 0.3f) * (0.9f + wear * 0.15f));
    });
    return toBytes (image, false, 84);
}

Texture8 brushed()
{
    Image image (512, 512);
    forEachPixel (image, [&] (float u, float v, int x, int y)
    {
        const float streak = fbm (u, v, 1, 24, 5, 149U); // long along u, fine across
        const float marks = fbm (u, v, 8, 3, 151U);
        // With both noises at their middle, 0.5, the roughness is 0.35.
        setRoughMetal (image, x, y, 0.22f + streak * 0.18f + marks * 0.08f, 1.0f);
    });
    return toBytes (image, false, 90);
}

Texture8 grille()
{
    Image image (256, 256);
    forEachPixel (image, [&] (float u, float v, int x, int y)
    {
        // Each sine makes 128 humps over the tile. Their product is bright just where both are
        // high, which leaves a grid of spots between dark lines.
        const float a = std::abs (std::sin (u * 128.0f * pi)), b = std::abs (std::sin (v * 128.0f * pi));
        image.set (x, y, hex (0x1d1d20) * (0.7f + 0.5f * a * b) + hex (0x0a0a0a) * fbm (u, v, 16, 2, 157U));
    });
    return toBytes (image, false, 88);
}

/** Speaker cones: u round the axis, v out from the centre (lathe coordinates). */
Texture8 cone()
{
    Image image (256, 256);
    forEachPixel (image, [&] (float u, float v, int x, int y)
    {
        // Frequency 256 round the axis against 12 outward makes fine fibres that run from the
        // centre to the rim.
        const float fibres = fbm (u, v, 256, 12, 3, 163U);
        // Twenty full waves between centre and rim; they add at most 5 percent of the base colour.
        const float rings = 0.5f + 0.5f * std::sin (v * 40.0f * pi);
        image.set (x, y, hex (0x26272b) * (0.8f + fibres * 0.35f + rings * 0.05f));
    });
    return toBytes (image, false, 86);
}

// ---- prints: posters, rack faces, keys, books ----

Texture8 starChart()
{
    Image image (512, 768, hex (0x131a33));
    Random random (171U);
    const V3 ink = hex (0xcfd6ea), faint = hex (0x3f4d7a), gold = hex (0xe1b761);
    for (int i = 1; i < 8; ++i)
    {
        image.line (32, 110 + static_cast<float> (i) * 80.0f, 480, 110 + static_cast<float> (i) * 80.0f, 1.0f, faint);
        image.line (32 + static_cast<float> (i) * 56.0f, 110, 32 + static_cast<float> (i) * 56.0f, 700, 1.0f, faint);
    }
    image.ring (256, 405, 200, 202, faint);
    for (int i = 0; i < 420; ++i)
    {
        // The argument order of the draws is part of the picture: another draw in this loop would
        // move the stars that follow and the constellations after them.
        const float x = random.range (36, 476), y = random.range (114, 696), m = random.next();
        // Squaring m keeps most stars small: m = 0.5 gives a radius of 1.2 pixels, while the
        // largest come close to 3. The brighter stars are also the larger ones.
        image.disc (x, y, 0.6f + m * m * 2.4f, ink, 0.5f + m * 0.5f);
    }
    // A few constellations: stars joined by thin lines.
    for (int k = 0; k < 6; ++k)
    {
        float x = random.range (80, 430), y = random.range (160, 640);
        for (int s = 0; s < 5; ++s)
        {
            // Each star is a short step from the one before. The clamp holds the chain inside the
            // chart, however far the steps drift.
            const float nx = std::clamp (x + random.range (-60, 60), 40.0f, 470.0f), ny = std::clamp (y + random.range (-50, 50), 120.0f, 690.0f);
            image.line (x, y, nx, ny, 1.2f, faint * 1.8f);
            image.disc (nx, ny, 3.0f, ink);
            x = nx;
            y = ny;
        }
    }
    // Painted after the stars so that the planet's disc hides those behind it.
    image.disc (360, 300, 22, hex (0xc9a27a));
    for (int b = -2; b <= 2; ++b)
        image.rect (340, 300 + static_cast<float> (b) * 7.0f - 1.5f, 380, 300 + static_cast<float> (b) * 7.0f + 1.5f, hex (0x8f6240), 0.5f);
    drawText (image, "JUPITER", 360, 345, 12, gold, Align::centre);
    drawText (image, "THE EVENING SKY", 256, 70, 30, ink, Align::centre, 0.1f, 0.6f);
    drawText (image, "EAST", 44, 735, 12, ink);
    drawText (image, "WEST", 468, 735, 12, ink, Align::right);
    image.rect (16, 16, 496, 20, gold);
    image.rect (16, 748, 496, 752, gold);
    return toBytes (image, true);
}

Texture8 tankDrawing()
{
    Image image (512, 768, hex (0x1c4f8a));
    const V3 ink = hex (0xe8f0fa);
    // Thirty-two columns and 48 rows at 16 pixels cover the 512 by 768 sheet exactly; the low
    // opacity keeps the grid behind the drawing.
    for (int i = 0; i < 32; ++i)
        image.line (static_cast<float> (i) * 16.0f, 0, static_cast<float> (i) * 16.0f, 768, 1.0f, ink, 0.08f);
    for (int i = 0; i < 48; ++i)
        image.line (0, static_cast<float> (i) * 16.0f, 512, static_cast<float> (i) * 16.0f, 1.0f, ink, 0.08f);
    // The tank from above: the pan, two crossbars and four springs as tight zigzags.
    image.rect (60, 180, 452, 182, ink);
    image.rect (60, 340, 452, 342, ink);
    image.rect (60, 180, 62, 342, ink);
    image.rect (450, 180, 452, 342, ink);
    image.rect (108, 196, 110, 326, ink);
    image.rect (402, 196, 404, 326, ink);
    for (int lane = 0; lane < 4; ++lane)
    {
        // The lanes lie at rows 210, 244, 278 and 312, between the ends of the crossbars at 196
        // and 326.
        const float y = 210 + static_cast<float> (lane) * 34.0f;
        for (int t = 0; t < 146; ++t)
        {
            // The 146 strokes stand 2 pixels apart, from 112 to 403, so a spring spans the gap
            // between the crossbars and meets the right one.
            const float x0 = 112 + static_cast<float> (t) * 2.0f;
            image.line (x0, y - 5, x0 + 1, y + 5, 1.0f, ink, 0.8f);
        }
    }
    image.line (60, 380, 452, 380, 1.2f, ink);
    image.line (60, 372, 60, 388, 1.2f, ink);
    image.line (452, 372, 452, 388, 1.2f, ink);
    drawText (image, "566", 256, 404, 14, ink, Align::centre);
    drawText (image, "VERDELL", 256, 100, 40, ink, Align::centre, 0.1f, 0.8f);
    drawText (image, "SPRING TANK  TYPE 4", 256, 135, 14, ink, Align::centre, 0.12f, 0.4f);
    // The figures in these notes and in the dimension above are plain text, not derived from the
    // tank's layout, so a change there has to be repeated by hand. The loop below draws exactly
    // four notes.
    const char* notes[] = { "4 SPRINGS  646 TURNS EACH", "COIL 4.15 DIA  WIRE 0.35", "LANES 22 APART", "MK-I  MK-II" };
    for (int i = 0; i < 4; ++i)
        drawText (image, notes[i], 60, 470 + static_cast<float> (i) * 34.0f, 13, ink);
    image.rect (300, 640, 480, 742, ink, 0.0f);
    image.line (300, 640, 480, 640, 1.5f, ink);
    image.line (300, 640, 300, 742, 1.5f, ink);
    drawText (image, "QUORVANE", 390, 680, 14, ink, Align::centre);
    drawText (image, "SHEET 1 OF 2", 390, 720, 10, ink, Align::centre);
    return toBytes (image, true);
}

/** Four rack units (19 in by 4U): a black unit with meters, a silver unit with knobs, a
    patch bay and a blank with vents. */
Texture8 rack()
{
    Image image (1024, 384, hex (0x16161a));
    // Four units of 96 pixels fill the height of 384; the offsets below are relative to the top of
    // their unit.
    const float unit = 96.0f; // pixels a rack unit
    const V3 label = hex (0xc8c8cc), black = hex (0x141416), silver = hex (0x9c9fa4), amber = hex (0xf2a33a);
    image.rect (0, 0, 1024, unit, black);
    for (int m = 0; m < 2; ++m)
    {
        const float x = 220 + static_cast<float> (m) * 170.0f;
        image.rect (x, 14, x + 140, 80, hex (0xe9d9b0));
        image.line (x + 70, 74, x + 70 - 40, 28, 2.0f, hex (0x202020));
        drawText (image, "VU", x + 70, 70, 10, hex (0x303030), Align::centre);
    }
    drawText (image, "PLATE 2", 60, 56, 18, label);
    image.rect (0, unit, 1024, 2 * unit, silver);
    for (int k = 0; k < 8; ++k)
    {
        const float x = 180 + static_cast<float> (k) * 100.0f;
        image.disc (x, unit * 1.5f, 22, hex (0x2a2a2e));
        image.line (x, unit * 1.5f, x + 14, unit * 1.5f - 14, 3.0f, label);
    }
    drawText (image, "EQ", 60, unit * 1.6f, 18, hex (0x202022));
    image.rect (0, 2 * unit, 1024, 3 * unit, black);
    // Two rows of 24 jacks, 36 pixels apart, end at column 908.
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 24; ++k)
            image.disc (80 + static_cast<float> (k) * 36.0f, 2 * unit + 30 + static_cast<float> (row) * 38.0f, 9, hex (0x050505));
    image.rect (0, 3 * unit, 1024, 4 * unit, hex (0x232327));
    for (int k = 0; k < 40; ++k)
        image.rect (120 + static_cast<float> (k) * 20.0f, 3 * unit + 20, 128 + static_cast<float> (k) * 20.0f, 4 * unit - 20, hex (0x050505));
    // The dividing lines and screws come after the unit faces, which would otherwise paint over
    // them.
    for (int u = 0; u < 4; ++u)
    {
        image.line (0, static_cast<float> (u) * unit, 1024, static_cast<float> (u) * unit, 2.0f, hex (0x000000));
        for (const float x : { 20.0f, 1004.0f })
        {
            image.disc (x, static_cast<float> (u) * unit + 24, 6, hex (0x0a0a0a));
            image.disc (x, static_cast<float> (u) * unit + 72, 6, hex (0x0a0a0a));
        }
    }
    image.disc (980, unit * 0.5f, 5, amber);
    return toBytes (image, false, 88);
}

/** Four octaves of keys seen from above, the player's edge at the bottom. */
Texture8 keys()
{
    Image image (1024, 128, hex (0x111111));
    constexpr int whites = 28;
    // Twenty-eight white keys make four octaves of seven, about 36.6 pixels each. Every key is
    // drawn 1.5 pixels narrower on both sides, so the dark ground shows as a 3 pixel gap.
    const float w = 1024.0f / whites;
    for (int k = 0; k < whites; ++k)
        image.rect (static_cast<float> (k) * w + 1.5f, 0, static_cast<float> (k + 1) * w - 1.5f, 128, hex (0xeeeae0));
    // The black keys need a loop of their own: each overlaps the white key to its right, which
    // would cover it if both were drawn in one pass.
    for (int k = 0; k < whites; ++k)
    {
        // Counting from C, no black key follows E (2) or B (6). The last white key is a B, so
        // nothing is drawn over the image's right edge.
        const int inOctave = k % 7;
        if (inOctave == 2 || inOctave == 6)
            continue;
        const float x = static_cast<float> (k + 1) * w;
        // The black key straddles the boundary between two white keys and stops at row 78 of 128,
        // short of the player's edge.
        image.rect (x - w * 0.3f, 0, x + w * 0.3f, 78, hex (0x151515));
    }
    return toBytes (image, false, 88);
}

Texture8 books()
{
    Image image (512, 256, hex (0x101010));
    Random random (181U);
    const V3 colours[] = { hex (0x7b2d26), hex (0x264653), hex (0xe9c46a), hex (0x2a9d8f), hex (0x5e548e), hex (0xd8d3c4),
                           hex (0x3d405b), hex (0x8d5b4c) };
    float x = 0.0f;
    // A book is at least 18 pixels wide, so the loop ends; the last one usually passes the right
    // edge and is cut off there.
    while (x < 512.0f)
    {
        const float w = random.range (18, 44), top = random.range (0, 60);
        // The remainder keeps the index inside the table even if the product should round up to 8.
        // Both eights must match the number of colours.
        const V3 c = colours[static_cast<std::size_t> (random.next() * 8.0f) % 8];
        image.rect (x + 1, top, std::min (512.0f, x + w - 1), 256, c);
        image.rect (x + 4, top + 30, std::min (512.0f, x + w - 4), top + 36, hex (0xd8c48a), 0.8f);
        image.rect (x + 4, 220, std::min (512.0f, x + w - 4), 226, hex (0xd8c48a), 0.6f);
        x += w;
    }
    return toBytes (image, false, 86);
}
} // namespace

// Returns an empty texture for an id that is not a room surface; paintTextures() sends the tank's
// and the planets' ids elsewhere.
Texture8 paintRoomTexture (int id)
{
    switch (id)
    {
        case deckColour:
        case deckRoughness:
        case deckNormal: return deck (id);
        case floorColour:
        case floorRoughness:
        case floorNormal: return concrete (id);
        case brickColour:
        case brickRoughness:
        case brickNormal: return brick (id);
        case plasterColour:
        case plasterNormal: return plaster (id);
        case planksColour:
        case planksNormal: return planks (id);
        case fabricColour:
        case fabricNormal: return fabric (id);
        case rugColour: return rug();
        case brushedRoughness: return brushed();
        case grilleColour: return grille();
        case coneColour: return cone();
        case posterStars: return starChart();
        case posterTank: return tankDrawing();
        case rackFront: return rack();
        case keyboardKeys: return keys();
        case bookSpines: return books();
        default: return {};
    }
}

std::vector<Texture8> paintTextures (int threads)
{
    // The vector has its full size before the jobs start and each job writes just its own slot, so
    // no lock is needed. Growing it while they run would invalidate the references they hold.
    std::vector<Texture8> textures (textureCount);
    parallelFor (textureCount, threads, [&] (int id)
    {
        auto& t = textures[static_cast<std::size_t> (id)];
        // The ranges are tested from the highest down, so the ids must stay in the order room,
        // planets, tank. A new id placed in the wrong range would reach a painter that does not
        // know it.
        if (id >= mk1EnamelColour)
            t = paintTankTexture (id);
        else if (id >= planetJupiter)
            t = paintPlanet (id);
        else
            t = paintRoomTexture (id);
    });
    return textures;
}
} // namespace roomgen
