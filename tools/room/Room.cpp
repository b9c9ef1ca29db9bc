// The room's shell and materials: a brick workshop with a concrete floor, beams under a
// plaster ceiling, a wide open door onto a terrace and a tall steel window.

#include "tools/room/RoomParts.h"

#include "tools/room/Room.h"
#include "tools/room/Tank.h"
#include "tools/room/Textures.h"

namespace roomgen::room
{
namespace
{
/** A lamp-switch emitter: it takes its group's colour and glows with `strength` times the
    group's strength (the "work" group's is 0.03, hence its large factor). */
lumivex::Scene::Material glow (const std::string& name, const std::string& group, float strength, V3 ownColour)
{
    auto m = surface (name, "room_lamp", ownColour, 0.4f);
    m.lampSwitch = group;
    m.switchStrength = strength;
    m.emissive = { ownColour.x, ownColour.y, ownColour.z };
    // The product is worked out here as well as stored as a factor: "work" with 900 gives 900 ×
    // 0.03 = 27, "line" with 6 stays at 6. The 0.03 is a copy of that group's strength, so both
    // must change together; the other groups count as strength 1.
    m.emissiveStrength = strength * (group == "work" ? 0.03f : 1.0f);
    return m;
}

// `colour`, `roughness` and `normal` are texture indices. A negative roughness or normal leaves
// that slot unset, while `colour` goes in unchecked and must be a real index. The base colour is
// white so that callers can tint the picture by replacing `baseColor` afterwards.
lumivex::Scene::Material textured (const std::string& name, const std::string& family, int colour, int roughness, int normal,
                                   V2 repeat, float roughnessFactor = 1.0f)
{
    // One `repeat` serves the three maps, which keeps grain, gloss and relief lined up on the
    // surface.
    auto m = surface (name, family, { 1, 1, 1 }, roughnessFactor);
    m.baseTexture = slot (colour, repeat);
    if (roughness >= 0)
        m.metalRoughTexture = slot (roughness, repeat);
    if (normal >= 0)
        m.normalTexture = slot (normal, repeat);
    return m;
}

/** The parts of box `b` outside `hole` (both as lo, hi corners). */
std::vector<std::pair<V3, V3>> subtract (std::pair<V3, V3> b, std::pair<V3, V3> hole)
{
    // Clamping the hole to the box lets callers pass a hole that sticks out of the wall on any
    // side; only the shared part is cut.
    const auto [lo, hi] = b;
    const V3 hl { std::max (lo.x, hole.first.x), std::max (lo.y, hole.first.y), std::max (lo.z, hole.first.z) };
    const V3 hh { std::min (hi.x, hole.second.x), std::min (hi.y, hole.second.y), std::min (hi.z, hole.second.z) };
    // No overlap on one axis, or mere touching, leaves the box whole. Past this point the hole has
    // a positive size on all three axes.
    if (hl.x >= hh.x || hl.y >= hh.y || hl.z >= hh.z)
        return { b };
    // The pieces never overlap, and the strict comparisons drop those without thickness: a hole
    // right through in z leaves at most four of the six. A hole that swallows the box gives an
    // empty list.
    std::vector<std::pair<V3, V3>> out;
    // Below and above the hole, full size; then the two sides in x, then in z.
    if (lo.y < hl.y)
        out.push_back ({ lo, { hi.x, hl.y, hi.z } });
    if (hh.y < hi.y)
        out.push_back ({ { lo.x, hh.y, lo.z }, hi });
    // The x sides keep the full depth but only the hole's height, since the slabs below and above
    // already cover the rest. The z pieces further down shrink to the hole's width as well, for
    // the same reason.
    if (lo.x < hl.x)
        out.push_back ({ { lo.x, hl.y, lo.z }, { hl.x, hh.y, hi.z } });
    if (hh.x < hi.x)
        out.push_back ({ { hh.x, hl.y, lo.z }, { hi.x, hh.y, hi.z } });
    if (lo.z < hl.z)
        out.push_back ({ { hl.x, hl.y, lo.z }, { hh.x, hh.y, hl.z } });
    if (hh.z < hi.z)
        out.push_back ({ { hl.x, hl.y, hh.z }, { hh.x, hh.y, hi.z } });
    return out;
}

// To cut right through, the hole must reach both faces of the wall; overshooting them is the
// simple way, as the calls in `addShell` do by 1.0.
void wallWithHole (Model& model, int material, V3 lo, V3 hi, V3 holeLo, V3 holeHi)
{
    for (const auto& [a, b] : subtract ({ lo, hi }, { holeLo, holeHi }))
        model.add (material, box (a, b));
}
} // namespace

// Registers the materials in the builder's scene and returns their indices, which the geometry
// functions then pass to `Model::add`. It has to run before them.
RoomMaterials makeRoomMaterials (SceneBuilder& b)
{
    RoomMaterials m;
    auto deck = textured ("deck", "room_wood", deckColour, deckRoughness, deckNormal, { 1, 1 });
    deck.coat = 1.0f;
    deck.coatRoughness = 0.04f;
    deck.normalScale = 0.6f;
    m.deck = b.material (deck);
    m.benchFrame = b.material (surface ("bench_frame", "room_powder", { 0.025f, 0.026f, 0.028f }, 0.55f));
    m.floor = b.material (textured ("floor", "room_concrete", floorColour, floorRoughness, floorNormal, { 0.5f, 0.5f }));
    // Repeat counts tiles per unit of length, so 1 / 0.9 makes one brick picture span 0.9 units;
    // the floor's 0.5 makes its picture span 2.
    m.brick = b.material (textured ("brick", "room_brick", brickColour, brickRoughness, brickNormal, { 1.0f / 0.9f, 1.0f / 0.9f }));
    m.plaster = b.material (textured ("plaster", "room_plaster", plasterColour, -1, plasterNormal, { 0.5f, 0.5f }, 0.85f));
    m.planks = b.material (textured ("planks", "room_wood", planksColour, -1, planksNormal, { 1, 1 }, 0.65f));
    auto terrace = textured ("terrace", "room_concrete", floorColour, floorRoughness, floorNormal, { 0.35f, 0.35f });
    // The terrace reuses the floor's three pictures. The warm tint, the larger tiles (1 / 0.35,
    // about 2.9 units) and the changed roughness set it apart from the floor indoors.
    terrace.baseColor = { 0.8f, 0.76f, 0.7f, 1.0f };
    terrace.roughness = 1.4f;
    m.terrace = b.material (terrace);

    // The fabrics share one weave and differ only in tint. The lambda registers the material
    // itself, so a call adds one to the scene.
    const auto fabric = [&] (const std::string& name, V3 tint)
    {
        auto f = textured (name, "room_fabric", fabricColour, -1, fabricNormal, { 2, 2 }, 0.95f);
        f.baseColor = { tint.x, tint.y, tint.z, 1.0f };
        return b.material (f);
    };
    m.fabricTeal = fabric ("fabric_teal", srgb (64, 124, 128));
    m.fabricRust = fabric ("fabric_rust", srgb (170, 86, 52));
    m.fabricGrey = fabric ("fabric_grey", srgb (120, 118, 114));
    // The rug's one pattern spans it: x −1.8..1.8 and z −1.2..1.4 onto 0..1.
    auto rug = textured ("rug", "room_fabric", rugColour, -1, -1, { 1, 1 }, 0.95f);
    // Scale and offset together: x = −1.8 gives −1.8 / 3.6 + 0.5 = 0 and x = 1.8 gives 1; z = −1.2
    // gives 0 and z = 1.4 gives 2.6 / 2.6 = 1. If the rug is moved or resized, both pairs must
    // follow or the pattern wraps.
    rug.baseTexture = slot (rugColour, { 1.0f / 3.6f, 1.0f / 2.6f }, { 0.5f, 1.2f / 2.6f });
    m.rug = b.material (rug);

    m.steel = b.material (surface ("steel_dark", "room_metal", { 0.09f, 0.09f, 0.095f }, 0.45f, 1.0f));
    auto aluminium = surface ("aluminium", "room_metal", { 0.85f, 0.85f, 0.86f }, 1.0f, 1.0f);
    aluminium.metalRoughTexture = slot (brushedRoughness, { 3, 3 });
    m.aluminium = b.material (aluminium);
    m.blackMetal = b.material (surface ("black_metal", "room_metal", { 0.04f, 0.04f, 0.045f }, 0.35f, 1.0f));
    m.chrome = b.material (surface ("room_chrome", "room_metal", { 0.78f, 0.78f, 0.8f }, 0.1f, 1.0f));

    auto cabinet = surface ("speaker_cabinet", "room_satin", { 0.018f, 0.018f, 0.02f }, 0.45f);
    cabinet.coat = 0.3f;
    cabinet.coatRoughness = 0.2f;
    m.cabinet = b.material (cabinet);
    m.grille = b.material (textured ("speaker_grille", "room_fabric", grilleColour, -1, -1, { 8, 8 }, 0.9f));
    m.cone = b.material (textured ("speaker_cone", "room_paper", coneColour, -1, -1, { 1, 20 }, 0.8f));
    m.posterStars = b.material (textured ("poster_stars", "room_paper", posterStars, -1, -1, { 1, 1 }, 0.7f));
    m.posterTank = b.material (textured ("poster_tank", "room_paper", posterTank, -1, -1, { 1, 1 }, 0.7f));
    m.rack = b.material (textured ("rack_faces", "room_gear", rackFront, -1, -1, { 1, 1 }, 0.45f));
    m.keys = b.material (textured ("keyboard_keys", "room_gear", keyboardKeys, -1, -1, { 1, 1 }, 0.3f));
    m.books = b.material (textured ("book_spines", "room_paper", bookSpines, -1, -1, { 1, 1 }, 0.75f));

    auto glass = surface ("window_glass", "room_glass", { 0.9f, 0.95f, 0.95f }, 0.05f);
    glass.transmission = 1.0f;
    // The window pane is a single sheet without thickness, seen from the room and from the
    // terrace, hence both sides.
    glass.doubleSided = true;
    m.glass = b.material (glass);

    auto shade = surface ("lamp_shade", "room_enamel", srgb (28, 64, 52), 0.35f);
    shade.coat = 0.8f;
    shade.coatRoughness = 0.1f;
    m.shade = b.material (shade);
    m.shadeInside = b.material (surface ("lamp_shade_inside", "room_enamel", { 0.8f, 0.78f, 0.72f }, 0.5f));
    // Unlike the glow materials below, the bulb names no lamp group here; its colour and strength
    // are fixed.
    auto bulb = surface ("bulb", "room_lamp", { 1.0f, 0.85f, 0.65f }, 0.3f);
    bulb.emissive = { 1.0f, 0.78f, 0.5f };
    bulb.emissiveStrength = 30.0f;
    m.bulb = b.material (bulb);

    m.terracotta = b.material (surface ("terracotta", "room_clay", srgb (160, 82, 52), 0.8f));
    m.cactus = b.material (surface ("cactus", "room_plant", srgb (60, 104, 58), 0.6f));
    m.soil = b.material (surface ("soil", "room_plant", srgb (40, 30, 22), 1.0f));
    m.white = b.material (surface ("white_paint", "room_paint", { 0.75f, 0.75f, 0.73f }, 0.4f));
    m.rubber = b.material (surface ("room_rubber", "room_rubber", { 0.02f, 0.02f, 0.02f }, 0.85f));
    auto ceramic = surface ("mug", "room_ceramic", srgb (46, 88, 140), 0.2f);
    ceramic.coat = 1.0f;
    ceramic.coatRoughness = 0.05f;
    m.ceramic = b.material (ceramic);
    m.coffee = b.material (surface ("coffee", "room_liquid", { 0.03f, 0.015f, 0.008f }, 0.05f));
    m.leather = b.material (surface ("leather", "room_leather", srgb (92, 52, 34), 0.55f));
    m.woodDark = b.material (textured ("wood_dark", "room_wood", planksColour, -1, planksNormal, { 2, 2 }, 0.6f));
    // The material is already registered, so the tint is written through its index into the
    // scene's list. This must stay after the line that sets `m.woodDark`.
    b.scene.materials[static_cast<std::size_t> (m.woodDark)].baseColor = { 0.45f, 0.32f, 0.25f, 1.0f };

    m.lineGlow = b.material (glow ("line_glow", "line", 6.0f, { 0.42f, 0.1f, 1.0f }));
    m.barGlow = b.material (glow ("bar_glow", "bar", 12.0f, { 0.5f, 0.35f, 1.0f }));
    m.dotGlow = b.material (glow ("dot_glow", "dot", 25.0f, { 1.0f, 0.05f, 0.03f }));
    m.workGlow = b.material (glow ("work_glow", "work", 900.0f, { 1.0f, 0.6f, 0.45f }));
    return m;
}

// The identity transform means that the model's vertices must already be in room coordinates.
void place (SceneBuilder& builder, const Model& model, const std::string& name)
{
    builder.draw (model, M4::identity(), name, "room/", bothModels);
}

// The limits x0..x1, z0..z1 and floorY..ceilingY describe the inside of the room. Slabs and walls
// grow outward from them, so changing `wall` leaves the interior the same size.
void addShell (SceneBuilder& b, const RoomMaterials& m)
{
    Model floor;
    floor.add (m.floor, box ({ x0 - wall, floorY - 0.2f, z0 - wall }, { x1 + wall, floorY, z1 + wall }));
    place (b, floor, "floor");

    Model walls;
    // The two walls across z run the full outer width and own the corners; the side walls fill
    // only z0..z1 between them. The door hole starts below the floor, so no strip of brick is left
    // under it.
    wallWithHole (walls, m.brick, { x0 - wall, floorY, z0 - wall }, { x1 + wall, ceilingY, z0 }, { doorX0, floorY - 1.0f, z0 - wall - 1.0f },
                  { doorX1, doorTop, z0 + 1.0f });
    wallWithHole (walls, m.brick, { x0 - wall, floorY, z0 }, { x0, ceilingY, z1 }, { x0 - wall - 1.0f, windowY0, windowZ0 },
                  { x0 + 1.0f, windowY1, windowZ1 });
    walls.add (m.plaster, box ({ x1, floorY, z0 }, { x1 + wall, ceilingY, z1 }));
    walls.add (m.plaster, box ({ x0 - wall, floorY, z1 }, { x1 + wall, ceilingY, z1 + wall }));
    // A dark skirting along the plaster walls.
    walls.add (m.steel, box ({ x1 - 0.012f, floorY, z0 }, { x1, floorY + 0.1f, z1 }));
    walls.add (m.steel, box ({ x0, floorY, z1 - 0.012f }, { x1, floorY + 0.1f, z1 }));
    place (b, walls, "walls");

    Model ceiling;
    ceiling.add (m.plaster, box ({ x0 - wall, ceilingY, z0 - wall }, { x1 + wall, ceilingY + 0.2f, z1 + wall }));
    for (const float z : { -3.2f, -1.6f, 0.0f, 1.6f, 3.2f })
        ceiling.add (m.planks, box ({ x0, ceilingY - 0.24f, z - 0.09f }, { x1, ceilingY, z + 0.09f }));
    place (b, ceiling, "ceiling");

    // The door: steel jambs and the housing of the rolled-up door above the opening.
    Model door;
    for (const float x : { doorX0, doorX1 })
    {
        // The sign pushes the jamb away from the opening, which keeps its full width: at a
        // negative x it covers x − 0.09..x, at a positive one x..x + 0.09. This relies on the door
        // straddling x = 0. The min and max keep the box corners in lo, hi order.
        const float side = x < 0.0f ? -1.0f : 1.0f;
        door.add (m.steel, box ({ std::min (x, x + side * 0.09f), floorY, z0 - 0.02f }, { std::max (x, x + side * 0.09f), doorTop + 0.02f, z0 + 0.1f }));
    }
    door.add (m.steel, roundedBox ({ doorX0 - 0.12f, doorTop, z0 }, { doorX1 + 0.12f, doorTop + 0.38f, z0 + 0.34f }, 0.03f, 2));
    // The sill plate rises 0.004 above the floor slab, which also runs under the doorway; level
    // with it, the two surfaces would flicker.
    door.add (m.steel, box ({ doorX0, floorY - 0.01f, z0 - wall }, { doorX1, floorY + 0.004f, z0 }));
    place (b, door, "door");

    // The window: a steel frame of four by two panes in the left wall, a deep sill. Its one
    // transom stays out of the sun's way to the tank (its shadow lands left of it).
    Model window;
    // The frame takes the middle tenth of the wall's thickness, and the glass sits at its centre,
    // at 0.5.
    const float frameX0 = x0 - wall * 0.55f, frameX1 = x0 - wall * 0.45f;
    window.add (m.glass, panel ({ x0 - wall * 0.5f, windowY0, windowZ1 }, { 0, 0, windowZ0 - windowZ1 }, { 0, windowY1 - windowY0, 0 }));
    // Five bars bound four panes: k = 0 lands on windowZ0, k = 4 on windowZ1. The divisor must
    // match the loop's last value.
    for (int k = 0; k <= 4; ++k)
    {
        const float z = windowZ0 + (windowZ1 - windowZ0) * static_cast<float> (k) / 4.0f;
        window.add (m.steel, box ({ frameX0, windowY0, z - 0.025f }, { frameX1, windowY1, z + 0.025f }));
    }
    // The transom's 1.2 is an absolute height that does not follow the window's limits, so it has
    // to be checked when they move.
    for (const float y : { windowY0, 1.2f, windowY1 })
        window.add (m.steel, box ({ frameX0, y - 0.025f, windowZ0 }, { frameX1, y + 0.025f, windowZ1 }));
    window.add (m.planks, box ({ x0 - 0.02f, windowY0 - 0.04f, windowZ0 - 0.06f }, { x0 + 0.14f, windowY0, windowZ1 + 0.06f }));
    place (b, window, "window");

    // Outside: the terrace with its low parapet.
    Model terrace;
    // The slab ends at the back wall's outer face, so terraceZ must lie below z0 − wall. The
    // parapet stands beyond the far edge and takes nothing from the walkable depth.
    terrace.add (m.terrace, box ({ -5.2f, terraceY - 0.25f, terraceZ }, { 5.2f, terraceY, z0 - wall }));
    terrace.add (m.terrace, box ({ -5.2f, terraceY, terraceZ - 0.25f }, { 5.2f, terraceY + 0.45f, terraceZ }));
    place (b, terrace, "terrace");
}
} // namespace roomgen::room

namespace roomgen
{
void buildRoom (SceneBuilder& builder)
{
    // Materials come first because the three calls after this take their indices. `buildTank` gets
    // only the builder and a transform.
    const auto materials = room::makeRoomMaterials (builder);
    room::addShell (builder, materials);
    room::addFurniture (builder, materials);
    room::addLights (builder, materials);
    // The tank stands on the deck at the origin, its front toward the room's +z.
    buildTank (builder, M4::identity());
}

V3 roomTowardSun() { return room::towardSun(); }

V3 roomSunColour() { return room::sunColour(); }
} // namespace roomgen
