#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace verdell::tools
{
/** Pixels to write as a PNG file: rows from the top, channels interleaved. */
struct PngImage
{
    int width = 0;                       ///< pixels a row
    int height = 0;                      ///< rows
    int channels = 4;                    ///< 3 RGB or 4 RGBA
    std::vector<std::uint8_t> pixels8;   ///< 8-bit samples, used when `pixels16` is empty
    std::vector<std::uint16_t> pixels16; ///< 16-bit samples
};

/** Encodes `image` as a PNG file (8 or 16 bits a channel) into `bytes`. The output is the
    same for the same pixels: no time or text chunks, fixed compression. Returns false with
    the reason in `error`. */
bool encodePng (const PngImage& image, std::vector<std::uint8_t>& bytes, std::string& error);

/** Encodes `image` and writes it to `path`, replacing the file. */
bool writePng (const PngImage& image, const std::string& path, std::string& error);
} // namespace verdell::tools
