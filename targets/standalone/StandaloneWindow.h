#pragma once
// The standalone application's window: an "Options" bar above the processor's editor.

#include "targets/standalone/StandaloneHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace verdell::standalone
{
/** The bar with the "Options" button and the editor under it; its size follows the editor. */
class StandaloneContent final : public juce::Component
{
public:
    /** Takes the holder's processor's editor. */
    explicit StandaloneContent (StandaloneHolder& holder);
    ~StandaloneContent() override;

    /** Height of the options bar. */
    static constexpr int barHeight = 28;

    /** The options menu: audio and MIDI settings, saving and loading the state. */
    [[nodiscard]] static juce::PopupMenu optionsMenu();
    /** Opens the options menu (as a click on the button does). */
    void showOptions();
    /** Opens the audio and MIDI settings in a dialog of their own. */
    void showAudioSettings();

    /** The editor, or null when the processor has none. */
    [[nodiscard]] juce::AudioProcessorEditor* editor() const noexcept { return editorComponent.get(); }
    /** The options button. */
    [[nodiscard]] juce::TextButton& optionsButton() noexcept { return options; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

private:
    void chooseStateFile (bool save);

    StandaloneHolder& holder;
    juce::TextButton options { "Options" };
    std::unique_ptr<juce::AudioProcessorEditor> editorComponent;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneContent)
};

/** The application's main window; closing it quits the application. */
class StandaloneWindow final : public juce::DocumentWindow
{
public:
    /** A visible window titled `title` holding the holder's editor. */
    StandaloneWindow (const juce::String& title, StandaloneHolder& holder);
    ~StandaloneWindow() override;

    /** The window's content. */
    [[nodiscard]] StandaloneContent& content() noexcept { return *static_cast<StandaloneContent*> (getContentComponent()); }

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneWindow)
};
} // namespace verdell::standalone
