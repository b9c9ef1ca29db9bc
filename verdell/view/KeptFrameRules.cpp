/*
 * Decides whether a stored frame matches the view that wants to show it, and builds such a frame
 * from pixels read off the GL surface. Anything inconsistent in a read-back yields an empty frame,
 * so callers test the result instead of handling an error.
 */
#include "verdell/view/KeptFrameRules.h"

#include <cmath>

namespace verdell::view
{
bool keptFrameFits (const KeptFrame& frame, int model, int look, int width, int height, float scale) noexcept
{
    return frame.isValid() && frame.model == model && frame.look == look && frame.width == width
           && frame.height == height && std::abs (frame.scale - scale) < 0.01f;
}

KeptFrame keptFrameFromReadBack (const KeptFrame& request, const ReadBack& pixels, int model, int look)
{
    const int w = pixels.width, h = pixels.height;
    if (w <= 0 || h <= 0 || request.width <= 0 || request.height <= 0)
        return {};
    // Must pass before the copy below, which walks the bytes by row and column without further
    // bounds checks.
    if (pixels.bytes.size() != static_cast<std::size_t> (w) * static_cast<std::size_t> (h) * 4u)
        return {};
    if (request.model != model || request.look != look)
        return {};
    const double scaleX = static_cast<double> (w) / request.width;
    const double scaleY = static_cast<double> (h) / request.height;
    // One scale is stored for both axes. An 800 by 600 read-back for a 400 by 400 request gives 2
    // and 1.5, and is refused.
    if (std::abs (scaleY - scaleX) > 0.01)
        return {};

    // The image is not cleared first because the loop writes every pixel.
    juce::Image image (juce::Image::ARGB, w, h, false);
    {
        const juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
        for (int row = 0; row < h; ++row)
        {
            // GL rows run bottom-up.
            const auto* in = pixels.bytes.data() + static_cast<std::size_t> (h - 1 - row) * static_cast<std::size_t> (w) * 4u;
            for (int x = 0; x < w; ++x, in += 4)
                out.setPixelColour (x, row, juce::Colour (0xff000000u | (std::uint32_t { in[0] } << 16)
                                                          | (std::uint32_t { in[1] } << 8) | std::uint32_t { in[2] }));
        }
    }

    KeptFrame frame = request;
    frame.image = std::move (image);
    frame.scale = static_cast<float> (scaleX);
    return frame;
}
} // namespace verdell::view
