#pragma once

// What the tank's builders share: the materials of both models and the small shapes used
// all over the tank (knobs, printed slabs, screws). Everything is in the tank frame.

#include "tools/room/SceneBuilder.h"
#include "tools/room/TankLayout.h"

namespace roomgen::tank
{
/** The materials one model's enclosure and knobs use. */
struct ModelLook
{
    int body = -1;        // the enclosure's finish
    int trim = -1;        // the accent strip
    int print = -1;       // the printed plates and labels (the model's console print)
    int knob = -1;        // knob bodies
    int knobSkirt = -1;   // the knurled skirts
    int knobTop = -1;     // knob caps (MK-II's rubber top; MK-I's is the body)
    int pointer = -1;     // knob pointer lines
    bool modern = false;  // MK-II's knob shape
};

/** Every material of the tank. */
struct TankMaterials
{
    int steel = -1;       // worn mechanism steel
    int chrome = -1;      // the plunger rod, bezels
    int brass = -1;       // bushing, bearing, latches, clamp pins
    int blackened = -1;   // shafts, pins, the wheel's hub
    int magnet = -1;
    int coil = -1;
    int bobbin = -1;      // black plastic flanges
    int felt = -1;
    int rubber = -1;
    int bakelite = -1;    // the selector, lever grips
    int ivory = -1;       // pointer lines of the shared parts
    int kick = -1;        // the plunger's red knob
    int window = -1;      // the decay window (dark, glossy: tank draws are drawn opaque)
    int wheelRim = -1;    // the decay wheel's knurled brass rim
    int jewel = -1;       // the pilot lamp (lamp switch "dot")
    int frontPrint = -1;  // MK-I's front panel print
    ModelLook mk1, mk2;
};

/** Makes the tank's materials. */
[[nodiscard]] TankMaterials makeTankMaterials (SceneBuilder& builder);

/** A slab whose top (z = 0 of `frame`, facing +z) shows the print rectangle `cell` of a
    printWidth × printHeight print (pixels), spread over x0..x1, y0..y1; it is `thickness`
    deep below. Its sides show the print's corner pixel. */
[[nodiscard]] Part printedSlab (float x0, float x1, float y0, float y1, float thickness, PrintRect cell,
                                float printW = printWidth, float printH = printHeight);

/** A flat disc of `radius` at z = 0 facing +z showing the disc inscribed in `cell`, with a
    rim `thickness` deep. */
[[nodiscard]] Part printedDisc (float radius, float thickness, PrintRect cell, int segments = 48);

/** A console or front knob standing on z = 0 of its own frame (axis z, pointer toward +y). */
[[nodiscard]] Model knob (const ModelLook& look);

/** A domed screw head of `radius` on z = 0, along +z. */
[[nodiscard]] Part screwHead (float radius);

/** The frame of the console face: x along the tank, y up the slope, z out of the face,
    origin at the face's reference point (the knobs' pivots lie at y = 0). */
[[nodiscard]] M4 consoleFrame (float x = 0.0f);

/** The frame of MK-I's front plate, likewise. */
[[nodiscard]] M4 frontFrame (float x = 0.0f);

/** A turn about a control's axis through its pivot by `degrees`. */
[[nodiscard]] M4 turn (const ControlPlace& c, float degrees);

/** The shared mechanism (device 0): transducers, bars, clamps, the decay tower's works,
    the carrier, the wheel, the lock, the plunger, the selector, the latches and the
    tension lever. Static parts go into one draw; each control is a draw of its own. */
void addMechanism (SceneBuilder& builder, const TankMaterials& m, const M4& tankMatrix);

/** One model's enclosure (device 1 for MK-I, 2 for MK-II): the pan, the console with its
    plate, MK-I's front panel, the knobs of that model, labels and lamps. */
void addEnclosure (SceneBuilder& builder, const TankMaterials& m, const M4& tankMatrix, int model);
} // namespace roomgen::tank
