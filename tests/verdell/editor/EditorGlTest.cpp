// The editor with the real room, the real guard and OpenGL on the display (llvmpipe, in
// mode live): the paced host takes over the tick and a fallback gives it back; closing
// reads the last picture back and the next opening shows it; pictures of the live page.

#include "EditorFixture.h"
#include "tests/support/DiagLogFolder.h"
#include "tests/support/Screenshot.h"
#include "verdell/ui/Palette.h"

#include <gtest/gtest.h>

namespace
{
using namespace verdell;
using namespace verdell::test;

DiagLogFolder diagFolder;

// Textures decode and llvmpipe draws on few threads: generous deadlines, never timings.
constexpr int startDeadlineMs = 120000;

bool pacedAndDrawing (VerdellEditor& editor)
{
    return editor.isGlDrawing() && ! editor.isOwnTimerRunning();
}

TEST (EditorGl, APacedStartTakesTheTickAndAFallbackGivesItBack)
{
    EditorRig rig ({ false, "live", false });
    auto& editor = rig.open();
    editor.setSize (600, 360);
    showOnDesktop (editor, { 40, 40, 600, 360 });
    EXPECT_TRUE (editor.isOwnTimerRunning()) << "the first start waits for the textures on the own timer";

    ASSERT_TRUE (pumpUntil ([&] { return pacedAndDrawing (editor); }, startDeadlineMs))
        << "no paced GL start; pending " << editor.isGlStartPending();
    EXPECT_TRUE (editor.getGpuHost().isPaced());
    EXPECT_NE (diagFolder.log().find ("attach yes, paced 1, drawing 1, mode 1"), std::string::npos);
    // The host's timer now runs the tick: the header still follows the workspace.
    rig.processor->getWorkspace().loadFactory (5);
    EXPECT_TRUE (pumpUntil ([&] { return editor.getHeader().presetSlot().state().name == factoryPresetName (5); }, 10000));

    // What the GL side does when its renderer fails.
    editor.getGpuHost().getGuard().recordFailure ("a test's failure");
    editor.getGpuHost().markFailed();
    ASSERT_TRUE (pumpUntil ([&] { return editor.isOwnTimerRunning() && ! editor.getGpuHost().isAttached(); }, 20000))
        << "the fallback did not come back to the editor";
    EXPECT_TRUE (editor.getTankView().getLiveOffReason().contains ("a test's failure"));
    EXPECT_TRUE (editor.getTankView().isShowingStill());
    EXPECT_NE (diagFolder.log().find ("fallback: "), std::string::npos);
    rig.editor.reset(); // closes with the host detached already
}

TEST (EditorGl, TheSecondOpeningShowsTheKeptFrameOfTheFirst)
{
    EditorRig rig ({ false, "live", false });
    {
        auto& editor = rig.open();
        showOnDesktop (editor, { 40, 40, 1000, 600 });
        ASSERT_TRUE (pumpUntil ([&] { return pacedAndDrawing (editor); }, startDeadlineMs));
        ASSERT_TRUE (pumpUntil ([&] { return editor.getTankView().getStage() == view::TankView::Stage::live; }, 30000));
        ASSERT_TRUE (pumpUntil ([&] { return editor.getTankView().isCaptureArmed(); }, 10000));

        juce::String error;
        const auto picture = captureWindow (editor, &error);
        ASSERT_TRUE (picture.isValid()) << error;
        writePng (picture, "editor_live");
        const auto background = ui::palette::editorBackground;
        EXPECT_FALSE (isBlank (picture.getClippedImage ({ 0, 50, 1000, 450 }), 4)) << "the live tank area is one flat colour";
        EXPECT_TRUE (regionDiffers (picture, { 0, 0, 1000, 50 }, background, 2000)) << "the header drew nothing";
        EXPECT_TRUE (regionDiffers (picture, { 0, 500, 1000, 100 }, background, 5000)) << "the strip drew nothing";
    }
    rig.editor.reset();
    const auto kept = rig.processor->getKeptFrame();
    ASSERT_TRUE (kept.isValid()) << "closing read nothing back";
    EXPECT_EQ (kept.width, 1000);
    EXPECT_EQ (kept.height, 500);

    auto& second = rig.open();
    EXPECT_FALSE (rig.processor->getKeptFrame().isValid()) << "the second opening took the frame";
    EXPECT_NE (diagFolder.log().find ("kept frame: shown at the opening"), std::string::npos);
    showOnDesktop (second, { 40, 40, 1000, 600 });
    pumpMessages (200);
    EXPECT_TRUE (second.getTankView().isKeptFrameShown() || second.getTankView().getStage() != view::TankView::Stage::unpainted);
    rig.editor.reset();
}
} // namespace
