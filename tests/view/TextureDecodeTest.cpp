// The texture decode: the RGBE and un-premultiply numbers, the pixels a decode leaves in
// the scene (order of rows and channels, the sky's floats), and every decode error.

#include "tests/view/TinyRoom.h"
#include "verdell/view/Room.h"
#include "verdell/view/TextureDecode.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

namespace
{
using verdell::test::makeTinyRoom;
using verdell::test::roomOptions;
using verdell::test::setsOf;
using verdell::test::TinyRoom;
using verdell::test::waitForLoad;
using verdell::test::waitForTextures;
using verdell::view::Room;

/** 2^n as a float, written out so the test does not lean on the code's own ldexp. */
float powerOfTwo (int n)
{
    // At most one of the two loops runs, and n = 0 skips both. Each step is exact in a float, even
    // at n = -136, where the result is below the smallest normal float.
    float f = 1.0f;
    for (; n > 0; --n)
        f *= 2.0f;
    for (; n < 0; ++n)
        f *= 0.5f;
    return f;
}
} // namespace

// The expected numbers follow (colour + 0.5) × 2^(e - 136), with alpha fixed at 1. For { 128, 64,
// 32, 129 } the factor is 2^-7, so red is 128.5 / 128. At exponent 1 the factor is 2^-135, and
// colour 0 gives 0.5 × 2^-135 = 2^-136.
TEST (TextureDecode, RgbeGivesLinearFloats)
{
    struct Case
    {
        std::array<std::uint8_t, 4> rgbe;
        std::array<float, 4> linear;
    };
    const Case cases[] = {
        { { 10, 20, 30, 0 }, { 0.0f, 0.0f, 0.0f, 1.0f } }, // exponent 0: black, whatever the colour
        { { 0, 0, 0, 136 }, { 0.5f, 0.5f, 0.5f, 1.0f } },
        { { 255, 128, 1, 136 }, { 255.5f, 128.5f, 1.5f, 1.0f } },
        { { 128, 64, 32, 129 }, { 128.5f / 128.0f, 64.5f / 128.0f, 32.5f / 128.0f, 1.0f } },
        { { 1, 2, 3, 255 }, { 1.5f * powerOfTwo (119), 2.5f * powerOfTwo (119), 3.5f * powerOfTwo (119), 1.0f } },
        { { 0, 255, 0, 1 }, { powerOfTwo (-136), 511.0f * powerOfTwo (-136), powerOfTwo (-136), 1.0f } },
    };
    // The arrays compare exactly, with no tolerance. This works because every expected value fits
    // a float without rounding; the last case also needs subnormal floats to survive rather than
    // be flushed to zero.
    for (const auto& c : cases)
        EXPECT_EQ (verdell::view::linearFromRgbe (c.rgbe[0], c.rgbe[1], c.rgbe[2], c.rgbe[3]), c.linear)
            << int (c.rgbe[0]) << " " << int (c.rgbe[1]) << " " << int (c.rgbe[2]) << " e " << int (c.rgbe[3]);
}

// Input has alpha first and output has it last. Each colour becomes colour × 255 / alpha, cut to
// an integer and held at 255: with alpha 100, 99 gives 25245 / 100 = 252.
TEST (TextureDecode, PremultipliedPixelsComeBackStraightInIntegers)
{
    struct Case
    {
        std::array<std::uint8_t, 4> argb;
        std::array<std::uint8_t, 4> rgba;
    };
    const Case cases[] = {
        { { 0, 10, 20, 30 }, { 0, 0, 0, 0 } }, // alpha 0: all zero
        { { 255, 1, 2, 3 }, { 1, 2, 3, 255 } },
        { { 128, 64, 128, 0 }, { 127, 255, 0, 128 } },  // 16320 / 128 = 127.5, cut to 127
        { { 100, 200, 99, 50 }, { 255, 252, 127, 100 } }, // 510 is held at 255
        { { 3, 1, 2, 3 }, { 85, 170, 255, 3 } },
        { { 1, 1, 0, 2 }, { 255, 0, 255, 1 } },
    };
    // The casts to int make a failure print numbers; a std::uint8_t would be streamed as a
    // character.
    for (const auto& c : cases)
        EXPECT_EQ (verdell::view::straightFromPremultiplied (c.argb[0], c.argb[1], c.argb[2], c.argb[3]), c.rgba)
            << "argb " << int (c.argb[0]) << " " << int (c.argb[1]) << " " << int (c.argb[2]) << " " << int (c.argb[3]);
}

// Three digits are the least width, not a limit: 1234 keeps all four.
TEST (TextureDecode, TextureFileNamesHaveThreeDigits)
{
    EXPECT_EQ (verdell::view::textureFileName (0), "tex_000.webp");
    EXPECT_EQ (verdell::view::textureFileName (37), "tex_037.webp");
    EXPECT_EQ (verdell::view::textureFileName (1234), "tex_1234.webp");
}

TEST (TextureDecode, LeavesStraightRgbaRowsFromTheTopAndTheSkyAsFloats)
{
    const auto tiny = makeTinyRoom();
    Room room (roomOptions (setsOf (tiny)));
    ASSERT_NE (waitForLoad (room), nullptr) << room.loadError();
    EXPECT_EQ (room.requestTextures(), Room::texturesDecoding);
    // Decoding runs in the background, so the pixels may be read only after this wait. A failure
    // ends the test here, before the comparisons.
    ASSERT_EQ (waitForTextures (room), Room::texturesDecoded) << room.textureError();

    const auto& textures = room.data()->scene.textures;
    // Lossless WebP lets the bytes match exactly, rows and channels included.
    EXPECT_EQ (textures[0].pixels, tiny.texturePixels[0]);
    EXPECT_EQ (textures[1].pixels, tiny.texturePixels[1]) << "the clear pixel comes back all zero";
    EXPECT_TRUE (textures[0].floatPixels.empty());

    EXPECT_TRUE (textures[2].isFloat);
    EXPECT_TRUE (textures[2].pixels.empty());
    // The first pixel has exponent 129, so its colours are scaled by 2^-7. The second has exponent
    // 0 and becomes black, still with alpha 1.
    const std::vector<float> sky { 128.5f / 128.0f, 64.5f / 128.0f, 32.5f / 128.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f };
    EXPECT_EQ (textures[2].floatPixels, sky);
    room.releaseTextures();
}

TEST (TextureDecode, EachDecodeErrorHasItsTextAndFreesEveryTexture)
{
    struct Case
    {
        const char* what;
        std::function<void (TinyRoom&)> spoil;
        std::string error;
    };
    // Each entry spoils one thing only. A WebP of the wrong size has its own error text, while a
    // sky whose stated width differs from its PNG shares the text of a broken one.
    const Case cases[] = {
        { "a WebP file that is none", [] (TinyRoom& r) { r.roomFiles["tex_001.webp"] = { 'n', 'o', 'p', 'e' }; }, "a texture does not decode" },
        { "a WebP file cut short", [] (TinyRoom& r) { auto& f = r.roomFiles["tex_001.webp"]; f.resize (f.size() - 3); }, "a texture does not decode" },
        { "a WebP of another size",
          [] (TinyRoom& r) { r.roomFiles["tex_001.webp"] = verdell::test::webpOf (std::vector<std::uint8_t> (4 * 4, 255), 2, 2); },
          "a texture's size is not the room's" },
        { "a sky that is no PNG", [] (TinyRoom& r) { r.images[2].data = { 1, 2, 3, 4, 5, 6, 7, 8, 9 }; }, "the sky does not decode" },
        { "a sky cut short", [] (TinyRoom& r) { r.images[2].data.resize (r.images[2].data.size() / 2); }, "the sky does not decode" },
        { "a sky of another size", [] (TinyRoom& r) { r.images[2].width = 4; }, "the sky does not decode" },
        { "a sky with no bytes", [] (TinyRoom& r) { r.images[2].data.clear(); }, "the sky does not decode" },
    };
    for (const auto& c : cases)
    {
        // A fresh room per case keeps one fault from reaching the next. The spoiling must come
        // before setsOf, which copies the files.
        auto tiny = makeTinyRoom();
        c.spoil (tiny);
        Room room (roomOptions (setsOf (tiny)));
        // The load still succeeds with a spoiled image; the fault shows only once the textures are
        // requested.
        ASSERT_NE (waitForLoad (room), nullptr) << c.what << ": " << room.loadError();
        EXPECT_EQ (room.requestTextures(), Room::texturesDecoding) << c.what;
        EXPECT_EQ (waitForTextures (room), Room::texturesFailed) << c.what;
        EXPECT_EQ (room.textureError(), c.error) << c.what;
        // Texture 0 is intact in every case, so this also checks that a failure elsewhere leaves
        // none of its pixels behind.
        EXPECT_TRUE (verdell::test::noPixelsThere (room.data()->scene)) << c.what;
        room.releaseTextures();
    }
}
