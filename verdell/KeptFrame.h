#pragma once

#include <juce_graphics/juce_graphics.h>

namespace verdell
{
/** The last live picture of the tank, handed from one editor to the next. An empty frame
    has a null image, model and look −1 and zeros elsewhere. Message thread. */
struct KeptFrame
{
    juce::Image image;         ///< physical pixels, top row first
    int model = -1;            ///< tank model shown, −1 when empty
    int look = -1;             ///< look shown, −1 when empty
    int width = 0;             ///< view width in logical pixels
    int height = 0;            ///< view height in logical pixels
    float scale = 0.0f;        ///< physical pixels per logical pixel
    double captureTime = 0.0;  ///< the view clock at the capture, seconds

    /** An image and a positive size and scale. */
    [[nodiscard]] bool isValid() const noexcept;
};
} // namespace verdell
