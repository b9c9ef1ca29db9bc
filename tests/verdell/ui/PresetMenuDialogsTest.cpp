// The preset menu, the save-as dialog and the problem box as windows: opened without
// waiting, answered through their own keys and buttons, and harmless once their owner is gone.

#include "tests/support/MessageLoop.h"
#include "tests/support/Screenshot.h"
#include "tests/verdell/WorkspaceFixture.h"
#include "verdell/ui/PresetMenuCommands.h"

#include <gtest/gtest.h>

#include <memory>

namespace presetmenu = brisquel::appkit::presetmenu;
using verdell::Workspace;
using verdell::test::pumpMessages;
using verdell::test::pumpUntil;
using verdell::test::WorkspaceRig;

namespace
{
/** The open popup menu's window, or null. */
juce::Component* menuWindow()
{
    // Desktop components are kept in z-order with the frontmost last, so walking down from the end
    // finds the topmost match. JUCE names its popup window "menu", and the search rests on that
    // name.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
            return c;
    return nullptr;
}

/** Presses keys on the open menu as its own keyboard handling takes them. */
void pressOnMenu (std::initializer_list<int> keys)
{
    // The window is looked up again for each key, since return can close the menu and leave an
    // earlier pointer dangling. With no menu open a key is silently skipped, so callers wait for
    // the window first.
    for (const auto key : keys)
        if (auto* menu = menuWindow())
            menu->keyPressed (juce::KeyPress (key));
}

juce::AlertWindow* openAlert()
{
    // Null both when nothing is modal and when the modal component is not an alert window.
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

/** An editor stand-in on the desktop, with a name button to anchor the menu. */
struct Owner final : public juce::Component
{
    Owner()
    {
        addAndMakeVisible (anchor);
        anchor.setBounds (100, 10, 120, 24);
        verdell::test::showOnDesktop (*this, { 60, 60, 400, 300 });
    }
    juce::TextButton anchor { "Default" };
};
} // namespace

TEST (PresetMenuWindows, AChoiceReachesTheWorkspaceWhileTheOwnerLives)
{
    WorkspaceRig rig;
    auto& w = rig.workspace();
    // Starts away from the default, so that the kind checked below can only come from the menu's
    // choice.
    w.loadFactory (3);
    int refreshes = 0;
    verdell::ui::PresetMenuHooks hooks;
    hooks.refreshHeader = [&refreshes] { ++refreshes; };

    auto owner = std::make_unique<Owner>();
    verdell::ui::showPresetMenu (*owner, owner->anchor, nullptr, w, hooks);
    ASSERT_TRUE (pumpUntil ([] { return menuWindow() != nullptr; }, 3000));
    pressOnMenu ({ juce::KeyPress::downKey, juce::KeyPress::returnKey }); // the first entry: the default
    // The choice comes back through the message loop; the refresh count is the sign that it was
    // handled, so the workspace is read only after it.
    EXPECT_TRUE (pumpUntil ([&] { return refreshes == 1; }, 3000));
    EXPECT_EQ (w.currentPreset().kind, Workspace::defaultKind);

    // Dismissed: nothing.
    verdell::ui::showPresetMenu (*owner, owner->anchor, nullptr, w, hooks);
    ASSERT_TRUE (pumpUntil ([] { return menuWindow() != nullptr; }, 3000));
    juce::PopupMenu::dismissAllActiveMenus();
    // A refresh that must not happen cannot be waited for, so the loop runs for a fixed time and
    // the count must still be 1.
    pumpMessages (100);
    EXPECT_EQ (refreshes, 1);

    // The owner closes while the menu is open: the choice that still arrives does nothing.
    w.loadFactory (3);
    verdell::ui::showPresetMenu (*owner, owner->anchor, nullptr, w, hooks);
    ASSERT_TRUE (pumpUntil ([] { return menuWindow() != nullptr; }, 3000));
    auto* menu = menuWindow();
    // Destroying the owner may take the menu window with it. The safe pointer turns null then, and
    // the keys are sent only if the window survived.
    juce::Component::SafePointer<juce::Component> safeMenu (menu);
    owner.reset();
    if (safeMenu != nullptr)
        pressOnMenu ({ juce::KeyPress::downKey, juce::KeyPress::returnKey });
    pumpMessages (150);
    EXPECT_EQ (refreshes, 1);
    // Still factory preset 3: had the choice got through, the default would be loaded.
    EXPECT_EQ (w.currentPreset().index, 3);
    // Closes a menu that outlived its owner, so that a later menuWindow() cannot find it.
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (50);
}

TEST (PresetMenuWindows, DeleteFromTheMenuRemovesTheNamedPreset)
{
    WorkspaceRig rig;
    auto& w = rig.workspace();
    ASSERT_TRUE (w.saveAs ("Alpha"));
    ASSERT_TRUE (w.saveAs ("Beta"));
    // Makes Alpha the current preset, so the menu about to open names it in its delete entry.
    ASSERT_TRUE (w.loadUser ("Alpha"));
    verdell::ui::PresetMenuHooks hooks;
    int refreshes = 0;
    hooks.refreshHeader = [&refreshes] { ++refreshes; };

    Owner owner;
    verdell::ui::showPresetMenu (owner, owner.anchor, nullptr, w, hooks);
    ASSERT_TRUE (pumpUntil ([] { return menuWindow() != nullptr; }, 3000));
    ASSERT_TRUE (w.loadUser ("Beta")); // changes under the open menu
    // From the bottom: "Show the presets folder", then "Delete "Alpha"".
    pressOnMenu ({ juce::KeyPress::upKey, juce::KeyPress::upKey, juce::KeyPress::returnKey });
    EXPECT_TRUE (pumpUntil ([&] { return refreshes == 1; }, 3000));
    EXPECT_FALSE (rig.presets().getChildFile ("Alpha.verdell").exists());
    EXPECT_TRUE (rig.presets().getChildFile ("Beta.verdell").existsAsFile());
    // moveToTrash is not replaced here, so the file ends up in the rig's own trash folder.
    EXPECT_TRUE (rig.trash().getChildFile ("files/Alpha.verdell").existsAsFile());
}

TEST (PresetMenuWindows, SaveAsDialogHandsOverTheNameOnSaveOnly)
{
    struct Case
    {
        const char* what;
        // The value the dialog's modal state ends with: 1 saves, 0 cancels.
        int result;
        bool ownerGone;
        std::vector<juce::String> saved;
    };
    const Case cases[] = {
        { "Save", 1, false, { "Night Tank" } },
        { "Cancel", 0, false, {} },
        { "Save after the owner closed", 1, true, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh owner for each case, because the last one destroys it.
        auto owner = std::make_unique<Owner>();
        std::vector<juce::String> saved;
        verdell::ui::showSaveAsDialog (*owner, "Amp Spring", [&saved] (const juce::String& name) { saved.push_back (name); });
        ASSERT_TRUE (pumpUntil ([] { return openAlert() != nullptr; }, 3000));
        auto* dialog = openAlert();
        EXPECT_EQ (dialog->getName(), "Save preset");
        juce::StringArray buttons;
        // Collected in child order, so the comparison checks the order of the buttons as well as
        // their texts.
        for (auto* child : dialog->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                buttons.add (button->getButtonText());
        EXPECT_EQ (buttons, juce::StringArray ({ "Save", "Cancel" }));
        ASSERT_NE (dialog->getTextEditor ("name"), nullptr);
        EXPECT_EQ (dialog->getTextEditorContents ("name"), "Amp Spring");
        // Differs from the opening name, so the saved "Night Tank" proves that the edited text is
        // handed over.
        dialog->getTextEditor ("name")->setText ("Night Tank");
        // The raw dialog pointer is used after this, so the case also relies on the dialog
        // outliving its owner.
        if (c.ownerGone)
            owner.reset();
        // Ends the dialog with the result directly instead of clicking a button. The callback
        // follows through the message loop, hence the pumping before the checks.
        dialog->exitModalState (c.result);
        pumpMessages (100);
        EXPECT_EQ (openAlert(), nullptr); // dismissed and deleted
        EXPECT_EQ (saved, c.saved);
    }
}

TEST (PresetMenuWindows, DialogHooksOpenTheBoxesOverTheOwner)
{
    auto owner = std::make_unique<Owner>();
    std::vector<juce::String> saved;
    int refreshes = 0;
    const auto hooks = verdell::ui::dialogHooks (*owner, [&saved] (const juce::String& name) { saved.push_back (name); },
                                                 [&refreshes] { ++refreshes; });
    hooks.showProblem ("Preset not loaded", "\"Lead\": cannot open the file");
    ASSERT_TRUE (pumpUntil ([] { return openAlert() != nullptr; }, 3000));
    EXPECT_EQ (openAlert()->getName(), "Preset not loaded");
    openAlert()->exitModalState (0);
    pumpMessages (100);

    hooks.openSaveAs ("");
    ASSERT_TRUE (pumpUntil ([] { return openAlert() != nullptr; }, 3000));
    EXPECT_EQ (openAlert()->getTextEditorContents ("name"), "");
    openAlert()->getTextEditor ("name")->setText ("Mine");
    openAlert()->exitModalState (1);
    pumpMessages (100);
    EXPECT_EQ (saved, std::vector<juce::String> ({ "Mine" }));
    hooks.refreshHeader();
    // Exactly 1, from the direct call above: neither the problem box nor the save-as dialog
    // refreshed the header.
    EXPECT_EQ (refreshes, 1);

    // With the owner gone the hooks open nothing.
    owner.reset();
    hooks.showProblem ("Preset not saved", "x");
    hooks.openSaveAs ("y");
    // Gives a box that opens late the time to appear before the check that there is none.
    pumpMessages (100);
    EXPECT_EQ (openAlert(), nullptr);
}
