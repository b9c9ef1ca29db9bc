#include "appkit/support/ImageLoader.h"

#include <webp/decode.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include <jpeglib.h>
#include <png.h>

// PNG and JPEG are decoded here with libpng and libjpeg rather than through the
// framework's loaders: built against the system's codec libraries, those loaders return
// from the libraries' error callbacks instead of jumping out of them, so a damaged file
// runs on inside the codec and crashes. Each codec call below runs under its own setjmp,
// in a function that holds nothing a jump out could skip the destructor of.

namespace brisquel::appkit::support
{
namespace
{
    /** Makes the framework's premultiplied ARGB from straight B, G, R, A bytes, in place. */
    void premultiply (juce::Image& image)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y))->premultiply();
    }

    /** An empty ARGB image to decode into, or an invalid one when its pixels cannot be had. */
    juce::Image blankImage (int width, int height)
    {
        if (width <= 0 || height <= 0)
            return {};
        juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        if (pixels.data == nullptr || pixels.pixelStride != 4 || pixels.lineStride < width * 4)
            return {};
        return image;
    }

    // ---- WebP ---------------------------------------------------------------------

    /** "RIFF", a 32-bit size, "WEBP": the opening of every WebP file. */
    bool isWebp (const std::uint8_t* bytes, std::size_t size)
    {
        return size >= 12 && std::memcmp (bytes, "RIFF", 4) == 0 && std::memcmp (bytes + 8, "WEBP", 4) == 0;
    }

    juce::Image decodeWebp (const std::uint8_t* bytes, std::size_t size)
    {
        WebPDecoderConfig config;
        if (! WebPInitDecoderConfig (&config) || WebPGetFeatures (bytes, size, &config.input) != VP8_STATUS_OK
            || config.input.has_animation)
            return {};

        auto image = blankImage (config.input.width, config.input.height);
        if (! image.isValid())
            return {};

        // libwebp writes straight into the image's pixels: MODE_bgrA is B, G, R, A bytes
        // with the colour premultiplied, which is how the framework keeps ARGB in memory.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        config.output.colorspace = MODE_bgrA;
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = pixels.data;
        config.output.u.RGBA.stride = pixels.lineStride;
        config.output.u.RGBA.size = static_cast<std::size_t> (pixels.lineStride) * static_cast<std::size_t> (pixels.height);
        const auto status = WebPDecode (bytes, size, &config);
        WebPFreeDecBuffer (&config.output);
        return status == VP8_STATUS_OK ? image : juce::Image {};
    }

    // ---- PNG ----------------------------------------------------------------------

    struct PngSource
    {
        const std::uint8_t* bytes = nullptr;
        std::size_t size = 0;
        std::size_t at = 0;
    };

    void pngRead (png_structp png, png_bytep out, png_size_t count)
    {
        auto* source = static_cast<PngSource*> (png_get_io_ptr (png));
        if (count > source->size - source->at)
            png_error (png, "cut");
        std::memcpy (out, source->bytes + source->at, count);
        source->at += count;
    }

    [[noreturn]] void pngFail (png_structp png, png_const_charp) { png_longjmp (png, 1); }
    void pngWarn (png_structp, png_const_charp) {}

    /** Reads the header and asks for 8-bit B, G, R, A rows whatever the file's layout. */
    bool pngHeader (png_structp png, png_infop info, PngSource* source, png_uint_32& width, png_uint_32& height, bool& alpha)
    {
        if (setjmp (png_jmpbuf (png)) != 0)
            return false;
        png_set_read_fn (png, source, pngRead);
        png_read_info (png, info);
        const auto type = png_get_color_type (png, info);
        alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid (png, info, PNG_INFO_tRNS) != 0;
        png_set_expand (png);
        png_set_strip_16 (png);
        png_set_gray_to_rgb (png);
        png_set_bgr (png);
        png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
        (void) png_set_interlace_handling (png);
        png_read_update_info (png, info);
        width = png_get_image_width (png, info);
        height = png_get_image_height (png, info);
        return png_get_rowbytes (png, info) == static_cast<png_size_t> (width) * 4;
    }

    bool pngRows (png_structp png, png_bytepp rows)
    {
        if (setjmp (png_jmpbuf (png)) != 0)
            return false;
        png_read_image (png, rows);
        return true;
    }

    juce::Image decodePng (const std::uint8_t* bytes, std::size_t size)
    {
        png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngWarn);
        png_infop info = png != nullptr ? png_create_info_struct (png) : nullptr;
        PngSource source { bytes, size, 0 };
        png_uint_32 width = 0, height = 0;
        bool alpha = false;
        juce::Image image;
        if (info != nullptr && pngHeader (png, info, &source, width, height, alpha)
            && width <= static_cast<png_uint_32> (std::numeric_limits<int>::max()) && height <= static_cast<png_uint_32> (std::numeric_limits<int>::max()))
            image = blankImage (static_cast<int> (width), static_cast<int> (height));

        if (image.isValid())
        {
            std::vector<png_bytep> rows (height);
            {
                const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
                for (png_uint_32 y = 0; y < height; ++y)
                    rows[y] = pixels.getLinePointer (static_cast<int> (y));
            }
            if (! pngRows (png, rows.data()))
                image = {};
            else if (alpha)
                premultiply (image);
        }
        png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr);
        return image;
    }

    // ---- JPEG ---------------------------------------------------------------------

    struct JpegErrors
    {
        jpeg_error_mgr manager {};
        std::jmp_buf jump {};
    };

    [[noreturn]] void jpegFail (j_common_ptr codec) { std::longjmp (reinterpret_cast<JpegErrors*> (codec->err)->jump, 1); }
    void jpegMessage (j_common_ptr, int) {}
    void jpegOutput (j_common_ptr) {}

    bool jpegStart (jpeg_decompress_struct* codec, JpegErrors* errors, const std::uint8_t* bytes, std::size_t size)
    {
        if (setjmp (errors->jump) != 0)
            return false;
        jpeg_create_decompress (codec);
        jpeg_mem_src (codec, bytes, static_cast<unsigned long> (size));
        if (jpeg_read_header (codec, TRUE) != JPEG_HEADER_OK)
            return false;
        codec->out_color_space = JCS_EXT_BGRA; // alpha 255: the same in either alpha form
        jpeg_start_decompress (codec);
        return codec->output_components == 4;
    }

    bool jpegRows (jpeg_decompress_struct* codec, JpegErrors* errors, std::uint8_t* first, int lineStride)
    {
        if (setjmp (errors->jump) != 0)
            return false;
        while (codec->output_scanline < codec->output_height)
        {
            JSAMPROW row = first + static_cast<std::size_t> (codec->output_scanline) * static_cast<std::size_t> (lineStride);
            if (jpeg_read_scanlines (codec, &row, 1) != 1)
                return false;
        }
        jpeg_finish_decompress (codec);
        // libjpeg pads a cut or damaged file with grey and only warns; take that as a failure.
        return errors->manager.num_warnings == 0;
    }

    juce::Image decodeJpeg (const std::uint8_t* bytes, std::size_t size)
    {
        jpeg_decompress_struct codec {};
        JpegErrors errors;
        codec.err = jpeg_std_error (&errors.manager);
        errors.manager.error_exit = jpegFail;
        errors.manager.emit_message = jpegMessage;
        errors.manager.output_message = jpegOutput;

        juce::Image image;
        if (jpegStart (&codec, &errors, bytes, size))
            image = blankImage (static_cast<int> (codec.output_width), static_cast<int> (codec.output_height));
        bool decoded = false;
        if (image.isValid())
        {
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
            decoded = jpegRows (&codec, &errors, pixels.data, pixels.lineStride);
        }
        jpeg_destroy_decompress (&codec);
        return decoded ? image : juce::Image {};
    }
} // namespace

juce::Image loadImage (const void* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    if (isWebp (bytes, size))
        return decodeWebp (bytes, size);
    if (size >= 8 && png_sig_cmp (bytes, 0, 8) == 0)
        return decodePng (bytes, size);
    if (size >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff)
        return decodeJpeg (bytes, size);
    return {};
}
} // namespace brisquel::appkit::support
