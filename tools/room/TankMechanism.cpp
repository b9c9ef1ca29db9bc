// The works both tank models share: the transducers with their magnets, the crossbars the
// springs hook onto, the clamps that hold a released spring, and every control that is the
// same on both models. The springs themselves are not modelled: the renderer draws them
// and their hook loops from the lane table.

#include "tools/room/TankParts.h"

#include <string>

namespace roomgen::tank
{
namespace
{
const std::string controlsPath = "tank_root/controls/";

/** A rod along x, y or z of the tank through a centre. */
Part rodAlong (V3 a, V3 b, float radius, int segments = 16) { return rod (a, b, radius, segments); }

/** The IN transducer, bar and clamps (x < 0); the OUT side is its mirror image. */
void transducerEnd (Model& works, const TankMaterials& m)
{
    // Bobbin: two end plates standing on the deck, the winding between them round x.
    works.add (m.bobbin, roundedBox ({ -0.2100f, -0.0135f, 0.0f }, { -0.2085f, 0.0135f, 0.0365f }, 0.0006f, 2));
    works.add (m.bobbin, roundedBox ({ -0.1845f, -0.0135f, 0.0f }, { -0.1830f, 0.0135f, 0.0365f }, 0.0006f, 2));
    // The winding's top clears the deck's 3 cm, so only a sliver of it faces up below.
    const float coilZ = 0.0226f;
    works.add (m.coil, cylinder (0.0105f, 0.0f, 0.024f, 40, false), M4::alongZ ({ -0.2085f, 0.0f, coilZ }, { 1, 0, 0 }, { 0, 1, 0 }));
    for (const float x : { -0.2112f, -0.1830f })
        works.add (m.steel, cylinder (0.0035f, 0.0f, 0.0012f, 20), M4::alongZ ({ x, 0.0f, coilZ }, { 1, 0, 0 }, { 0, 1, 0 }));

    // Pole pieces either side of the magnet's gap, the magnet, its drive wire and the bar.
    works.add (m.steel, box ({ -0.1830f, -0.0045f, 0.0215f }, { -0.1757f, 0.0045f, 0.0232f }));
    works.add (m.steel, box ({ -0.1830f, -0.0045f, 0.0148f }, { -0.1757f, 0.0045f, 0.0165f }));
    works.add (m.magnet, rodAlong ({ -magnetX, -magnetLength * 0.5f, laneZ }, { -magnetX, magnetLength * 0.5f, laneZ }, magnetRadius, 20));
    works.add (m.steel, rodAlong ({ -magnetX + magnetRadius, 0.0f, laneZ }, { -barX - barRadius * 0.5f, 0.0f, laneZ }, driveWireRadius, 8));
    works.add (m.chrome, rodAlong ({ -barX, -barHalfLength, laneZ }, { -barX, barHalfLength, laneZ }, barRadius, 12));
    // The bar hangs from fine threads to the rail and the back wall.
    works.add (m.blackened, rodAlong ({ -barX, -barHalfLength, laneZ }, { -barX, railInnerY, laneZ }, 0.00025f, 6));
    works.add (m.blackened, rodAlong ({ -barX, barHalfLength, laneZ }, { -barX, wallY - sheet, laneZ }, 0.00025f, 6));

    // The clamp bracket on the back wall with its two pins, where a released spring's hook
    // is parked.
    works.add (m.steel, roundedBox ({ -barX - 0.0045f, 0.037f, 0.0235f }, { -barX - 0.003f, wallY - sheet, 0.034f }, 0.0004f, 1));
    for (const V2 clamp : { latchClampLow, latchClampHigh })
        works.add (m.brass, rodAlong ({ -barX - 0.0035f, clamp.x, clamp.y }, { -barX + 0.0035f, clamp.x, clamp.y }, barRadius, 10));
}

Model staticWorks (const TankMaterials& m)
{
    Model works;
    Model end;
    transducerEnd (end, m);
    works.add (end);
    works.add (end, M4::scale ({ -1, 1, 1 }));

    // The plunger's brass bushing through the IN end wall (a tube with its flange against
    // the wall outside) and the anvil it strikes on the transducer. The plunger's travel is
    // read from these: its inner tip to the bushing's outer face, less a millimetre.
    const V3 axisPoint { plungerBushingX, kickPlunger.pivot.y, kickPlunger.pivot.z };
    works.add (m.brass,
               lathe ({ { 0.0026f, 0.0f, true }, { 0.0075f, 0.0f, true }, { 0.0075f, 0.0015f, true }, { 0.0055f, 0.0015f, true },
                        { 0.0055f, 0.0065f, true }, { 0.0026f, 0.0065f, true }, { 0.0026f, 0.0f, true } },
                      32),
               M4::alongZ (axisPoint, { 1, 0, 0 }, { 0, 1, 0 }));
    works.add (m.steel, cylinder (0.004f, 0.0f, 0.0028f, 20), M4::alongZ ({ plungerTipX + 0.001f, kickPlunger.pivot.y, kickPlunger.pivot.z }, { 1, 0, 0 }, { 0, 1, 0 }));

    // The decay works: the carrier's guide rod at the back and the wheel's bearing.
    works.add (m.steel, rodAlong ({ 0.0f, 0.046f, 0.0f }, { 0.0f, 0.046f, 0.05f }, 0.0015f));
    works.add (m.brass, cylinder (0.005f, 0.071f, 0.075f, 28), M4::translate ({ decayWheel.pivot.x, decayWheel.pivot.y, 0.0f }));

    // The latches' shaft across the pan and the tension lever's pin.
    works.add (m.blackened, rodAlong ({ latchX, railOuterY - 0.0015f, latchZ }, { latchX, wallY - sheet, latchZ }, 0.0012f));
    works.add (m.blackened, rodAlong ({ tensionLever.pivot.x, 0.0270f, tensionLever.pivot.z }, { tensionLever.pivot.x, 0.0335f, tensionLever.pivot.z }, 0.0012f));
    return works;
}

Model carrierPart (const TankMaterials& m)
{
    // Drawn at its shown travel (6 mm): the felt pads hang 6 mm over the springs' tops.
    const float padBottom = laneZ + coilOuterRadius + decayCarrier.shown * 0.001f;
    Model c;
    c.add (m.steel, roundedBox ({ -0.005f, -0.060f, padBottom + 0.004f }, { 0.005f, 0.049f, padBottom + 0.012f }, 0.0008f, 2));
    c.add (m.steel, cylinder (0.0032f, padBottom + 0.003f, padBottom + 0.0132f, 20), M4::translate ({ 0.0f, 0.046f, 0.0f }));
    for (const float y : laneY)
        c.add (m.felt, box ({ -0.004f, y - 0.0038f, padBottom }, { 0.004f, y + 0.0038f, padBottom + 0.004f }));
    // The index that shows through the tower's window.
    c.add (m.ivory, box ({ -0.0035f, -0.0747f, 0.0318f }, { 0.0035f, -0.0743f, 0.0323f }));
    return c;
}

Model wheelPart (const TankMaterials& m)
{
    const V3 centre = decayWheel.pivot;
    Model w;
    w.add (m.wheelRim, lathe ({ { 0.0155f, -0.0025f, true }, { 0.016f, -0.002f }, { 0.016f, 0.002f }, { 0.0155f, 0.0025f, true } }, 64));
    w.add (m.brass, lathe ({ { 0.0f, -0.0025f }, { 0.0155f, -0.0025f, true } }, 64));
    w.add (m.brass, lathe ({ { 0.0155f, 0.0025f, true }, { 0.0075f, 0.003f, true }, { 0.0062f, 0.003f, true } }, 64));
    w.add (m.blackened, lathe ({ { 0.0062f, 0.003f, true }, { 0.0055f, 0.0042f }, { 0.0f, 0.0046f } }, 32));
    w.add (m.ivory, box ({ -0.0007f, -0.0145f, 0.0028f }, { 0.0007f, -0.0085f, 0.00325f }));
    Model posed;
    // Built with its index toward the front at 0°; drawn at its shown turn.
    posed.add (w, turn (decayWheel, decayWheel.shown) * M4::translate (centre));
    return posed;
}

Model lockPart (const TankMaterials& m)
{
    const V3 p = lockLever.pivot;
    Model l;
    l.add (m.blackened, rodAlong ({ p.x, p.y - 0.002f, p.z }, { p.x, p.y + 0.003f, p.z }, 0.0045f, 24));
    l.add (m.blackened, rodAlong ({ p.x, p.y + 0.003f, p.z }, { p.x, wallY - sheet - 0.001f, p.z }, 0.0012f));
    // Caged (0°): the handle lies toward the IN end; freed (90°) it stands up.
    l.add (m.steel, roundedBox ({ p.x - 0.024f, p.y - 0.0012f, p.z - 0.0005f }, { p.x, p.y + 0.0012f, p.z + 0.0045f }, 0.0005f, 1));
    l.add (m.bakelite, sphere (0.0042f, 20, 12), M4::translate ({ p.x - 0.0255f, p.y, p.z + 0.002f }));
    // The cage: a fork over each spring, its tines either side of the coil.
    for (const float y : laneY)
    {
        for (const float side : { -1.0f, 1.0f })
        {
            const float inner = y + side * 0.0033f, outer = y + side * 0.0043f;
            l.add (m.steel, box ({ p.x - 0.001f, std::min (inner, outer), laneZ - 0.0025f }, { p.x + 0.001f, std::max (inner, outer), p.z }));
        }
    }
    return l;
}

Model plungerPart (const TankMaterials& m)
{
    const V3 p = kickPlunger.pivot;
    Model k;
    // Local z runs out of the tank from the rubber tip.
    const M4 outward = M4::alongZ ({ plungerTipX, p.y, p.z }, { -1, 0, 0 }, { 0, 1, 0 });
    const float rodEnd = plungerTipX - plungerBushingX + 0.003f; // the knob stands 3 mm off the bushing
    k.add (m.rubber, cylinder (0.0024f, 0.0f, 0.002f, 20), outward);
    k.add (m.chrome, cylinder (0.0022f, 0.002f, rodEnd, 20), outward);
    k.add (m.brass, cylinder (0.0032f, rodEnd - 0.002f, rodEnd, 20), outward);
    k.add (m.kick,
           lathe ({ { 0.0f, rodEnd }, { 0.0045f, rodEnd, true }, { 0.0074f, rodEnd + 0.005f }, { 0.0078f, rodEnd + 0.009f },
                    { 0.0072f, rodEnd + 0.014f }, { 0.005f, rodEnd + 0.0175f }, { 0.0f, rodEnd + 0.0185f } },
                  32),
           outward);
    return k;
}

Model selectorPart (const TankMaterials& m)
{
    const M4 frame = M4::basis ({ 1, 0, 0 }, { 0, 0, 1 }, { 0, -1, 0 }, springsSelector.pivot); // z toward the viewer
    Model s;
    s.add (m.bakelite, cylinder (0.0085f, 0.0f, 0.004f, 32));
    std::vector<V2> head { { 0.0f, 0.0165f } };
    for (int i = 0; i <= 10; ++i)
    {
        const float a = pi * (1.0f + static_cast<float> (i) / 10.0f); // round the tail, left to right
        head.push_back ({ 0.0046f * std::cos (a), -0.0025f + 0.0046f * std::sin (a) });
    }
    s.add (m.bakelite, extrude (head, 0.004f, 0.0115f));
    s.add (m.ivory, box ({ -0.0005f, 0.001f, 0.0115f }, { 0.0005f, 0.0145f, 0.0118f }));
    Model posed;
    posed.add (s, turn (springsSelector, springsSelector.shown) * frame);
    return posed;
}

Model latchPart (const TankMaterials& m, float y)
{
    Model l;
    l.add (m.brass, rodAlong ({ latchX, y - 0.002f, latchZ }, { latchX, y + 0.002f, latchZ }, 0.0025f, 20));
    l.add (m.brass, box ({ latchX - 0.001f, y - 0.0015f, 0.0245f }, { latchX + 0.001f, y + 0.0015f, latchZ }));
    l.add (m.ivory, box ({ latchX + 0.001f, y - 0.0015f, 0.0245f }, { latchX + 0.0045f, y + 0.0015f, 0.0262f }));
    return l;
}

Model tensionPart (const TankMaterials& m)
{
    const V3 p = tensionLever.pivot;
    Model t;
    t.add (m.blackened, rodAlong ({ p.x, p.y - 0.0015f, p.z }, { p.x, p.y + 0.0015f, p.z }, 0.0045f, 24));
    t.add (m.steel, roundedBox ({ p.x - 0.0025f, p.y - 0.00125f, p.z }, { p.x + 0.0025f, p.y + 0.00125f, 0.070f }, 0.0006f, 1));
    t.add (m.bakelite, sphere (0.005f, 20, 12), M4::translate ({ p.x, p.y, 0.0735f }));
    return t;
}
} // namespace

void addMechanism (SceneBuilder& b, const TankMaterials& m, const M4& tankMatrix)
{
    b.draw (staticWorks (m), tankMatrix, "mechanism", "tank_root/", bothModels);
    b.draw (carrierPart (m), tankMatrix, "ctl_decay_carrier", controlsPath, bothModels);
    b.draw (wheelPart (m), tankMatrix, "ctl_decay_wheel", controlsPath, bothModels);
    b.draw (lockPart (m), tankMatrix, "ctl_lock_lever", controlsPath, bothModels);
    b.draw (plungerPart (m), tankMatrix, "ctl_kick_plunger", controlsPath, bothModels);
    b.draw (tensionPart (m), tankMatrix, "ctl_tension_lever", controlsPath, bothModels);
    b.draw (selectorPart (m), tankMatrix, "ctl_springs_selector", controlsPath, bothModels);
    for (int k = 0; k < 4; ++k)
        b.draw (latchPart (m, laneY[k]), tankMatrix, "ctl_springs_latch" + std::to_string (k), controlsPath, bothModels);
}
} // namespace roomgen::tank
