// Whether a partial frame may follow the last full frame: each reason against a snapshot,
// first one wins.

#include "lumivex/Renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using lumivex::Renderer;

namespace
{
// The inputs of a frame, owned, so that a row can change one of them.
struct Current
{
    lumivex::Scene scene;
    // Points into this same object, so a copied Current would still refer to the scene of the one
    // it was copied from. The test builds a new one for each row instead.
    const lumivex::Scene* uploaded = &scene;
    bool programsReady = true;
    lumivex::View view;
    std::int32_t width = 128;
    std::int32_t height = 64;
    Renderer::Settings settings;
    bool lampShadows = true;
    bool areaLamps = true;
    bool smallLamps = true;
    // Indexed by planet. Planet 1 is the one the snapshot marks as mirrored, so changing entry 0
    // and changing entry 1 give different answers.
    std::vector<float> planetTurns { 0.5f, 0.25f };
    std::int32_t dirtyBits = 0;
    std::vector<std::uint8_t> hidden { 0, 1, 0 };
    std::int32_t hiddenPasses = 0;
    std::vector<lumivex::Matrix> poses { lumivex::Matrix {} };
    lumivex::SpringSet springs;
    std::vector<Renderer::Marker> markers { Renderer::Marker { .position = { 1, 0, 0 }, .color = { 1, 1, 1 }, .radius = 0.1f, .height = 0.01f } };
    std::vector<lumivex::Vec3> outline { { 0, 0, 0 }, { 1, 0, 0 } };
    // Its 30 × 16 size equals keptWidth × keptHeight below, so the keep-under copy is just large
    // enough and one pixel less is a reason for a full frame.
    lumivex::PixelRect planetUnion { 10, 20, 30, 16 };
    std::int32_t targetWidth = 128;
    std::int32_t targetHeight = 64;
    bool kept = true;
    std::int32_t keptWidth = 30;
    std::int32_t keptHeight = 16;

    Current()
    {
        springs.lanes = { { { 0, 0, 0 }, { 0.3f, 0, 0 } } };
        // The displacement is filled in so that a row can overwrite an entry in place, without
        // changing the array's length.
        springs.displacement.assign (lumivex::SpringSet::points * 4, 0.0f);
    }

    // Reads the fields at the moment of the call, so it has to be called after a row's change has
    // been applied. The scene pointer it hands on refers to this object, which must outlive the
    // use of the result.
    [[nodiscard]] Renderer::FrameInputs inputs() const
    {
        return { .scene = uploaded,
                 .programsReady = programsReady,
                 .view = view,
                 .width = width,
                 .height = height,
                 .settings = settings,
                 .lampShadows = lampShadows,
                 .areaLamps = areaLamps,
                 .smallLamps = smallLamps,
                 .planetTurns = planetTurns,
                 .dirtyBits = dirtyBits,
                 .hidden = hidden,
                 .hiddenPasses = hiddenPasses,
                 .poses = poses,
                 .springs = springs,
                 .markers = markers,
                 .outline = outline,
                 .planetUnion = planetUnion,
                 .targetWidth = targetWidth,
                 .targetHeight = targetHeight,
                 .kept = kept,
                 .keptWidth = keptWidth,
                 .keptHeight = keptHeight };
    }

    // What a full frame of these inputs records; planet 1 showed in the mirror.
    [[nodiscard]] Renderer::Snapshot snapshot() const
    {
        // mirrorBits holds one bit per planet: 2 is 1 << 1, planet 1. The dirty bits, planet
        // rectangle, target sizes and keep-under copy have no counterpart in this list;
        // frameReason judges them from the current inputs.
        return { .valid = true,
                 .mirrorBits = 2,
                 .planetTurns = planetTurns,
                 .scene = uploaded,
                 .view = view,
                 .width = width,
                 .height = height,
                 .settings = settings,
                 .lampShadows = lampShadows,
                 .areaLamps = areaLamps,
                 .smallLamps = smallLamps,
                 .hiddenPasses = hiddenPasses,
                 .poses = poses,
                 .springs = springs,
                 .hidden = hidden,
                 .markers = markers,
                 .outline = outline };
    }
};

// One case of the table. apply may change the current inputs, the snapshot or both, and an empty
// reason means that a partial frame is allowed.
struct Row
{
    const char* change;
    std::function<void (Current&, Renderer::Snapshot&)> apply;
    std::optional<std::string> reason;
};
} // namespace

TEST (FrameReason, EachChangeNamesItsReasonAndEqualInputsAllowAPartialFrame)
{
    // NaN is unequal to itself, so the same NaN on both sides still counts as a change. The answer
    // then leans toward a full frame, and a comparison of raw bytes would break those rows.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // Most rows change one input; those that touch more fix the order of the checks or the
    // handling of equal values. With no program the snapshot is invalid as well, yet "no scene"
    // wins. A mirrored planet whose turn is missing on both sides counts as unchanged, while one
    // missing on one side does not. The keep-under copy may be larger than the planet rectangle,
    // but not smaller.
    const std::vector<Row> rows {
        { "nothing", [] (Current&, Renderer::Snapshot&) {}, std::nullopt },
        { "only an unmirrored planet's turn", [] (Current& c, Renderer::Snapshot&) { c.planetTurns[0] = 1.5f; }, std::nullopt },
        { "a turn added for planet 2, not mirrored", [] (Current& c, Renderer::Snapshot&) { c.planetTurns.push_back (0.1f); }, std::nullopt },
        { "no scene", [] (Current& c, Renderer::Snapshot&) { c.uploaded = nullptr; }, "no scene" },
        { "no G-buffer program", [] (Current& c, Renderer::Snapshot& s) { c.programsReady = false; s.valid = false; }, "no scene" },
        { "snapshot invalid", [] (Current&, Renderer::Snapshot& s) { s.valid = false; }, "no full frame since the shaders were made" },
        { "scene pointer", [] (Current&, Renderer::Snapshot& s) { s.scene = nullptr; }, "the scene changed" },
        { "width", [] (Current& c, Renderer::Snapshot&) { c.width = 129; }, "the size changed" },
        { "resize at the 16-pixel minimum",
          [] (Current& c, Renderer::Snapshot& s) {
              // At scale 0.5 the sizes 10 and 12 give 5 and 6, both raised to 16, so the targets
              // are equal before and after. The reason therefore has to come from the frame's own
              // size.
              s.width = 10; s.height = 10; c.width = 12; c.height = 12;
              // The scale is set on both sides, or the row would carry a settings change as well
              // as the new size.
              s.settings.scale = c.settings.scale = 0.5f; c.targetWidth = c.targetHeight = 16;
          },
          "the size changed" },
        { "eye", [] (Current& c, Renderer::Snapshot&) { c.view.eye.z = 0.001f; }, "the view changed" },
        { "NaN near in both", [] (Current& c, Renderer::Snapshot& s) { c.view.near = s.view.near = nan; }, "the view changed" },
        { "far", [] (Current& c, Renderer::Snapshot&) { c.view.far = 300.0f; }, "the view changed" },
        { "scale (before the targets)", [] (Current& c, Renderer::Snapshot&) { c.settings.scale = 0.5f; }, "the settings changed" },
        { "exposure", [] (Current& c, Renderer::Snapshot&) { c.settings.exposure = 1.0f; }, "the settings changed" },
        { "focus corner", [] (Current& c, Renderer::Snapshot&) { c.settings.focusHi.y = 2.0f; }, "the settings changed" },
        { "env face size", [] (Current& c, Renderer::Snapshot&) { c.settings.envFaceSize = 64; }, "the settings changed" },
        { "lamp shadows", [] (Current& c, Renderer::Snapshot&) { c.lampShadows = false; }, "a lamp switch changed" },
        { "small lamps", [] (Current& c, Renderer::Snapshot&) { c.smallLamps = false; }, "a lamp switch changed" },
        { "mirrored planet's turn", [] (Current& c, Renderer::Snapshot&) { c.planetTurns[1] = 0.3f; }, "a planet shows in the deck's mirror" },
        { "mirrored planet's turn dropped", [] (Current& c, Renderer::Snapshot&) { c.planetTurns.resize (1); }, "a planet shows in the deck's mirror" },
        { "mirrored planet's turn missing in both",
          [] (Current& c, Renderer::Snapshot& s) { c.planetTurns.resize (1); s.planetTurns.resize (1); }, std::nullopt },
        { "no planet rectangle", [] (Current& c, Renderer::Snapshot&) { c.planetUnion = {}; }, "no planet in the frame" },
        { "dirty bits pending", [] (Current& c, Renderer::Snapshot&) { c.dirtyBits = 4; }, "a draw was shown or hidden" },
        { "hidden flag", [] (Current& c, Renderer::Snapshot&) { c.hidden[1] = 0; }, "a draw was shown or hidden" },
        { "hidden flags longer", [] (Current& c, Renderer::Snapshot&) { c.hidden.push_back (0); }, "a draw was shown or hidden" },
        { "hidden passes", [] (Current& c, Renderer::Snapshot&) { c.hiddenPasses = 1; }, "a draw was shown or hidden" },
        { "pose entry", [] (Current& c, Renderer::Snapshot&) { c.poses[0][12] = 0.1f; }, "a moving part moved" },
        { "pose count", [] (Current& c, Renderer::Snapshot&) { c.poses.clear(); }, "a moving part moved" },
        { "lane end", [] (Current& c, Renderer::Snapshot&) { c.springs.lanes[0].b.x = 0.31f; }, "the springs changed" },
        { "displacement NaN", [] (Current& c, Renderer::Snapshot& s) { c.springs.displacement[7] = s.springs.displacement[7] = nan; },
          "the springs changed" },
        { "glow colour", [] (Current& c, Renderer::Snapshot&) { c.springs.glowColor.z = 1.0f; }, "the springs changed" },
        { "marker radius", [] (Current& c, Renderer::Snapshot&) { c.markers[0].radius = 0.2f; }, "the markers or the outline changed" },
        { "outline point", [] (Current& c, Renderer::Snapshot&) { c.outline.pop_back(); }, "the markers or the outline changed" },
        { "targets smaller", [] (Current& c, Renderer::Snapshot&) { c.targetWidth = 64; }, "the frame's targets changed" },
        { "no keep-under copy", [] (Current& c, Renderer::Snapshot&) { c.kept = false; }, "the frame's targets changed" },
        { "keep-under copy lower", [] (Current& c, Renderer::Snapshot&) { c.keptHeight = 15; }, "the frame's targets changed" },
        { "keep-under copy larger", [] (Current& c, Renderer::Snapshot&) { c.keptWidth = 60; }, std::nullopt },
        { "view and springs: the view first",
          [] (Current& c, Renderer::Snapshot&) { c.view.fov = 1.0f; c.springs.pitch = 0.001f; }, "the view changed" },
    };
    for (const Row& row : rows)
    {
        // Everything is built anew for the row, so a change cannot leak into the next one.
        Current current;
        // The snapshot is taken before apply. Taken afterwards it would already contain the
        // change, and rows that alter just the current inputs would see equal sides.
        Renderer::Snapshot last = current.snapshot();
        row.apply (current, last);
        // inputs() is called here, after the change, and the row's text names the failing case.
        EXPECT_EQ (Renderer::frameReason (current.inputs(), last), row.reason) << row.change;
    }
}

TEST (FrameReason, ANewRendererRefusesWithoutAScene)
{
    // The function table is a default one and the test opens no GL context, so the answer has to
    // be found without calling GL.
    Renderer renderer { lumivex::gl::Functions {} };
    EXPECT_EQ (renderer.fullFrameReason ({}, 128, 64, {}, {}), std::optional<std::string> ("no scene"));
    // Asking for the reason records nothing: the snapshot stays invalid and without a scene until
    // a frame is drawn.
    EXPECT_FALSE (renderer.snapshot().valid);
    EXPECT_EQ (renderer.snapshot().scene, nullptr);
}
