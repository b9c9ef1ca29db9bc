// The one picture decoder: WebP, PNG and JPEG into the framework's premultiplied ARGB,
// and anything else, cut or damaged, as an invalid image without a crash.

#include "appkit/support/ImageLoader.h"
#include "resources/ResourceSets.h"

#include <webp/encode.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using brisquel::appkit::support::loadImage;
using Bytes = std::vector<std::uint8_t>;

// Width and height differ, so swapped axes or a wrong row stride would show.
constexpr int width = 5, height = 3;

/** Pixel (x, y) of the test pictures: every channel differs between pixels. */
std::uint8_t channel (int x, int y, int c)
{
    // The cast wraps: at x 4, y 2, c 2 the sum 17 + 160 + 140 + 18 = 335 becomes 79.
    return static_cast<std::uint8_t> (17 + 40 * x + 70 * y + 9 * c);
}

// Takes over a buffer allocated by libwebp: copies it, then frees it with the library's own
// function. A failed encode reports size 0 and gives an empty vector.
Bytes encoded (std::uint8_t* data, std::size_t size)
{
    Bytes bytes (data, data + size);
    WebPFree (data);
    return bytes;
}

Bytes opaqueWebp()
{
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                rgb.push_back (channel (x, y, c));
    std::uint8_t* out = nullptr;
    // Lossless, so the test can compare pixels exactly. The rows are packed without padding, hence
    // a stride of width * 3.
    const auto size = WebPEncodeLosslessRGB (rgb.data(), width, height, width * 3, &out);
    return encoded (out, size);
}

/** Alpha runs 0, 64, 128, 192, 255 along x. */
std::uint8_t alphaAt (int x) { return static_cast<std::uint8_t> (std::min (255, x * 64)); }

Bytes alphaWebp()
{
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            for (int c = 0; c < 3; ++c)
                rgba.push_back (channel (x, y, c));
            // The colours go in unscaled, since WebP stores straight alpha; premultiplying is left
            // to the loader. At x = 0 alpha is 0, so any colour there comes out as 0.
            rgba.push_back (alphaAt (x));
        }
    std::uint8_t* out = nullptr;
    const auto size = WebPEncodeLosslessRGBA (rgba.data(), width, height, width * 4, &out);
    return encoded (out, size);
}

juce::Image testPicture (bool withAlpha = false)
{
    // The image starts uncleared, which is fine because the loops set each pixel. In the ARGB case
    // setPixelAt premultiplies the colour as it stores it.
    juce::Image image (withAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour (channel (x, y, 0), channel (x, y, 1), channel (x, y, 2), withAlpha ? alphaAt (x) : std::uint8_t (255)));
    return image;
}

// Encodes the test picture with one of JUCE's own writers. The bytes are copied out because the
// stream's buffer goes away on return.
Bytes written (juce::ImageFileFormat& format, bool withAlpha = false)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (format.writeImageToStream (testPicture (withAlpha), out));
    const auto* p = static_cast<const std::uint8_t*> (out.getData());
    return { p, p + out.getDataSize() };
}

juce::Image load (const Bytes& bytes) { return loadImage (bytes.data(), bytes.size()); }
} // namespace

TEST (ImageLoader, LosslessOpaqueWebpDecodesToItsPixels)
{
    const auto image = load (opaqueWebp());
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), width);
    EXPECT_EQ (image.getHeight(), height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            EXPECT_EQ (image.getPixelAt (x, y), juce::Colour (channel (x, y, 0), channel (x, y, 1), channel (x, y, 2)))
                << x << ", " << y;
}

TEST (ImageLoader, WebpWithAlphaComesOutPremultiplied)
{
    const auto image = load (alphaWebp());
    ASSERT_TRUE (image.isValid());
    ASSERT_EQ (image.getFormat(), juce::Image::ARGB);
    // Reads the raw bytes, because getPixelAt would undo the premultiplication that is being
    // tested.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // In memory: blue, green, red, alpha, each colour already scaled by alpha.
            const auto* p = pixels.getPixelPointer (x, y);
            const int a = alphaAt (x);
            EXPECT_EQ (p[3], a) << x << ", " << y;
            // Index 2 - c turns red, green, blue into the byte order of memory. At x 2, y 0 red is
            // 97 and alpha 128, so 97 * 128 / 255 = 48.7 is expected, give or take one for
            // rounding.
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR (p[2 - c], channel (x, y, c) * a / 255.0, 1.0) << x << ", " << y << " channel " << c;
        }
}

TEST (ImageLoader, PngAndJpegDecodeAsWell)
{
    juce::PNGImageFormat png;
    // PNG is lossless, so the opaque picture has to come back with the same pixels.
    const auto fromPng = load (written (png));
    ASSERT_TRUE (fromPng.isValid());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            EXPECT_EQ (fromPng.getPixelAt (x, y).getARGB(), testPicture().getPixelAt (x, y).getARGB()) << x << ", " << y;

    // A PNG with alpha comes out premultiplied like a WebP: the stored bytes match the
    // picture's own, give or take the rounding of the file's straight alpha.
    auto withAlpha = load (written (png, true));
    ASSERT_TRUE (withAlpha.isValid());
    ASSERT_EQ (withAlpha.getFormat(), juce::Image::ARGB);
    // Built in memory by the same premultiplying setPixelAt, so it shows the bytes wanted without
    // passing through a file.
    auto expected = testPicture (true);
    const juce::Image::BitmapData got (withAlpha, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData want (expected, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR (got.getPixelPointer (x, y)[c], want.getPixelPointer (x, y)[c], 1) << x << ", " << y << " byte " << c;

    juce::JPEGImageFormat jpeg;
    const auto fromJpeg = load (written (jpeg));
    ASSERT_TRUE (fromJpeg.isValid());
    // JPEG is lossy, so the size is checked and the pixels are not.
    EXPECT_EQ (fromJpeg.getBounds(), (juce::Rectangle<int> { width, height }));
}

TEST (ImageLoader, BytesThatAreNoPictureGiveAnInvalidImage)
{
    const auto webp = opaqueWebp();
    juce::PNGImageFormat pngFormat;
    const auto png = written (pngFormat);
    juce::JPEGImageFormat jpegFormat;
    const auto jpeg = written (jpegFormat);
    const auto text = [] (const std::string& s) { return Bytes (s.begin(), s.end()); };

    Bytes noise (4096);
    // A fixed start value gives the same noise on each run. The 32-bit unsigned product wraps by
    // definition, and the top byte is used because the low bits of such a generator repeat
    // quickly.
    std::uint32_t state = 12345;
    for (auto& b : noise)
        b = static_cast<std::uint8_t> ((state = state * 1664525u + 1013904223u) >> 24);
    Bytes webpHeaderThenNoise = text ("RIFF\x10\x00\x00\x00WEBPVP8L");
    webpHeaderThenNoise.insert (webpHeaderThenNoise.end(), noise.begin(), noise.begin() + 64);
    Bytes webpWithBadBody = webp;
    // The first 21 bytes stay whole: 12 of RIFF header, 8 of chunk header and the VP8L signature
    // byte. Flipping bits with a nonzero value changes each byte after them, so the damage lies
    // past an opening that looks right.
    for (std::size_t i = 21; i < webpWithBadBody.size(); ++i)
        webpWithBadBody[i] ^= 0x5a;

    // The cuts follow the PNG layout: 8 signature bytes and the 25-byte header chunk make 33, so
    // 40 bytes end early in the next chunk. The closing chunk takes 12 bytes, so dropping 20 also
    // removes the checksum and the last 4 data bytes of the chunk before it.
    const struct
    {
        const char* what;
        Bytes bytes;
    } cases[] = {
        { "nothing", {} },
        { "a text", text ("not a picture at all") },
        { "noise", noise },
        { "the WebP opening alone", text ("RIFF\x04\x00\x00\x00WEBP") },
        { "a WebP opening then noise", webpHeaderThenNoise },
        { "a WebP cut in half", Bytes (webp.begin(), webp.begin() + std::ptrdiff_t (webp.size() / 2)) },
        { "a WebP with a damaged body", webpWithBadBody },
        { "the PNG signature alone", Bytes (png.begin(), png.begin() + 8) },
        { "a PNG cut after its header", Bytes (png.begin(), png.begin() + 40) },
        { "a PNG cut in its image data", Bytes (png.begin(), png.end() - 20) },
        { "the JPEG opening alone", Bytes { 0xff, 0xd8, 0xff } },
        { "a JPEG cut in half", Bytes (jpeg.begin(), jpeg.begin() + std::ptrdiff_t (jpeg.size() / 2)) },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (load (c.bytes).isValid()) << c.what;
    // A null pointer has to be refused even when the size claims there are bytes.
    EXPECT_FALSE (loadImage (nullptr, 100).isValid());
}

TEST (ImageLoader, DecodesEveryEmbeddedWebp)
{
    namespace res = verdell::resources;
    for (std::size_t i = 0; i < res::room::count; ++i)
    {
        const auto file = res::roomResource (res::room::fileNames[i]);
        // The set may hold other kinds of files; those are passed over.
        if (std::string_view (res::room::fileNames[i]).ends_with (".webp"))
        {
            EXPECT_TRUE (loadImage (file.data, file.size).isValid()) << res::room::fileNames[i];
        }
    }
    for (std::size_t i = 0; i < res::view::count; ++i)
    {
        const auto file = res::viewResource (res::view::fileNames[i]);
        if (std::string_view (res::view::fileNames[i]).ends_with (".webp"))
        {
            const auto image = loadImage (file.data, file.size);
            // An invalid image has empty bounds, so this catches a failed decode as well as a
            // wrong size.
            EXPECT_EQ (image.getBounds(), (juce::Rectangle<int> { 2000, 1000 })) << res::view::fileNames[i];
        }
    }
}
