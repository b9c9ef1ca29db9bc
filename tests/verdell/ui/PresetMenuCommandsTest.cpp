// The preset menu's choices and the preset slot's picks against a workspace whose presets
// folder and trash are temporary: what each id does, what a failure shows, a choice that
// arrives during a knob drag, a stale user pick, and delete acting on the preset the menu
// named.

#include "tests/verdell/WorkspaceFixture.h"
#include "verdell/ui/PresetMenuCommands.h"

#include <gtest/gtest.h>

#include <vector>

namespace presetmenu = brisquel::appkit::presetmenu;
using verdell::Workspace;
using verdell::test::WorkspaceRig;
using verdell::ui::applyPick;
using verdell::ui::applyPresetMenuChoice;
using verdell::ui::presetMenuState;

namespace
{
/** Hooks that write down what the commands asked for. */
struct Boxes
{
    Boxes()
    {
        hooks.showProblem = [this] (const juce::String& title, const juce::String& message) {
            problems.push_back (title + " | " + message);
        };
        hooks.openSaveAs = [this] (const juce::String& name) { saveAs.push_back (name); };
        hooks.revealFolder = [this] (const juce::File& folder) { revealed.push_back (folder); };
        hooks.refreshHeader = [this] { ++refreshes; };
    }
    verdell::ui::PresetMenuHooks hooks;
    std::vector<juce::String> problems;
    std::vector<juce::String> saveAs;
    std::vector<juce::File> revealed;
    int refreshes = 0;
};

/** Saves the current values as user presets `names`, then loads the default. */
void storeUserPresets (WorkspaceRig& rig, std::initializer_list<const char*> names)
{
    for (const auto* name : names)
        ASSERT_TRUE (rig.workspace().saveAs (name)) << rig.workspace().lastError();
    rig.workspace().loadDefault();
}
} // namespace

TEST (PresetMenuCommands, StateComesFromTheWorkspaceAndTheFactoryPresets)
{
    WorkspaceRig rig;
    storeUserPresets (rig, { "Zed", "alpha" });
    auto& w = rig.workspace();

    auto s = presetMenuState (w);
    EXPECT_EQ (s.groups, verdell::factoryCategoryNames());
    ASSERT_EQ ((int) s.factory.size(), verdell::factoryPresetCount());
    for (int i = 0; i < verdell::factoryPresetCount(); ++i)
    {
        EXPECT_EQ (s.factory[(std::size_t) i].name, verdell::factoryPresetName (i));
        EXPECT_EQ (s.factory[(std::size_t) i].group, verdell::factoryPresetCategory (i));
    }
    EXPECT_EQ (s.user, Workspace::userPresetNames());
    EXPECT_EQ (s.user.size(), 2);
    EXPECT_EQ (s.kind, presetmenu::defaultKind);
    EXPECT_EQ (s.name, "Default");
    EXPECT_EQ (s.defaultName, "Default");
    EXPECT_FALSE (s.modified);

    w.loadFactory (3);
    rig.set ("mix", 12.0f);
    s = presetMenuState (w);
    EXPECT_EQ (s.kind, presetmenu::factoryKind);
    EXPECT_EQ (s.index, 3);
    EXPECT_EQ (s.name, verdell::factoryPresetName (3));
    EXPECT_TRUE (s.modified);

    // An identity the workspace cannot place shows as none.
    auto state = rig.params().copyState();
    state.setProperty ("presetKind", "factory", nullptr);
    state.setProperty ("presetFile", "Gone/old.toml", nullptr);
    w.history.commit (w.history.activeRegister(), state, "test");
    EXPECT_EQ (presetMenuState (w).kind, presetmenu::none);
}

TEST (PresetMenuCommands, EachIdDoesItsCommand)
{
    WorkspaceRig rig;
    storeUserPresets (rig, { "Alpha", "Beta" });
    auto& w = rig.workspace();
    Boxes boxes;
    const auto kind = [&w] { return w.currentPreset().kind; };

    w.loadFactory (2);
    auto shown = presetMenuState (w);
    applyPresetMenuChoice (w, presetmenu::loadDefaultId, shown, boxes.hooks);
    EXPECT_EQ (kind(), Workspace::defaultKind);

    applyPresetMenuChoice (w, presetmenu::factoryBase + 5, shown, boxes.hooks);
    EXPECT_EQ (w.currentPreset().index, 5);

    applyPresetMenuChoice (w, presetmenu::userBase + 1, shown, boxes.hooks);
    EXPECT_EQ (kind(), Workspace::userKind);
    EXPECT_EQ (w.currentPreset().name, "Beta");

    // Save as: the dialog starts with the current name, empty for the default.
    applyPresetMenuChoice (w, presetmenu::saveAsId, shown, boxes.hooks);
    w.loadDefault();
    applyPresetMenuChoice (w, presetmenu::saveAsId, shown, boxes.hooks);
    EXPECT_EQ (boxes.saveAs, std::vector<juce::String> ({ "Beta", "" }));

    // Revert brings the preset's values back.
    w.loadFactory (1);
    const auto mix = rig.get ("mix");
    rig.set ("mix", mix > 50.0f ? 10.0f : 90.0f);
    ASSERT_TRUE (w.isModified());
    applyPresetMenuChoice (w, presetmenu::revertId, presetMenuState (w), boxes.hooks);
    EXPECT_FLOAT_EQ (rig.get ("mix"), mix);
    EXPECT_FALSE (w.isModified());

    // The folder is made when missing, then shown.
    rig.presets().deleteRecursively();
    applyPresetMenuChoice (w, presetmenu::showFolderId, shown, boxes.hooks);
    ASSERT_EQ (boxes.revealed.size(), 1u);
    EXPECT_EQ (boxes.revealed[0], rig.presets());
    EXPECT_TRUE (rig.presets().isDirectory());

    // Dismissed: nothing at all; placeholders: only the refresh.
    const auto before = boxes.refreshes;
    applyPresetMenuChoice (w, 0, shown, boxes.hooks);
    EXPECT_EQ (boxes.refreshes, before);
    applyPresetMenuChoice (w, presetmenu::placeholderId, shown, boxes.hooks);
    EXPECT_EQ (boxes.refreshes, before + 1);
    EXPECT_TRUE (boxes.problems.empty());
    EXPECT_EQ (boxes.refreshes, 8); // one per command that ran, none for the dismissal
}

TEST (PresetMenuCommands, FailuresShowTheirProblem)
{
    WorkspaceRig rig;
    storeUserPresets (rig, { "Alpha", "Broken" });
    auto& w = rig.workspace();
    Boxes boxes;

    // A user pick whose file turned bad.
    rig.writePreset ("Broken", "mix_pct = 100.05\n");
    const auto shown = presetMenuState (w);
    applyPresetMenuChoice (w, presetmenu::userBase + 1, shown, boxes.hooks);
    // Revert of a user preset whose file went away.
    ASSERT_TRUE (w.loadUser ("Alpha"));
    rig.presets().getChildFile ("Alpha.verdell").deleteFile();
    applyPresetMenuChoice (w, presetmenu::revertId, presetMenuState (w), boxes.hooks);

    EXPECT_EQ (boxes.problems, std::vector<juce::String> ({ "Preset not loaded | \"Broken\": OutOfRange mix_pct at 1:11",
                                                             "Preset not loaded | \"Alpha\": cannot open the file" }));
    EXPECT_EQ (w.currentPreset().name, "Alpha"); // the failed loads changed nothing
}

TEST (PresetMenuCommands, AChoiceDuringAKnobDragIsDropped)
{
    WorkspaceRig rig;
    storeUserPresets (rig, { "Alpha" });
    auto& w = rig.workspace();
    Boxes boxes;
    w.loadFactory (4);
    const auto shown = presetMenuState (w);

    w.beginControlGesture ("decay");
    for (const int id : { presetmenu::loadDefaultId, presetmenu::factoryBase + 1, presetmenu::userBase, presetmenu::saveAsId,
                          presetmenu::revertId, presetmenu::showFolderId })
    {
        applyPresetMenuChoice (w, id, shown, boxes.hooks);
        EXPECT_EQ (w.currentPreset().index, 4) << id;
    }
    EXPECT_TRUE (boxes.saveAs.empty());
    EXPECT_TRUE (boxes.revealed.empty());

    // A wheel gesture alone does not hold the menu back.
    w.endControlGesture();
    w.beginGesture ("mix");
    applyPresetMenuChoice (w, presetmenu::loadDefaultId, shown, boxes.hooks);
    EXPECT_EQ (w.currentPreset().kind, Workspace::defaultKind);
}

TEST (PresetMenuCommands, PicksLoadAndAStaleUserIndexOnlyRefreshes)
{
    WorkspaceRig rig;
    storeUserPresets (rig, { "Alpha", "Beta" });
    auto& w = rig.workspace();
    Boxes boxes;
    const juce::StringArray names { "Alpha", "Beta" };

    struct Case
    {
        presetmenu::Pick pick;
        int kind;
        const char* name;
    };
    const Case cases[] = {
        { { presetmenu::factoryKind, 0 }, Workspace::factoryKind, "Amp Spring" },
        { { presetmenu::userKind, 1 }, Workspace::userKind, "Beta" },
        { { presetmenu::defaultKind, -1 }, Workspace::defaultKind, "Default" },
        { { presetmenu::userKind, 0 }, Workspace::userKind, "Alpha" },
        // The list the menu showed had two names; these are no longer in it.
        { { presetmenu::userKind, 2 }, Workspace::userKind, "Alpha" },
        { { presetmenu::userKind, -1 }, Workspace::userKind, "Alpha" },
    };
    int refreshes = 0;
    for (const auto& c : cases)
    {
        applyPick (w, c.pick, names, boxes.hooks);
        EXPECT_EQ (w.currentPreset().kind, c.kind);
        EXPECT_EQ (w.currentPreset().name, c.name);
        EXPECT_EQ (boxes.refreshes, ++refreshes);
    }
    // Through the menu: a user id past the names the menu was built from.
    const auto canUndo = w.history.canUndo();
    auto shown = presetMenuState (w);
    shown.user.remove (1);
    applyPresetMenuChoice (w, presetmenu::userBase + 1, shown, boxes.hooks);
    EXPECT_EQ (w.currentPreset().name, "Alpha");
    EXPECT_EQ (w.history.canUndo(), canUndo);
    EXPECT_TRUE (boxes.problems.empty());
}

TEST (PresetMenuCommands, DeleteActsOnThePresetTheMenuNamed)
{
    WorkspaceRig rig;
    storeUserPresets (rig, { "Alpha", "Beta" });
    auto& w = rig.workspace();
    Boxes boxes;
    std::vector<juce::File> trashed;
    w.moveToTrash = [&trashed] (const juce::File& file) {
        trashed.push_back (file);
        return file.deleteFile();
    };

    // The menu opens on Alpha; Beta is loaded (a host, a step arrow) before the choice arrives.
    ASSERT_TRUE (w.loadUser ("Alpha"));
    const auto shown = presetMenuState (w);
    ASSERT_TRUE (w.loadUser ("Beta"));
    applyPresetMenuChoice (w, presetmenu::deleteId, shown, boxes.hooks);

    EXPECT_EQ (trashed, std::vector<juce::File> ({ rig.presets().getChildFile ("Alpha.verdell") }));
    EXPECT_FALSE (rig.presets().getChildFile ("Alpha.verdell").exists());
    EXPECT_TRUE (rig.presets().getChildFile ("Beta.verdell").existsAsFile());
    EXPECT_EQ (Workspace::userPresetNames(), juce::StringArray ("Beta"));
    EXPECT_TRUE (boxes.problems.empty());

    // A menu whose delete entry named nothing (a factory preset was current) deletes nothing.
    w.loadFactory (0);
    applyPresetMenuChoice (w, presetmenu::deleteId, presetMenuState (w), boxes.hooks);
    EXPECT_EQ (trashed.size(), 1u);

    // The trash refusing: the file stays, and the problem says where to find it.
    w.moveToTrash = [] (const juce::File&) { return false; };
    ASSERT_TRUE (w.loadUser ("Beta"));
    applyPresetMenuChoice (w, presetmenu::deleteId, presetMenuState (w), boxes.hooks);
    EXPECT_EQ (boxes.problems, std::vector<juce::String> (
                                   { "Preset not deleted | \"Beta\": the trash did not take it. The file stays in the presets "
                                     "folder: Show the presets folder (this menu) opens it." }));
    // The file gone before the choice arrived: no pointer to the folder.
    boxes.problems.clear();
    const auto stale = presetMenuState (w);
    rig.presets().getChildFile ("Beta.verdell").deleteFile();
    applyPresetMenuChoice (w, presetmenu::deleteId, stale, boxes.hooks);
    EXPECT_EQ (boxes.problems, std::vector<juce::String> ({ "Preset not deleted | \"Beta\": no such file" }));
}
