// The bench with its lacquered walnut top (the deck) and what stands on it, the shelves
// along the right wall, the acoustic panels, posters, a keyboard, an amplifier, a stool, the
// rug and, out on the terrace, plants and a telescope.
//
// Nothing but the deck faces up within 3 cm of y = 0 (the renderer mirrors such points as
// the deck): whatever stands on the bench has its lowest upward face above that.

#include "tools/room/RoomParts.h"

namespace roomgen::room
{
M4 standing (V3 position, float degrees) { return M4::translate (position) * M4::rotate ({ 0, 1, 0 }, radians (degrees)); }

void dotLamp (SceneBuilder& b, const std::string& name, V3 position, float watts)
{
    lumivex::Scene::Lamp lamp;
    lamp.kind = 0;
    lamp.name = name;
    lamp.lampSwitch = "dot";
    lamp.position = { position.x, position.y, position.z };
    lamp.direction = { 0, -1, 0 };
    lamp.right = { 1, 0, 0 };
    lamp.up = { 0, 0, 1 };
    lamp.power = watts;
    lamp.radius = 0.003f;
    lamp.glossy = false;
    b.lamp (lamp);
}

namespace
{
void bench (SceneBuilder& b, const RoomMaterials& m)
{
    Model deck;
    deck.add (m.deck, roundedBox ({ -benchX, -benchThickness, benchZ0 }, { benchX, 0.0f, benchZ1 }, 0.003f, 2));
    b.draw (deck, M4::identity(), "deck", "room/bench/", bothModels);

    Model frame;
    for (const float x : { -benchX + 0.07f, benchX - 0.07f })
        for (const float z : { benchZ0 + 0.06f, benchZ1 - 0.06f })
            frame.add (m.benchFrame, roundedBox ({ x - 0.025f, floorY, z - 0.025f }, { x + 0.025f, -benchThickness, z + 0.025f }, 0.004f, 1));
    for (const float z : { benchZ0 + 0.06f, benchZ1 - 0.06f })
        frame.add (m.benchFrame, box ({ -benchX + 0.07f, -0.12f, z - 0.015f }, { benchX - 0.07f, -benchThickness, z + 0.015f }));
    for (const float x : { -benchX + 0.07f, benchX - 0.07f })
        frame.add (m.benchFrame, box ({ x - 0.015f, -0.12f, benchZ0 + 0.06f }, { x + 0.015f, -benchThickness, benchZ1 - 0.06f }));
    frame.add (m.planks, box ({ -benchX + 0.05f, -0.72f, benchZ0 + 0.04f }, { benchX - 0.05f, -0.70f, benchZ1 - 0.04f }));
    // Under the bench: a flight case on the shelf.
    frame.add (m.blackMetal, roundedBox ({ -0.9f, -0.70f, -0.3f }, { -0.3f, -0.48f, 0.2f }, 0.01f, 2));
    frame.add (m.chrome, box ({ -0.9f, -0.60f, 0.2f }, { -0.3f, -0.59f, 0.205f }));
    place (b, frame, "bench_frame");
}

/** A studio monitor standing on the deck, its baffle toward local +z. */
Model monitor (const RoomMaterials& m)
{
    Model s;
    s.add (m.cabinet, roundedBox ({ -0.095f, 0.0f, -0.12f }, { 0.095f, 0.30f, 0.12f }, 0.012f, 3));
    const auto onBaffle = [] (float y) { return M4::alongZ ({ 0.0f, y, 0.1205f }, { 0, 0, 1 }, { 1, 0, 0 }); };
    s.add (m.rubber, lathe ({ { 0.078f, -0.001f }, { 0.078f, 0.002f }, { 0.072f, 0.006f }, { 0.066f, 0.002f, true } }, 48), onBaffle (0.1f));
    s.add (m.cone, lathe ({ { 0.066f, 0.002f }, { 0.028f, -0.022f, true } }, 48, 1.0f), onBaffle (0.1f));
    s.add (m.blackMetal, lathe ({ { 0.028f, -0.022f }, { 0.02f, -0.014f }, { 0.0f, -0.010f } }, 32), onBaffle (0.1f));
    s.add (m.blackMetal, lathe ({ { 0.034f, 0.0f }, { 0.034f, 0.003f, true }, { 0.02f, 0.003f, true } }, 32), onBaffle (0.225f));
    s.add (m.aluminium, lathe ({ { 0.02f, 0.003f }, { 0.016f, 0.009f }, { 0.0f, 0.012f } }, 32), onBaffle (0.225f));
    s.add (m.dotGlow, sphere (0.003f, 10, 6), M4::translate ({ 0.07f, 0.045f, 0.12f }));
    return s;
}

void onTheDeck (SceneBuilder& b, const RoomMaterials& m)
{
    Model things;
    things.add (monitor (m), standing ({ -0.98f, 0.0f, -0.16f }, 18.0f));
    things.add (monitor (m), standing ({ 0.98f, 0.0f, -0.16f }, -18.0f));
    dotLamp (b, "monitor_left_led", standing ({ -0.98f, 0.0f, -0.16f }, 18.0f).point ({ 0.07f, 0.045f, 0.13f }), 0.4f);
    dotLamp (b, "monitor_right_led", standing ({ 0.98f, 0.0f, -0.16f }, -18.0f).point ({ 0.07f, 0.045f, 0.13f }), 0.4f);

    // A small audio interface with two knobs and a row of level lights.
    const M4 unit = standing ({ 0.62f, 0.0f, -0.27f }, -8.0f);
    Model box1;
    box1.add (m.aluminium, roundedBox ({ -0.11f, 0.0f, -0.07f }, { 0.11f, 0.055f, 0.07f }, 0.006f, 2));
    for (const float x : { -0.07f, -0.03f })
    {
        box1.add (m.blackMetal, cylinder (0.009f, 0.0f, 0.012f, 24), M4::alongZ ({ x, 0.036f, 0.07f }, { 0, 0, 1 }, { 1, 0, 0 }));
        box1.add (m.chrome, cylinder (0.0012f, 0.012f, 0.0125f, 8), M4::alongZ ({ x, 0.036f, 0.07f }, { 0, 0, 1 }, { 1, 0, 0 }));
    }
    for (int k = 0; k < 6; ++k)
        box1.add (k < 4 ? m.dotGlow : m.blackMetal, box ({ 0.02f + 0.012f * static_cast<float> (k), 0.033f, 0.07f }, { 0.027f + 0.012f * static_cast<float> (k), 0.040f, 0.0712f }));
    things.add (box1, unit);
    dotLamp (b, "interface_leds", unit.point ({ 0.04f, 0.036f, 0.08f }), 0.8f);

    // A mug of coffee: its inside floor, under the coffee, stands 3.5 cm up.
    const M4 upright = M4::basis ({ 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 }, {}); // lathes turn about z; stand them on y
    Model mug;
    mug.add (m.ceramic, lathe ({ { 0.0f, 0.0f }, { 0.04f, 0.0f, true }, { 0.042f, 0.095f, true }, { 0.038f, 0.095f, true }, { 0.036f, 0.035f, true }, { 0.0f, 0.035f } }, 40),
             upright);
    mug.add (m.coffee, lathe ({ { 0.0f, 0.074f }, { 0.0368f, 0.074f } }, 40), upright);
    std::vector<V3> handle;
    for (int i = 0; i <= 12; ++i)
    {
        const float a = -pi * 0.5f + pi * static_cast<float> (i) / 12.0f;
        handle.push_back ({ 0.04f + 0.022f * std::cos (a), 0.062f + 0.024f * std::sin (a), 0.0f });
    }
    mug.add (m.ceramic, tube (handle, 0.0055f, 12));
    things.add (mug, standing ({ -0.95f, 0.0f, 0.16f }, 40.0f));

    // Two books, the lower one thick enough that its top is clear of the deck's band.
    things.add (m.books, box ({ -0.12f, 0.0f, -0.085f }, { 0.12f, 0.036f, 0.085f }), standing ({ 0.86f, 0.0f, 0.22f }, 12.0f));
    things.add (m.planks, box ({ -0.105f, 0.036f, -0.075f }, { 0.105f, 0.068f, 0.075f }), standing ({ 0.86f, 0.0f, 0.22f }, 3.0f));
    place (b, things, "bench_things");
}

void shelves (SceneBuilder& b, const RoomMaterials& m)
{
    Model s;
    const float front = x1 - 0.40f, back = x1 - 0.02f, za = -2.3f, zb = 1.5f;
    for (const float z : { za, -0.4f, zb })
        for (const float x : { front, back - 0.03f })
            s.add (m.blackMetal, box ({ x, floorY, z - 0.015f }, { x + 0.03f, 1.95f, z + 0.015f }));
    for (const float y : { -0.55f, 0.1f, 0.75f, 1.4f })
        s.add (m.planks, box ({ front, y - 0.03f, za - 0.02f }, { back, y, zb + 0.02f }));

    // A rack of four units on the second shelf, faces toward the room (−x).
    const float rackW = 0.483f, rackH = 0.178f;
    s.add (m.blackMetal, box ({ front + 0.02f, 0.1f, -2.15f }, { back - 0.04f, 0.1f + rackH, -2.15f + rackW }));
    s.add (m.rack, panel ({ front + 0.019f, 0.1f, -2.15f }, { 0, 0, rackW }, { 0, rackH, 0 }));
    dotLamp (b, "rack_led", { front - 0.01f, 0.1f + rackH - 0.045f, -2.15f + 0.04f }, 0.6f);

    // Books on the third shelf: boxes showing the spines print toward the room.
    for (int k = 0; k < 3; ++k)
    {
        const float z = -1.9f + 0.55f * static_cast<float> (k);
        s.add (m.woodDark, box ({ front + 0.05f, 0.75f, z }, { back - 0.06f, 0.98f, z + 0.5f }));
        s.add (m.books, panel ({ front + 0.049f, 0.75f, z }, { 0, 0, 0.5f }, { 0, 0.23f, 0 }, { 1.0f, 1.0f }));
    }
    // A potted cactus and a few boxes on the top shelf.
    s.add (m.terracotta, lathe ({ { 0.0f, 0.0f }, { 0.07f, 0.0f, true }, { 0.09f, 0.16f, true }, { 0.08f, 0.16f, true }, { 0.075f, 0.14f }, { 0.0f, 0.14f } }, 32),
           M4::translate ({ front + 0.18f, 1.4f, 0.9f }) * M4::basis ({ 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 }, {}));
    for (int k = 0; k < 4; ++k)
    {
        const float y = 1.4f + 0.14f + 0.09f * static_cast<float> (k);
        s.add (m.cactus, sphere (0.05f - 0.008f * static_cast<float> (k), 16, 10), M4::translate ({ front + 0.18f, y, 0.9f }));
    }
    s.add (m.cabinet, box ({ front + 0.06f, 1.4f, -1.8f }, { back - 0.05f, 1.65f, -1.25f }));
    s.add (m.fabricGrey, box ({ front + 0.06f, 1.4f, -1.1f }, { back - 0.05f, 1.55f, -0.7f }));
    // The lower shelf: a record crate.
    s.add (m.woodDark, box ({ front + 0.03f, -0.55f, -1.5f }, { back - 0.03f, -0.25f, -0.9f }));
    s.add (m.books, panel ({ front + 0.029f, -0.55f, -1.5f }, { 0, 0, 0.6f }, { 0, 0.3f, 0 }, { 0.7f, 1.0f }));
    place (b, s, "shelves");
}

void wallThings (SceneBuilder& b, const RoomMaterials& m)
{
    Model w;
    const int tints[3] = { m.fabricTeal, m.fabricRust, m.fabricGrey };
    for (int k = 0; k < 3; ++k)
    {
        const float z = 2.0f + 0.8f * static_cast<float> (k);
        w.add (tints[k], roundedBox ({ x1 - 0.07f, 0.3f, z }, { x1, 1.6f, z + 0.7f }, 0.015f, 2));
    }
    for (int k = 0; k < 4; ++k)
    {
        const float x = -3.4f + 1.7f * static_cast<float> (k);
        w.add (tints[(k + 1) % 3], roundedBox ({ x, 0.1f, z1 - 0.07f }, { x + 0.8f, 1.5f, z1 }, 0.015f, 2));
    }
    // Posters: the sky chart on the left wall, the tank drawing right of the door.
    w.add (m.blackMetal, box ({ x0, 0.58f, -3.52f }, { x0 + 0.012f, 1.67f, -2.78f }));
    w.add (m.posterStars, panel ({ x0 + 0.013f, 0.6f, -2.8f }, { 0, 0, -0.7f }, { 0, 1.05f, 0 }));
    w.add (m.blackMetal, box ({ 2.78f, 0.48f, z0 }, { 3.52f, 1.57f, z0 + 0.012f }));
    w.add (m.posterTank, panel ({ 2.8f, 0.5f, z0 + 0.013f }, { 0.7f, 0, 0 }, { 0, 1.05f, 0 }));
    place (b, w, "wall_things");
}

void furniture (SceneBuilder& b, const RoomMaterials& m)
{
    Model f;
    // A keyboard on an X stand, its keys well below the deck's height.
    const M4 keyboardAt = standing ({ -2.7f, 0.0f, -1.7f }, 25.0f);
    for (const float side : { -0.35f, 0.35f })
    {
        f.add (m.blackMetal, rod ({ side, floorY, -0.22f }, { side, -0.16f, 0.22f }, 0.014f, 12), keyboardAt);
        f.add (m.blackMetal, rod ({ side, floorY, 0.22f }, { side, -0.16f, -0.22f }, 0.014f, 12), keyboardAt);
    }
    f.add (m.cabinet, roundedBox ({ -0.55f, -0.16f, -0.17f }, { 0.55f, -0.12f, 0.17f }, 0.01f, 2), keyboardAt);
    f.add (m.keys, panel ({ -0.5f, -0.1195f, 0.15f }, { 1.0f, 0, 0 }, { 0, 0, -0.16f }), keyboardAt);

    // A guitar amplifier in the back corner.
    const M4 ampAt = standing ({ -3.7f, floorY, -3.2f }, 30.0f);
    f.add (m.leather, roundedBox ({ -0.32f, 0.0f, -0.14f }, { 0.32f, 0.5f, 0.14f }, 0.02f, 2), ampAt);
    f.add (m.grille, panel ({ -0.28f, 0.04f, 0.141f }, { 0.56f, 0, 0 }, { 0, 0.33f, 0 }, { 1, 1 }), ampAt);
    f.add (m.chrome, box ({ -0.28f, 0.40f, 0.14f }, { 0.28f, 0.46f, 0.146f }), ampAt);

    // A stool off to the left of the bench.
    const M4 stoolAt = standing ({ -1.55f, 0.0f, 1.0f }, 0.0f);
    for (int k = 0; k < 3; ++k)
    {
        const float a = 2.0f * pi * static_cast<float> (k) / 3.0f;
        f.add (m.blackMetal, rod ({ 0.2f * std::cos (a), floorY, 0.2f * std::sin (a) }, { 0.1f * std::cos (a), -0.27f, 0.1f * std::sin (a) }, 0.012f, 10), stoolAt);
    }
    f.add (m.leather, lathe ({ { 0.0f, 0.0f }, { 0.17f, 0.0f, true }, { 0.175f, 0.04f }, { 0.16f, 0.055f }, { 0.0f, 0.06f } }, 40),
           stoolAt * M4::translate ({ 0, -0.27f, 0 }) * M4::basis ({ 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 }, {}));

    Model rug;
    rug.add (m.rug, box ({ -1.8f, floorY, -1.2f }, { 1.8f, floorY + 0.008f, 1.4f }));
    f.add (rug);
    place (b, f, "furniture");
}

void terraceThings (SceneBuilder& b, const RoomMaterials& m)
{
    Model t;
    const M4 upright = M4::basis ({ 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 }, {});
    for (const V3 at : { V3 { -4.3f, terraceY, -6.6f }, V3 { 3.0f, terraceY, -5.6f }, V3 { -3.4f, terraceY, -5.0f } })
    {
        t.add (m.terracotta, lathe ({ { 0.0f, 0.0f }, { 0.16f, 0.0f, true }, { 0.2f, 0.36f, true }, { 0.18f, 0.36f, true }, { 0.17f, 0.32f }, { 0.0f, 0.32f } }, 32),
               M4::translate (at) * upright);
        // Its top stays 5 cm under the deck's height: outside too, nothing else faces up there.
        t.add (m.cactus, lathe ({ { 0.0f, 0.3f }, { 0.1f, 0.34f }, { 0.11f, 0.66f }, { 0.08f, 0.83f }, { 0.0f, 0.9f } }, 24), M4::translate (at) * upright);
        t.add (m.cactus, lathe ({ { 0.0f, 0.0f }, { 0.05f, 0.02f }, { 0.055f, 0.25f }, { 0.0f, 0.3f } }, 16),
               M4::translate (at + V3 { 0.1f, 0.6f, 0.0f }) * M4::rotate ({ 0, 0, 1 }, radians (-50.0f)) * upright);
    }

    // A telescope on its tripod, aimed at the red planet.
    const V3 mount { 0.9f, terraceY + 1.05f, -6.1f };
    for (int k = 0; k < 3; ++k)
    {
        const float a = 2.0f * pi * static_cast<float> (k) / 3.0f + 0.4f;
        t.add (m.aluminium, rod (mount, { mount.x + 0.45f * std::cos (a), terraceY, mount.z + 0.45f * std::sin (a) }, 0.014f, 10));
    }
    const V3 aim = normalize ({ -0.24f, 0.17f, -0.96f });
    t.add (m.white, cylinder (0.075f, -0.35f, 0.6f, 32), M4::alongZ (mount + V3 { 0, 0.1f, 0 }, aim, { 1, 0, 0 }));
    t.add (m.blackMetal, cylinder (0.08f, 0.6f, 0.72f, 32), M4::alongZ (mount + V3 { 0, 0.1f, 0 }, aim, { 1, 0, 0 }));
    t.add (m.blackMetal, sphere (0.06f, 16, 10), M4::translate (mount + V3 { 0, 0.04f, 0 }));
    place (b, t, "terrace_things");
}
} // namespace

void addFurniture (SceneBuilder& b, const RoomMaterials& m)
{
    bench (b, m);
    onTheDeck (b, m);
    shelves (b, m);
    wallThings (b, m);
    furniture (b, m);
    terraceThings (b, m);
}
} // namespace roomgen::room
