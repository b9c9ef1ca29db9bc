#pragma once

#include "lumivex/ProbeGrid.h"
#include "lumivex/Scene.h"
#include "lumivex/gl/Handles.h"
#include "lumivex/gl/TargetSet.h"

#include <array>
#include <cstdint>
#include <vector>

namespace lumivex::gl
{
/** The shadow map of one lamp. */
struct LampMap
{
    bool cube = false;      ///< a cube map (point lamps and wide spots) instead of a 2D map
    Texture texture;        ///< DEPTH_COMPONENT32F, compare mode LEQUAL, linear, clamped
    Matrix matrix {};       ///< bias × projection × view (2D maps)
    float near = 0.15f;     ///< projection's near plane, m
    float far = 60.0f;      ///< projection's far plane, m
    bool fine = false;      ///< a fine map of an area lamp near the focus box, redrawn each frame
    float fov = 0.0f;       ///< full field of view of a fine map, radians
    float texel = 0.0f;     ///< texel size of a fine map at 1 m, m
    std::int32_t lamp = -1; ///< the scene lamp it belongs to
};

/** The cached lighting results the frame keeps between frames, besides the room map: the
    lamp maps with their fallbacks, the probe grid's volumes and the reflection probe. */
struct LightingObjects
{
    Matrix roomMatrix {};                    ///< the room map's bias × projection × view
    float roomTexel = 0.0f;                  ///< the room map's texel size, m
    std::vector<LampMap> lampMaps;           ///< the shadowed lamps' maps
    std::vector<std::int32_t> lampIndex;     ///< per scene lamp, its entry of `lampMaps`, -1 none
    Texture fallback2D;                      ///< 1×1 depth 1, compare mode on
    Texture fallbackCube;                    ///< 1×1 cube of depth 1, compare mode on
    std::array<Texture, 6> probes;           ///< RGBA16F volumes +x, −x, +y, −y, +z, −z
    ProbeGridBox probeBox;                   ///< the grid the volumes hold
    std::array<DepthMap, 2> focusMaps;       ///< per sun over the tank, its focus map
    Texture envCube;                         ///< the reflection probe, RGBA16F with mipmaps
    std::int32_t envSize = 0;                ///< its side, pixels
    float envTopLevel = 0.0f;                ///< log2 of its side

    /** Deletes every lamp map and both fallbacks, and empties the lamp index. */
    void releaseLampMaps (const Functions& gl);

    /** Deletes every object. */
    void release (const Functions& gl);
};

/** A new depth texture (2D, or a cube of six faces) of `side` texels a side with compare
    mode LEQUAL, linear filtering and clamped edges. Leaves no texture bound. */
[[nodiscard]] GLuint makeDepthTexture (const Functions& gl, bool cube, std::int32_t side);

/** A 1×1 fallback depth texture (2D or cube) holding depth 1: every lookup is lit. */
[[nodiscard]] GLuint makeFallbackDepth (const Functions& gl, bool cube);
} // namespace lumivex::gl
