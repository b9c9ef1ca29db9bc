#pragma once

// A crafted room for the frame-state tests: a camera at z = 1 looking down −z at a turning
// knob, a lock lever that slides sideways, a static tank wall behind them, a draw of the
// room outside the tank, the four spring lanes and the sky's planets as given.

#include "UnitTriangle.h"
#include "verdell/view/RoomData.h"

#include <initializer_list>
#include <memory>

namespace verdell::test
{
/** Draw indices of the crafted room. */
enum FrameRoomDraw { knobPart, lockPart, tankWall, roomFloor, frameRoomDraws };

inline std::shared_ptr<view::RoomData> frameStateRoom (std::initializer_list<const char*> planets)
{
    auto data = std::make_shared<view::RoomData>();
    auto& scene = data->scene;
    test::addUnitTriangle (scene);
    const auto placed = [] (float x, float y, float z, float s) {
        return lumivex::Matrix { s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, x, y, z, 1 };
    };
    for (const auto& m : { placed (-0.3f, 0, 0, 0.05f), placed (0.3f, 0, 0, 0.05f), placed (0, 0, -0.5f, 5.0f),
                           placed (0, 0, -0.6f, 5.0f) })
    {
        lumivex::Scene::Draw draw;
        draw.matrix = m;
        scene.draws.push_back (draw);
    }
    for (auto& rig : data->rigs)
    {
        lumivex::verdell::Rig::Control knob;
        knob.name = "ctl_dwell_knob";
        knob.pivot = { -0.3f, 0, 0 };
        knob.axis = { 0, 0, 1 };
        knob.rotate = true;
        lumivex::verdell::Rig::Control lever; // slides 90 mm to the right when the lock is free
        lever.name = "ctl_lock_lever";
        lever.pivot = { 0.3f, 0, 0 };
        lever.axis = { 1, 0, 0 };
        rig.controls = { knob, lever };
        rig.drawControl = { 0, 1, lumivex::verdell::Rig::tankOnly, lumivex::verdell::Rig::notTank };
        for (int lane = 0; lane < 4; ++lane)
        {
            rig.laneIn.push_back ({ -0.165f, -0.033f + 0.022f * (float) lane, 0.019f });
            rig.laneOut.push_back ({ 0.165f, -0.033f + 0.022f * (float) lane, 0.019f });
        }
    }
    for (const char* name : planets)
    {
        lumivex::Scene::Planet planet;
        planet.name = name;
        scene.planets.push_back (planet);
    }
    lumivex::Scene::Camera camera;
    camera.position = { 0, 0, 1 };
    camera.direction = { 0, 0, -1 };
    camera.up = { 0, 1, 0 };
    for (auto& model : data->cameras)
        model.fill (camera);
    return data;
}
} // namespace verdell::test
