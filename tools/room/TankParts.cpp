/*
 * Supplies what the enclosure and the mechanism are assembled from: the registered materials,
 * printed slabs and discs, the knob and screw meshes, and the frames that place them.
 * makeTankMaterials registers each surface with the builder and returns handles, which the part
 * builders attach to their meshes. Prints, knobs and screws are modelled round a local origin with
 * z pointing outward, and consoleFrame or frontFrame then sets them on a sloping face. Print
 * rectangles come in pixels from the top left and are turned into texture coordinates here.
 */
#include "tools/room/TankParts.h"

#include "tools/room/Textures.h"

namespace roomgen::tank
{
namespace
{
lumivex::Scene::Material metal (const std::string& name, V3 colour, float roughness)
{
    return surface (name, "tank_metal", colour, roughness, 1.0f);
}

lumivex::Scene::Material glossy (const std::string& name, const std::string& family, V3 colour, float roughness, float coat,
                                 float coatRoughness)
{
    auto m = surface (name, family, colour, roughness);
    m.coat = coat;
    m.coatRoughness = coatRoughness;
    return m;
}

// Takes the material by value, so the original stays as it was. Only the name and the normal map
// change; colour, roughness and coat carry over.
lumivex::Scene::Material knurled (lumivex::Scene::Material m, const std::string& name)
{
    m.name = name;
    m.normalTexture = slot (knurlNormal);
    m.normalScale = 0.7f;
    return m;
}
} // namespace

// Order matters: the MK-I and MK-II looks reuse handles such as brass, bakelite, ivory and rubber,
// so those must be registered first. Materials with a base texture keep a white colour, and those
// with a roughness texture keep roughness 1.
TankMaterials makeTankMaterials (SceneBuilder& b)
{
    TankMaterials t;

    auto steel = metal ("tank_steel", { 0.58f, 0.58f, 0.6f }, 1.0f);
    steel.metalRoughTexture = slot (scratchedRoughness, { 10, 10 });
    t.steel = b.material (steel);
    t.chrome = b.material (metal ("tank_chrome", { 0.75f, 0.75f, 0.77f }, 0.08f));
    t.brass = b.material (metal ("tank_brass", { 0.78f, 0.57f, 0.3f }, 0.28f));
    t.blackened = b.material (metal ("tank_blackened", { 0.06f, 0.06f, 0.065f }, 0.42f));
    t.magnet = b.material (metal ("tank_magnet", { 0.55f, 0.55f, 0.52f }, 0.22f));

    auto coil = metal ("tank_coil", { 1, 1, 1 }, 0.35f);
    coil.baseTexture = slot (coilColour, { 1, 34 });
    coil.coat = 0.8f;
    coil.coatRoughness = 0.1f;
    t.coil = b.material (coil);
    t.bobbin = b.material (surface ("tank_bobbin", "tank_plastic", { 0.02f, 0.02f, 0.022f }, 0.5f));

    auto felt = surface ("tank_felt", "tank_felt", { 1, 1, 1 }, 1.0f);
    felt.baseTexture = slot (feltColour, { 30, 30 });
    t.felt = b.material (felt);
    t.rubber = b.material (surface ("tank_rubber", "tank_rubber", { 0.015f, 0.015f, 0.016f }, 0.85f));
    t.bakelite = b.material (glossy ("tank_bakelite", "tank_bakelite", { 0.012f, 0.011f, 0.01f }, 0.3f, 0.5f, 0.08f));
    t.ivory = b.material (surface ("tank_ivory", "tank_paint", { 0.8f, 0.72f, 0.55f }, 0.5f));
    t.kick = b.material (glossy ("tank_kick", "tank_bakelite", { 0.5f, 0.04f, 0.03f }, 0.35f, 0.4f, 0.1f));
    t.window = b.material (glossy ("tank_window", "tank_glass", { 0.01f, 0.012f, 0.015f }, 0.05f, 1.0f, 0.02f));

    auto rim = metal ("tank_wheel_rim", { 0.78f, 0.57f, 0.3f }, 0.3f);
    t.wheelRim = b.material (knurled (rim, "tank_wheel_rim"));

    auto jewel = glossy ("tank_jewel", "tank_lamp", { 1.0f, 0.2f, 0.1f }, 0.1f, 1.0f, 0.02f);
    jewel.lampSwitch = "dot";
    jewel.switchStrength = 40.0f;
    jewel.emissive = { 1.0f, 0.2f, 0.1f };
    jewel.emissiveStrength = 8.0f;
    t.jewel = b.material (jewel);

    auto frontPrint = surface ("mk1_front_print", "tank_print", { 1, 1, 1 }, 0.45f);
    frontPrint.baseTexture = slot (mk1FrontPrint);
    t.frontPrint = b.material (frontPrint);

    // MK-I: hammered cream enamel, black bakelite knobs, brass trim.
    auto enamel = glossy ("mk1_enamel", "tank_enamel", { 1, 1, 1 }, 0.42f, 0.6f, 0.15f);
    enamel.baseTexture = slot (mk1EnamelColour, { 4, 4 });
    enamel.normalTexture = slot (mk1EnamelNormal, { 4, 4 });
    enamel.normalScale = 0.8f;
    t.mk1.body = b.material (enamel);
    t.mk1.trim = t.brass;
    auto print1 = surface ("mk1_print", "tank_print", { 1, 1, 1 }, 0.45f);
    print1.baseTexture = slot (mk1ConsolePrint);
    t.mk1.print = b.material (print1);
    t.mk1.knob = t.bakelite;
    // A handle is an index into the scene's material list. The bakelite entry is copied out before
    // the new one is registered, so growth of the list cannot disturb it.
    t.mk1.knobSkirt = b.material (knurled (b.scene.materials[static_cast<std::size_t> (t.bakelite)], "mk1_knob_skirt"));
    t.mk1.knobTop = t.bakelite;
    t.mk1.pointer = t.ivory;

    // MK-II: graphite anodising, machined aluminium knobs, orange accents.
    auto anodised = metal ("mk2_anodised", { 1, 1, 1 }, 1.0f);
    anodised.baseTexture = slot (mk2AnodisedColour, { 4, 4 });
    anodised.metalRoughTexture = slot (mk2AnodisedRoughness, { 4, 4 });
    t.mk2.body = b.material (anodised);
    t.mk2.trim = b.material (metal ("mk2_orange", { 0.9f, 0.28f, 0.04f }, 0.35f));
    auto print2 = surface ("mk2_print", "tank_print", { 1, 1, 1 }, 0.4f);
    print2.baseTexture = slot (mk2ConsolePrint);
    t.mk2.print = b.material (print2);
    auto aluminium = metal ("mk2_knob", { 0.86f, 0.86f, 0.87f }, 1.0f);
    aluminium.metalRoughTexture = slot (brushedRoughness, { 8, 8 });
    t.mk2.knob = b.material (aluminium);
    t.mk2.knobSkirt = b.material (knurled (aluminium, "mk2_knob_skirt"));
    t.mk2.knobTop = t.rubber;
    t.mk2.pointer = t.mk2.trim;
    // Makes knob() take its second branch; MK-I leaves the flag at its default.
    t.mk2.modern = true;
    return t;
}

// Builds a face at z = 0 with four sides going down to −thickness and no underside, so it must lie
// on something. x0 < x1 and y0 < y1 are required: the extents are divisors and set the winding.
Part printedSlab (float x0, float x1, float y0, float y1, float thickness, PrintRect cell, float printW, float printH)
{
    Part p;
    const auto uv = [&] (float x, float y)
    {
        // Pixel rows run downward while y runs up, so y1 maps to the cell's top row. The middle of
        // label cell 2 (x 256 to 384, y 128 to 160) on the 1024 by 256 print gives (0.3125,
        // 0.5625).
        return V2 { (cell.x0 + (x - x0) / (x1 - x0) * (cell.x1 - cell.x0)) / printW,
                    (cell.y0 + (y1 - y) / (y1 - y0) * (cell.y1 - cell.y0)) / printH };
    };
    const V3 up { 0, 0, 1 };
    const auto a = p.vertex ({ x0, y0, 0 }, up, uv (x0, y0));
    const auto b = p.vertex ({ x1, y0, 0 }, up, uv (x1, y0));
    const auto c = p.vertex ({ x1, y1, 0 }, up, uv (x1, y1));
    const auto d = p.vertex ({ x0, y1, 0 }, up, uv (x0, y1));
    p.quad (a, b, c, d);

    // All four sides take one colour, from the centre of the cell's second pixel in each
    // direction. That keeps the sample off the border, where filtering could mix in the
    // neighbouring cell.
    const V2 edge { (cell.x0 + 1.5f) / printW, (cell.y0 + 1.5f) / printH };
    const V3 corners[4] = { { x0, y0, 0 }, { x1, y0, 0 }, { x1, y1, 0 }, { x0, y1, 0 } };
    for (int i = 0; i < 4; ++i)
    {
        const V3 top0 = corners[i], top1 = corners[(i + 1) % 4];
        // The corners run counter-clockwise, so edge cross up points out of the slab; the lower
        // edge, for example, gives (0, −1, 0).
        const V3 n = normalize (cross (top1 - top0, up));
        const V3 down { 0, 0, -thickness };
        const auto v0 = p.vertex (top0 + down, n, edge), v1 = p.vertex (top1 + down, n, edge);
        const auto v2 = p.vertex (top1, n, edge), v3 = p.vertex (top0, n, edge);
        p.quad (v0, v1, v2, v3);
    }
    return p;
}

// The cell must be square, because half its width serves as the scale both ways. It must also
// belong to the console print, whose size is used directly.
Part printedDisc (float radius, float thickness, PrintRect cell, int segments)
{
    Part p;
    const float cx = (cell.x0 + cell.x1) * 0.5f, cy = (cell.y0 + cell.y1) * 0.5f, half = (cell.x1 - cell.x0) * 0.5f;
    const auto uv = [&] (float x, float y) { return V2 { (cx + x / radius * half) / printWidth, (cy - y / radius * half) / printHeight }; };
    const V3 up { 0, 0, 1 };
    const auto centre = p.vertex ({ 0, 0, 0 }, up, uv (0, 0));
    // Taken before the loop, so it is the index of the first rim vertex.
    const std::uint32_t ring = p.vertexCount();
    // Runs one step past the circle to repeat the first point, which gives the last triangle its
    // ring + i + 1.
    for (int i = 0; i <= segments; ++i)
    {
        const float a = 2.0f * pi * static_cast<float> (i) / static_cast<float> (segments);
        p.vertex ({ radius * std::cos (a), radius * std::sin (a), 0 }, up, uv (radius * std::cos (a), radius * std::sin (a)));
    }
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t> (segments); ++i)
        p.triangle (centre, ring + i, ring + i + 1);
    Part rim = cylinder (radius, -thickness, 0.0f, segments, false);
    // Sampled 2 pixels in from the left edge at mid-height, which lies inside the printed circle;
    // a corner of the cell would not.
    const V2 edge { (cell.x0 + 2.0f) / printWidth, (cy) / printHeight };
    // Texture coordinates are stored as u, v pairs. The rim's own are overwritten so that its side
    // shows a single colour.
    for (std::size_t i = 0; i < rim.uvs.size(); i += 2)
    {
        rim.uvs[i] = edge.x;
        rim.uvs[i + 1] = edge.y;
    }
    p.append (rim);
    return p;
}

// The origin is the pivot on the panel face, z the axis and +y the pointer's direction at zero
// turn. Profile points are radius and height, and each lathe starts on the ring where the one
// before ended; move both together or a gap opens.
Model knob (const ModelLook& look)
{
    Model k;
    if (! look.modern)
    {
        // A black bakelite knob: flange, knurled skirt, rounded shoulder, flat top with
        // an inlaid pointer line that runs on down the skirt.
        k.add (look.knob, lathe ({ { 0.0f, 0.0f }, { 0.0115f, 0.0f, true }, { 0.0115f, 0.0016f, true }, { 0.0101f, 0.0019f, true } }, 48));
        k.add (look.knobSkirt, lathe ({ { 0.0101f, 0.0019f, true }, { 0.0101f, 0.0112f, true } }, 48));
        k.add (look.knob, lathe ({ { 0.0101f, 0.0112f, true }, { 0.0094f, 0.0134f }, { 0.0085f, 0.0143f, true }, { 0.0f, 0.0146f } }, 48));
        // The top rises to 0.0146 at its centre, so the line's upper face at 0.01475 stays proud
        // of it.
        k.add (look.pointer, box ({ -0.0006f, 0.0014f, 0.0143f }, { 0.0006f, 0.0082f, 0.01475f }));
        // The skirt's radius is 0.0101: the line begins 0.2 mm inside it and stands 0.25 mm out.
        k.add (look.pointer, box ({ -0.0006f, 0.0099f, 0.0021f }, { 0.0006f, 0.01035f, 0.0111f }));
    }
    else
    {
        // Machined aluminium with a knurled grip, a rubber top and an orange pointer.
        k.add (look.knob, lathe ({ { 0.0f, 0.0f }, { 0.011f, 0.0f, true }, { 0.011f, 0.0025f, true } }, 48));
        k.add (look.knobSkirt, lathe ({ { 0.011f, 0.0025f, true }, { 0.011f, 0.0105f, true } }, 48));
        k.add (look.knob, lathe ({ { 0.011f, 0.0105f, true }, { 0.0104f, 0.0125f, true }, { 0.0088f, 0.0125f, true } }, 48));
        k.add (look.knobTop, lathe ({ { 0.0088f, 0.0125f, true }, { 0.0088f, 0.0129f, true }, { 0.0f, 0.0131f } }, 48));
        k.add (look.pointer, box ({ -0.0007f, 0.0018f, 0.0127f }, { 0.0007f, 0.0079f, 0.01335f }));
        // Sits on the plain ring below the grip, which ends at height 0.0025, and stands 0.3 mm
        // out from it.
        k.add (look.pointer, box ({ -0.0007f, 0.0107f, 0.0006f }, { 0.0007f, 0.0113f, 0.0022f }));
    }
    return k;
}

Part screwHead (float radius)
{
    // Every height scales with the radius: 1.6 mm gives a head 1.12 mm high. The profile starts at
    // the outer edge, so the base is open and must rest on a surface.
    Part p = lathe ({ { radius, 0.0f }, { radius, radius * 0.25f, true }, { radius * 0.75f, radius * 0.6f }, { 0.0f, radius * 0.7f } }, 16);
    return p;
}

M4 consoleFrame (float x)
{
    // consolePoint holds y and z, hence its x and y members fill the second and third coordinates.
    // x cross consoleUp equals consoleNormal, which keeps the frame right-handed.
    return M4::basis ({ 1, 0, 0 }, consoleUp, consoleNormal, { x, consolePoint.x, consolePoint.y });
}

M4 frontFrame (float x)
{
    return M4::basis ({ 1, 0, 0 }, frontUp, frontNormal, { x, frontPoint.x, frontPoint.y });
}

// The pivot is in tank coordinates, so the turn goes on the left of a part's placing matrix and
// acts after it. Use it for turning controls only; a sliding one's `shown` is in millimetres.
M4 turn (const ControlPlace& c, float degrees) { return M4::rotateAbout (c.pivot, c.axis, radians (degrees)); }
} // namespace roomgen::tank
