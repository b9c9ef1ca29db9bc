// The room's light: the low sun through the window, two enamel pendants over the bench, a
// work lamp on it, track spots on the shelves and the poster, a floor lamp, and the lamp-
// switch groups that the palettes colour: an LED bar over the bench ("bar"), neon lines
// along the back wall and under the top shelf ("line"), the indicator lights ("dot") and
// the work lamp ("work"). Then the sky's planets, the haze and the field across the door,
// the six cameras and the room's bounds.
//
// Few lamps cost a shadow map: only the non-area lamps of 150 W or more after their
// group's strength (five, under every palette: none of them is in a group), and one area
// lamp within 3 m of the tank. The lamps of 150 W or more hang 1.75 m or more from what
// they light, so that they do not outshine the sun's patch.

#include "tools/room/RoomParts.h"

#include "tools/room/Textures.h"

namespace roomgen::room
{
V3 towardSun() { return normalize ({ -0.95f, 0.3f, -0.1f }); }

V3 sunColour() { return { 1.0f, 0.74f, 0.52f }; }

namespace
{
const M4 upright = M4::basis ({ 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 }, {}); // lathes turn about z; stand them on y

lumivex::Vec3 lv (V3 v) { return { v.x, v.y, v.z }; }

lumivex::Scene::Lamp spot (const std::string& name, V3 position, V3 direction, float watts, float angle, V3 colour, const std::string& group = {})
{
    lumivex::Scene::Lamp l;
    l.kind = 1;
    l.name = name;
    l.lampSwitch = group;
    l.position = lv (position);
    const V3 d = normalize (direction);
    l.direction = lv (d);
    const V3 right = std::abs (d.y) > 0.95f ? V3 { 1, 0, 0 } : normalize (cross (d, { 0, 1, 0 }));
    l.right = lv (right);
    l.up = lv (cross (right, d));
    l.color = lv (colour);
    l.power = watts;
    l.spotAngle = angle;
    l.spotBlend = 0.45f;
    l.radius = 0.03f;
    return l;
}

lumivex::Scene::Lamp area (const std::string& name, V3 centre, V3 direction, V3 right, V3 up, float sizeX, float sizeY, float watts,
                           const std::string& group)
{
    lumivex::Scene::Lamp l;
    l.kind = 2;
    l.name = name;
    l.lampSwitch = group;
    l.position = lv (centre);
    l.direction = lv (direction);
    l.right = lv (right);
    l.up = lv (up);
    l.power = watts;
    l.sizeX = sizeX;
    l.sizeY = sizeY;
    return l;
}

void pendants (SceneBuilder& b, const RoomMaterials& m)
{
    Model p;
    for (const float x : { -0.7f, 0.7f })
    {
        const float z = -0.05f, mouth = 1.75f;
        p.add (m.blackMetal, rod ({ x, ceilingY - 0.24f, z }, { x, mouth + 0.2f, z }, 0.004f, 8));
        p.add (m.shade,
               lathe ({ { 0.198f, 0.0f, true }, { 0.2f, 0.0f, true }, { 0.19f, 0.04f }, { 0.14f, 0.11f }, { 0.06f, 0.18f }, { 0.03f, 0.2f }, { 0.0f, 0.205f } }, 48),
               M4::translate ({ x, mouth, z }) * upright);
        p.add (m.shadeInside, lathe ({ { 0.0f, 0.198f }, { 0.028f, 0.196f }, { 0.058f, 0.176f }, { 0.138f, 0.106f }, { 0.188f, 0.038f }, { 0.198f, 0.0f, true } }, 48),
               M4::translate ({ x, mouth, z }) * upright);
        p.add (m.bulb, sphere (0.045f, 20, 12), M4::translate ({ x, mouth + 0.06f, z }));
        b.lamp (spot (x < 0 ? "pendant_left" : "pendant_right", { x, mouth + 0.03f, z }, { 0, -1, 0 }, 600.0f, 80.0f, { 1.0f, 0.86f, 0.7f }));
    }
    place (b, p, "pendants");
}

void workLamp (SceneBuilder& b, const RoomMaterials& m)
{
    const V3 base { -0.78f, 0.0f, -0.32f }, elbow { -0.7f, 0.4f, -0.4f }, head { -0.42f, 0.46f, -0.22f };
    const V3 aim = normalize (V3 { -0.05f, 0.03f, 0.0f } - head);
    Model w;
    // A heavy base whose only upward faces sit 4 cm up; the rim below is a steep bevel.
    w.add (m.blackMetal, lathe ({ { 0.0f, 0.0f }, { 0.085f, 0.0f, true }, { 0.085f, 0.012f, true }, { 0.075f, 0.04f, true }, { 0.0f, 0.04f } }, 40),
           M4::translate (base) * upright);
    w.add (m.chrome, rod (base + V3 { 0, 0.04f, 0 }, elbow, 0.008f, 12));
    w.add (m.chrome, rod (elbow, head, 0.008f, 12));
    w.add (m.blackMetal, sphere (0.014f, 12, 8), M4::translate (elbow));
    const M4 shadeFrame = M4::alongZ (head, aim, { 0, 1, 0 });
    w.add (m.blackMetal,
           lathe ({ { 0.0f, 0.0f }, { 0.03f, 0.005f }, { 0.045f, 0.04f }, { 0.085f, 0.13f, true }, { 0.082f, 0.13f, true }, { 0.042f, 0.042f },
                    { 0.027f, 0.008f }, { 0.0f, 0.004f } },
                  40),
           shadeFrame);
    w.add (m.workGlow, sphere (0.028f, 16, 10), shadeFrame * M4::translate ({ 0, 0, 0.06f }));
    place (b, w, "work_lamp");
    b.lamp (spot ("work_lamp", shadeFrame.point ({ 0, 0, 0.07f }), aim, 500.0f, 55.0f, { 1.0f, 0.92f, 0.82f }, "work"));
}

void ceilingLights (SceneBuilder& b, const RoomMaterials& m)
{
    Model c;
    // A track with two spots: one on the shelves, one on the poster right of the door.
    c.add (m.blackMetal, box ({ 1.0f, ceilingY - 0.04f, 1.18f }, { 3.6f, ceilingY, 1.22f }));
    const struct
    {
        const char* name;
        V3 at, target;
    } spots[] = { { "track_shelves", { 3.2f, ceilingY - 0.16f, 1.2f }, { 4.3f, 0.5f, -0.6f } },
                  { "track_poster", { 2.0f, ceilingY - 0.16f, 1.2f }, { 3.15f, 1.05f, z0 } } };
    for (const auto& s : spots)
    {
        const V3 d = normalize (s.target - s.at);
        c.add (m.blackMetal, rod ({ s.at.x, ceilingY - 0.04f, s.at.z }, s.at, 0.006f, 8));
        c.add (m.blackMetal, cylinder (0.035f, -0.05f, 0.08f, 24), M4::alongZ (s.at, d, { 1, 0, 0 }));
        c.add (m.bulb, cylinder (0.028f, 0.08f, 0.082f, 24), M4::alongZ (s.at, d, { 1, 0, 0 }));
        b.lamp (spot (s.name, s.at + d * 0.09f, d, 160.0f, 38.0f, { 1.0f, 0.9f, 0.78f }));
    }

    // The LED bar over the bench, hung on two cables.
    c.add (m.aluminium, box ({ -0.8f, 2.22f, -0.33f }, { 0.8f, 2.26f, -0.27f }));
    c.add (m.barGlow, box ({ -0.78f, 2.215f, -0.315f }, { 0.78f, 2.22f, -0.285f }));
    for (const float x : { -0.7f, 0.7f })
        c.add (m.blackMetal, rod ({ x, 2.26f, -0.3f }, { x, ceilingY, -0.3f }, 0.002f, 6));
    b.lamp (area ("bench_bar", { 0.0f, 2.214f, -0.3f }, { 0, -1, 0 }, { 1, 0, 0 }, { 0, 0, 1 }, 1.56f, 0.03f, 25.0f, "bar"));

    // Neon lines: along the back wall over the door, and under the shelves' top board.
    c.add (m.lineGlow, rod ({ x0 + 0.2f, 2.56f, z0 + 0.04f }, { x1 - 0.2f, 2.56f, z0 + 0.04f }, 0.012f, 12));
    for (float x = x0 + 0.4f; x < x1 - 0.2f; x += 1.0f)
        c.add (m.blackMetal, box ({ x - 0.01f, 2.54f, z0 }, { x + 0.01f, 2.58f, z0 + 0.03f }));
    b.lamp (area ("neon_back", { -0.0f, 2.56f, z0 + 0.055f }, { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 }, x1 - x0 - 0.4f, 0.024f, 40.0f, "line"));
    c.add (m.lineGlow, rod ({ x1 - 0.2f, 1.355f, -2.25f }, { x1 - 0.2f, 1.355f, 1.45f }, 0.008f, 10));
    b.lamp (area ("neon_shelves", { x1 - 0.2f, 1.345f, -0.4f }, { 0, -1, 0 }, { 0, 0, 1 }, { -1, 0, 0 }, 3.7f, 0.016f, 30.0f, "line"));
    place (b, c, "ceiling_lights");
}

void floorLamp (SceneBuilder& b, const RoomMaterials& m)
{
    const V3 at { -3.7f, floorY, 3.7f };
    Model f;
    f.add (m.blackMetal, cylinder (0.16f, 0.0f, 0.025f, 32), M4::translate (at) * upright);
    f.add (m.blackMetal, rod (at, at + V3 { 0, 1.55f, 0 }, 0.012f, 12));
    auto shade = cylinder (0.22f, 0.0f, 0.3f, 40, false);
    Part inside = shade;
    inside.flip();
    f.add (m.fabricGrey, shade, M4::translate (at + V3 { 0, 1.52f, 0 }) * upright);
    f.add (m.shadeInside, inside, M4::translate (at + V3 { 0, 1.52f, 0 }) * upright);
    f.add (m.bulb, sphere (0.05f, 16, 10), M4::translate (at + V3 { 0, 1.65f, 0 }));
    place (b, f, "floor_lamp");
    lumivex::Scene::Lamp l;
    l.kind = 0;
    l.name = "floor_lamp";
    l.position = lv (at + V3 { 0, 1.65f, 0 });
    l.direction = { 0, -1, 0 };
    l.color = { 1.0f, 0.8f, 0.6f };
    l.power = 150.0f;
    l.radius = 0.06f;
    b.lamp (l);
}

/** A planet seen at `azimuth` degrees right of −z and `elevation` degrees up, its disc
    `angularRadius` degrees, 300 m away. */
lumivex::Scene::Planet planet (const std::string& name, float azimuth, float elevation, float angularRadius, float albedo, int image)
{
    constexpr float distance = 300.0f;
    const float a = radians (azimuth), e = radians (elevation);
    lumivex::Scene::Planet p;
    p.name = name;
    p.source = name + " map (procedural)";
    p.centre = lv (V3 { std::sin (a) * std::cos (e), std::sin (e), -std::cos (a) * std::cos (e) } * distance);
    p.radius = distance * std::sin (radians (angularRadius));
    p.albedo = albedo;
    p.spin = 0.4f;
    p.tiltX = 0.05f;
    p.tiltY = -0.04f;
    p.image = image;
    return p;
}

void skyAndAir (SceneBuilder& b)
{
    auto& s = b.scene;
    s.sun.kind = 3;
    s.sun.name = "sun";
    s.sun.direction = lv (-towardSun());
    s.sun.position = lv (towardSun() * 500.0f);
    s.sun.color = lv (sunColour());
    s.sun.power = 6.0f;
    s.sun.radius = 0.0f;
    s.suns = { s.sun };
    s.sunOn = true;

    // Through the door, above the low ridge the sky paints there: the big planet rising
    // straight behind the tank, a small red one up and left, the moon low on the right.
    // The sun stands far to the left, so all three show their lit side that way.
    s.planets = { planet ("jupiter", 0.0f, 3.3f, 2.2f, 0.55f, planetJupiter), planet ("mars", -14.0f, 9.5f, 0.55f, 0.35f, planetMars),
                  planet ("moon", 16.0f, 2.9f, 1.1f, 0.35f, planetMoon) };

    lumivex::Scene::Volume haze;
    haze.name = "haze";
    haze.lo = { x0, floorY, z0 };
    haze.hi = { x1, ceilingY, z1 };
    haze.density = 0.03f;
    lumivex::Scene::Volume field;
    field.name = "atmo_field";
    field.lo = { doorX0, floorY, z0 - wall };
    field.hi = { doorX1, doorTop, z0 };
    field.density = 0.0f;
    s.volumes = { haze, field };

    s.boundsMin = { -5.2f, -1.2f, terraceZ - 0.25f };
    s.boundsMax = { 5.2f, ceilingY + 0.2f, z1 + 0.3f };
}

void cameras (SceneBuilder& b)
{
    // Per model three looks: A low and in front, the door and the sky behind the tank;
    // B higher, down onto the springs; C low and close at one end.
    b.camera ("cam_mk1_a", { 0.32f, 0.165f, 1.0f }, { 0.035f, 0.065f, 0.0f }, 48.0f);
    b.camera ("cam_mk1_b", { 0.78f, 0.5f, 0.62f }, { 0.06f, 0.02f, -0.01f }, 40.0f);
    b.camera ("cam_mk1_c", { -0.62f, 0.13f, 0.46f }, { -0.12f, 0.03f, -0.01f }, 35.0f);
    b.camera ("cam_mk2_a", { -0.28f, 0.175f, 0.98f }, { -0.01f, 0.065f, 0.0f }, 48.0f);
    b.camera ("cam_mk2_b", { 0.0f, 0.62f, 0.7f }, { 0.0f, 0.02f, -0.02f }, 38.0f);
    b.camera ("cam_mk2_c", { 0.62f, 0.12f, 0.42f }, { 0.15f, 0.035f, 0.0f }, 35.0f);
}
} // namespace

void addLights (SceneBuilder& b, const RoomMaterials& m)
{
    pendants (b, m);
    workLamp (b, m);
    ceilingLights (b, m);
    floorLamp (b, m);
    skyAndAir (b);
    cameras (b);
}
} // namespace roomgen::room
