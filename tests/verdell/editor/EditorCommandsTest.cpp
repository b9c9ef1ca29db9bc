// The editor's commands: its keys, saving over presets, the loop player's Play and menu,
// the kick pad, and boxes answered after the editor went.

#include "EditorFixture.h"
#include "tests/support/Screenshot.h"

#include <gtest/gtest.h>

namespace
{
using namespace verdell;
using namespace verdell::test;

// Changes decay as a control would: the begin and end calls bracket the one set, so parameter
// listeners see a complete gesture. `value` is normalised, 0 to 1, not in the parameter's own
// units.
void setDecay (VerdellProcessor& processor, float value)
{
    auto* decay = processor.getParameterTree().getParameter ("decay");
    decay->beginChangeGesture();
    decay->setValueNotifyingHost (value);
    decay->endChangeGesture();
}

// Normalised like the value setDecay takes, so the two compare directly.
float decayValue (VerdellProcessor& processor)
{
    return processor.getParameterTree().getParameter ("decay")->getValue();
}

TEST (EditorKeys, TheKeyTable)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& workspace = rig.processor->getWorkspace();
    const float before = decayValue (*rig.processor);
    workspace.loadFactory (2);
    // Decay is the sole witness of undo and redo below, so preset 2 has to move it; with equal
    // values those checks would pass without any step taken.
    ASSERT_NE (decayValue (*rig.processor), before);
    const float loaded = decayValue (*rig.processor);

    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('z', ctrl, 0)));
    EXPECT_FLOAT_EQ (decayValue (*rig.processor), before) << "Ctrl+Z undoes";
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('Z', ctrl | shift, 0)));
    EXPECT_FLOAT_EQ (decayValue (*rig.processor), loaded) << "Ctrl+Shift+Z redoes";
    // Takes back the load a second time, which leaves the history at its start for the next press.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('z', ctrl, 0)));
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('z', ctrl, 0))) << "consumed with nothing left to undo";

    auto& cell = editor.getHeader().compareCell();
    // Key '1' selects register 0 and '4' register 3. No tick runs in between, so the key itself
    // has to refresh the header's cell.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('1' + i))) << i;
        EXPECT_EQ (workspace.history.activeRegister(), i);
        EXPECT_EQ (cell.state().active, i);
    }
    // A false return leaves the key to whoever comes after the editor.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('5'))) << "four registers: 5 is the host's";
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('2', ctrl, 0))) << "a digit with a modifier is the host's";
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "Esc outside full screen";
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('x')));
}

TEST (EditorKeys, CtrlZDuringADragOnlyRefreshes)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& workspace = rig.processor->getWorkspace();
    workspace.loadFactory (2);
    editor.tick();
    // There must be a step to undo, or the unchanged value below would prove nothing.
    ASSERT_TRUE (editor.getHeader().compareCell().state().canUndo);

    // A knob drag is under way: the strip's gesture hook opened its transaction.
    workspace.beginControlGesture ("decay");
    rig.processor->getParameterTree().getParameter ("decay")->setValueNotifyingHost (0.11f);
    // The key still counts as consumed although no undo takes place, so it does not travel on to
    // the host.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FLOAT_EQ (decayValue (*rig.processor), 0.11f) << "the drag owns the value";
    // An undo let through would have taken back the factory load and its kind with it.
    EXPECT_EQ (workspace.currentPreset().kind, Workspace::factoryKind);
    // The register commands wait likewise.
    editor.getHeader().compareCell().onSelect (3);
    // Register 0 was active from the start; a switch during the drag would read 3 here.
    EXPECT_EQ (workspace.history.activeRegister(), 0);
    // Pairs with beginControlGesture, closing the transaction before the rig is torn down.
    workspace.endControlGesture();
}

TEST (EditorSaveAs, TheLoadedUserPresetIsOverwrittenWithoutAskingAnotherAsksFirst)
{
    EditorRig rig;
    auto& editor = rig.open();
    showOnDesktop (editor, { 40, 40, 1000, 600 });
    auto& workspace = rig.processor->getWorkspace();

    editor.saveAs ("Mine", {});
    ASSERT_EQ (openAlert(), nullptr);
    ASSERT_EQ (workspace.currentPreset().kind, Workspace::userKind);
    const auto file = Workspace::presetFile ("Mine");
    ASSERT_TRUE (file.existsAsFile());

    // The loaded one again, after a change: saved at once.
    setDecay (*rig.processor, 0.8f);
    editor.saveAs ("Mine", {});
    // A question may open from a posted message, so the queue runs for a while before its absence
    // counts.
    pumpMessages (50);
    EXPECT_EQ (openAlert(), nullptr) << "saving over the loaded preset asked";
    // The decay change had modified the preset; a clear flag shows the second save really
    // happened.
    EXPECT_FALSE (workspace.isModified());

    // Over a stored preset in other letter case while another is loaded: asked, then saved.
    workspace.loadFactory (1);
    // Kept to tell the new contents from the old: the stored preset still holds decay 0.8 at this
    // point.
    const auto factoryDecay = decayValue (*rig.processor);
    editor.saveAs ("MINE", {});
    ASSERT_TRUE (pumpUntil ([] { return openAlert() != nullptr; }, 3000)) << "no question";
    EXPECT_EQ (openAlert()->getName(), "Save preset");
    EXPECT_EQ (workspace.currentPreset().kind, Workspace::factoryKind) << "nothing saved before the answer";
    // Result 1 is the confirming answer. The save follows from the modal callback, hence the wait
    // on the next line.
    openAlert()->exitModalState (1);
    ASSERT_TRUE (pumpUntil ([&] { return workspace.currentPreset().kind == Workspace::userKind; }, 3000));
    // One name left means "MINE" replaced "Mine" instead of adding a file beside it, which a
    // case-sensitive file system would allow.
    EXPECT_EQ (Workspace::userPresetNames().size(), 1);
    ASSERT_TRUE (workspace.loadUser (Workspace::userPresetNames()[0]));
    EXPECT_FLOAT_EQ (decayValue (*rig.processor), factoryDecay);

    // Cancel keeps the stored one; an answer after the editor went saves nothing.
    workspace.loadFactory (4);
    editor.saveAs ("mine", {});
    ASSERT_TRUE (pumpUntil ([] { return openAlert() != nullptr; }, 3000));
    // Kept for its address alone. The alert may be deleted along with the editor, so this pointer
    // is compared below and not dereferenced.
    auto* alert = openAlert();
    rig.editor.reset();
    if (auto* stillOpen = openAlert(); stillOpen == alert)
        stillOpen->exitModalState (1);
    pumpMessages (100);
    // A save by the late answer would have turned the kind to user.
    EXPECT_EQ (workspace.currentPreset().kind, Workspace::factoryKind);
}

TEST (EditorLoop, PlayStopAndTheLoopMenu)
{
    {
        // Rigs share process-wide environment variables, set by the constructor and mostly cleared
        // by the destructor, so this one has to be gone before the second is built.
        EditorRig rig ({ true, "off", true, 0 });
        auto& editor = rig.open();
        editor.togglePlay();
        EXPECT_FALSE (rig.processor->getLoopPlayer().isPlaying()) << "nothing to play";
        EXPECT_EQ (editor.getPlayButton().getButtonText(), "Play");
        EXPECT_EQ (editor.getLoopButton().getButtonText(), "Loop");
    }
    EditorRig rig ({ true, "off", true, 2 });
    auto& editor = rig.open();
    auto& loop = rig.processor->getLoopPlayer();
    const auto lines = editor.loopMenu();
    int items = 0;
    // Section headers come up in the iteration too; the two entries left are loop1 and loop2, the
    // files the rig wrote.
    for (juce::PopupMenu::MenuItemIterator it (lines); it.next();)
        if (! it.getItem().isSectionHeader)
            ++items;
    EXPECT_EQ (items, 2);

    editor.togglePlay(); // no loop yet: the first file
    EXPECT_TRUE (loop.isPlaying());
    EXPECT_EQ (loop.getName(), "loop1");
    EXPECT_EQ (editor.getLoopButton().getButtonText(), "loop1");
    EXPECT_EQ (editor.getPlayButton().getButtonText(), "Stop");
    EXPECT_TRUE (editor.getPlayButton().getToggleState());

    // Stands in for the audio callback: rendering 256 samples by hand moves the play position, and
    // the block's contents are ignored.
    const auto advance = [&] {
        juce::AudioBuffer<float> block (2, 256);
        loop.render (block.getArrayOfWritePointers(), 2, 256);
    };
    advance();
    EXPECT_GT (loop.getPosition(), 0.0);
    editor.togglePlay();
    EXPECT_FALSE (loop.isPlaying());
    EXPECT_EQ (loop.getPosition(), 0.0) << "Stop rewinds";
    EXPECT_EQ (editor.getPlayButton().getButtonText(), "Play");
    editor.togglePlay();
    EXPECT_TRUE (loop.isPlaying());

    // Picking the loaded loop again restarts it; the other one plays on from its start.
    advance();
    // Menu ids are 100 plus the file's index, so 100 is loop1 and 101 loop2. The block rendered
    // just before makes the position nonzero, otherwise the restart would not show.
    editor.loopMenuChosen (100);
    EXPECT_EQ (loop.getPosition(), 0.0);
    editor.loopMenuChosen (101);
    EXPECT_EQ (loop.getName(), "loop2");
    EXPECT_TRUE (loop.isPlaying());
    EXPECT_EQ (editor.getLoopButton().getButtonText(), "loop2");
    editor.loopMenuChosen (102); // out of range
    // A popup menu reports 0 when it is dismissed without a choice.
    editor.loopMenuChosen (0);
    EXPECT_EQ (loop.getName(), "loop2");

    // The tick keeps the Play button in step with the player.
    loop.setPlaying (false);
    // setPlaying went past the editor, so the button learns of the stop here.
    editor.tick();
    EXPECT_EQ (editor.getPlayButton().getButtonText(), "Play");
    EXPECT_FALSE (editor.getPlayButton().getToggleState());
}

TEST (EditorKick, ThePadReachesThePlungerAndAClickStrikesAtOnce)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& pad = editor.getControlStrip().getKickPad();
    auto* kick = rig.processor->getParameterTree().getParameter ("kick");

    // The pad's callbacks are called directly, without mouse events. True as the second argument
    // of onRelease marks a click, false the end of a pull.
    pad.onPress();
    pad.onRelease (1.0f, true);
    EXPECT_TRUE (rig.processor->getKickControl().isHeld());
    EXPECT_FLOAT_EQ (kick->convertFrom0to1 (kick->getValue()), 1.0f);
    // Runs 1.5 s of view time (30 steps of 0.05 s) so the click's strike is over. The loop further
    // down stops at the first nonzero kick, and a leftover 1.0 would be taken for the pull's
    // strike.
    for (int i = 0; i < 30; ++i)
        editor.getTankView().tick (0.05f);

    pad.onPress();
    pad.onDrag (0.5f);
    pad.onRelease (0.5f, false);
    // The plunger snaps home over a few frames and strikes when it arrives.
    float struck = 0.0f;
    // Gives the plunger at most 120 frames, 2 s at 60 per second; if it has not struck by then,
    // `struck` stays 0 and the check fails.
    for (int i = 0; i < 120 && struck == 0.0f; ++i)
    {
        editor.getTankView().tick (1.0f / 60.0f);
        struck = kick->convertFrom0to1 (kick->getValue());
    }
    EXPECT_NEAR (struck, 0.5f, 0.05f) << "a pull strikes as hard as it was pulled";
}
} // namespace
