#pragma once

#include "appkit/chrome/PresetMenu.h"
#include "verdell/Workspace.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What the preset menu's choices and the preset slot's arrows do to the workspace. The
// editor opens the menu and owns the boxes; these functions decide and act, and reach the
// boxes through hooks so that they run without a window. Message thread only.
namespace verdell::ui
{
/** The boxes and refresh the commands reach. Any hook may be empty. */
struct PresetMenuHooks
{
    /** Shows a problem: a warning box with a title and a message. */
    std::function<void (const juce::String& title, const juce::String& message)> showProblem;
    /** Opens the save-as dialog with `initialName` in its name field. */
    std::function<void (const juce::String& initialName)> openSaveAs;
    /** Shows the presets folder in the system's file browser; empty: the framework's reveal. */
    std::function<void (const juce::File& folder)> revealFolder;
    /** Hands the header the workspace's new state. */
    std::function<void()> refreshHeader;
};

/** The preset state the header and the preset menu show, from the workspace and the
    factory presets. */
[[nodiscard]] brisquel::appkit::presetmenu::State presetMenuState (const Workspace& workspace);

/** Runs preset menu choice `id` against the workspace. `shown` is the state the menu was
    built from: user picks index its user names, and delete acts on the preset its delete
    entry named, whatever is current when the choice arrives. A choice that arrives while a
    control gesture is open is dropped. */
void applyPresetMenuChoice (Workspace& workspace, int id, const brisquel::appkit::presetmenu::State& shown,
                            const PresetMenuHooks& hooks);

/** Loads the picked preset; a user pick indexes `userNames` and only refreshes when the index
    is no longer in it. */
void applyPick (Workspace& workspace, const brisquel::appkit::presetmenu::Pick& pick, const juce::StringArray& userNames,
                const PresetMenuHooks& hooks);

/** Opens the preset menu at `anchor` with `look`, without waiting; the choice is applied to
    `workspace` with the state the menu was built from, unless `owner` is gone by then. */
void showPresetMenu (juce::Component& owner, juce::Component& anchor, juce::LookAndFeel* look, Workspace& workspace,
                     PresetMenuHooks hooks);

/** Opens the save-as dialog over `owner`, without waiting: "Save preset" with a name field
    holding `initialName`; Save hands the field's text to `onSave` when `owner` still exists. */
void showSaveAsDialog (juce::Component& owner, const juce::String& initialName,
                       std::function<void (const juce::String& name)> onSave);

/** Hooks whose boxes open over `owner`: a warning box for problems and the save-as dialog,
    whose name goes to `saveAs`; `refreshHeader` runs after every command. */
[[nodiscard]] PresetMenuHooks dialogHooks (juce::Component& owner, std::function<void (const juce::String& name)> saveAs,
                                           std::function<void()> refreshHeader);
} // namespace verdell::ui
