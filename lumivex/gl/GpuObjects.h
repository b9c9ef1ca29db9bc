#pragma once

#include "lumivex/gl/GpuTimer.h"
#include "lumivex/gl/Handles.h"
#include "lumivex/gl/LightingObjects.h"
#include "lumivex/gl/MeshBuffers.h"
#include "lumivex/gl/PostTargets.h"
#include "lumivex/gl/SceneBuffers.h"
#include "lumivex/gl/TargetSet.h"
#include "lumivex/gl/TextureCache.h"

#include <vector>

namespace lumivex::gl
{
/** Every GL object a renderer makes in its upload and its frames, in one place so that its
    release misses none. Only the renderer changes them; others may look. */
struct GpuObjects
{
    bool anisotropic = false;      ///< textures get 8× anisotropic filtering
    SceneBuffers buffers;          ///< the batches and draw records
    TextureCache textures;         ///< the sRGB and linear texture caches
    FallbackTextures fallbacks;    ///< white, black and flat-normal 1×1 textures
    VertexArray emptyArray;        ///< bound for draws whose vertices the shader makes
    Texture toneMap;               ///< the 64³ RGBA16F tone-mapping table
    GLuint sky = 0;                ///< the sky: an entry of the linear cache, 0 when none
    std::vector<GLuint> planetMaps; ///< per planet, an entry of the sRGB cache, 0 when none
    DepthMap roomMap;              ///< the room's sun shadow map
    LightingObjects lighting;      ///< lamp maps, probe grid and reflection probe
    PositionMesh lampSphere;       ///< lamp volume of point lamps and wide spots
    PositionMesh lampCone;         ///< lamp volume of spots
    IndexedMesh puck;              ///< the marker puck
    PositionMesh streaming;        ///< the field's quad and the outline, written each frame
    GpuTimer timer;                ///< GPU time of the frames
    TargetSet main;                ///< the frame's targets at the render size
    TargetSet mirror;              ///< the deck mirror's targets at half the render size
    BloomChain bloom;              ///< the bloom levels for the render size
    ColourTarget fxaa;             ///< the tone-mapped image at the framebuffer's size, before FXAA
    ColourTarget keepUnder;        ///< the lit image under the planets, kept for partial frames
    Texture springTable;           ///< the springs' displacement table, one row per lane

    /** Deletes every object; the sky and planet entries are forgotten with their cache. */
    void release (const Functions& gl);
};
} // namespace lumivex::gl
