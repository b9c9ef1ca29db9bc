#pragma once

// The room's 38 textures, "tex_000.webp" to "tex_037.webp", painted from noise and simple
// shapes. Colour maps are sRGB; metal-roughness maps hold roughness in green and metalness
// in blue; normal maps point green up the image.

#include "tools/room/Image.h"

#include <vector>

namespace roomgen
{
/** Texture numbers, the number in each file's name. */
enum TextureId : int
{
    deckColour,          // lacquered walnut of the bench top
    deckRoughness,
    deckNormal,
    floorColour,         // polished concrete
    floorRoughness,
    floorNormal,
    brickColour,         // painted brick walls
    brickRoughness,
    brickNormal,
    plasterColour,       // ceiling and the front wall
    plasterNormal,
    planksColour,        // ceiling boards and shelves
    planksNormal,
    fabricColour,        // acoustic panels (tinted per panel)
    fabricNormal,
    rugColour,
    brushedRoughness,    // brushed steel and aluminium
    grilleColour,        // speaker cloth
    coneColour,          // speaker cones
    posterStars,         // a star chart
    posterTank,          // a drawing of the spring tank
    rackFront,           // faces of the rack gear
    keyboardKeys,
    bookSpines,
    planetJupiter,
    planetMars,
    planetMoon,
    mk1EnamelColour,     // MK-I's hammered cream enamel
    mk1EnamelNormal,
    mk2AnodisedColour,   // MK-II's graphite anodising
    mk2AnodisedRoughness,
    mk1ConsolePrint,     // printed face plates
    mk1FrontPrint,
    mk2ConsolePrint,
    knurlNormal,         // knob skirts and the decay wheel
    coilColour,          // transducer windings
    feltColour,          // the decay pads
    scratchedRoughness,  // worn mechanism steel
    textureCount
};

static_assert (textureCount == 38, "the room set holds tex_000.webp to tex_037.webp");

/** Paints every texture, in number order. Runs the painters on up to `threads` threads;
    the result does not depend on how many. */
[[nodiscard]] std::vector<Texture8> paintTextures (int threads);

// The painters of each group, numbered as above (Textures.cpp, TankTextures.cpp, Sky.cpp).
[[nodiscard]] Texture8 paintRoomTexture (int id);
[[nodiscard]] Texture8 paintTankTexture (int id);
[[nodiscard]] Texture8 paintPlanet (int id);
} // namespace roomgen
