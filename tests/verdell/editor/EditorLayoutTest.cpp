// The editor's page: where its parts go, the bounds it accepts, what it shows only in the
// standalone application, the kept frame it takes and gives back, the look choice it
// writes, and a picture of it with the stills.

#include "EditorFixture.h"
#include "tests/support/Screenshot.h"
#include "verdell/Diagnostics.h"
#include "verdell/ui/Palette.h"

#include <gtest/gtest.h>

namespace
{
using namespace verdell;
using namespace verdell::test;

// The page is 5:3. The tank view takes the top five sixths of the height and the strip the last
// sixth, so 1000 × 600 splits into 500 + 100 and 600 × 360 into 300 + 60.
TEST (EditorLayout, ThePageAt1000By600AndInFullScreen)
{
    EditorRig rig ({ true });
    auto& editor = rig.open();
    EXPECT_EQ (editor.getWidth(), 1000);
    EXPECT_EQ (editor.getHeight(), 600);
    EXPECT_EQ (editor.getTankView().getBounds(), juce::Rectangle<int> (0, 0, 1000, 500));
    // The strip keeps its own 1000 × 100 coordinates at every page size and a transform places and
    // scales it. getBounds leaves the transform out, getBoundsInParent applies it, so only the
    // second one shows where the strip really is.
    EXPECT_EQ (editor.getControlStrip().getBounds(), juce::Rectangle<int> (0, 0, 1000, 100));
    EXPECT_EQ (editor.getControlStrip().getBoundsInParent(), juce::Rectangle<int> (0, 500, 1000, 100));
    // Counted in the strip's own units, not in page pixels: 18 at scale 1, and 18 / 0.6 = 30 on
    // the 600 wide page below, which is the same 18 pixels on the page.
    EXPECT_EQ (editor.getControlStrip().getReservedRight(), 18);
    EXPECT_EQ (editor.getHeader().getBounds(), juce::Rectangle<int> (0, 0, 1000, 50));
    // Play ends at 924 + 64 = 988, 12 px from the right edge, and at 468 + 24 = 492, 8 px above
    // the strip. Loop ends at 790 + 128 = 918, 6 px before Play.
    EXPECT_EQ (editor.getPlayButton().getBounds(), juce::Rectangle<int> (924, 468, 64, 24));
    EXPECT_EQ (editor.getLoopButton().getBounds(), juce::Rectangle<int> (790, 468, 128, 24));

    // A smaller page scales the strip with the tank view's width.
    editor.setSize (600, 360);
    EXPECT_EQ (editor.getTankView().getBounds(), juce::Rectangle<int> (0, 0, 600, 300));
    EXPECT_EQ (editor.getControlStrip().getBoundsInParent(), juce::Rectangle<int> (0, 300, 600, 60));
    EXPECT_EQ (editor.getControlStrip().getReservedRight(), 30);

    // Full screen: the content keeps 5:3 and is centred.
    juce::DocumentWindow window ("Verdell", juce::Colours::black, 0, false);
    // The window keeps its size when the test sets the editor's, as a 1920 × 1080 screen would.
    window.setContentNonOwned (&editor, false);
    // The window goes on the desktop first, so that full screen is asked of a native window.
    window.addToDesktop (0);
    window.setVisible (true);
    window.setFullScreen (true);
    // The window system may answer the request later, so messages are pumped until it has. Nothing
    // below means anything outside full screen, hence the ASSERT.
    ASSERT_TRUE (pumpUntil ([&] { return window.isFullScreen(); }, 5000));
    EXPECT_TRUE (editor.isFullScreen());
    // The size is set by hand so that the numbers do not depend on the screen the test runs on. At
    // 1080 high a 5:3 page is 1800 wide, which leaves 1920 - 1800 = 120, or 60 on each side, and
    // scales the strip by 1.8.
    editor.setBounds (0, 0, 1920, 1080);
    editor.updateFullScreenLayout();
    EXPECT_EQ (editor.getTankView().getBounds(), juce::Rectangle<int> (60, 0, 1800, 900));
    EXPECT_EQ (editor.getControlStrip().getBoundsInParent(), juce::Rectangle<int> (60, 900, 1800, 180));
    EXPECT_NE (editor.getHeader().slotComponent (2), &editor.getFullScreenButton()) << "the leave button takes the slot";

    // In full screen the window's bounds pass the constrainer unchanged.
    juce::Rectangle<int> bounds (0, 0, 1920, 1080);
    // The last four flags name the edges being dragged: top, left, bottom, right. The size is
    // 16:9, which the fixed ratio would change, so an unchanged rectangle proves that the check
    // was skipped.
    editor.getAspect().checkBounds (bounds, {}, {}, false, false, true, true);
    EXPECT_EQ (bounds, juce::Rectangle<int> (0, 0, 1920, 1080));

    // True means the key was used up. Outside full screen the same key must come back false, or
    // the editor would swallow it.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "Esc leaves full screen";
    ASSERT_TRUE (pumpUntil ([&] { return ! window.isFullScreen(); }, 5000));
    editor.updateFullScreenLayout();
    EXPECT_EQ (editor.getHeader().slotComponent (2), &editor.getFullScreenButton());
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "Esc outside full screen is the host's";
    // The window does not own the editor, so the two are parted while both still exist.
    window.clearContentComponent();
}

// Both limits are themselves 5:3, so a proposal that has the ratio already can be clamped without
// losing it.
TEST (EditorLayout, TheConstrainerKeeps5To3Within600By360And2400By1440)
{
    EditorRig rig;
    auto& editor = rig.open();
    EXPECT_TRUE (editor.isResizable());
    EXPECT_EQ (editor.getConstrainer(), &editor.getAspect());
    struct Row
    {
        juce::Rectangle<int> proposed, expected;
    };
    // Each proposal has the right ratio, so the limits alone decide: 500 × 300 grows to the
    // smallest page, 3000 × 1800 shrinks to the largest.
    const Row rows[] = {
        { { 0, 0, 1000, 600 }, { 0, 0, 1000, 600 } },
        { { 0, 0, 500, 300 }, { 0, 0, 600, 360 } },
        { { 0, 0, 3000, 1800 }, { 0, 0, 2400, 1440 } },
    };
    for (const auto& row : rows)
    {
        auto bounds = row.proposed;
        editor.getAspect().checkBounds (bounds, editor.getBounds(), {}, false, false, true, true);
        EXPECT_EQ (bounds.getWidth(), row.expected.getWidth()) << row.proposed.toString();
        EXPECT_EQ (bounds.getHeight(), row.expected.getHeight()) << row.proposed.toString();
    }
    // Any proposal ends inside the limits at 5:3.
    for (const auto& proposed : { juce::Rectangle<int> (0, 0, 1200, 600), juce::Rectangle<int> (0, 0, 200, 1000),
                                  juce::Rectangle<int> (0, 0, 5000, 100) })
    {
        auto bounds = proposed;
        editor.getAspect().checkBounds (bounds, editor.getBounds(), {}, false, false, true, true);
        EXPECT_TRUE (bounds.getWidth() >= 600 && bounds.getWidth() <= 2400 && bounds.getHeight() >= 360
                     && bounds.getHeight() <= 1440)
            << bounds.toString();
        // At exactly 5:3, width × 3 equals height × 5. One pixel of rounding in the height moves
        // the difference by 5 and one in the width by 3, hence the tolerance of 5.
        EXPECT_LE (std::abs (bounds.getWidth() * 3 - bounds.getHeight() * 5), 5) << bounds.toString();
    }
    // A plug-in is never full screen, so the check always applies there.
    EXPECT_FALSE (editor.isFullScreen());

    // An Aspect without an editor, to test the override alone. The rectangle breaks the ratio and
    // both limits, and still passes unchanged because overrideCheck returns true.
    verdell::VerdellEditor::Aspect aspect;
    aspect.setFixedAspectRatio (5.0 / 3.0);
    aspect.setSizeLimits (600, 360, 2400, 1440);
    aspect.overrideCheck = [] { return true; };
    juce::Rectangle<int> odd (0, 0, 123, 4567);
    aspect.checkBounds (odd, {}, {}, false, false, true, true);
    EXPECT_EQ (odd, juce::Rectangle<int> (0, 0, 123, 4567));
}

TEST (EditorLayout, LoopAndPlayShowOnlyInTheStandaloneWithLoopFiles)
{
    struct Row
    {
        bool standalone;
        int files;
        bool shown;
    };
    // Each of the first two rows meets one condition only, a loop file or the standalone
    // application, and the buttons stay hidden.
    for (const auto row : { Row { false, 1, false }, Row { true, 0, false }, Row { true, 2, true } })
    {
        EditorRig rig ({ row.standalone, "off", true, row.files });
        auto& editor = rig.open();
        EXPECT_EQ (editor.getLoopButton().isVisible(), row.shown) << row.standalone << " " << row.files;
        EXPECT_EQ (editor.getPlayButton().isVisible(), row.shown);
        EXPECT_EQ (editor.getLoadRun().getInput() != nullptr, row.standalone) << "the input button is the standalone's";
        // In a plug-in slot 2 stays empty and the setup button keeps slot 3, so the slots do not
        // close up.
        EXPECT_EQ (editor.getHeader().slotComponent (2) != nullptr, row.standalone) << "full screen is the standalone's";
        EXPECT_EQ (editor.getHeader().slotComponent (3), &editor.getSetupButton());
    }
}

// Everything but the model and the look is the same for each caller, so a frame that is turned
// down was turned down for those two or for the GL mode, not for its size.
KeptFrame keptFrame (int model, int look)
{
    KeptFrame frame;
    frame.image = juce::Image (juce::Image::ARGB, 1000, 500, true);
    frame.model = model;
    frame.look = look;
    frame.width = 1000;
    frame.height = 500;
    frame.scale = 1.0f;
    return frame;
}

TEST (EditorLayout, TheKeptFrameIsTakenOnlyWhenItMatchesAndGlMayStartAndComesBackAtTheEnd)
{
    struct Row
    {
        const char* mode;
        int model, look;
        bool adopted;
    };
    // The processor's first choice is MK-II, look C (no View.settings yet).
    const Row rows[] = { { "live", 1, 2, true }, { "live", 0, 2, false }, { "live", 1, 0, false }, { "off", 1, 2, false } };
    for (const auto& row : rows)
    {
        EditorRig rig ({ false, row.mode });
        rig.processor->getKeptFrame() = keptFrame (row.model, row.look);
        rig.open();
        // The slot is emptied whether or not the frame was usable, so a frame that does not match
        // is dropped at the opening.
        EXPECT_FALSE (rig.processor->getKeptFrame().isValid()) << "the slot is emptied at the opening";
        // Destroying the editor is what hands the frame back, so the slot is read only after this.
        // An empty slot has model -1.
        rig.editor.reset();
        const auto& slot = rig.processor->getKeptFrame();
        EXPECT_EQ (slot.isValid(), row.adopted) << row.mode << " " << row.model << row.look;
        if (row.adopted)
            EXPECT_EQ (slot.model, 1);
        else
            EXPECT_EQ (slot.model, -1);
    }
}

// The picker's callbacks are called directly, as a click would call them, and the file is read
// back after each choice.
TEST (EditorLayout, ALookOrModelChoiceIsStoredAndWrittenToViewSettings)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& picker = editor.getControlStrip().getLookPicker();
    EXPECT_EQ (picker.getModel(), 1);
    EXPECT_EQ (picker.getLook(), 2);

    const auto file = viewSettingsFile();
    EXPECT_EQ (file.getParentDirectory(), rig.settingsFolder());
    EXPECT_FALSE (file.existsAsFile()) << "opening writes nothing";

    // Only the look changes, so the device read back stays 1. The file holds names rather than
    // indexes: "MK-II" for model 1, "A" for look 0.
    picker.onLook (0);
    auto read = readViewChoice (file);
    EXPECT_EQ (read.device, 1);
    EXPECT_EQ (read.view, 0);
    EXPECT_TRUE (file.loadFileAsString().contains ("\"MK-II\"") && file.loadFileAsString().contains ("\"A\""));
    EXPECT_EQ (picker.getLook(), 0);

    picker.onModel (0);
    read = readViewChoice (file);
    EXPECT_EQ (read.device, 0);
    EXPECT_EQ (read.view, 0);
    EXPECT_EQ (rig.processor->getDeviceAndView().device, 0);
    EXPECT_EQ (picker.getModel(), 0);

    // The same model again changes nothing.
    file.deleteFile();
    // The file was deleted first, so that a needless write would show as the file coming back.
    editor.chooseModel (0);
    EXPECT_FALSE (file.existsAsFile());

    // The next opening starts with the choice.
    auto& second = rig.open();
    // The file is gone by now, so 0 and 0 come from what is still held in memory. A fresh start
    // without the file would give model 1, look 2.
    EXPECT_EQ (second.getTankView().effectiveModel(), 0);
    EXPECT_EQ (second.getTankView().effectiveLook(), 0);
}

TEST (EditorLayout, TheSwitchCheckTimeIsClampedTo0To10000)
{
    struct Row
    {
        const char* text;
        int ms;
    };
    // The leading digits count and the rest is ignored: "12abc" gives 12, "x" gives 0. A number
    // too long for an integer ends at the upper limit instead of wrapping round, and no text at
    // all means 0.
    for (const auto& row : { Row { nullptr, 0 }, Row { "-5", 0 }, Row { "250", 250 }, Row { "20000", 10000 },
                             Row { "99999999999999999999", 10000 }, Row { "12abc", 12 }, Row { "x", 0 } })
        EXPECT_EQ (VerdellEditor::switchCheckFrom (row.text), row.ms) << (row.text != nullptr ? row.text : "unset");
}

TEST (EditorLayout, APictureWithTheStills)
{
    EditorRig rig ({ false, "off", false });
    auto& editor = rig.open();
    showOnDesktop (editor, { 40, 40, 1000, 600 });
    // The splash rises over the first paint; with GL off the still takes its place once
    // the splash has gone.
    EXPECT_TRUE (editor.isOwnTimerRunning());
    pumpUntil ([&] { return editor.getTankView().getStage() == view::TankView::Stage::live; }, 20000);
    pumpMessages (300);
    juce::String error;
    const auto picture = captureWindow (editor, &error);
    ASSERT_TRUE (picture.isValid()) << error;
    // Kept for a person to look at. The checks below only ask whether each part drew something.
    writePng (picture, "editor_stills");
    const auto background = ui::palette::editorBackground;
    // The area starts below the 50 px header and ends at 500, where the strip begins, so neither
    // of them can hide an empty tank view.
    EXPECT_FALSE (isBlank (picture.getClippedImage ({ 0, 50, 1000, 450 }), 4)) << "the tank area is one flat colour";
    EXPECT_TRUE (regionDiffers (picture, { 0, 0, 1000, 50 }, background, 2000)) << "the header drew nothing";
    EXPECT_TRUE (regionDiffers (picture, { 0, 500, 1000, 100 }, background, 5000)) << "the strip drew nothing";
    editor.removeFromDesktop();
}
} // namespace
