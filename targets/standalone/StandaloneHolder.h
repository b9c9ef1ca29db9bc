#pragma once
// The standalone application's holder: the processor, the audio device manager and the
// player between them, the settings file that keeps the device state and the input
// choices, and the input picker's hook on the audio path.

#include "appkit/standalone/StandaloneInputs.h"

#include <functional>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

namespace verdell::standalone
{
class StandaloneHolder final : public brisquel::appkit::standalone_inputs_held::PickerHost,
                               private juce::AudioIODeviceCallback,
                               private juce::ChangeListener
{
public:
    /** What the application (or a test) hands the holder. */
    struct Options
    {
        /** The properties file; `defaultSettingsFile()` when empty. */
        juce::File settingsFile;
        /** Makes the processor; the deliverable's factory when empty. */
        std::function<std::unique_ptr<juce::AudioProcessor>()> makeProcessor;
        /** Adds device types before the manager opens a device; the platform's own when empty. */
        std::function<void (juce::AudioDeviceManager&)> addDeviceTypes;
    };

    /** Creates the processor as a standalone one (non-main buses off, 44100 Hz and 512
        samples until a device opens) and restores its last state; no device opens yet. */
    explicit StandaloneHolder (Options options);
    /** Saves the device and processor state, deletes the input picker, then stops audio. */
    ~StandaloneHolder() override;

    /** The settings file in the product's settings folder. */
    [[nodiscard]] static juce::File defaultSettingsFile();

    /** Opens the device the settings file names, or the default one; false with the
        manager's error text when none opened (the application still runs without one).
        Once only: a second call reports whether a device is open. */
    bool startAudio();
    /** The last error text of `startAudio`. */
    [[nodiscard]] const juce::String& lastError() const noexcept { return error; }

    /** The processor. */
    [[nodiscard]] juce::AudioProcessor& processor() noexcept { return *plugin; }

    /** Writes the processor's state to a file. */
    [[nodiscard]] juce::Result saveStateTo (const juce::File& file);
    /** Reads the processor's state from a file; the current state stays on failure. */
    [[nodiscard]] juce::Result loadStateFrom (const juce::File& file);

    /** The device state as the settings file keeps it: the manager's chosen setup, or the
        open device's setup when nothing was chosen; null with no device. */
    [[nodiscard]] std::unique_ptr<juce::XmlElement> deviceState() const;

    /** The picker the holder owns, or null. */
    [[nodiscard]] brisquel::appkit::standalone_inputs_held::InputPicker* ownedPicker() const noexcept { return picker.get(); }

    // PickerHost
    juce::AudioDeviceManager& deviceManager() override { return devices; }
    juce::PropertiesFile* settings() override { return settingsFile.get(); }
    bool hasProcessor() const override { return plugin != nullptr; }
    void setInputPicker (brisquel::appkit::standalone_inputs_held::InputPicker* hook) override { inputPicker = hook; }
    void saveDeviceState() override;
    void adoptInputPicker (std::unique_ptr<brisquel::appkit::standalone_inputs_held::InputPicker> owned) override;

    /** Settings keys of the device and processor state. */
    static constexpr const char* deviceStateKey = "audioSetup";
    static constexpr const char* processorStateKey = "processorState";

private:
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String& message) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void saveProcessorState();
    void restoreProcessorState();

    std::unique_ptr<juce::PropertiesFile> settingsFile;
    std::unique_ptr<juce::AudioProcessor> plugin;
    juce::AudioProcessor::BusesLayout savedLayout;
    juce::AudioDeviceManager devices;
    juce::AudioProcessorPlayer player;
    juce::AudioBuffer<float> pickedBuffer;
    brisquel::appkit::standalone_inputs_held::InputPicker* inputPicker = nullptr;
    std::unique_ptr<brisquel::appkit::standalone_inputs_held::InputPicker> picker;
    bool audioStarted = false;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneHolder)
};
} // namespace verdell::standalone
