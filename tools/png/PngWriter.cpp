/*
 * Checks an image's size and sample count, encodes it with libpng into a byte vector and, for the
 * file variant, writes that vector out in one go. libpng reports through callbacks that share one
 * state record: output is appended to the caller's vector, and an error stores its message and
 * jumps back into the encoding function, which turns it into a false return. The target file is
 * opened only after encoding has succeeded, so an encoding failure leaves an existing file alone.
 */
#include "tools/png/PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <fstream>

namespace verdell::tools
{
namespace
{
struct WriteState
{
    // Borrowed from the caller of encodePng, not owned.
    std::vector<std::uint8_t>* bytes = nullptr;
    std::string message;
};

void appendBytes (png_structp png, png_bytep data, png_size_t length)
{
    auto* state = static_cast<WriteState*> (png_get_io_ptr (png));
    state->bytes->insert (state->bytes->end(), data, data + length);
}

// There is nothing to flush in memory, but a null callback would make libpng use its default,
// which treats the I/O pointer as a FILE.
void noFlush (png_structp) {}

// Must not return, since libpng cannot carry on after an error. The text is copied before the jump
// drops the frames it may live in.
void onError (png_structp png, png_const_charp message)
{
    auto* state = static_cast<WriteState*> (png_get_error_ptr (png));
    state->message = message != nullptr ? message : "libpng error";
    png_longjmp (png, 1);
}

// Replaces libpng's default, which prints warnings to stderr; they do not affect the result.
void onWarning (png_structp, png_const_charp) {}

// Kept apart from the caller's objects: a longjmp out of libpng must not skip destructors.
bool encodeRows (const PngImage& image, const std::vector<png_bytep>& rows, WriteState& state)
{
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    if (png == nullptr)
    {
        state.message = "libpng could not start";
        return false;
    }
    png_infop info = png_create_info_struct (png);
    // setjmp returns 0 at first and 1 when onError jumps here, so this branch cleans up after a
    // failed allocation and after any later libpng error. A message stored by onError is kept.
    if (info == nullptr || setjmp (png_jmpbuf (png)) != 0)
    {
        png_destroy_write_struct (&png, &info);
        if (state.message.empty())
            state.message = "libpng could not start";
        return false;
    }

    png_set_write_fn (png, &state, appendBytes, noFlush);
    png_set_compression_level (png, 9);
    const int bitDepth = image.pixels16.empty() ? 8 : 16;
    png_set_IHDR (png, info, static_cast<png_uint_32> (image.width), static_cast<png_uint_32> (image.height), bitDepth,
                  image.channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                  PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info (png, info);
    // Comes after png_write_info, which records the bit depth that png_set_swap checks.
    if (bitDepth == 16)
        png_set_swap (png); // our samples are in host order; PNG stores big-endian
    // The cast only meets libpng's signature; writing reads the rows without changing them.
    png_write_image (png, const_cast<png_bytepp> (rows.data()));
    png_write_end (png, nullptr);
    png_destroy_write_struct (&png, &info);
    return true;
}
} // namespace

bool encodePng (const PngImage& image, std::vector<std::uint8_t>& bytes, std::string& error)
{
    error.clear();
    bytes.clear();
    if (image.width <= 0 || image.height <= 0 || (image.channels != 3 && image.channels != 4))
    {
        error = "a PNG needs a size above 0 and 3 or 4 channels";
        return false;
    }
    const auto samples = static_cast<std::size_t> (image.width) * static_cast<std::size_t> (image.height) * static_cast<std::size_t> (image.channels);
    const bool wide = ! image.pixels16.empty();
    // The row pointers below rely on this exact match. A 3 by 2 image with 4 channels needs 24
    // samples; when 16-bit samples are present, the 8-bit ones are ignored.
    if ((wide ? image.pixels16.size() : image.pixels8.size()) != samples)
    {
        error = "the pixel count does not match the size";
        return false;
    }

    const std::size_t rowSamples = static_cast<std::size_t> (image.width) * static_cast<std::size_t> (image.channels);
    std::vector<png_bytep> rows (static_cast<std::size_t> (image.height));
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = wide ? reinterpret_cast<png_bytep> (const_cast<std::uint16_t*> (image.pixels16.data() + y * rowSamples))
                       : const_cast<png_bytep> (image.pixels8.data() + y * rowSamples);

    WriteState state;
    state.bytes = &bytes;
    if (! encodeRows (image, rows, state))
    {
        error = state.message;
        // libpng may have delivered part of the stream before failing, so the fragment is dropped.
        bytes.clear();
        return false;
    }
    return true;
}

bool writePng (const PngImage& image, const std::string& path, std::string& error)
{
    std::vector<std::uint8_t> bytes;
    if (! encodePng (image, bytes, error))
        return false;
    std::ofstream file (path, std::ios::binary | std::ios::trunc);
    file.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
    // Closing flushes the buffer, so the test below also catches late write errors. A failure here
    // can leave a partial file behind.
    file.close();
    if (! file)
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
} // namespace verdell::tools
