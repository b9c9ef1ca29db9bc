/*
 * Assembles the tank under one root matrix. Its materials are made once and shared by the
 * mechanism and by both enclosures, which are built over the same frame, and a single pilot lamp
 * is added at the end.
 */
#include "tools/room/Tank.h"

#include "tools/room/TankParts.h"

namespace roomgen
{
M4 tankFrame (const M4& root) { return root * M4::basis ({ 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 }, { 0, 0, 0 }); }

void buildTank (SceneBuilder& builder, const M4& root)
{
    // The node keeps the root itself, without the axis change that tankFrame adds for the parts.
    builder.node ("tank_root", root);
    const M4 frame = tankFrame (root);
    const auto materials = tank::makeTankMaterials (builder);
    tank::addMechanism (builder, materials, frame);
    tank::addEnclosure (builder, materials, frame, 1);
    tank::addEnclosure (builder, materials, frame, 2);

    // Both models' pilot lights sit at the same place on the console: one glow serves both.
    lumivex::Scene::Lamp pilot;
    pilot.kind = 0;
    pilot.name = "tank_pilot";
    pilot.lampSwitch = "dot";
    // The point goes from the console's frame to the tank's, then to the world.
    const V3 at = frame.point (tank::consoleFrame (0.06f).point ({ 0.0f, 0.0f, 0.008f }));
    pilot.position = { at.x, at.y, at.z };
    pilot.direction = { 0, -1, 0 };
    pilot.power = 0.5f;
    pilot.radius = 0.004f;
    pilot.glossy = false;
    builder.lamp (pilot);
}
} // namespace roomgen
