/*
 * Turns preset menu ids and direct picks into workspace calls, then reports back through hooks.
 * presetMenuState takes a snapshot that showPresetMenu both builds the menu from and keeps for the
 * callback, so a later id is read against the same lists. applyPresetMenuChoice sends preset ids
 * on to applyPick and handles the fixed commands itself. Failures end in the showProblem hook with
 * the workspace's last error, and commands that ran end with a header refresh. dialogHooks
 * supplies hooks that open real boxes over a component.
 */
#include "verdell/ui/PresetMenuCommands.h"

namespace verdell::ui
{
namespace presetmenu = brisquel::appkit::presetmenu;

namespace
{
juce::String quoted (const juce::String& name)
{
    return "\"" + name + "\"";
}

// Tests the hook first because calling an empty std::function throws, and callers may leave hooks
// unset.
void problem (const PresetMenuHooks& hooks, const juce::String& title, const juce::String& message)
{
    if (hooks.showProblem)
        hooks.showProblem (title, message);
}

void refresh (const PresetMenuHooks& hooks)
{
    if (hooks.refreshHeader)
        hooks.refreshHeader();
}

// Call it straight after the failed load, since the reason comes from the workspace's last error.
void presetLoadFailed (const Workspace& workspace, const PresetMenuHooks& hooks, const juce::String& name)
{
    problem (hooks, "Preset not loaded", quoted (name) + ": " + workspace.lastError());
}

void deletePreset (Workspace& workspace, const PresetMenuHooks& hooks, const juce::String& name)
{
    // The delete entry is disabled unless it names a listed user preset.
    if (name.isEmpty() || workspace.deleteUser (name))
        return;
    auto message = quoted (name) + ": " + workspace.lastError();
    // The hint about the folder is added only while the file is still on disk, when there is
    // something left there for the user to remove by hand.
    if (Workspace::presetFile (name).existsAsFile())
        message << ". The file stays in the presets folder: Show the presets folder (this menu) opens it.";
    problem (hooks, "Preset not deleted", message);
}

void showFolder (const PresetMenuHooks& hooks)
{
    const auto folder = Workspace::presetsFolder();
    // Created first so that there is a folder to open even when none exists yet; an existing one
    // is left as it is.
    folder.createDirectory();
    if (hooks.revealFolder)
        hooks.revealFolder (folder);
    else
        folder.revealToUser();
}
} // namespace

presetmenu::State presetMenuState (const Workspace& workspace)
{
    presetmenu::State state;
    state.groups = factoryCategoryNames();
    // Pushed in index order, so entry i of the list describes factory preset i.
    for (int i = 0; i < factoryPresetCount(); ++i)
        state.factory.push_back ({ factoryPresetCategory (i), factoryPresetName (i) });
    state.user = Workspace::userPresetNames();

    const auto current = workspace.currentPreset();
    // A kind other than these three is shown as none, while the index, name and modified flag are
    // still copied as they stand.
    const bool known = current.kind == Workspace::defaultKind || current.kind == Workspace::factoryKind
                    || current.kind == Workspace::userKind;
    state.kind = known ? current.kind : presetmenu::none;
    state.index = current.index;
    state.name = current.name;
    state.modified = workspace.isModified();
    return state;
}

// Id 0 returns without touching anything, and an open control gesture gives only a refresh. Preset
// ids return through applyPick, so the refresh at the end serves just the fixed commands and runs
// once per choice.
void applyPresetMenuChoice (Workspace& workspace, int id, const presetmenu::State& shown, const PresetMenuHooks& hooks)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (id == 0)
        return; // dismissed

    // A knob being dragged owns the values until it lets go.
    if (workspace.isControlGestureOpen())
        return refresh (hooks);

    // A pick refreshes the header itself.
    if (id >= presetmenu::userBase)
        return applyPick (workspace, { presetmenu::userKind, id - presetmenu::userBase }, shown.user, hooks);
    // User ids have already returned above, so an id from factoryBase up is a factory pick here.
    // The distance from the base is the index: factoryBase + 3 loads factory index 3.
    if (id >= presetmenu::factoryBase)
        return applyPick (workspace, { presetmenu::factoryKind, id - presetmenu::factoryBase }, shown.user, hooks);

    switch (id)
    {
        case presetmenu::loadDefaultId: workspace.loadDefault(); break;
        case presetmenu::saveAsId:
            if (hooks.openSaveAs)
            {
                // The default preset offers an empty name field; otherwise the field starts with
                // the current preset's name.
                const auto current = workspace.currentPreset();
                hooks.openSaveAs (current.kind == Workspace::defaultKind ? juce::String() : current.name);
            }
            break;
        case presetmenu::deleteId: deletePreset (workspace, hooks, presetmenu::deleteTarget (shown)); break;
        case presetmenu::showFolderId: showFolder (hooks); break;
        case presetmenu::revertId:
        {
            // Copied before the reload, so a failure message names the preset that was asked for,
            // whatever the reload does to the current one.
            const auto name = workspace.currentPreset().name;
            if (! workspace.reloadCurrent())
                presetLoadFailed (workspace, hooks, name);
            break;
        }
        default: break;
    }
    refresh (hooks);
}

void applyPick (Workspace& workspace, const presetmenu::Pick& pick, const juce::StringArray& userNames,
                const PresetMenuHooks& hooks)
{
    JUCE_ASSERT_MESSAGE_THREAD
    switch (pick.kind)
    {
        case presetmenu::defaultKind: workspace.loadDefault(); break;
        case presetmenu::factoryKind: workspace.loadFactory (pick.index); break;
        case presetmenu::userKind:
            // The list may have changed under an open menu: a stale index loads nothing.
            if (pick.index >= 0 && pick.index < userNames.size())
            {
                const auto& name = userNames[pick.index];
                if (! workspace.loadUser (name))
                    presetLoadFailed (workspace, hooks, name);
            }
            break;
        default: break;
    }
    // Also runs after a failed load or a stale index, so the header is handed the state the
    // workspace really has.
    refresh (hooks);
}

void showPresetMenu (juce::Component& owner, juce::Component& anchor, juce::LookAndFeel* look, Workspace& workspace,
                     PresetMenuHooks hooks)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto state = presetMenuState (workspace);
    // Built before the state is moved into the callback, which needs the same user names to turn
    // the id back into a preset.
    auto menu = presetmenu::toPopupMenu (presetmenu::build (state), look);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&anchor),
                        [safe = juce::Component::SafePointer<juce::Component> (&owner), &workspace,
                         state = std::move (state), hooks = std::move (hooks)] (int id) {
                            // The workspace belongs to the processor, which outlives the owner.
                            if (safe != nullptr)
                                applyPresetMenuChoice (workspace, id, state, hooks);
                        });
}

void showSaveAsDialog (juce::Component& owner, const juce::String& initialName,
                       std::function<void (const juce::String& name)> onSave)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* window = new juce::AlertWindow ("Save preset", "A name for the preset:", juce::MessageBoxIconType::NoIcon, &owner);
    window->addTextEditor ("name", initialName, {}, false);
    // The numbers are the results the modal callback receives: the Return key gives 1, and Escape
    // gives 0 like Cancel.
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The modal manager owns the window and deletes it after this callback.
    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
    // The dialog is open while the message loop runs on, so the owner can be deleted before the
    // answer comes; the pointer then reads null and the name is dropped.
    juce::Component::SafePointer<juce::Component> safeOwner (&owner);
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create ([safeWindow, safeOwner, onSave = std::move (onSave)] (int result) {
                                 // The text has to be read inside this callback, while the window
                                 // that holds the field still exists.
                                 if (result == 1 && safeOwner != nullptr && safeWindow != nullptr && onSave)
                                     onSave (safeWindow->getTextEditorContents ("name"));
                             }),
                             true);
}

PresetMenuHooks dialogHooks (juce::Component& owner, std::function<void (const juce::String& name)> saveAs,
                             std::function<void()> refreshHeader)
{
    // revealFolder stays empty here, so showFolder falls back to revealing the folder through
    // JUCE.
    PresetMenuHooks hooks;
    // The hooks can be copied and kept longer than the owner; with the owner gone, both box hooks
    // do nothing.
    juce::Component::SafePointer<juce::Component> safe (&owner);
    hooks.showProblem = [safe] (const juce::String& title, const juce::String& message) {
        if (safe != nullptr)
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, {}, safe.getComponent());
    };
    hooks.openSaveAs = [safe, saveAs = std::move (saveAs)] (const juce::String& initialName) {
        if (safe != nullptr)
            showSaveAsDialog (*safe, initialName, saveAs);
    };
    hooks.refreshHeader = std::move (refreshHeader);
    return hooks;
}
} // namespace verdell::ui
