#pragma once

// Where the tank's parts stand, in the tank frame (metres; x along the tank with IN at −x,
// y across with the front at −y, z up from the floor contact). The spring lanes and the
// controls' pivots, axes and shown travels are those of the rig tables
// (resources/view/spring_lanes.txt, spring_controls_mk1.txt, spring_controls_mk2.txt);
// the rest is the enclosure built round them.

#include "tools/room/Geometry.h"

namespace roomgen::tank
{
// ---- from the lane table ----
constexpr float laneZ = 0.019f;
constexpr float laneY[4] = { -0.033f, -0.011f, 0.011f, 0.033f };
constexpr float coilOuterRadius = 0.00225f;
constexpr float barX = 0.165f;            // crossbars at x = ±barX
constexpr float barHalfLength = 0.0395f;  // y from −0.0395 to 0.0395
constexpr float barRadius = 0.0005f;
constexpr float magnetX = 0.1736f;        // magnets at x = ∓magnetX
constexpr float magnetRadius = 0.0015f;
constexpr float magnetLength = 0.005f;    // along y
constexpr float driveWireRadius = 0.0003f;

/** Where a released spring's ends are parked (the rig pose pulls them there): lanes 0 and 1
    share the first point, lanes 2 and 3 the second, at both ends (x = ±barX). */
constexpr V2 latchClampLow { 0.04f, 0.027f };
constexpr V2 latchClampHigh { 0.0435f, 0.0306f };

// ---- from the control tables: pivot, axis, shown travel ----
struct ControlPlace
{
    V3 pivot;
    V3 axis;
    float shown; // degrees for a turning part, millimetres for a sliding one
};

constexpr ControlPlace decayCarrier { { 0.0f, 0.0f, 0.0355f }, { 0, 0, 1 }, 6.0f };
constexpr ControlPlace decayWheel { { 0.0f, -0.062f, 0.078f }, { 0, 0, -1 }, 691.2f };
constexpr ControlPlace lockLever { { -0.055f, -0.0605f, 0.026f }, { 0, 1, 0 }, 0.0f };
constexpr ControlPlace kickPlunger { { -0.246f, -0.018f, 0.0125f }, { -1, 0, 0 }, 0.0f };
constexpr ControlPlace tensionLever { { 0.262f, 0.0295f, 0.016f }, { 0, 1, 0 }, 0.0f };
constexpr ControlPlace springsSelector { { 0.15f, -0.0566f, 0.04f }, { 0, -1, 0 }, -40.0f };
constexpr float latchX = 0.15f, latchZ = 0.042f; // latch k at y = laneY[k], axis −y, shown 0

/** The plunger's inner tip at rest and its bushing's outer face: 21.5 mm apart, so the
    travel read from the geometry is the full 20 mm. */
constexpr float plungerTipX = -0.214f, plungerBushingX = -0.2355f;

/** The back console's face: the knobs' pivots lie on it, their axes along its normal. */
constexpr V2 consolePoint { 0.079355f, 0.064046f };   // y, z
constexpr V3 consoleNormal { 0.0f, -0.766f, 0.6428f };
constexpr V3 consoleUp { 0.0f, 0.6428f, 0.766f };      // up the slope
constexpr float dwellX = -0.15f, toneX = 0.105f;
constexpr float mk2PredelayX = -0.195f, mk2LowcutX = -0.105f, mk2MixX = 0.155f;

/** MK-I's front panel at the OUT end. */
constexpr V2 frontPoint { -0.092719f, 0.03612f };      // y, z
constexpr V3 frontNormal { 0.0f, -0.3939f, 0.9191f };
constexpr V3 frontUp { 0.0f, 0.9191f, 0.3939f };
constexpr float mk1PredelayX = 0.215f, mk1LowcutX = 0.26f, mk1MixX = 0.305f;

// ---- the enclosure ----
constexpr float panInX = -0.234f;   // outer face of the IN end wall
constexpr float panOutX = 0.332f;   // outer face of the OUT end wall
constexpr float wallY = 0.054f;     // outer faces of the side walls at y = ±wallY
constexpr float sheet = 0.002f;     // wall thickness
constexpr float wallTop = 0.047f;    // the end walls and the back wall
// The front is a low bevelled rail, so that the springs show over it from a low camera:
// its outer face up to railKnee, then a bevel (steeper than 45°, so not taken for the
// deck) up to the ridge above the inner face.
constexpr float railOuterY = -0.054f, railInnerY = -0.047f, railKnee = 0.012f, railRidge = 0.0205f;
constexpr float footHeight = 0.004f;

/** The console's face plate on the slope: x extent and the distance up and down the slope
    from consolePoint. Its print is laid out in the same numbers. */
constexpr float consoleX0 = -0.232f, consoleX1 = 0.192f;
constexpr float consoleS0 = -0.0265f, consoleS1 = 0.0265f;

/** MK-I's front plate, likewise from frontPoint. */
constexpr float frontX0 = 0.19f, frontX1 = 0.33f;
constexpr float frontS0 = -0.0125f, frontS1 = 0.0225f; // the lower edge stays above the deck's 3 cm

constexpr float knobRadius = 0.0115f;  // console and front knobs

// ---- the console prints: the plate in the upper half, small labels below ----

constexpr int printWidth = 1024, printHeight = 256, platePrintHeight = 128;

/** A rectangle of a print, in pixels from its top left. */
struct PrintRect
{
    float x0, y0, x1, y1;
};

enum Label : int
{
    labelLock,
    labelFree,
    labelKick,
    labelTension,
    labelDecay,
    labelIn,
    labelOut,
    labelSprings,
    labelCount
};

/** A label's cell: eight cells of 128 × 32 pixels in a row under the plate. */
constexpr PrintRect labelCell (int label)
{
    return { 128.0f * static_cast<float> (label), 128.0f, 128.0f * static_cast<float> (label + 1), 160.0f };
}

constexpr PrintRect selectorDialCell { 0.0f, 160.0f, 96.0f, 256.0f };   // the 2-3-4 dial round the selector
constexpr PrintRect tensionScaleCell { 96.0f, 160.0f, 288.0f, 256.0f }; // the quadrant behind the lever
constexpr PrintRect serialPlateCell { 288.0f, 160.0f, 544.0f, 224.0f }; // the plate on the IN end

/** Sizes of the parts that carry those cells, in metres. */
constexpr float labelWidth = 0.024f, labelHeight = 0.006f;
constexpr float selectorDialRadius = 0.016f;
constexpr float tensionScaleWidth = 0.064f, tensionScaleHeight = 0.032f; // centred on the lever's x, from z 0.041
constexpr float tensionScaleZ = 0.041f;
constexpr float serialWidth = 0.05f, serialHeight = 0.0125f;
} // namespace roomgen::tank
