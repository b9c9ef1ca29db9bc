#pragma once

// Debug pictures of the room for the people who build it, not for the product: a small
// software rasteriser that draws the scene as the room file holds it, lit by its sun (with
// a shadow map) and its lamps (no shadows), the sky and planets behind, and stand-ins for
// the four springs the renderer draws live. It shows composition, proportions and whether
// the lamps and the sun land where they should; the renderer's screenshots judge the looks.

#include "lumivex/Scene.h"

#include <cstdint>
#include <string>
#include <vector>

namespace roomgen
{
/** Decodes the sky's RGBE PNG into the scene's sky texture (`floatPixels`), as the room's
    decoder does. False when it does not decode at the stated size. */
bool fillSkyPixels (lumivex::Scene& scene, const std::vector<std::uint8_t>& png);

/** Draws `camera`'s view of tank model `model` (0 MK-I, 1 MK-II) at width × height:
    sRGB RGB bytes, rows from the top. Textures are used where their pixels are filled,
    material colours elsewhere. */
[[nodiscard]] std::vector<std::uint8_t> renderPreview (const lumivex::Scene& scene, const lumivex::Scene::Camera& camera, int model,
                                                       int width, int height, int threads);

/** Writes the six camera views, a plan of the room and two drawings of the tank as PNGs
    into `folder`. False when a file cannot be written. */
bool writePreviews (const lumivex::Scene& scene, const std::string& folder, int threads);
} // namespace roomgen
