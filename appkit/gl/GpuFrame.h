#pragma once

namespace brisquel::appkit
{
/** One frame for a `GpuScene` to draw. Sizes are physical pixels; the viewport's origin is
    the GL surface's bottom-left corner, as OpenGL counts. */
struct GpuFrame
{
    int viewportX = 0;      ///< left edge of the scene's area in the surface
    int viewportY = 0;      ///< bottom edge of the scene's area in the surface
    int viewportWidth = 0;  ///< width of the scene's area
    int viewportHeight = 0; ///< height of the scene's area
    int targetWidth = 0;    ///< width of the whole GL surface
    int targetHeight = 0;   ///< height of the whole GL surface
    float scale = 1.0f;     ///< physical pixels per logical pixel
    float dt = 0.0f;        ///< seconds since the previous frame, 0 to 0.1
    double time = 0.0;      ///< the high-resolution millisecond counter, in seconds
};
} // namespace brisquel::appkit
