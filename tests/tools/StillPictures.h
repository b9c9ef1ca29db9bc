#pragma once

// The view set's still pictures and splash sky as decoded RGB, and the measures their
// tests compare them by.

#include "resources/ResourceSets.h"

#include <webp/decode.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace verdell::test
{
/** A decoded picture: RGB bytes, rows from the top; empty when it did not decode. */
struct RgbPicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

/** The seven pictures' file names in the view set: the stills of MK-I and MK-II in looks
    a, b, c, then the splash sky. */
inline std::vector<std::string> stillPictureFiles()
{
    return { "verdell_still_mk1_a.webp", "verdell_still_mk1_b.webp", "verdell_still_mk1_c.webp",
             "verdell_still_mk2_a.webp", "verdell_still_mk2_b.webp", "verdell_still_mk2_c.webp",
             "verdell_splash_sky.webp" };
}

inline RgbPicture decodeWebp (const std::string& bytes)
{
    RgbPicture picture;
    std::uint8_t* rgb = WebPDecodeRGB (reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size(), &picture.width, &picture.height);
    if (rgb == nullptr)
        return {};
    picture.rgb.assign (rgb, rgb + static_cast<std::size_t> (picture.width) * static_cast<std::size_t> (picture.height) * 3);
    WebPFree (rgb);
    return picture;
}

/** The picture the program embeds under `file`. */
inline RgbPicture embeddedPicture (const std::string& file)
{
    return decodeWebp (verdell::resources::viewResourceText (file));
}

/** How two pictures of one size differ: the mean absolute difference of their samples, in
    8-bit levels, and the share of samples that differ by more than `far` levels. */
struct PictureDifference
{
    double mean = 0.0;
    double farShare = 0.0;
};

inline PictureDifference differenceOf (const RgbPicture& a, const RgbPicture& b, int far = 32)
{
    PictureDifference d;
    const auto n = std::min (a.rgb.size(), b.rgb.size());
    if (n == 0)
        return d;
    double sum = 0.0;
    std::size_t farCount = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const int delta = std::abs (int { a.rgb[i] } - int { b.rgb[i] });
        sum += delta;
        farCount += delta > far ? 1 : 0;
    }
    d.mean = sum / static_cast<double> (n);
    d.farShare = static_cast<double> (farCount) / static_cast<double> (n);
    return d;
}
} // namespace verdell::test
