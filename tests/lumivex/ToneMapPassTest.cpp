// The tone map program with the baked table, drawn over HDR images: the shader's encoding
// meets the table's texel centres, 0 comes out as the table's lowest entry, and a picture
// of three gradients for a person to look at.

#include "lumivex/gl/GlEnums.h"
#include "lumivex/gl/ProgramSet.h"
#include "lumivex/gl/ToneMapTable.h"
#include "tests/support/ViewSources.h"
#include "tools/headless/HeadlessGl.h"
#include "tools/png/PngWriter.h"
#include "tools/tonemap/ToneMapCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace gle = lumivex::gl;
using verdell::tools::tonemap::encodingHigh;
using verdell::tools::tonemap::encodingLow;

namespace
{
// Draws the tone map program over small float images and reads the framebuffer back as bytes. The
// fixture builds the program, the baked 3D table, a black bloom texture and an empty vertex array
// once per test, and toneMap() binds them all for one draw. The tests make their images with
// makeTexture(), usually with light from lightAt(), which undoes the shader's encoding, so a
// chosen position in the table can be aimed at directly.
class ToneMapPass : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (context.open (64, 48)) << context.lastError();
        const auto sources = verdell::test::viewSources();
        std::string problems;
        ASSERT_TRUE (programs.build (gl(), gle::ProgramId::tonemap, sources.shaderSources, problems)) << problems;
        const auto file = verdell::test::toneMapTableFile();
        const auto texels = gle::decodeToneMapTable (file.data(), file.size());
        ASSERT_FALSE (texels.empty()) << "the baked table does not decode";
        // Creating a texture binds it on the active unit. Unit 2 is where the table is sampled,
        // and unit 0 is made active again for the textures that follow.
        gl().ActiveTexture (gle::TEXTURE0 + 2);
        table = gle::createToneMapTexture (gl(), texels);
        gl().ActiveTexture (gle::TEXTURE0);

        const float black[4] { 0.0f, 0.0f, 0.0f, 1.0f };
        // The sampler needs a complete texture even though the bloom strength is 0, and one black
        // texel is enough.
        bloom = makeTexture (1, 1, black, gle::NEAREST);
        // A core profile refuses to draw without a bound vertex array, even when the vertices use
        // no buffers.
        gl().GenVertexArrays (1, &emptyArray);
    }

    // Runs before the fixture's members are destroyed, so the context still exists for these
    // calls.
    void TearDown() override
    {
        gl().DeleteTextures (1, &table);
        gl().DeleteTextures (1, &bloom);
        gl().DeleteVertexArrays (1, &emptyArray);
        programs.release (gl());
    }

    const gle::Functions& gl() const { return context.functions(); }

    // Keeps full 32-bit floats, so very dark and very bright light reaches the shader without
    // half-float rounding. The texture stays bound on the active unit, and the caller has to
    // delete it.
    gle::GLuint makeTexture (int width, int height, const float* rgba, gle::GLenum filter) const
    {
        gle::GLuint texture = 0;
        gl().GenTextures (1, &texture);
        gl().BindTexture (gle::TEXTURE_2D, texture);
        gl().TexImage2D (gle::TEXTURE_2D, 0, static_cast<gle::GLint> (gle::RGBA32F), width, height, 0, gle::RGBA, gle::FLOAT, rgba);
        // GL's default minifying filter expects mipmaps. With only level 0 present the texture
        // would be incomplete, so the filter passed in must be one without mipmaps.
        gl().TexParameteri (gle::TEXTURE_2D, gle::TEXTURE_MIN_FILTER, static_cast<gle::GLint> (filter));
        gl().TexParameteri (gle::TEXTURE_2D, gle::TEXTURE_MAG_FILTER, static_cast<gle::GLint> (filter));
        gl().TexParameteri (gle::TEXTURE_2D, gle::TEXTURE_WRAP_S, static_cast<gle::GLint> (gle::CLAMP_TO_EDGE));
        gl().TexParameteri (gle::TEXTURE_2D, gle::TEXTURE_WRAP_T, static_cast<gle::GLint> (gle::CLAMP_TO_EDGE));
        return texture;
    }

    // Tone-maps the HDR texture into the whole framebuffer and reads it back.
    std::vector<std::uint8_t> toneMap (gle::GLuint hdr)
    {
        gle::Program& program = programs[gle::ProgramId::tonemap];
        gl().BindFramebuffer (gle::FRAMEBUFFER, context.framebuffer());
        gl().Viewport (0, 0, context.width(), context.height());
        gl().UseProgram (program.id());
        gl().ActiveTexture (gle::TEXTURE0);
        gl().BindTexture (gle::TEXTURE_2D, hdr);
        gl().ActiveTexture (gle::TEXTURE0 + 1);
        gl().BindTexture (gle::TEXTURE_2D, bloom);
        gl().ActiveTexture (gle::TEXTURE0 + 2);
        gl().BindTexture (gle::TEXTURE_3D, table);
        gl().ActiveTexture (gle::TEXTURE0);
        // Uniforms are written to the program in use, so these calls have to follow UseProgram.
        program.set (gl(), "uHdr", 0);
        program.set (gl(), "uBloom", 1);
        program.set (gl(), "uLut", 2);
        // With exposure and bloom strength at 0 the tests expect the light to reach the table
        // unscaled.
        program.set (gl(), "uExposure", 0.0f);
        program.set (gl(), "uBloomStrength", 0.0f);
        gl().BindVertexArray (emptyArray);
        gl().DrawArrays (gle::TRIANGLES, 0, 3);
        gl().BindVertexArray (0);
        gl().UseProgram (0);
        EXPECT_EQ (gl().GetError(), 0u);
        return context.readPixels();
    }

    verdell::tools::HeadlessGl context;
    gle::ProgramSet programs;
    gle::GLuint table = 0;
    gle::GLuint bloom = 0;
    gle::GLuint emptyArray = 0;
};

// Linear light that the shader encodes as s.
float lightAt (double s)
{
    // s = 0 gives 0.18 · 2^encodingLow and s = 1 gives 0.18 · 2^encodingHigh, with equal steps of
    // s being equal numbers of stops.
    return static_cast<float> (0.18 * std::exp2 (encodingLow + s * (encodingHigh - encodingLow)));
}
} // namespace

// With 64 texels along each axis, s = i / 63 should land on the centre of texel i, where filtering
// mixes in no neighbour. The output can then be compared directly with the table's own entries.
TEST_F (ToneMapPass, TheEncodingMeetsTheTablesTexelsAlongTheGreyDiagonal)
{
    // Column i of a 64-wide frame holds the grey that the shader encodes as s = i / 63, and
    // column 0 holds 0 itself.
    std::vector<float> hdr (64 * 4, 1.0f);
    // lightAt() never returns 0, because a power of two is positive, so true black has to be
    // written separately.
    for (int i = 0; i < 64; ++i)
        hdr[static_cast<std::size_t> (i) * 4] = hdr[static_cast<std::size_t> (i) * 4 + 1] = hdr[static_cast<std::size_t> (i) * 4 + 2] = i == 0 ? 0.0f : lightAt (i / 63.0);
    const gle::GLuint image = makeTexture (64, 1, hdr.data(), gle::NEAREST);
    const auto pixels = toneMap (image);
    gl().DeleteTextures (1, &image);

    // Byte offset of row 20. The image is one texel high and stretched over the frame, so another
    // row would hold the same ramp.
    const std::size_t row = 20 * 64 * 4;
    int previous = -1;
    for (int i = 0; i < 64; ++i)
    {
        const auto entry = verdell::tools::tonemap::tableEntry (i, i, i);
        for (int channel = 0; channel < 3; ++channel)
        {
            // Scales a 16-bit entry to the byte range. The tolerance of 1 covers the dither and
            // the rounding to 8 bits.
            const double expected = entry[static_cast<std::size_t> (channel)] / 65535.0 * 255.0;
            const int got = pixels[row + static_cast<std::size_t> (i) * 4 + static_cast<std::size_t> (channel)];
            EXPECT_NEAR (got, expected, 1.0) << "texel " << i << " channel " << channel;
        }
        const int grey = pixels[row + static_cast<std::size_t> (i) * 4];
        EXPECT_GE (grey, previous - 1) << "the dither moves a value by at most 1/255, texel " << i;
        previous = grey;
    }
    EXPECT_LE (pixels[row], 1) << "0 maps to the table's lowest entry";
    EXPECT_GE (pixels[row + 63 * 4], 254);
}

TEST_F (ToneMapPass, BeforeItsDitherAGreyRampNeverFalls)
{
    // The same stage without its dither term: a fine ramp over the whole encoding range
    // must come out non-decreasing in every channel, exactly.
    auto sources = verdell::test::viewSources().shaderSources;
    // Edits a copy of the sources, so the other tests keep the dithered shader.
    std::string& tonemap = sources.at ("tonemap.frag");
    const std::string dither = "(n - 0.5) / 255.0";
    // Fatal, because replacing at npos would throw. It also stops the test if the shader's dither
    // term is ever reworded.
    ASSERT_NE (tonemap.find (dither), std::string::npos);
    tonemap.replace (tonemap.find (dither), dither.size(), "0.0 * n");
    std::string problems;
    // Rebuilds under the same id, so toneMap() picks up the edited program in place of the one
    // from SetUp.
    ASSERT_TRUE (programs.build (gl(), gle::ProgramId::tonemap, sources, problems)) << problems;

    std::vector<float> hdr (64 * 4, 1.0f);
    for (int i = 0; i < 64; ++i)
        for (int c = 0; c < 3; ++c)
            hdr[static_cast<std::size_t> (i * 4 + c)] = i == 0 ? 0.0f : lightAt (i / 63.0);
    const gle::GLuint image = makeTexture (64, 1, hdr.data(), gle::LINEAR);
    const auto pixels = toneMap (image);
    gl().DeleteTextures (1, &image);
    const std::size_t row = 20 * 64 * 4;
    // No allowance of 1 here: with the dither gone, even a single step down is an error.
    for (int i = 1; i < 64; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_GE (pixels[row + static_cast<std::size_t> (i * 4 + c)], pixels[row + static_cast<std::size_t> ((i - 1) * 4 + c)]) << i;
    EXPECT_LE (pixels[row], 1) << "0 maps to the table's lowest entry";
}

TEST_F (ToneMapPass, APictureOfThreeGradients)
{
    // toneMap() takes its viewport from the context, so resizing first gives each pixel one texel
    // of the image.
    ASSERT_TRUE (context.resize (160, 90)) << context.lastError();

    // Rows of grey, warm and cool light, from 12 stops below middle grey to 8 above.
    constexpr int width = 160;
    constexpr int height = 90;
    const float tints[3][3] { { 1.0f, 1.0f, 1.0f }, { 1.0f, 0.35f, 0.1f }, { 0.1f, 0.3f, 1.0f } };
    std::vector<float> hdr (static_cast<std::size_t> (width) * height * 4, 1.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Rows 0 to 29 give band 2 (cool), 30 to 59 band 1 (warm) and 60 to 89 band 0 (grey).
            const int band = 2 - y * 3 / height; // GL rows count from the bottom: grey on top
            // Runs from 0.18 / 4096, about 0.00004, at the left to 0.18 · 256, about 46, at the
            // right.
            const double light = 0.18 * std::exp2 (-12.0 + 20.0 * x / (width - 1));
            for (int c = 0; c < 3; ++c)
                hdr[(static_cast<std::size_t> (y) * width + static_cast<std::size_t> (x)) * 4 + static_cast<std::size_t> (c)] = static_cast<float> (light) * tints[band][c];
        }
    const gle::GLuint image = makeTexture (width, height, hdr.data(), gle::LINEAR);
    const auto pixels = toneMap (image);
    gl().DeleteTextures (1, &image);

    verdell::tools::PngImage picture;
    picture.width = width;
    picture.height = height;
    picture.channels = 4;
    picture.pixels8 = pixels;
    std::string error;
    const std::string path = verdell::test::pictureFolder() + "/tonemap_gradients.png";
    ASSERT_TRUE (verdell::tools::writePng (picture, path, error)) << error;

    // The rows read back count from the top, unlike those of the image: row 15 is grey, 45 warm
    // and 75 cool.
    const auto at = [&] (int x, int y, int c) { return static_cast<int> (pixels[(static_cast<std::size_t> (y) * width + static_cast<std::size_t> (x)) * 4 + static_cast<std::size_t> (c)]); };
    // Grey runs from black to white and never falls by more than the dither.
    EXPECT_LE (at (0, 15, 0), 2);
    EXPECT_GE (at (width - 1, 15, 0), 250);
    for (int x = 1; x < width; ++x)
        EXPECT_GE (at (x, 15, 1), at (x - 1, 15, 1) - 1) << x;
    // The warm band is red at its middle, the cool band blue; both end near white.
    EXPECT_GT (at (90, 45, 0), at (90, 45, 2) + 60);
    // Column 90 holds light of about 0.11, a little below middle grey, where the tint is still
    // strong.
    EXPECT_GT (at (90, 75, 2), at (90, 75, 0) + 60);
    // The weaker channels are bright here too: warm green is about 0.35 · 46 = 16 and cool red
    // about 4.6, so the curve must bring them up towards white.
    EXPECT_GE (at (width - 1, 45, 1), 200);
    EXPECT_GE (at (width - 1, 75, 0), 150);
}
