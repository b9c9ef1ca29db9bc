// The baked tone-mapping table: its file format, its texels against the tool's transform
// and against the renderer's reading of the layout, its grey diagonal, and the same bytes
// from every run.

#include "lumivex/gl/ToneMapTable.h"
#include "tests/support/ViewSources.h"
#include "tools/tonemap/ToneMapCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace curve = verdell::tools::tonemap;

namespace
{
// A file that cannot be opened gives an empty vector, not an error, so callers check for
// emptiness.
std::vector<std::uint8_t> readBytes (const std::filesystem::path& path)
{
    std::ifstream file (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>() };
}

// PNG stores its numbers with the highest byte first: 00 00 02 00 reads as 512. The caller must
// make sure that four bytes exist from `at`. Widening before the shift keeps a high first byte out
// of the sign bit of an int.
std::uint32_t bigEndian (const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return (std::uint32_t { bytes[at] } << 24) | (std::uint32_t { bytes[at + 1] } << 16) | (std::uint32_t { bytes[at + 2] } << 8) | bytes[at + 3];
}

// Every test starts from a freshly loaded table, held both as the encoded file and as decoded
// samples.
class ToneMapTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = verdell::test::toneMapTableFile();
        ASSERT_FALSE (file.empty()) << "the build did not bake the table";
        int width = 0;
        int height = 0;
        int channels = 0;
        // Asking for 3 channels fixes the sample count at width × height × 3 whatever the file
        // holds. This call also widens 8-bit images, so the real bit depth is checked in a test of
        // its own.
        stbi_us* decoded = stbi_load_16_from_memory (file.data(), static_cast<int> (file.size()), &width, &height, &channels, 3);
        ASSERT_NE (decoded, nullptr);
        pixels.assign (decoded, decoded + static_cast<std::size_t> (width) * static_cast<std::size_t> (height) * 3);
        // Freed before the size checks, because a failing ASSERT returns at once.
        stbi_image_free (decoded);
        ASSERT_EQ (width, 512);
        ASSERT_EQ (height, 512);
    }

    // The 64 × 64 × 64 entries fill the 512 × 512 image exactly. The tool's own function finds the
    // pixel; row 1, column 2 would start at sample (512 + 2) × 3 = 1542.
    std::array<std::uint16_t, 3> texel (int r, int g, int b) const
    {
        const auto place = curve::imagePlace (r, g, b);
        const std::size_t at = (static_cast<std::size_t> (place.rowFromTop) * 512 + static_cast<std::size_t> (place.column)) * 3;
        return { pixels[at], pixels[at + 1], pixels[at + 2] };
    }

    std::vector<std::uint8_t> file;
    std::vector<std::uint16_t> pixels;
};
} // namespace

TEST_F (ToneMapTable, IsA512Square16BitRgbPng)
{
    // The signature takes 8 bytes and the complete IHDR chunk 25, so 33 cover every offset read
    // below.
    ASSERT_GE (file.size(), 33u);
    const std::uint8_t signature[8] { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    EXPECT_TRUE (std::equal (file.begin(), file.begin() + 8, signature));
    EXPECT_EQ (bigEndian (file, 16), 512u); // IHDR width
    EXPECT_EQ (bigEndian (file, 20), 512u); // IHDR height
    EXPECT_EQ (file[24], 16);               // bits a channel
    EXPECT_EQ (file[25], 2);                // RGB
    EXPECT_TRUE (stbi_is_16_bit_from_memory (file.data(), static_cast<int> (file.size())));
}

// The coarse, unequal steps sample 8 × 10 × 13 = 1040 entries and vary all three channels
// independently.
TEST_F (ToneMapTable, EachTexelHoldsTheTransformAtItsEncodedValue)
{
    // Texel (r, g, b) holds the transform of the light the shader encodes as (r, g, b) / 63.
    for (int b = 0; b < 64; b += 9)
        for (int g = 0; g < 64; g += 7)
            for (int r = 0; r < 64; r += 5)
                ASSERT_EQ (texel (r, g, b), curve::tableEntry (r, g, b)) << r << " " << g << " " << b;
    // Red stops at 60 in the loop above, so these two entries reach its upper end.
    for (const int corner : { 0, 63 })
        EXPECT_EQ (texel (corner, 63 - corner, 63), curve::tableEntry (corner, 63 - corner, 63));

    // The same from first principles for one texel: grey at s = 40 / 63.
    const double s = 40.0 / 63.0;
    // The encoding is logarithmic: s runs linearly over powers of two around middle grey, 0.18.
    const double light = 0.18 * std::exp2 (curve::encodingLow + s * (curve::encodingHigh - curve::encodingLow));
    const auto display = curve::displayFromLinear ({ light, light, light });
    // Rounding to 16 bits costs at most half a step; the remaining 0.1 leaves room for
    // floating-point error.
    EXPECT_NEAR (texel (40, 40, 40)[0] / 65535.0, display[0], 0.6 / 65535.0);
}

TEST_F (ToneMapTable, TheRenderersReadingOfTheLayoutMatchesTheTool)
{
    const auto texels = lumivex::gl::decodeToneMapTable (file.data(), file.size());
    ASSERT_EQ (texels.size(), 64u * 64u * 64u * 4u);
    for (int b = 0; b < 64; b += 3)
        for (int g = 0; g < 64; g += 5)
            for (int r = 0; r < 64; r += 7)
            {
                // Red varies fastest, then green, then blue, with four floats an entry: (7, 5, 3)
                // starts at ((3 × 64 + 5) × 64 + 7) × 4 = 50460.
                const std::size_t at = ((static_cast<std::size_t> (b) * 64 + static_cast<std::size_t> (g)) * 64 + static_cast<std::size_t> (r)) * 4;
                const auto entry = curve::tableEntry (r, g, b);
                for (std::size_t c = 0; c < 3; ++c)
                    ASSERT_FLOAT_EQ (texels[at + c], static_cast<float> (entry[c]) / 65535.0f) << r << " " << g << " " << b;
                ASSERT_EQ (texels[at + 3], 1.0f);
            }

    // Not a table: no decode, or the wrong size.
    EXPECT_TRUE (lumivex::gl::decodeToneMapTable (file.data(), file.size() / 2).empty());
    EXPECT_TRUE (lumivex::gl::decodeToneMapTable (nullptr, 0).empty());
}

TEST_F (ToneMapTable, ZeroIsTheLowestEntryAndGreyRises)
{
    const auto lowest = texel (0, 0, 0);
    // Samples are interleaved, so i % 3 picks the channel to compare with.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        ASSERT_GE (pixels[i], lowest[i % 3]) << "sample " << i;
    EXPECT_EQ (lowest, (std::array<std::uint16_t, 3> { 0, 0, 0 }));

    for (int i = 1; i < 64; ++i)
    {
        const auto grey = texel (i, i, i);
        EXPECT_EQ (grey[0], grey[1]) << i;
        EXPECT_EQ (grey[1], grey[2]) << i;
        const auto below = texel (i - 1, i - 1, i - 1)[0];
        // Neighbours may be equal here, since dark entries can round to the same value and bright
        // ones can reach the maximum.
        EXPECT_GE (grey[0], below) << i;
        // Between the toe and white every step shows.
        if (i >= 12 && below < 65535)
        {
            EXPECT_GT (grey[0], below) << i;
        }
    }
    EXPECT_EQ (texel (63, 63, 63)[0], 65535);

    // Middle grey (s = 12.47393 / 25) sits in the middle of the display range.
    const double greyS = -curve::encodingLow / (curve::encodingHigh - curve::encodingLow) * 63.0;
    // The exponent is zero at this position, which means light of 0.18. It comes to about 31.4, so
    // entry 31 is tested.
    const int nearGrey = static_cast<int> (std::lround (greyS));
    EXPECT_GT (texel (nearGrey, nearGrey, nearGrey)[0], 65535 * 0.35);
    EXPECT_LT (texel (nearGrey, nearGrey, nearGrey)[0], 65535 * 0.6);
}

TEST_F (ToneMapTable, TwoRunsOfTheToolGiveTheSameBytes)
{
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("verdell_tonemap_" + std::to_string (::getpid()));
    std::filesystem::create_directories (folder);
    const auto first = folder / "first.png";
    const auto second = folder / "second.png";
    ASSERT_EQ (std::system ((std::string (VERDELL_TONEMAP_TOOL) + " '" + first.string() + "'").c_str()), 0);
    ASSERT_EQ (std::system ((std::string (VERDELL_TONEMAP_TOOL) + " '" + second.string() + "'").c_str()), 0);
    const auto a = readBytes (first);
    const auto b = readBytes (second);
    // Both files are in memory by now, so the folder goes before a comparison can fail.
    std::filesystem::remove_all (folder);
    // Two unreadable files would both come back empty and count as equal.
    ASSERT_FALSE (a.empty());
    EXPECT_EQ (a, b);
    EXPECT_EQ (a, file) << "the baked table is the tool's current output";
}
