#pragma once

// What the room's builders share: its dimensions and materials. World space, y up, in
// metres; the bench top (the deck) is the plane y = 0 and the tank stands on it at the
// origin, its front toward +z. The room's wide door opens the back wall (−z) onto a
// terrace; the low evening sun comes in through the big window in the left wall (−x).

#include "tools/room/SceneBuilder.h"

namespace roomgen::room
{
constexpr float floorY = -0.9f;    // a 90 cm bench
constexpr float ceilingY = 2.7f;
constexpr float x0 = -4.5f, x1 = 4.5f, z0 = -4.0f, z1 = 4.5f; // inner faces of the walls
constexpr float wall = 0.3f;                                   // wall thickness

/** The door in the back wall (x and y extent) and the window in the left wall (z and y). */
constexpr float doorX0 = -2.9f, doorX1 = 2.1f, doorTop = 2.0f;
constexpr float windowZ0 = -2.2f, windowZ1 = 0.6f, windowY0 = 0.2f, windowY1 = 2.2f;

/** The terrace outside the door. */
constexpr float terraceY = -0.95f, terraceZ = -7.4f;

/** The bench top: the deck, its top face at y = 0. */
constexpr float benchX = 1.3f, benchZ0 = -0.45f, benchZ1 = 0.42f, benchThickness = 0.045f;

struct RoomMaterials
{
    int deck = -1, benchFrame = -1;
    int floor = -1, brick = -1, plaster = -1, planks = -1, terrace = -1;
    int fabricTeal = -1, fabricRust = -1, fabricGrey = -1, rug = -1;
    int steel = -1, aluminium = -1, blackMetal = -1, chrome = -1;
    int cabinet = -1, grille = -1, cone = -1;
    int posterStars = -1, posterTank = -1, rack = -1, keys = -1, books = -1;
    int glass = -1;
    int shade = -1, shadeInside = -1, bulb = -1;
    int terracotta = -1, cactus = -1, soil = -1, white = -1, rubber = -1, ceramic = -1, coffee = -1, leather = -1, woodDark = -1;
    int lineGlow = -1, barGlow = -1, dotGlow = -1, workGlow = -1; // the lamp-switch groups' emitters
};

[[nodiscard]] RoomMaterials makeRoomMaterials (SceneBuilder& builder);

/** Floor, walls with the door and the window, ceiling and beams, the terrace outside. */
void addShell (SceneBuilder& builder, const RoomMaterials& m);

/** The bench with its deck, what stands on it, and the rest of the furniture. */
void addFurniture (SceneBuilder& builder, const RoomMaterials& m);

/** Lamps with their fittings, the sun, the planets, the volumes, the cameras and the
    room's bounds. */
void addLights (SceneBuilder& builder, const RoomMaterials& m);

/** The unit world direction toward the sun. */
[[nodiscard]] V3 towardSun();

/** The sun's colour. */
[[nodiscard]] V3 sunColour();

/** Adds a static room draw of `model` (identity matrix, no device). */
void place (SceneBuilder& builder, const Model& model, const std::string& name);

/** A small lamp of the "dot" group (an indicator's glow) at `position`. */
void dotLamp (SceneBuilder& builder, const std::string& name, V3 position, float watts);

/** A turn about the world's y axis by `degrees`, then a move to `position`. */
[[nodiscard]] M4 standing (V3 position, float degrees = 0.0f);
} // namespace roomgen::room
