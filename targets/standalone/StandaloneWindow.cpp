/*
 * Shows the processor's editor under a bar with one button, and runs the menu, dialog and file
 * choosers behind it. Sizes flow both ways: an editor that resizes itself resizes the content, and
 * a resized content lays the editor out again. Menus and choosers return at once and finish in
 * callbacks, which go through the holder to save or load a state. The holder has to outlive the
 * window, since the content refers to it until its destructor ends.
 */
#include "targets/standalone/StandaloneWindow.h"

#include "appkit/support/ThreadRules.h"

namespace verdell::standalone
{
namespace
{
// Ids start at 1 because a menu closed without a choice reports 0, which `showOptions` ignores.
enum OptionIds
{
    audioSettingsId = 1,
    saveStateId,
    loadStateId
};

const juce::Colour barColour { 0xff1a1a22 };
constexpr int buttonWidth = 80;
} // namespace

StandaloneContent::StandaloneContent (StandaloneHolder& owner) : holder (owner)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    options.onClick = [this] { showOptions(); };
    addAndMakeVisible (options);

    auto& processor = holder.processor();
    if (processor.hasEditor())
        editorComponent.reset (processor.createEditorIfNeeded());
    if (editorComponent != nullptr)
    {
        addAndMakeVisible (*editorComponent);
        // An editor of 600 by 300 gives a content of 600 by 328, the extra 28 being the bar.
        setSize (editorComponent->getWidth(), editorComponent->getHeight() + barHeight);
    }
    else
    {
        setSize (400, barHeight);
    }
}

StandaloneContent::~StandaloneContent()
{
    // The processor keeps a pointer to its active editor and has to be told before that editor is
    // deleted.
    if (editorComponent != nullptr)
        holder.processor().editorBeingDeleted (editorComponent.get());
    editorComponent.reset();
}

void StandaloneContent::paint (juce::Graphics& g)
{
    g.fillAll (barColour);
}

void StandaloneContent::resized()
{
    auto area = getLocalBounds();
    auto bar = area.removeFromTop (barHeight);
    // The 80 by 28 strip shrinks by 4 at each side and 3 at top and bottom, which leaves a button
    // of 72 by 22.
    options.setBounds (bar.removeFromLeft (buttonWidth).reduced (4, 3));
    if (editorComponent != nullptr)
        editorComponent->setBounds (area);
}

void StandaloneContent::childBoundsChanged (juce::Component* child)
{
    // This doesn't loop: `resized` gives the editor the size it already has, and JUCE reports no
    // change for equal bounds.
    if (child == editorComponent.get() && editorComponent != nullptr)
        setSize (editorComponent->getWidth(), editorComponent->getHeight() + barHeight);
}

juce::PopupMenu StandaloneContent::optionsMenu()
{
    juce::PopupMenu menu;
    // The labels hold bytes outside ASCII, which a `juce::String` made from a plain literal
    // doesn't accept.
    menu.addItem (audioSettingsId, juce::String::fromUTF8 ("Audio/MIDI Settings\xe2\x80\xa6"));
    menu.addSeparator();
    menu.addItem (saveStateId, juce::String::fromUTF8 ("Save current state\xe2\x80\xa6"));
    menu.addItem (loadStateId, juce::String::fromUTF8 ("Load a saved state\xe2\x80\xa6"));
    return menu;
}

void StandaloneContent::showOptions()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    auto menu = optionsMenu();
    juce::Component::SafePointer<StandaloneContent> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&options), [self] (int id) {
        // The content may be deleted while the menu is open; the safe pointer then reads null.
        if (self == nullptr)
            return;
        if (id == audioSettingsId)
            self->showAudioSettings();
        else if (id == saveStateId)
            self->chooseStateFile (true);
        else if (id == loadStateId)
            self->chooseStateFile (false);
    });
}

void StandaloneContent::showAudioSettings()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    constexpr int mostInputs = 64;
    constexpr int outputs = 2;
    auto selector = std::make_unique<juce::AudioDeviceSelectorComponent> (holder.deviceManager(), 0, mostInputs, 0, outputs,
                                                                          false, false, true, false);
    selector->setSize (500, 450);

    juce::DialogWindow::LaunchOptions dialog;
    // Ownership passes to the dialog, which deletes the selector when it goes.
    dialog.content.setOwned (selector.release());
    dialog.dialogTitle = "Audio/MIDI Settings";
    dialog.dialogBackgroundColour = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    dialog.escapeKeyTriggersCloseButton = true;
    dialog.useNativeTitleBar = true;
    dialog.resizable = false;
    dialog.launchAsync();
}

void StandaloneContent::chooseStateFile (bool save)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // Kept as a member because the chooser has to live until its callback has run; a local one
    // would be destroyed on return.
    chooser = std::make_unique<juce::FileChooser> (save ? "Save current state" : "Load a saved state", folder, "*");
    const int chooserFlags = save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                 | juce::FileBrowserComponent::warnAboutOverwriting
                           : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    juce::Component::SafePointer<StandaloneContent> self (this);
    chooser->launchAsync (chooserFlags, [self, save] (const juce::FileChooser& fc) {
        if (self == nullptr)
            return;
        const auto file = fc.getResult();
        // Cancelling gives an empty file, which is no error and shows no message.
        if (file == juce::File())
            return;
        const auto result = save ? self->holder.saveStateTo (file) : self->holder.loadStateFrom (file);
        if (result.failed())
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                                    save ? "Could not save the state" : "Could not load the state",
                                                    result.getErrorMessage());
    });
}

//==============================================================================
StandaloneWindow::StandaloneWindow (const juce::String& title, StandaloneHolder& holder)
    : juce::DocumentWindow (title, barColour, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    setUsingNativeTitleBar (true);
    auto content = std::make_unique<StandaloneContent> (holder);
    // Read before `release` below empties the pointer; a window without an editor has a fixed
    // size.
    const bool resizable = content->editor() != nullptr && content->editor()->isResizable();
    setContentOwned (content.release(), true);
    setResizable (resizable, false);
    // The content has already set the window's size, so this only moves it to the centre before it
    // is shown.
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

StandaloneWindow::~StandaloneWindow()
{
    clearContentComponent();
}

void StandaloneWindow::closeButtonPressed()
{
    // Only asks the application to quit; the window is deleted later, in the application's
    // `shutdown`.
    juce::JUCEApplicationBase::quit();
}
} // namespace verdell::standalone
