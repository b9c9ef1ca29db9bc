// One tank model's own parts: the pan (a low bevelled rail in front, walls at the back and
// the ends), the sloping console with its printed plate, MK-I's front panel, the towers and
// brackets that carry the shared controls, labels, jacks, feet and the pilot lamp, and the
// knobs whose look differs between the models.

#include "tools/room/TankParts.h"

#include <string>

namespace roomgen::tank
{
namespace
{
/** The frame that takes an outline drawn in the tank's (y, z) plane along x from `x0`. */
M4 alongX (float x0) { return M4::basis ({ 0, 1, 0 }, { 0, 0, 1 }, { 1, 0, 0 }, { x0, 0, 0 }); }

/** A frame on a wall facing `outward` (horizontal), x across the wall, y up. */
M4 onWall (V3 centre, V3 outward)
{
    const V3 up { 0, 0, 1 };
    // For a wall facing the front (0, −1, 0) the cross product gives x = (1, 0, 0), and for one
    // facing −x it gives (0, −1, 0). The frame's x thus runs to the viewer's right on any wall,
    // and prints never come out mirrored.
    return M4::basis (cross (up, outward), up, outward, centre);
}

/** `part` without its faces that look along `direction` (hidden tops of feet). */
Part without (Part part, V3 direction)
{
    std::vector<std::uint32_t> kept;
    for (std::size_t i = 0; i + 2 < part.indices.size(); i += 3)
    {
        const std::uint32_t a = part.indices[i];
        // A triangle is judged by its first vertex's normal alone, which suits flat-shaded boxes.
        // Dropped faces leave their vertices behind unreferenced.
        const V3 n { part.normals[a * 3], part.normals[a * 3 + 1], part.normals[a * 3 + 2] };
        // Expects `direction` to be a unit vector; 0.99 then drops faces within about 8° of it.
        if (dot (n, direction) < 0.99f)
            kept.insert (kept.end(), { part.indices[i], part.indices[i + 1], part.indices[i + 2] });
    }
    part.indices = std::move (kept);
    return part;
}

// Works in the (y, z) plane: steps `s` up the slope from `point`, then `depth` back into the body
// against the normal. The result can go straight into an outline for alongX.
V2 onFace (V2 point, V3 up, V3 normal, float s, float depth)
{
    return { point.x + up.y * s - normal.y * depth, point.y + up.z * s - normal.z * depth };
}

/** A label of the atlas on a frame's z = 0 plane, centred at (x, y) of the frame. */
Part label (int which, float x, float y, float width = labelWidth, float height = labelHeight)
{
    // The print lies on the frame's plane and its edges reach 0.3 mm back. Frames standing 0.2 mm
    // off a wall therefore sink those edges 0.1 mm into it and leave no gap.
    return printedSlab (x - width * 0.5f, x + width * 0.5f, y - height * 0.5f, y + height * 0.5f, 0.0003f, labelCell (which));
}

void pan (Model& e, const ModelLook& look, const TankMaterials& m)
{
    const float length = panOutX - panInX;
    e.add (look.body, extrude ({ { railOuterY, footHeight }, { railInnerY, footHeight }, { railInnerY, railRidge }, { railOuterY, railKnee } },
                               0.0f, length),
           alongX (panInX));
    e.add (look.body, box ({ panInX, wallY - sheet, footHeight }, { panOutX, wallY, wallTop }));
    // The 3 mm thick rod is centred on the 2 mm sheet, so this rolled edge overhangs the wall by
    // 0.5 mm on either side.
    e.add (look.body, rod ({ panInX, wallY - sheet * 0.5f, wallTop }, { panOutX, wallY - sheet * 0.5f, wallTop }, 0.0015f, 16, true, 1.0f));
    for (const float x : { panInX, panOutX - sheet })
    {
        e.add (look.body, box ({ x, railOuterY, footHeight }, { x + sheet, wallY, wallTop }));
        e.add (look.body, rod ({ x + sheet * 0.5f, railOuterY, wallTop }, { x + sheet * 0.5f, wallY, wallTop }, 0.0015f, 16, true, 1.0f));
        for (const float y : { railOuterY + 0.006f, wallY - 0.006f })
            for (const float z : { footHeight + 0.006f, wallTop - 0.006f })
            {
                const float outward = x < 0.0f ? -1.0f : 1.0f;
                // The loop's x is the wall's lower x, which is the outer face at the IN end only.
                // At the OUT end the outer face is x + sheet = 0.332, and the screws must sit
                // there.
                const float face = x < 0.0f ? x : x + sheet;
                e.add (m.chrome, screwHead (0.0016f), M4::alongZ ({ face, y, z }, { outward, 0, 0 }, { 0, 1, 0 }));
            }
    }
    // Rubber feet under the rail and the back wall; their tops are hidden under the sheet.
    for (const float x : { panInX + 0.008f, panOutX - 0.008f })
    {
        e.add (m.rubber, without (box ({ x - 0.006f, railOuterY, 0.0f }, { x + 0.006f, railInnerY, footHeight }), { 0, 0, 1 }));
        e.add (m.rubber, without (box ({ x - 0.006f, wallY - 0.006f, 0.0f }, { x + 0.006f, wallY, footHeight }), { 0, 0, 1 }));
    }
}

// Builds the housing behind the back wall from one outline in (y, z), then lays the plate, screws
// and lamp on its slope through consoleFrame, the same frame the knobs use.
void console (Model& e, const ModelLook& look, const TankMaterials& m)
{
    // The body's slope lies 1 mm under the face plane, matching the plate's 1 mm thickness, and
    // runs 1.5 mm past the plate at both ends. At this end that gives y 0.0621, z 0.0420.
    const V2 low = onFace (consolePoint, consoleUp, consoleNormal, consoleS0 - 0.0015f, 0.001f);
    const V2 high = onFace (consolePoint, consoleUp, consoleNormal, consoleS1 + 0.0015f, 0.001f);
    // The housing starts 0.5 mm behind the back wall's outer face, so the two surfaces never
    // coincide.
    const float front = wallY + 0.0005f, back = 0.112f;
    const std::vector<V2> outline { { front, footHeight }, { back, footHeight }, { back, high.y }, high, low, { front, low.y - 0.005f } };
    e.add (look.body, extrude (outline, 0.0f, consoleX1 + 0.003f - panInX, true, false), alongX (panInX));
    // The plate is 0.424 by 0.053 m, which is 8:1 like its 1024 by 128 pixel cell; changing one
    // without the other stretches the lettering.
    e.add (look.print, printedSlab (consoleX0, consoleX1, consoleS0, consoleS1, 0.001f, { 0, 0, printWidth, platePrintHeight }),
           consoleFrame());
    // The accent strip along the top of the face, screws at the plate's corners.
    e.add (look.trim, rod ({ panInX, high.x, high.y }, { consoleX1 + 0.003f, high.x, high.y }, 0.0012f, 12));
    for (const float x : { consoleX0 + 0.004f, consoleX1 - 0.004f })
        for (const float s : { consoleS0 + 0.004f, consoleS1 - 0.004f })
            e.add (m.chrome, screwHead (0.0014f), consoleFrame (x) * M4::translate ({ 0, s, 0 }));
    for (const float x : { panInX + 0.008f, consoleX1 - 0.006f })
        e.add (m.rubber, without (box ({ x - 0.006f, back - 0.006f, 0.0f }, { x + 0.006f, back, footHeight }), { 0, 0, 1 }));

    // The pilot lamp in a chrome bezel.
    const M4 pilot = consoleFrame (0.06f);
    e.add (m.chrome, lathe ({ { 0.0042f, 0.0f }, { 0.0056f, 0.0f, true }, { 0.0056f, 0.0012f }, { 0.0048f, 0.0022f }, { 0.0042f, 0.0022f, true } }, 32), pilot);
    // The jewel's foot has the bezel's inner radius, 4.2 mm, so no gap shows between them. Its
    // dome reaches 5.2 mm, 3 mm above the bezel's rim.
    e.add (m.jewel, lathe ({ { 0.0042f, 0.0f }, { 0.0042f, 0.0018f }, { 0.0032f, 0.0042f }, { 0.0f, 0.0052f } }, 32), pilot);
}

void frontPanel (Model& e, const ModelLook& look, const TankMaterials& m)
{
    // Unlike the console, the body ends level with the plate's lower edge, at z 0.0303. Another
    // 1.5 mm down this slope would bring it to about 0.0297, under the deck's 3 cm.
    const V2 low = onFace (frontPoint, frontUp, frontNormal, frontS0, 0.001f);
    const V2 high = onFace (frontPoint, frontUp, frontNormal, frontS1 + 0.0015f, 0.001f);
    const float front = -0.1075f, back = railOuterY - 0.0005f;
    const std::vector<V2> outline { { front, footHeight }, { back, footHeight }, { back, high.y }, high, low, { front, low.y - 0.006f } };
    // The body starts 2 mm before the plate and is 0.144 long, so it ends at x = 0.332, flush with
    // the OUT end wall.
    e.add (look.body, extrude (outline, 0.0f, panOutX - frontX0 + 0.002f, true, false), alongX (frontX0 - 0.002f));
    // This print is a texture of its own, so its 512 by 128 size is passed in for the texture
    // coordinates. The plate, 0.14 by 0.035 m, keeps the same 4:1 shape.
    e.add (m.frontPrint, printedSlab (frontX0, frontX1, frontS0, frontS1, 0.001f, { 0, 0, 512, 128 }, 512, 128), frontFrame());
    for (const float x : { frontX0 + 0.005f, panOutX - 0.008f })
        e.add (m.rubber, without (box ({ x - 0.005f, front, 0.0f }, { x + 0.005f, front + 0.006f, footHeight }), { 0, 0, 1 }));
}

/** The tower that houses the decay lead screw, with its window and label; the brackets of
    the lock, the selector and the tension lever, with their prints. */
void towersAndBrackets (Model& e, const ModelLook& look, const TankMaterials& m)
{
    const float towerFront = -0.074f;
    e.add (look.body, roundedBox ({ -0.013f, towerFront, 0.0f }, { 0.013f, railOuterY, 0.071f }, 0.002f, 2));
    // The window's front face is at y −0.0742. The carrier's index in TankMechanism.cpp ends at
    // −0.0743, so it stays 0.1 mm in front; moving the tower means moving the index too.
    e.add (m.window, box ({ -0.004f, towerFront - 0.0002f, 0.024f }, { 0.004f, towerFront, 0.050f }));
    // The dark patch on the tower's back is where the carrier's arm goes in. It is 12 mm wide
    // against the arm's 10 mm, and tall enough for the arm at its shown height, z 0.03125 to
    // 0.03925.
    e.add (m.window, box ({ -0.006f, railOuterY, 0.022f }, { 0.006f, railOuterY + 0.0002f, 0.052f }));
    e.add (look.print, label (labelDecay, 0.0f, 0.0f, 0.022f, 0.0055f), onWall ({ 0.0f, towerFront - 0.0002f, 0.0585f }, { 0, -1, 0 }));
    // The screws must stay low and to the sides: the decay wheel's underside passes at z 0.0755
    // and its bearing takes up a 5 mm radius round y −0.062.
    for (const float x : { -0.0075f, 0.0075f })
        e.add (m.chrome, screwHead (0.0013f), M4::translate ({ x, -0.0675f, 0.071f }));

    e.add (look.body, roundedBox ({ -0.063f, -0.0575f, 0.0f }, { -0.047f, railOuterY, 0.031f }, 0.001f, 1));
    // Centred on latchX and 36 mm wide, which leaves 2 mm on either side of the 16 mm radius dial.
    e.add (look.body, roundedBox ({ 0.132f, -0.0555f, 0.0f }, { 0.168f, railOuterY, 0.058f }, 0.001f, 1));
    e.add (look.print, printedDisc (selectorDialRadius, 0.0002f, selectorDialCell), onWall ({ latchX, -0.0557f, springsSelector.pivot.z }, { 0, -1, 0 }));
    e.add (look.print, label (labelSprings, 0.0f, 0.0f, 0.022f, 0.0055f), onWall ({ latchX, -0.0557f, 0.0135f }, { 0, -1, 0 }));

    const float plateX = tensionLever.pivot.x;
    e.add (look.body, box ({ plateX - 0.033f, 0.0335f, 0.0f }, { plateX + 0.033f, 0.0355f, 0.074f }));
    // The frame's origin is at the lever's x and at z = 0, so x below is measured from the lever
    // and y is plain tank height. The scale covers 0.041 to 0.073 on a plate 0.074 high.
    const M4 plateFace = onWall ({ plateX, 0.0333f, 0.0f }, { 0, -1, 0 });
    e.add (look.print, printedSlab (-tensionScaleWidth * 0.5f, tensionScaleWidth * 0.5f, tensionScaleZ, tensionScaleZ + tensionScaleHeight, 0.0002f,
                                    tensionScaleCell),
           plateFace);
    e.add (look.print, label (labelTension, 0.0f, 0.034f), plateFace);

    // Labels on the rail's bevel.
    const V3 bevelUp = normalize ({ 0.0f, railInnerY - railOuterY, railRidge - railKnee });
    // The order of the factors matters: x cross bevelUp points forward and up, out of the rail.
    // Swapped, it would bury the labels.
    const V3 bevelOut = cross ({ 1, 0, 0 }, bevelUp);
    const auto onBevel = [&] (float x)
    { return M4::basis ({ 1, 0, 0 }, bevelUp, bevelOut, V3 { x, (railOuterY + railInnerY) * 0.5f, (railKnee + railRidge) * 0.5f } + bevelOut * 0.0002f); };
    // These two stand on either side of the lock lever at x −0.055; the caged handle lies toward
    // the first one.
    e.add (look.print, label (labelLock, 0.0f, 0.0f), onBevel (-0.085f));
    e.add (look.print, label (labelFree, 0.0f, 0.0f), onBevel (-0.030f));
    e.add (look.print, label (labelKick, 0.0f, 0.0f), onBevel (-0.200f));
}

void jacksAndPlates (Model& e, const ModelLook& look, const TankMaterials& m)
{
    for (const bool in : { true, false })
    {
        const float face = in ? panInX : panOutX;
        const V3 outward { in ? -1.0f : 1.0f, 0, 0 };
        const M4 jack = M4::alongZ ({ face, 0.022f, 0.033f }, outward, { 0, 0, 1 });
        e.add (m.brass, cylinder (0.0056f, 0.0f, 0.0015f, 24), jack);
        e.add (m.chrome, lathe ({ { 0.0042f, 0.0015f }, { 0.0042f, 0.0085f, true }, { 0.0018f, 0.0085f, true }, { 0.0018f, 0.006f } }, 24), jack);
        // The insulator fills the barrel's bore up to 6 mm, so the hole appears 2.5 mm deep below
        // the rim at 8.5 mm.
        e.add (m.bakelite, cylinder (0.0018f, 0.0015f, 0.006f, 16), jack);
        e.add (look.print, label (in ? labelIn : labelOut, 0.0f, 0.0f, 0.016f, 0.004f), onWall ({ face + outward.x * 0.0002f, 0.022f, 0.0215f }, outward));
    }
    e.add (look.print,
           printedSlab (-serialWidth * 0.5f, serialWidth * 0.5f, -serialHeight * 0.5f, serialHeight * 0.5f, 0.0003f, serialPlateCell),
           onWall ({ panInX - 0.0002f, -0.023f, 0.0355f }, { -1, 0, 0 }));
}
} // namespace

// Merges the model's fixed parts into a single draw, then draws each knob separately, since a
// control must be its own named draw. A `model` other than 1 is built as MK-II.
void addEnclosure (SceneBuilder& b, const TankMaterials& m, const M4& tankMatrix, int model)
{
    const bool mk1 = model == 1;
    const ModelLook& look = mk1 ? m.mk1 : m.mk2;
    const int device = mk1 ? mk1Only : mk2Only;
    const std::string suffix = mk1 ? "_mk1" : "_mk2";
    const std::string path = "tank_root/" + std::string (mk1 ? "mk1/" : "mk2/");

    Model e;
    pan (e, look, m);
    console (e, look, m);
    towersAndBrackets (e, look, m);
    jacksAndPlates (e, look, m);
    if (mk1)
        frontPanel (e, look, m);
    b.draw (e, tankMatrix, "enclosure" + suffix, path, device);

    const Model k = knob (look);
    const auto knobAt = [&] (const std::string& name, const M4& frame)
    {
        // The knob mesh is built once, and each control gets a copy posed in tank coordinates; the
        // draw's matrix stays the tank's own.
        Model posed;
        posed.add (k, frame);
        b.draw (posed, tankMatrix, name, path, device);
    };
    // Both models use these two names unchanged; the path and the device number tell the draws
    // apart.
    knobAt ("ctl_dwell_knob", consoleFrame (dwellX));
    knobAt ("ctl_tone_knob", consoleFrame (toneX));
    if (mk1)
    {
        knobAt ("ctl_predelay_knob_mk1", frontFrame (mk1PredelayX));
        knobAt ("ctl_lowcut_knob_mk1", frontFrame (mk1LowcutX));
        knobAt ("ctl_mix_knob_mk1", frontFrame (mk1MixX));
    }
    else
    {
        // MK-II has no front panel, so these three share the console with dwell at −0.15 and tone
        // at 0.105. The closest pair is 45 mm apart.
        knobAt ("ctl_predelay_knob_mk2", consoleFrame (mk2PredelayX));
        knobAt ("ctl_lowcut_knob_mk2", consoleFrame (mk2LowcutX));
        knobAt ("ctl_mix_knob_mk2", consoleFrame (mk2MixX));
    }
}
} // namespace roomgen::tank
