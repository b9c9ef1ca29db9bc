// The rig read from its tables and bound to a scene: the embedded tables give the tank's
// lanes and each model's controls row for row, tables of the wrong size fail with their
// counts, and binding sorts every draw into "not the tank", "the tank" or one control.

#include "lumivex/rig/Rig.h"
#include "resources/ResourceSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using lumivex::Matrix;
using lumivex::Scene;
using lumivex::Vec3;
using lumivex::verdell::Rig;
using verdell::resources::viewResourceText;

constexpr Matrix identity { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };

const std::vector<Rig::Control> allControls {
    { "ctl_decay_carrier", { 0, 0, 0.0355f }, { 0, 0, 1 }, false, 0, 12.5f, 6 },
    { "ctl_decay_wheel", { 0, -0.062f, 0.078f }, { 0, 0, -1 }, true, 0, 1440, 691.2f },
    { "ctl_lock_lever", { -0.055f, -0.0605f, 0.026f }, { 0, 1, 0 }, true, 0, 90, 0 },
    { "ctl_kick_plunger", { -0.246f, -0.018f, 0.0125f }, { -1, 0, 0 }, false, 0, 20, 0 },
    { "ctl_dwell_knob", { -0.15f, 0.079355f, 0.064046f }, { 0, -0.766f, 0.6428f }, true, -135, 135, 0 },
    { "ctl_tone_knob", { 0.105f, 0.079355f, 0.064046f }, { 0, -0.766f, 0.6428f }, true, -135, 135, 0 },
    { "ctl_tension_lever", { 0.262f, 0.0295f, 0.016f }, { 0, 1, 0 }, true, -30, 30, 0 },
    { "ctl_springs_selector", { 0.15f, -0.0566f, 0.04f }, { 0, -1, 0 }, true, -40, 40, -40 },
    { "ctl_springs_latch0", { 0.15f, -0.033f, 0.042f }, { 0, -1, 0 }, true, 0, 40, 0 },
    { "ctl_springs_latch1", { 0.15f, -0.011f, 0.042f }, { 0, -1, 0 }, true, 0, 40, 0 },
    { "ctl_springs_latch2", { 0.15f, 0.011f, 0.042f }, { 0, -1, 0 }, true, 0, 40, 0 },
    { "ctl_springs_latch3", { 0.15f, 0.033f, 0.042f }, { 0, -1, 0 }, true, 0, 40, 0 },
    { "ctl_predelay_knob_mk1", { 0.215f, -0.092719f, 0.03612f }, { 0, -0.3939f, 0.9191f }, true, -135, 135, 0 },
    { "ctl_lowcut_knob_mk1", { 0.26f, -0.092719f, 0.03612f }, { 0, -0.3939f, 0.9191f }, true, -135, 135, 0 },
    { "ctl_mix_knob_mk1", { 0.305f, -0.092719f, 0.03612f }, { 0, -0.3939f, 0.9191f }, true, -135, 135, 0 },
    { "ctl_predelay_knob_mk2", { -0.195f, 0.079355f, 0.064046f }, { 0, -0.766f, 0.6428f }, true, -135, 135, 0 },
    { "ctl_lowcut_knob_mk2", { -0.105f, 0.079355f, 0.064046f }, { 0, -0.766f, 0.6428f }, true, -135, 135, 0 },
    { "ctl_mix_knob_mk2", { 0.155f, 0.079355f, 0.064046f }, { 0, -0.766f, 0.6428f }, true, -135, 135, 0 },
};

const std::vector<std::string> mk1Order {
    "ctl_decay_carrier", "ctl_decay_wheel", "ctl_lock_lever", "ctl_kick_plunger", "ctl_dwell_knob",
    "ctl_tone_knob", "ctl_tension_lever", "ctl_springs_selector", "ctl_springs_latch0", "ctl_springs_latch1",
    "ctl_springs_latch2", "ctl_springs_latch3", "ctl_predelay_knob_mk1", "ctl_lowcut_knob_mk1", "ctl_mix_knob_mk1",
};

const std::vector<std::string> mk2Order {
    "ctl_decay_carrier", "ctl_decay_wheel", "ctl_lock_lever", "ctl_kick_plunger", "ctl_predelay_knob_mk2",
    "ctl_dwell_knob", "ctl_lowcut_knob_mk2", "ctl_tone_knob", "ctl_mix_knob_mk2", "ctl_tension_lever",
    "ctl_springs_selector", "ctl_springs_latch0", "ctl_springs_latch1", "ctl_springs_latch2", "ctl_springs_latch3",
};

Rig::Control row (const std::string& name)
{
    return *std::find_if (allControls.begin(), allControls.end(), [&] (const auto& c) { return c.name == name; });
}

Scene::Draw draw (std::string path, std::string name)
{
    Scene::Draw d;
    d.matrix = identity;
    d.path = std::move (path);
    d.name = std::move (name);
    return d;
}

/** A scene with "tank_root" and the given draws. */
Scene sceneWith (std::vector<Scene::Draw> draws, const Matrix& root = identity)
{
    Scene scene;
    scene.nodes["tank_root"] = root;
    scene.draws = std::move (draws);
    return scene;
}

/** A control table of `count` well-formed lines. */
std::string controlLines (int count)
{
    std::string text = "units m deg mm\n# a comment\n";
    for (int i = 0; i < count; ++i)
        text += "ctl_part" + std::to_string (i) + " pivot 0 0 0 axis 0 0 1 rotate deg -1 1 shown 0 param none\n";
    return text;
}

/** A lane table of `count` lane lines. */
std::string laneLines (int count)
{
    std::string text = "units m\n";
    for (int i = 0; i < count; ++i)
        text += "lane " + std::to_string (i) + " in -0.1 0 0.02 out 0.1 0 0.02\n";
    return text;
}

struct Built
{
    bool ok = false;
    Rig rig;
    std::vector<std::uint8_t> moving;
    std::string logged;
};

Built build (const Scene& scene, const std::string& lanes, const std::string& controls)
{
    Built b;
    b.rig.log = [&b] (const std::string& line) { b.logged += line; };
    b.ok = Rig::build (b.rig, scene, lanes, controls, b.moving);
    b.rig.log = nullptr;
    return b;
}

Built buildEmbedded (const Scene& scene, int model)
{
    return build (scene, viewResourceText ("spring_lanes.txt"),
                  viewResourceText (model == 0 ? "spring_controls_mk1.txt" : "spring_controls_mk2.txt"));
}

/** Both models' controls as draws under "tank_root/controls/", then one draw outside the tank. */
Scene everyControlScene()
{
    std::vector<Scene::Draw> draws;
    for (const auto& c : allControls)
        draws.push_back (draw ("tank_root/controls/", c.name));
    draws.push_back (draw ("room/", "bench"));
    return sceneWith (std::move (draws));
}
} // namespace

TEST (RigTables, EmbeddedTablesGiveTheLanesAndEachModelsControlsInOrder)
{
    const auto scene = sceneWith ({ draw ("tank_root/", "body") });
    for (int model = 0; model < 2; ++model)
    {
        SCOPED_TRACE (model == 0 ? "MK-I" : "MK-II");
        const auto b = buildEmbedded (scene, model);
        ASSERT_TRUE (b.ok) << b.rig.error;
        const auto& rig = b.rig;

        EXPECT_FLOAT_EQ (rig.pitch, 0.00049969f);
        EXPECT_FLOAT_EQ (rig.laneZ, 0.019f);
        EXPECT_FLOAT_EQ (rig.coilMeanRadius, 0.002075f);
        EXPECT_FLOAT_EQ (rig.wireRadius, 0.000175f);
        EXPECT_FLOAT_EQ (rig.coilEndX, 0.161525f);
        const float laneY[] = { -0.033f, -0.011f, 0.011f, 0.033f };
        ASSERT_EQ (rig.laneIn.size(), 4u);
        ASSERT_EQ (rig.laneOut.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ (rig.laneIn[i], (Vec3 { -0.165f, laneY[i], 0.019f })) << "lane " << i;
            EXPECT_EQ (rig.laneOut[i], (Vec3 { 0.165f, laneY[i], 0.019f })) << "lane " << i;
        }

        const auto& order = model == 0 ? mk1Order : mk2Order;
        ASSERT_EQ (rig.controls.size(), order.size());
        for (std::size_t k = 0; k < order.size(); ++k)
            EXPECT_EQ (rig.controls[k], row (order[k])) << "control " << k;
    }
}

TEST (RigTables, TablesOfTheWrongSizeFailWithTheirCounts)
{
    const auto scene = sceneWith ({ draw ("tank_root/", "body") });
    const struct
    {
        std::string lanes, controls, error;
    } cases[] = {
        { laneLines (4), controlLines (14), "the tables hold 4 lanes and 14 controls" },
        { laneLines (5), controlLines (15), "the tables hold 5 lanes and 15 controls" },
        { laneLines (3), controlLines (15), "the tables hold 3 lanes and 15 controls" },
        { "", "", "the tables hold 0 lanes and 0 controls" },
    };
    for (const auto& c : cases)
    {
        auto b = build (scene, c.lanes, c.controls);
        EXPECT_FALSE (b.ok);
        EXPECT_EQ (b.rig.error, c.error);
        // A table that fails is never bound.
        EXPECT_FALSE (b.rig.bound);
        EXPECT_TRUE (b.rig.drawControl.empty() && b.moving.empty() && b.logged.empty());
    }
    EXPECT_TRUE (build (scene, laneLines (4), controlLines (16)).ok) << "more than 15 controls is fine";
}

TEST (RigTables, ReadingRules)
{
    const auto scene = sceneWith ({ draw ("tank_root/", "body") });

    // Each build starts from the defaults: a lane table without "pitch" leaves 0.0005, even
    // after a build with a table that set it.
    Rig rig;
    rig.log = nullptr;
    std::vector<std::uint8_t> moving;
    ASSERT_TRUE (Rig::build (rig, scene, laneLines (4) + "pitch 0.001\nlane_z 0.5\n", controlLines (15), moving));
    EXPECT_FLOAT_EQ (rig.pitch, 0.001f);
    ASSERT_TRUE (Rig::build (rig, scene, laneLines (4), controlLines (15), moving));
    EXPECT_FLOAT_EQ (rig.pitch, 0.0005f);
    EXPECT_FLOAT_EQ (rig.laneZ, 0.019f);
    EXPECT_EQ (rig.laneIn.size(), 4u) << "lanes are not kept from the earlier build";

    // Control lines: one case per line, appended after 14 good lines.
    const struct
    {
        const char* line;
        Rig::Control expected;
    } cases[] = {
        { "ctl_a pivot 1 2 3 axis 0 1 0 Rotate deg 4 5 shown 6", { "ctl_a", { 1, 2, 3 }, { 0, 1, 0 }, false, 4, 5, 6 } },
        { "ctl_b pivot 1 2 3 axis 0 1 0 rotate deg 4 5 shown 6 param x", { "ctl_b", { 1, 2, 3 }, { 0, 1, 0 }, true, 4, 5, 6 } },
        // A value that cannot be read is 0, and so is everything after it on the line.
        { "ctl_c pivot 1 x 3 axis 0 1 0 rotate deg 4 5 shown 6", { "ctl_c", { 1, 0, 0 }, {}, false, 0, 0, 0 } },
        { "ctl_d pivot 1 2 3 axis 0 1 0 rotate deg 4 nan shown 6", { "ctl_d", { 1, 2, 3 }, { 0, 1, 0 }, true, 4, 0, 0 } },
        { "ctl_e", { "ctl_e", {}, {}, false, 0, 0, 0 } },
        // Any white space separates, a CR before the LF included; the words are not checked.
        { "ctl_f\tat +1 2e-3 -3 dir 0 0 1 rotate u -1.5 .5  shown 2\r", { "ctl_f", { 1, 0.002f, -3 }, { 0, 0, 1 }, true, -1.5f, 0.5f, 2 } },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (Rig::build (rig, scene, laneLines (4), controlLines (14) + c.line + "\n", moving)) << c.line;
        EXPECT_EQ (rig.controls.back(), c.expected) << c.line;
    }

    // Only lines that begin with "ctl_" count.
    ASSERT_FALSE (Rig::build (rig, scene, laneLines (4), controlLines (14) + " ctl_indented\nctl\n# ctl_x\nCTL_y\n", moving));
    EXPECT_EQ (rig.error, "the tables hold 4 lanes and 14 controls");

    // Lanes go in line order whatever their numbers say; a broken lane line still counts.
    ASSERT_TRUE (Rig::build (rig, scene,
                             "lane 7 in 1 2 3 out 4 5 6\nlane 0 a 7 8 9 b 10 11 12\nlane_y 1 2\nlanes 4\nlane 2 in 1\nlane\n",
                             controlLines (15), moving));
    EXPECT_EQ (rig.laneIn, (std::vector<Vec3> { { 1, 2, 3 }, { 7, 8, 9 }, { 1, 0, 0 }, {} }));
    EXPECT_EQ (rig.laneOut, (std::vector<Vec3> { { 4, 5, 6 }, { 10, 11, 12 }, {}, {} }));
}

TEST (RigBinding, FindsEveryControlOfEachModel)
{
    const auto scene = everyControlScene();
    for (int model = 0; model < 2; ++model)
    {
        SCOPED_TRACE (model == 0 ? "MK-I" : "MK-II");
        const auto b = buildEmbedded (scene, model);
        ASSERT_TRUE (b.ok) << b.rig.error;
        EXPECT_TRUE (b.rig.bound);

        const auto& order = model == 0 ? mk1Order : mk2Order;
        ASSERT_EQ (b.rig.drawControl.size(), scene.draws.size());
        ASSERT_EQ (b.moving.size(), scene.draws.size());
        for (std::size_t j = 0; j + 1 < scene.draws.size(); ++j)
        {
            const auto at = std::find (order.begin(), order.end(), scene.draws[j].name);
            // The other model's parts are still tank draws, with no control of this model.
            const auto expected = at == order.end() ? Rig::tankOnly : std::int32_t (at - order.begin());
            EXPECT_EQ (b.rig.drawControl[j], expected) << scene.draws[j].name;
            EXPECT_EQ (b.moving[j], 1) << scene.draws[j].name;
        }
        EXPECT_EQ (b.rig.drawControl.back(), Rig::notTank);
        EXPECT_EQ (b.moving.back(), 0);
        EXPECT_EQ (b.logged, "rig: 18 moving draws, 15 controls, 4 lanes\n");
    }
}

TEST (RigBinding, PathRules)
{
    const auto tone = std::int32_t (std::find (mk1Order.begin(), mk1Order.end(), "ctl_tone_knob") - mk1Order.begin());
    const auto carrier = std::int32_t (std::find (mk1Order.begin(), mk1Order.end(), "ctl_decay_carrier") - mk1Order.begin());
    const auto wheel = std::int32_t (std::find (mk1Order.begin(), mk1Order.end(), "ctl_decay_wheel") - mk1Order.begin());
    const struct
    {
        const char* path;
        const char* name;
        std::int32_t expected;
    } cases[] = {
        { "tank_root/controls/", "ctl_tone_knob", tone },
        { "tank_root/controls/", "ctl_tone_knob_cap", Rig::tankOnly }, // the name framed by slashes does not occur
        { "tank_root/ctl_tone_knob/", "cap", tone },                    // a part under the control's node
        { "", "tank_root", Rig::tankOnly },                             // "/tank_root/", 11 bytes
        { "tank_root/", "body", Rig::tankOnly },
        { "hall/bench/tank_root/", "body", Rig::tankOnly },
        { "", "ctl_tone_knob", Rig::notTank },                          // a control's name outside the tank
        { "room/", "bench", Rig::notTank },
        { "", "tank_rootx", Rig::notTank },
        { "my_tank_root/", "body", Rig::notTank },
        // Of two controls in one path, the later in the table wins, whatever the path's order.
        { "tank_root/ctl_decay_carrier/ctl_decay_wheel/", "x", wheel },
        { "tank_root/ctl_decay_wheel/ctl_decay_carrier/", "x", wheel },
        { "tank_root/ctl_decay_carrier/", "x", carrier },
    };
    std::vector<Scene::Draw> draws;
    for (const auto& c : cases)
        draws.push_back (draw (c.path, c.name));
    const auto b = buildEmbedded (sceneWith (draws), 0);
    ASSERT_TRUE (b.ok) << b.rig.error;
    for (std::size_t j = 0; j < std::size (cases); ++j)
    {
        EXPECT_EQ (b.rig.drawControl[j], cases[j].expected) << "/" << cases[j].path << cases[j].name << "/";
        EXPECT_EQ (b.moving[j], cases[j].expected == Rig::notTank ? 0 : 1) << "/" << cases[j].path << cases[j].name << "/";
    }
}

TEST (RigBinding, TankMatrixTakesTheTankFrameIntoTheRoom)
{
    // tank_root stands 0.8 m up and 2 m along x, turned 90° about the room's y axis.
    const Matrix root { 0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 2, 0.8f, 0, 1 };
    const auto b = buildEmbedded (sceneWith ({ draw ("tank_root/", "body") }, root), 0);
    ASSERT_TRUE (b.ok);
    const auto apply = [&m = b.rig.tank] (Vec3 p)
    {
        return Vec3 { m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                      m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14] };
    };
    // Tank up (z) is room up (y); tank x goes where the node's x goes, the front (−y) where its z goes.
    EXPECT_EQ (apply ({ 0, 0, 1 }), (Vec3 { 2, 1.8f, 0 }));
    EXPECT_EQ (apply ({ 1, 0, 0 }), (Vec3 { 2, 0.8f, -1 }));
    EXPECT_EQ (apply ({ 0, -1, 0 }), (Vec3 { 3, 0.8f, 0 }));
}

TEST (RigBinding, RoomWithoutTankRootOrWithoutTankDrawsFails)
{
    // No tank_root: the binding's own text, and nothing bound.
    Scene noRoot;
    noRoot.draws.push_back (draw ("tank_root/", "body"));
    noRoot.nodes["tank"] = identity;
    auto b = buildEmbedded (noRoot, 0);
    EXPECT_FALSE (b.ok);
    EXPECT_EQ (b.rig.error, "the room has no tank_root");
    EXPECT_FALSE (b.rig.bound);
    EXPECT_TRUE (b.rig.drawControl.empty() && b.moving.empty() && b.logged.empty());

    // tank_root with no draw under it fails without an error text; the flags are still
    // sized and cleared, and the summary still goes to the log.
    b.moving.assign (5, 1);
    Rig& rig = b.rig;
    rig.log = [&b] (const std::string& line) { b.logged += line; };
    EXPECT_FALSE (Rig::build (rig, sceneWith ({ draw ("room/", "bench"), draw ("", "floor") }),
                              viewResourceText ("spring_lanes.txt"), viewResourceText ("spring_controls_mk1.txt"), b.moving));
    EXPECT_EQ (rig.error, "");
    EXPECT_FALSE (rig.bound);
    EXPECT_EQ (b.moving, (std::vector<std::uint8_t> { 0, 0 }));
    EXPECT_EQ (rig.drawControl, (std::vector<std::int32_t> { Rig::notTank, Rig::notTank }));
    EXPECT_EQ (b.logged, "rig: 0 moving draws, 15 controls, 4 lanes\n");
}
