// The editor's header refresh, the load badge's updates, the load run and the input label.

#include "EditorFixture.h"

#include <gtest/gtest.h>

namespace
{
using namespace verdell;
using namespace verdell::test;
namespace held = brisquel::appkit::standalone_inputs_held;

TEST (EditorHeader, TheHeaderFollowsTheWorkspace)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& workspace = rig.processor->getWorkspace();
    auto& slot = editor.getHeader().presetSlot();
    auto& cell = editor.getHeader().compareCell();
    // A fresh processor starts on the default preset in register 0, and opening the editor fills
    // the header without a tick.
    EXPECT_EQ (slot.state().kind, brisquel::appkit::presetmenu::defaultKind);
    EXPECT_EQ (cell.state().active, 0);

    workspace.loadFactory (3);
    editor.tick();
    EXPECT_EQ (slot.state().kind, brisquel::appkit::presetmenu::factoryKind);
    EXPECT_EQ (slot.state().name, factoryPresetName (3));
    EXPECT_TRUE (cell.state().canUndo);
    // The load landed in the active register, number 0.
    EXPECT_TRUE (cell.state().filled[0]);

    // A change outside the workspace's own steps shows as modified on the next tick.
    rig.processor->getParameterTree().getParameter ("decay")->setValueNotifyingHost (0.93f);
    editor.tick();
    EXPECT_TRUE (slot.state().modified);

    cell.onSelect (2);
    EXPECT_EQ (cell.state().active, 2) << "a register command refreshes at once";
}

TEST (EditorHeader, TheBadgeRepaintsOnlyForWhatItShows)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& meter = rig.processor->getLoadMeter();
    meter.prepare (48000.0, 512);
    // Zero for all stages, so the total handed to push is the one load in play.
    const double stages[LoadMeter::maxEntries] {};
    // A block one second long takes the mean straight to its own load.
    const auto block = [&] (double percent) { meter.push (stages, percent / 100.0, 48000); };
    // Calls tick directly, so the count is exact and does not hang on a timer.
    const auto ticks = [&] (int n) {
        for (int i = 0; i < n; ++i)
            editor.tick();
    };

    block (3.36);
    // Eight ticks make one full round, so each such call holds exactly one reading and the next
    // starts in the same phase.
    ticks (8); // the first tick of each eight reads the meter
    // Has to stay a reference: the checks below read the badge's later values through it.
    const auto& shown = editor.getLoadBadge().stats();
    EXPECT_NEAR (shown.loadPercent, 3.36f, 1.0e-4f);

    block (3.44);
    ticks (8);
    // 3.36 and 3.44 both print as 3.4, so the badge keeps the older number.
    EXPECT_NEAR (shown.loadPercent, 3.36f, 1.0e-4f) << "3.4 % both: the badge was handed the same text";

    // Latency is part of the text as well. Its change passes the whole set on, and the 3.44 held
    // back before arrives with it.
    rig.processor->setLatencySamples (64);
    ticks (8);
    EXPECT_EQ (shown.latencySamples, 64);
    EXPECT_NEAR (shown.loadPercent, 3.44f, 1.0e-4f);
    // 64 samples at 48 kHz are about 1.333 ms.
    EXPECT_NEAR (shown.latencyMs, 64.0f * 1000.0f / 48000.0f, 1.0e-4f);

    block (3.46);
    ticks (8);
    EXPECT_NEAR (shown.loadPercent, 3.46f, 1.0e-4f) << "3.5 % is another text";
}

TEST (EditorHeader, TheLoadRunWithAndWithoutTheInputButton)
{
    {
        // The default options are not standalone, so the run holds the badge alone, plus 4 pixels.
        EditorRig rig;
        auto& editor = rig.open();
        auto& run = editor.getLoadRun();
        EXPECT_EQ (editor.getHeader().slotComponent (1), &run);
        EXPECT_EQ (editor.getHeader().slotWidth (1), VerdellEditor::loadBadgeWidth() + 4);
        EXPECT_EQ (editor.getLoadBadge().getX(), 0);
        EXPECT_EQ (editor.getLoadBadge().getWidth(), VerdellEditor::loadBadgeWidth());
    }
    {
        EditorRig rig ({ true });
        auto& editor = rig.open();
        auto& button = editor.getInputButton();
        // The dash is given as UTF-8 bytes, which juce::String needs wrapped in CharPointer_UTF8;
        // a plain char pointer is meant for ASCII.
        EXPECT_EQ (button.label, juce::String (juce::CharPointer_UTF8 ("IN \xe2\x80\x93"))) << "no picker without a holder";
        const int inputWidth = VerdellEditor::inputButtonWidth (button);
        // 22 is the gap of 18 between button and badge plus the same 4 pixels after the badge as
        // without a button.
        EXPECT_EQ (editor.getHeader().slotWidth (1), VerdellEditor::loadBadgeWidth() + inputWidth + 22);
        EXPECT_EQ (button.getBounds().getX(), 0);
        EXPECT_EQ (button.getWidth(), inputWidth);
        EXPECT_EQ (editor.getLoadBadge().getX(), inputWidth + 18);
    }
}

TEST (EditorHeader, TheInputLabels)
{
    // The mode is a raw number here so that a row can carry one outside the named choices.
    struct Row
    {
        std::uint8_t mode;
        int first, second;
        const char* text;
    };
    // Channels count from 0 and labels from 1, so channel 2 reads "IN 3". Single ignores the
    // second channel, and the unknown mode 7 is labelled the same way: 4 and 5 give "IN 5".
    for (const auto& row : { Row { held::Choice::single, 2, 0, "IN 3" }, Row { held::Choice::pair, 0, 1, "IN 1, IN 2" },
                             Row { held::Choice::summed, 0, 1, "IN 1 + IN 2" }, Row { 7, 4, 5, "IN 5" } })
        EXPECT_EQ (VerdellEditor::inputLabelFor ({ row.mode, row.first, row.second }), row.text);

    // A longer label asks for a wider button.
    VerdellEditor::InputButton button;
    // The button needs no editor; the label is all that changes between the two measurements.
    button.label = "IN 1";
    const int narrow = VerdellEditor::inputButtonWidth (button);
    button.label = "IN 1 + IN 2";
    EXPECT_GT (VerdellEditor::inputButtonWidth (button), narrow);
}
} // namespace
