// The editor's commands: the preset menu and the save-as dialog, the problem boxes, the
// compare registers, the loop player's menu and Play, the keyboard and full screen. Every
// menu and box is asynchronous, and its callback does nothing once the editor is gone.

#include "verdell/VerdellEditor.h"

#include "appkit/support/ThreadRules.h"
#include "verdell/ui/PresetMenuCommands.h"

namespace verdell
{
namespace
{
// Wraps a preset name in double quotes for the message boxes, so that its spaces and its end stay
// visible inside the sentence.
juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

// The loop menu's item ids start here, so file i has id 100 + i; this keeps them clear of 0, which
// JUCE reports when a menu is dismissed.
constexpr int loopBase = 100;
} // namespace

//==============================================================================
void VerdellEditor::showPresetMenuAt (juce::Component& anchor)
{
    // The save hook passes an empty `confirmed`, so a name chosen here still goes through the
    // replace question in `saveAs`.
    ui::showPresetMenu (*this, anchor, &header.menuLook(), processor.getWorkspace(),
                        ui::dialogHooks (*this, [this] (const juce::String& name) { saveAs (name, {}); },
                                         [this] { refreshHeader(); }));
}

void VerdellEditor::savePresetAs()
{
    const auto current = processor.getWorkspace().currentPreset();
    // The dialog is prefilled with the current preset's name, except for the default preset, which
    // offers an empty field.
    ui::showSaveAsDialog (*this, current.kind == Workspace::defaultKind ? juce::String() : current.name,
                          [this] (const juce::String& name) { saveAs (name, {}); });
}

void VerdellEditor::saveAs (const juce::String& name, const juce::String& confirmed)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    auto& workspace = processor.getWorkspace();
    // Empty when no preset has this name; otherwise the stored name that a save would replace.
    const auto existing = Workspace::existingPresetName (name);
    const auto current = workspace.currentPreset();
    // Saving over the user preset that is loaded right now counts as a plain save and asks
    // nothing. The kind has to match too, so a preset of another kind with the same name does not
    // qualify.
    const bool overwritesLoaded = current.kind == Workspace::userKind && current.name == existing;
    // With user preset "Deep" loaded, saving "Deep" writes at once, while saving "Wide" when
    // "Wide" exists falls through to the question. An empty `confirmed` can never pass for
    // agreement, because an empty `existing` has already been accepted by the first test.
    if (existing.isEmpty() || existing == confirmed || overwritesLoaded)
    {
        if (! workspace.saveAs (name))
            showProblem ("Preset not saved", quoted (name.trim()) + ": " + workspace.lastError());
        // Runs after a failed save too, so the header shows the workspace's actual state either
        // way.
        refreshHeader();
        return;
    }

    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::QuestionIcon)
                             .withTitle ("Save preset")
                             .withMessage ("A preset named " + quoted (existing) + " exists. Replace it?")
                             .withButton ("Replace")
                             .withButton ("Cancel")
                             .withAssociatedComponent (this);
    // Replace answers 1 and Cancel 0. The agreed name is handed back as `confirmed` and the
    // existing name is looked up again on the second pass, so the agreement holds only for the
    // preset named in the question.
    juce::AlertWindow::showAsync (options, [safe = juce::Component::SafePointer<VerdellEditor> (this), name,
                                            existing] (int result) {
        if (result == 1 && safe != nullptr)
            safe->saveAs (name, existing);
    });
}

void VerdellEditor::showProblem (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, {}, this);
}

void VerdellEditor::presetLoadFailed (const juce::String& name)
{
    showProblem ("Preset not loaded", quoted (name) + ": " + processor.getWorkspace().lastError());
}

//==============================================================================
void VerdellEditor::applyRegisterCommand (const std::function<void()>& command)
{
    // A control being dragged owns the values until it lets go: the command waits for
    // nothing and is dropped, but the header still shows the truth.
    auto& workspace = processor.getWorkspace();
    // The order matters: the open gesture is ended first, and only a control gesture that is still
    // open after that blocks the command.
    workspace.endGesture();
    if (! workspace.isControlGestureOpen())
        command();
    refreshHeader();
}

juce::PopupMenu VerdellEditor::registerMenu (int index) const
{
    // `menuLook()` is reached through a non-const header, hence the cast in this const method; the
    // menu only borrows the look.
    juce::PopupMenu menu;
    menu.setLookAndFeel (&const_cast<VerdellEditor*> (this)->header.menuLook());
    // Registers count from 0 and show as letters: index 0 is A, index 2 is C.
    menu.addSectionHeader ("Register " + juce::String::charToString ((juce::juce_wchar) ('A' + index)));
    const int count = processor.getWorkspace().history.registerCount();
    // Each id is the target register plus one, since 0 means dismissed. With three registers, the
    // menu of B (index 1) holds ids 1 and 3, for A and C.
    for (int j = 0; j < count; ++j)
        if (j != index)
            menu.addItem (j + 1, "Copy to " + juce::String::charToString ((juce::juce_wchar) ('A' + j)), true, false);
    return menu;
}

void VerdellEditor::showRegisterMenu (int index)
{
    auto& cell = header.compareCell();
    juce::Component* target = &cell;
    // An index without a button anchors the menu at the whole compare cell instead of reaching
    // past the buttons.
    if (index >= 0 && index < cell.registerCount())
        target = &cell.registerButton (index);
    registerMenu (index).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target),
                                        [safe = juce::Component::SafePointer<VerdellEditor> (this), index] (int id) {
                                            if (safe != nullptr)
                                                safe->registerMenuChosen (index, id);
                                        });
}

void VerdellEditor::registerMenuChosen (int index, int id)
{
    if (id == 0)
        return;
    auto& history = processor.getWorkspace().history;
    // Takes the one off again to get the target register. Capturing `history` by reference is fine
    // because the command runs, or is dropped, before this call returns.
    applyRegisterCommand ([&history, index, id] { history.copyRegister (index, id - 1); });
}

//==============================================================================
juce::PopupMenu VerdellEditor::loopMenu() const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&const_cast<VerdellEditor*> (this)->header.menuLook());
    menu.addSectionHeader ("A loop in place of the input");
    const auto loaded = processor.getLoopPlayer().getName();
    const auto& files = processor.getLoopFiles();
    for (int i = 0; i < files.size(); ++i)
    {
        // The tick compares this name with the player's, so it depends on the player naming a loop
        // by its file name without the extension.
        const auto name = juce::File (files[i]).getFileNameWithoutExtension();
        menu.addItem (loopBase + i, name, true, name == loaded);
    }
    return menu;
}

void VerdellEditor::showLoopMenu()
{
    loopMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&loopButton),
                              [safe = juce::Component::SafePointer<VerdellEditor> (this)] (int id) {
                                  if (safe != nullptr)
                                      safe->loopMenuChosen (id);
                              });
}

void VerdellEditor::loopMenuChosen (int id)
{
    const auto& files = processor.getLoopFiles();
    // A dismissed menu (0) fails the lower bound. With three files, ids 100 to 102 pass, so the
    // index below stays within the list.
    if (id < loopBase || id >= loopBase + files.size())
        return;
    auto& loop = processor.getLoopPlayer();
    // A file that does not load leaves the previous loop and its name in place.
    loop.load (files[id - loopBase]);
    // The name is empty only while no loop is loaded; the button then keeps the text it has.
    if (const auto name = loop.getName(); name.isNotEmpty())
        loopButton.setButtonText (name);
}

void VerdellEditor::togglePlay()
{
    auto& loop = processor.getLoopPlayer();
    if (loop.isPlaying())
    {
        // Stopping also rewinds, so the next Play does not resume from the middle of the loop.
        loop.setPlaying (false);
        loop.rewind();
    }
    else
    {
        // Play without a chosen loop takes the first file in the list. If the list is empty or the
        // load leaves no name, nothing starts and the button stays at "Play".
        if (loop.getName().isEmpty() && ! processor.getLoopFiles().isEmpty())
            loop.load (processor.getLoopFiles()[0]);
        if (loop.getName().isNotEmpty())
            loop.setPlaying (true);
    }
    if (const auto name = loop.getName(); name.isNotEmpty())
        loopButton.setButtonText (name);
    setPlayButtonState();
}

void VerdellEditor::setPlayButtonState()
{
    // Reads the player's own state instead of assuming that the toggle worked;
    // `dontSendNotification` keeps this update from notifying the button's listeners.
    const bool playing = processor.getLoopPlayer().isPlaying();
    playButton.setButtonText (playing ? "Stop" : "Play");
    playButton.setToggleState (playing, juce::dontSendNotification);
}

//==============================================================================
bool VerdellEditor::keyPressed (const juce::KeyPress& key)
{
    // Escape is consumed only in full screen; otherwise the key stays available to whatever
    // handles it next.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && isFullScreen())
    {
        setFullScreen (false);
        return true;
    }
    const auto mods = key.getModifiers();
    if (mods.isCtrlDown() && (key.getKeyCode() == 'Z' || key.getKeyCode() == 'z'))
    {
        auto& history = processor.getWorkspace().history;
        const bool redo = mods.isShiftDown();
        // Ctrl+Z undoes and Ctrl+Shift+Z redoes. Both results are cast to void, and the key counts
        // as handled even when the command is dropped or there is nothing to undo.
        applyRegisterCommand ([&history, redo] { redo ? (void) history.redo() : (void) history.undo(); });
        return true;
    }
    auto& cell = header.compareCell();
    // Key 1 selects register 0, key 2 register 1, and so on. The comparison includes modifiers, so
    // a digit pressed with Ctrl or Alt does not select.
    for (int i = 0; i < cell.registerCount(); ++i)
        if (key == juce::KeyPress ('1' + i))
        {
            if (cell.onSelect)
                cell.onSelect (i);
            return true;
        }
    return false;
}

bool VerdellEditor::isFullScreen() const
{
    if (! standalone)
        return false;
    // Null while the editor is not inside a window, which counts as not full screen.
    auto* window = findParentComponentOfClass<juce::ResizableWindow>();
    return window != nullptr && window->isFullScreen();
}

void VerdellEditor::setFullScreen (bool on)
{
    if (! standalone)
        return;
    if (auto* window = findParentComponentOfClass<juce::ResizableWindow>())
        if (window->isFullScreen() != on)
            window->setFullScreen (on);
    // Lays out at once instead of waiting for the next periodic update.
    updateFullScreenLayout();
}
} // namespace verdell
