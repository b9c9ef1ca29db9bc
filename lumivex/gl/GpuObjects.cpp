/*
 * Passes the GL table to each owning member in turn, so it must run on the GL thread with the
 * context current.
 */
#include "lumivex/gl/GpuObjects.h"

namespace lumivex::gl
{
void GpuObjects::release (const Functions& gl)
{
    buffers.release (gl);
    textures.release (gl);
    // These names belonged to the cache just released, so they are dropped without a second
    // delete.
    sky = 0;
    planetMaps.clear();
    fallbacks.release (gl);
    emptyArray.reset (gl);
    toneMap.reset (gl);
    roomMap.release (gl);
    lighting.release (gl);
    lampSphere.release (gl);
    lampCone.release (gl);
    puck.release (gl);
    streaming.release (gl);
    timer.release (gl);
    main.release (gl);
    mirror.release (gl);
    bloom.release (gl);
    fxaa.release (gl);
    keepUnder.release (gl);
    springTable.reset (gl);
    anisotropic = false;
}
} // namespace lumivex::gl
