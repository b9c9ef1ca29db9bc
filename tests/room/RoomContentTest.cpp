// The room the build generates and embeds: what the loader, the rigs, the tank view and
// the renderer rely on, checked on the embedded bytes; and the generator itself, which must
// write the same bytes again.

#include "lumivex/rig/Rig.h"
#include "resources/ResourceSets.h"
#include "verdell/view/RoomFileReader.h"

#include <webp/decode.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace
{
namespace res = verdell::resources;
using lumivex::Scene;
using lumivex::Vec3;
using lumivex::verdell::Rig;

// Measures the embedded room as its users would, on one copy that is parsed on first use and
// shared by the tests through room(), together with one rig per model. The geometry tests follow
// one path: from a draw to its mesh, to the mesh's primitives, through the draw's matrix into the
// world and, where needed, through intoTank into the tank's frame. Tests must assert Room::read
// first, since a failed read leaves the rigs unbuilt. The last test works on files instead: it
// runs the generator again and compares its output with the build's.
Vec3 operator- (Vec3 a, Vec3 b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
float dot (Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross (Vec3 a, Vec3 b) { return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x }; }
float length (Vec3 a) { return std::sqrt (dot (a, a)); }

// The matrix is stored column by column with the translation in elements 12 to 14. The point's
// fourth coordinate is taken as 1 and the bottom row is ignored, so this suits affine matrices
// only.
Vec3 transform (const lumivex::Matrix& m, Vec3 p)
{
    return { m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
             m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14] };
}

/** World to tank frame, for the rig's rigid tank matrix. */
Vec3 intoTank (const lumivex::Matrix& tank, Vec3 world)
{
    // Undoes the matrix by subtracting the translation and then taking the dot product with each
    // axis, which multiplies by the transposed rotation. That is the inverse only without scaling:
    // with a scale of 2, a point at x = 1 would come back as 4.
    const Vec3 d { world.x - tank[12], world.y - tank[13], world.z - tank[14] };
    return { tank[0] * d.x + tank[1] * d.y + tank[2] * d.z, tank[4] * d.x + tank[5] * d.y + tank[6] * d.z,
             tank[8] * d.x + tank[9] * d.y + tank[10] * d.z };
}

/** The embedded room, read once. */
struct Room
{
    Scene scene;
    std::vector<verdell::view::RoomFileImage> images;
    std::string error;
    bool read = false;
    std::array<Rig, 2> rigs;
    // Kept apart from read, so a model whose rig fails is reported with its own error while the
    // scene stays usable.
    std::array<bool, 2> rigsBuilt {};

    Room()
    {
        const auto file = res::roomResource ("verdell_room.bin");
        // The null test must come first. When it fails, error stays empty, because the reader was
        // not run.
        read = file.data != nullptr && verdell::view::readRoomFile (file.data, file.size, scene, images, error);
        if (! read)
            return;
        const auto lanes = res::viewResourceText ("spring_lanes.txt");
        for (int model = 0; model < 2; ++model)
        {
            auto& rig = rigs[static_cast<std::size_t> (model)];
            rig.log = nullptr;
            std::vector<std::uint8_t> moving;
            // Index 0 takes the mk1 controls and index 1 the mk2 controls; the lanes are common to
            // both.
            rigsBuilt[static_cast<std::size_t> (model)] =
                Rig::build (rig, scene, lanes, res::viewResourceText (model == 0 ? "spring_controls_mk1.txt" : "spring_controls_mk2.txt"), moving);
        }
    }

    /** Calls visit(world position) for every vertex of draw j. */
    template <typename Visit>
    void forEachVertex (std::size_t j, Visit&& visit) const
    {
        const auto& d = scene.draws[j];
        for (const int p : scene.meshes[static_cast<std::size_t> (d.mesh)])
        {
            const auto& prim = scene.primitives[static_cast<std::size_t> (p)];
            // Testing i + 2 avoids a subtraction that would wrap on an empty list, and ignores an
            // incomplete last triple. Vertices are visited as stored, whether or not a triangle
            // uses them.
            for (std::size_t i = 0; i + 2 < prim.positions.size(); i += 3)
                visit (transform (d.matrix, { prim.positions[i], prim.positions[i + 1], prim.positions[i + 2] }));
        }
    }

    /** Calls visit(a, b, c, material) for every triangle of draw j, in world space. */
    template <typename Visit>
    void forEachTriangle (std::size_t j, Visit&& visit) const
    {
        const auto& d = scene.draws[j];
        for (const int p : scene.meshes[static_cast<std::size_t> (d.mesh)])
        {
            const auto& prim = scene.primitives[static_cast<std::size_t> (p)];
            // An index counts vertices, not floats: vertex 5 is read from positions 15, 16 and 17.
            // The index is not checked against the list's length, so the room file must hold valid
            // ones.
            const auto at = [&] (std::uint32_t v) { return transform (d.matrix, { prim.positions[v * 3], prim.positions[v * 3 + 1], prim.positions[v * 3 + 2] }); };
            for (std::size_t i = 0; i + 2 < prim.indices.size(); i += 3)
                visit (at (prim.indices[i]), at (prim.indices[i + 1]), at (prim.indices[i + 2]), prim.material);
        }
    }

    // Device 0 belongs to both models, while 1 and 2 belong to model 0 and model 1.
    [[nodiscard]] static bool shows (const Scene::Draw& d, int model) { return d.device == 0 || d.device == model + 1; }
};

const Room& room()
{
    // Built on the first call and kept until the program ends, so the tests share it read-only and
    // a failed read is seen by each of them.
    static const Room r;
    return r;
}

std::string readFile (const std::filesystem::path& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}
} // namespace

TEST (RoomContent, ReadsAndBothRigsBindEveryControlOfTheirModelAtItsPivot)
{
    const auto& r = room();
    ASSERT_TRUE (r.read) << r.error;
    for (int model = 0; model < 2; ++model)
    {
        const auto& rig = r.rigs[static_cast<std::size_t> (model)];
        ASSERT_TRUE (r.rigsBuilt[static_cast<std::size_t> (model)]) << "model " << model << ": " << rig.error;
        // The position in this list is the number that drawControl stores for a draw, so the order
        // of controls must not be changed in between.
        for (std::size_t k = 0; k < rig.controls.size(); ++k)
        {
            const auto& c = rig.controls[k];
            // The control's geometry (this model's draws bound to it) in the tank frame.
            Vec3 lo { 1e9f, 1e9f, 1e9f }, hi { -1e9f, -1e9f, -1e9f };
            // Tells a control without geometry from one that is merely misplaced; in the first
            // case lo and hi keep their inverted start values and the pivot test fails as well.
            int draws = 0;
            for (std::size_t j = 0; j < r.scene.draws.size(); ++j)
            {
                // Both conditions are needed: a draw can be bound to this control and still belong
                // to the other model.
                if (rig.drawControl[j] != static_cast<std::int32_t> (k) || ! Room::shows (r.scene.draws[j], model))
                    continue;
                ++draws;
                r.forEachVertex (j, [&] (Vec3 w)
                {
                    const Vec3 t = intoTank (rig.tank, w);
                    lo = { std::min (lo.x, t.x), std::min (lo.y, t.y), std::min (lo.z, t.z) };
                    hi = { std::max (hi.x, t.x), std::max (hi.y, t.y), std::max (hi.z, t.z) };
                });
            }
            EXPECT_GT (draws, 0) << "model " << model << " draws nothing for " << c.name;
            // The part turns or slides where the table says: its pivot lies on or within 3 mm of it.
            constexpr float slack = 0.003f;
            // Tested axis by axis against the bounding box, not the surface. A box from 0.010 to
            // 0.020 m in x accepts a pivot from 0.007 to 0.023 m.
            EXPECT_TRUE (c.pivot.x >= lo.x - slack && c.pivot.x <= hi.x + slack && c.pivot.y >= lo.y - slack && c.pivot.y <= hi.y + slack
                         && c.pivot.z >= lo.z - slack && c.pivot.z <= hi.z + slack)
                << c.name << " (model " << model << ") stands away from its pivot";
        }
    }
}

TEST (RoomContent, PlungerTravelComesFromTheGeometry)
{
    const auto& r = room();
    ASSERT_TRUE (r.read) << r.error;
    for (int model = 0; model < 2; ++model)
    {
        const auto& rig = r.rigs[static_cast<std::size_t> (model)];
        const auto found = std::find_if (rig.controls.begin(), rig.controls.end(), [] (const auto& c) { return c.name == "ctl_kick_plunger"; });
        ASSERT_NE (found, rig.controls.end());
        // Turned into an index because drawControl refers to controls by number.
        const auto index = static_cast<std::int32_t> (found - rig.controls.begin());
        const Vec3 a = found->axis, p = found->pivot;
        // As the tank view measures it: the plunger's innermost point along its axis, and
        // the outermost static point within 9 mm of the axis and 50 mm of the pivot.
        float m = 1e9f, l = -1e9f;
        // Without these two flags, a missing plunger or stop would leave a start value of 1e9 in
        // place and show only as a travel of 0.
        bool own = false, stop = false;
        for (std::size_t j = 0; j < r.scene.draws.size(); ++j)
        {
            if (! Room::shows (r.scene.draws[j], model))
                continue;
            const auto k = rig.drawControl[j];
            // Only the plunger itself and the fixed parts of the tank take part; other controls
            // and the room around the tank cannot act as a stop.
            if (k != index && k != Rig::tankOnly)
                continue;
            r.forEachVertex (j, [&] (Vec3 w)
            {
                const Vec3 d = intoTank (rig.tank, w) - p;
                // A length in metres as long as the axis has length 1. What remains, |d|² −
                // along², is the squared distance from the axis, so the limit 8.1e-5 below is
                // 0.009² and no root is needed.
                const float along = dot (d, a);
                if (k == index)
                {
                    own = true;
                    m = std::min (m, along);
                }
                else if (dot (d, d) - along * along < 8.1e-5f && std::abs (along) < 0.05f)
                {
                    stop = true;
                    l = std::max (l, along);
                }
            });
        }
        ASSERT_TRUE (own) << "model " << model << " has no plunger draws";
        ASSERT_TRUE (stop) << "model " << model << ": no static vertex near the plunger's axis";
        // The gap in millimetres less 1 mm of clearance, held between 0 and the smaller of the
        // control's upper limit and 20. A gap of 15 mm gives 14; one of 25 mm gives 24 and is cut
        // to 20.
        const float travel = std::clamp ((l - m) * 1000.0f - 1.0f, 0.0f, std::min (found->hi, 20.0f));
        // Passes only when the geometry leaves about 21 mm or more and the control table allows at
        // least 20, since either one could lower the result.
        EXPECT_FLOAT_EQ (travel, 20.0f) << "model " << model;
    }
}

TEST (RoomContent, CamerasPlanetsAndVolumes)
{
    const auto& r = room();
    ASSERT_TRUE (r.read) << r.error;
    const auto tank = r.scene.nodes.at ("tank_root");
    // Aims 4 cm above the tank's origin, because the node itself lies at deck height.
    const Vec3 tankAt { tank[12], tank[13] + 0.04f, tank[14] };
    for (const char* name : { "cam_mk1_a", "cam_mk1_b", "cam_mk1_c", "cam_mk2_a", "cam_mk2_b", "cam_mk2_c" })
    {
        const auto c = std::find_if (r.scene.cameras.begin(), r.scene.cameras.end(), [name] (const auto& cam) { return cam.name == name; });
        ASSERT_NE (c, r.scene.cameras.end()) << name;
        // Each looks at the tank: its middle lies inside the horizontal field of view.
        const Vec3 to = tankAt - c->position;
        // Full horizontal angle from sensor width and focal length, which must share a unit. If
        // both are 36, this is 2 · atan(0.5), about 53 degrees.
        const float fov = 2.0f * std::atan (c->sensor * 0.5f / c->focalLength);
        // Dividing by both lengths leaves the cosine of the angle between the view direction and
        // the tank. A larger cosine means a smaller angle, hence "greater than" for lying within
        // half the field of view.
        EXPECT_GT (dot (to, c->direction) / (length (to) * length (c->direction)), std::cos (fov * 0.5f)) << name;
    }

    EXPECT_LE (r.scene.planets.size(), 3u);
    EXPECT_TRUE (std::any_of (r.scene.planets.begin(), r.scene.planets.end(), [] (const auto& p) { return p.name == "jupiter"; }));
    for (const auto& p : r.scene.planets)
        EXPECT_GE (p.image, 0) << p.name;

    // Gives an iterator, equal to end() when the name is missing. Each use below is therefore
    // preceded by an assertion before the iterator is followed.
    const auto volume = [&] (const char* name) { return std::find_if (r.scene.volumes.begin(), r.scene.volumes.end(), [name] (const auto& v) { return v.name == name; }); };
    ASSERT_NE (volume ("haze"), r.scene.volumes.end());
    EXPECT_GT (volume ("haze")->density, 0.0f);
    const auto field = volume ("atmo_field");
    ASSERT_NE (field, r.scene.volumes.end());
    // The field is drawn in the x-y plane at the box's mid z: the door it fills faces ±z.
    const Vec3 size = field->hi - field->lo;
    // The box must be thinner in z than a fifth of its shorter face side: for a face of 1 by 2 m,
    // less than 0.2 m.
    EXPECT_LT (size.z, std::min (size.x, size.y) * 0.2f);
    EXPECT_TRUE (r.scene.sunOn);
    EXPECT_GE (r.scene.skyImage, 0);
}

TEST (RoomContent, TheDeckIsTheOnlyUpwardSurfaceNearTheFloorOfTheTank)
{
    const auto& r = room();
    ASSERT_TRUE (r.read) << r.error;
    const auto tank = r.scene.nodes.at ("tank_root");
    EXPECT_FLOAT_EQ (tank[13], 0.0f) << "tank_root stands on the deck, the plane y = 0";

    // The second model's rig decides what counts as tank. Draws are not filtered by Room::shows
    // here, so geometry of either device is measured.
    const auto& rig = r.rigs[1];
    // The loops index drawControl by draw number, so the two lists must have the same length.
    ASSERT_EQ (rig.drawControl.size(), r.scene.draws.size());
    // The deck: the coated surface facing up at y = 0 under the tank.
    int deckMaterial = -1;
    float lowestTank = 1e9f, tankUpArea = 0.0f, roomUpArea = 0.0f;
    std::map<std::string, float> strays;
    // The first pass finds the deck's material and the lowest tank point. The second needs that
    // material from its start, and the deck may come after other draws, so the two cannot be
    // merged.
    for (std::size_t j = 0; j < r.scene.draws.size(); ++j)
    {
        const bool inTank = rig.drawControl[j] != Rig::notTank;
        r.forEachTriangle (j, [&] (Vec3 a, Vec3 b, Vec3 c, int material)
        {
            // The corner order decides which side is up. For a = (0, 0, 0), b = (0, 0, 1), c = (1,
            // 0, 0) the normal is (0, 1, 0), facing up, and the area is 0.5.
            const Vec3 n = cross (b - a, c - a);
            const float area = length (n) * 0.5f;
            // Taken before the filters below, so that walls and undersides count towards the
            // lowest point too.
            if (inTank)
                lowestTank = std::min ({ lowestTank, a.y, b.y, c.y });
            // Twice the area is the normal's length, so the quotient is the upward part of the
            // unit normal; above 0.7 means tilted by less than about 45 degrees. Flat triangles of
            // no area leave first, which avoids a division by zero.
            if (area <= 0.0f || n.y / (2.0f * area) <= 0.7f)
                return;
            const float y = (a.y + b.y + c.y) / 3.0f;
            if (std::abs (y) >= 0.03f)
                return;
            // Asks whether the triangle's bounding rectangle in x and z contains the world origin.
            // It is coarser than a point in triangle test, and a triangle passing by the origin
            // diagonally may match.
            const bool underTank = std::min ({ a.x, b.x, c.x }) <= 0.0f && std::max ({ a.x, b.x, c.x }) >= 0.0f
                                   && std::min ({ a.z, b.z, c.z }) <= 0.0f && std::max ({ a.z, b.z, c.z }) >= 0.0f;
            if (! inTank && std::abs (y) < 1e-4f && underTank)
                deckMaterial = material;
        });
    }
    ASSERT_GE (deckMaterial, 0) << "no upward surface at y = 0 under the tank";
    EXPECT_GT (r.scene.materials[static_cast<std::size_t> (deckMaterial)].coat, 0.0f);
    EXPECT_NEAR (lowestTank, 0.0f, 1e-4f) << "the tank's feet stand on the deck";

    for (std::size_t j = 0; j < r.scene.draws.size(); ++j)
    {
        const bool inTank = rig.drawControl[j] != Rig::notTank;
        r.forEachTriangle (j, [&] (Vec3 a, Vec3 b, Vec3 c, int material)
        {
            const Vec3 n = cross (b - a, c - a);
            const float area = length (n) * 0.5f;
            // The same filters as in the first pass, and in addition the deck's own material is
            // left out wherever it is used.
            if (area <= 0.0f || n.y / (2.0f * area) <= 0.7f || std::abs ((a.y + b.y + c.y) / 3.0f) >= 0.03f || material == deckMaterial)
                return;
            (inTank ? tankUpArea : roomUpArea) += area;
            // Areas add up per draw and material; a new map entry starts at 0.
            strays[r.scene.draws[j].name + " (" + r.scene.materials[static_cast<std::size_t> (material)].name + ")"] += area;
        });
    }
    std::string where;
    // Areas are in square metres, so 1e4 converts to cm²: the tank's limit of 20e-4 is 20 cm².
    for (const auto& [name, area] : strays)
        where += "\n  " + name + ": " + std::to_string (area * 1e4f) + " cm²";
    // Comparing with exactly 0 is sound here: the sum stays untouched unless a face was added, and
    // such faces have an area above 0.
    EXPECT_EQ (roomUpArea, 0.0f) << "upward faces within 3 cm of the deck:" << where;
    // The lane and control tables put the crossbars, magnets, the lock's shaft and the
    // plunger within 3 cm of the floor; the tops of such small parts are all the tank may
    // show there (a pan's floor would be hundreds of square centimetres).
    EXPECT_LT (tankUpArea, 20e-4f) << tankUpArea * 1e4f << " cm²:" << where;
}

TEST (RoomContent, TheTankLiesInsideItsBox)
{
    const auto& r = room();
    ASSERT_TRUE (r.read) << r.error;
    const auto& rig = r.rigs[1];
    Vec3 lo { 1e9f, 1e9f, 1e9f }, hi { -1e9f, -1e9f, -1e9f };
    for (std::size_t j = 0; j < r.scene.draws.size(); ++j)
        if (rig.drawControl[j] != Rig::notTank)
            r.forEachVertex (j, [&] (Vec3 w)
            {
                const Vec3 t = intoTank (rig.tank, w);
                lo = { std::min (lo.x, t.x), std::min (lo.y, t.y), std::min (lo.z, t.z) };
                hi = { std::max (hi.x, t.x), std::max (hi.y, t.y), std::max (hi.z, t.z) };
            });
    // Limits in metres in the tank's own frame. Had no draw counted as tank, the start values of
    // 1e9 and −1e9 would pass these six checks, but fail the two on the pan's length that follow.
    EXPECT_GE (lo.x, -0.6f);
    EXPECT_LE (hi.x, 0.6f);
    EXPECT_GE (lo.y, -0.36f);
    EXPECT_LE (hi.y, 0.36f);
    EXPECT_GE (lo.z, -0.07f);
    EXPECT_LE (hi.z, 0.25f);
    // A long pan whose crossbars sit inside it.
    EXPECT_LT (lo.x, -0.166f);
    EXPECT_GT (hi.x, 0.166f);
}

TEST (RoomContent, ProbeGridAndShadowMapsStayWithinTheirBudgets)
{
    const auto& r = room();
    ASSERT_TRUE (r.read) << r.error;
    const float lo[3] = { r.scene.boundsMin.x, r.scene.boundsMin.y, r.scene.boundsMin.z };
    const float hi[3] = { r.scene.boundsMax.x, r.scene.boundsMax.y, r.scene.boundsMax.z };
    for (int axis = 0; axis < 3; ++axis)
    {
        // The room's extent is first cut to 60 m on either side of the origin, so distant geometry
        // does not enlarge the grid.
        const float span = std::min (hi[axis], 60.0f) - std::max (lo[axis], -60.0f);
        ASSERT_GT (span, 0.0f);
        // One probe every 1.5 m plus one at the end, from 2 to 64. A span of 20 m gives 14 + 1 =
        // 15; the limit of 16 allows 22.5 m at most.
        EXPECT_LE (std::clamp (static_cast<int> (std::ceil (span / 1.5f)) + 1, 2, 64), 16) << "axis " << axis;
    }

    // The lamp-switch groups' strengths in the eight palettes: a lamp of a group shines with
    // its power times its group's strength, and gets a shadow map from 150 W on.
    const std::map<std::string, std::array<float, 8>> strength {
        { "line", { 1, 1, 1, 1, 1, 1, 1, 1 } },
        { "bar", { 0.7f, 0.7f, 0.8f, 0.7f, 0.7f, 0.8f, 0.8f, 0.5f } },
        { "dot", { 1, 1, 1, 1, 1, 1, 1, 1 } },
        { "work", { 0.03f, 0.03f, 0.03f, 0.03f, 0.03f, 0.03f, 0.03f, 0.03f } },
    };
    for (int palette = 0; palette < 8; ++palette)
    {
        int shadowed = 0;
        for (const auto& lamp : r.scene.lamps)
        {
            const auto group = strength.find (lamp.lampSwitch);
            // A lamp whose switch is not in the table keeps its full power in each palette.
            const float power = lamp.power * (group == strength.end() ? 1.0f : group->second[static_cast<std::size_t> (palette)]);
            // The whole "and" expression is the condition of the choice, so each lamp adds 0 or 1.
            // A "bar" lamp of 200 W counts in palette 2, at 160 W, but not in palette 0, at 140 W.
            // Lamps of kind 2 are counted separately below.
            shadowed += lamp.kind != 2 && power >= 150.0f ? 1 : 0;
        }
        EXPECT_LE (shadowed, 8) << "palette " << palette;
    }

    // Area lamps close to the tank get a fine shadow map redrawn every frame: few of them.
    int near = 0;
    for (const auto& lamp : r.scene.lamps)
        near += lamp.kind == 2 && length (lamp.position - Vec3 { 0.0f, 0.05f, 0.0f }) < 3.0f ? 1 : 0;
    EXPECT_LE (near, 2);

    for (const char* group : { "line", "bar", "dot", "work" })
    {
        // Each switch group needs at least one lamp and, in the next check, one material with a
        // positive strength, so that light and visible glow both follow the switch.
        EXPECT_TRUE (std::any_of (r.scene.lamps.begin(), r.scene.lamps.end(), [group] (const auto& l) { return l.lampSwitch == group; })) << group;
        EXPECT_TRUE (std::any_of (r.scene.materials.begin(), r.scene.materials.end(), [group] (const auto& m) { return m.lampSwitch == group && m.switchStrength > 0.0f; }))
            << group;
    }
}

TEST (RoomContent, EveryTextureAndTheSkyDecodeAtTheirStatedSizes)
{
    const auto& r = room();
    ASSERT_TRUE (r.read) << r.error;
    const auto file = res::roomResource ("verdell_room.bin");
    int sky = 0;
    for (const auto& image : r.images)
    {
        int w = 0, h = 0;
        // The sky's PNG lies inside the room file at the stated offset and length, whereas the
        // other images are resources of their own.
        if (image.kind == 1)
        {
            ++sky;
            int channels = 0;
            // Must hold before decoding, which starts at that offset and trusts the length it is
            // given.
            ASSERT_LE (image.offset + image.length, file.size);
            // Asking for 4 channels sets only the layout of the pixels; width and height still
            // come from the picture.
            stbi_uc* pixels = stbi_load_from_memory (file.data + image.offset, static_cast<int> (image.length), &w, &h, &channels, 4);
            ASSERT_NE (pixels, nullptr) << "the sky does not decode";
            stbi_image_free (pixels);
        }
        else
        {
            char name[32];
            std::snprintf (name, sizeof name, "tex_%03u.webp", image.number);
            const auto texture = res::roomResource (name);
            ASSERT_NE (texture.data, nullptr) << name;
            // Decodes the whole picture, so damage behind an intact header is found as well. The
            // buffer belongs to the WebP library and goes back through WebPFree, as the sky's does
            // through stbi_image_free.
            std::uint8_t* pixels = WebPDecodeRGBA (texture.data, texture.size, &w, &h);
            ASSERT_NE (pixels, nullptr) << name << " does not decode";
            WebPFree (pixels);
        }
        EXPECT_EQ (w, static_cast<int> (image.width));
        EXPECT_EQ (h, static_cast<int> (image.height));
    }
    EXPECT_EQ (sky, 1);
}

TEST (RoomContent, TheGeneratorWritesTheSameBytesAgainAndAPreviewWorthLookingAt)
{
    namespace fs = std::filesystem;
    const fs::path temp = fs::temp_directory_path() / ("verdell_room_test_" + std::to_string (::testing::UnitTest::GetInstance()->random_seed()));
    // The same seed gives the same folder name, and an assertion that fails below leaves the
    // folder behind, so old output is cleared before the run.
    fs::remove_all (temp);
    // Another thread count than the build's: the bytes must not depend on it.
    const std::string command = std::string ("\"") + VERDELL_ROOM_GENERATOR + "\" \"" + (temp / "room").string() + "\" --threads 2 --preview \""
                                + (temp / "preview").string() + "\" > /dev/null";
    ASSERT_EQ (std::system (command.c_str()), 0) << command;

    int compared = 0;
    // Goes by the build's folder: each file there must exist again under the same name.
    for (const auto& entry : fs::directory_iterator (VERDELL_ROOM_OUT))
    {
        const auto again = temp / "room" / entry.path().filename();
        ASSERT_TRUE (fs::exists (again)) << again;
        // Compared inside EXPECT_TRUE, so a difference reports the file's name and not its binary
        // content.
        EXPECT_TRUE (readFile (entry.path()) == readFile (again)) << entry.path().filename() << " differs between two runs";
        ++compared;
    }
    // The room file and its 38 textures. The count also fails when the build's folder is empty and
    // the loop compared nothing.
    EXPECT_EQ (compared, 39);

    // The debug view of the first camera shows something: the tank in the middle differs
    // from the sky at the top, and the picture is not one flat colour.
    int w = 0, h = 0, channels = 0;
    stbi_uc* rgb = stbi_load ((temp / "preview" / "preview_cam_mk1_a.png").string().c_str(), &w, &h, &channels, 3);
    ASSERT_NE (rgb, nullptr);
    // Averages the channel values of a rectangle whose right and bottom edges are excluded. It
    // must not be empty, or the division is by zero.
    const auto mean = [&] (int x0, int y0, int x1, int y1)
    {
        double sum = 0.0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c)
                    sum += rgb[(static_cast<std::size_t> (y) * static_cast<std::size_t> (w) + static_cast<std::size_t> (x)) * 3 + static_cast<std::size_t> (c)];
        return sum / (3.0 * (x1 - x0) * (y1 - y0));
    };
    // For a picture 1000 pixels wide, both areas span columns 400 to 599: one is the middle fifth
    // of the height, the other the top tenth.
    const double middle = mean (w * 2 / 5, h * 2 / 5, w * 3 / 5, h * 3 / 5), top = mean (w * 2 / 5, 0, w * 3 / 5, h / 10);
    EXPECT_GT (std::abs (middle - top), 10.0);
    const double all = mean (0, 0, w, h);
    // Counts single channel values, three to a pixel, that lie more than 40 levels from the
    // overall mean. More than w · h / 10 of them means over one value in thirty.
    const auto away = std::count_if (rgb, rgb + w * h * 3, [all] (stbi_uc v) { return std::abs (v - all) > 40.0; });
    EXPECT_GT (away, w * h / 10);
    stbi_image_free (rgb);
    fs::remove_all (temp);
}
