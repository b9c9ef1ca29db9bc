#pragma once

#include "verdell/KeptFrame.h"

#include <cstdint>
#include <vector>

namespace verdell::view
{
/** Whether a kept frame may stand for the live picture of a view showing `model` and `look`
    at `width` × `height` logical pixels on a display of `scale` physical pixels per
    logical one: valid, same model, look and size, and a scale within 0.01. */
[[nodiscard]] bool keptFrameFits (const KeptFrame& frame, int model, int look, int width, int height, float scale) noexcept;

/** Pixels read back from the GL surface: RGBA bytes, bottom row first, as OpenGL reads them. */
struct ReadBack
{
    std::vector<std::uint8_t> bytes; ///< width × height × 4 bytes
    int width = 0;                   ///< physical pixels
    int height = 0;                  ///< physical pixels
};

/** Turns a read-back into a kept frame for `request` (its model, look, logical size and
    capture time), or an empty one when the bytes do not number width × height × 4, a size
    is not positive, the request is not for `model` and `look`, or the two axes' scales
    differ by more than 0.01. Rows are flipped to top first and alpha is made opaque. */
[[nodiscard]] KeptFrame keptFrameFromReadBack (const KeptFrame& request, const ReadBack& pixels, int model, int look);
} // namespace verdell::view
