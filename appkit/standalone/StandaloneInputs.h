#pragma once
// The standalone application's input picker: per audio interface, which of its inputs play
// into the effect (one on both sides, two summed, or a left/right pair), remembered in the
// standalone holder's settings file under "inputOf " + the interface's input-device name,
// with a grid of the inputs and their meters in a popup menu. The plug-in formats have no
// holder and so never make one.

#include "appkit/standalone/InputChoice.h"
#include "appkit/standalone/InputList.h"
#include "appkit/standalone/InputMixer.h"

#include <array>
#include <memory>

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace brisquel::appkit::standalone_inputs_held
{
/** The hook a standalone holder calls on the audio path. Both calls come with the device
    manager's audio callback lock held. */
class InputPicker
{
public:
    virtual ~InputPicker() = default;
    /** An audio device is about to start. */
    virtual void deviceAboutToStart (juce::AudioIODevice* device) = 0;
    /** Fills the processor's input channels for one block from the device's inputs. */
    virtual void pickInputs (const float* const* deviceInputs, int numDeviceInputs, float* const* pickedChannels,
                             int numPickedChannels, int numSamples) = 0;
};

/** What the picker needs of the standalone holder. The holder makes itself the process's
    current host while it exists, and owns the picker it is handed. */
class PickerHost
{
public:
    virtual ~PickerHost() = default;

    /** The holder's device manager. */
    [[nodiscard]] virtual juce::AudioDeviceManager& deviceManager() = 0;
    /** The holder's settings file, or null. */
    [[nodiscard]] virtual juce::PropertiesFile* settings() = 0;
    /** Whether the holder has a processor. */
    [[nodiscard]] virtual bool hasProcessor() const = 0;
    /** Sets or clears (null) the registered hook; the caller holds the audio callback lock. */
    virtual void setInputPicker (InputPicker* picker) = 0;
    /** Writes the device manager's state to the settings file. */
    virtual void saveDeviceState() = 0;
    /** Takes ownership of the process's picker; the holder deletes it before its devices. */
    virtual void adoptInputPicker (std::unique_ptr<InputPicker> picker) = 0;

    /** The holder of this process, or null (a plug-in). */
    [[nodiscard]] static PickerHost* current() noexcept;

protected:
    /** A holder names itself (or null when it goes) as the process's host. */
    static void setCurrent (PickerHost* host) noexcept;
};

/** The picker and its configuration. */
struct StandaloneInputs
{
    /** What the product hands the picker. */
    struct Config
    {
        InputListStyle style;                ///< the input list's look
        bool switchOnAllAtFirstSight = true; ///< switch on every input of an interface first seen
    };

    class Picker;

    /** Creates the process's picker with the current holder if there is none yet, and
        returns it; null without a holder (in a plug-in). */
    static Picker* ensurePicker (const Config& config);

    /** The section title of the picker's items in a menu. */
    static constexpr const char* sectionTitle = "Input (kept for each interface on this machine)";
    /** The one disabled line of the input menu when no interface shows an input. */
    static constexpr const char* noInterfaceHint = "No audio interface is open: choose one in Options, Audio/MIDI Settings";

    /** The input menu in `look` (may be null): the section and the picker's items when the
        picker exists and its interface shows an input, else only the disabled hint. */
    [[nodiscard]] static juce::PopupMenu inputMenu (juce::LookAndFeel* look);
};

/** The message half of the picker and its hook; one per process, owned by the holder. */
class StandaloneInputs::Picker final : public InputPicker,
                                       private juce::Timer
{
public:
    /** Registers itself with `host` as its hook, after a first refresh and a start with
        the device already open. */
    Picker (PickerHost& host, Config config);
    /** Unregisters itself under the audio callback lock. */
    ~Picker() override;

    /** The process's picker, or null. */
    [[nodiscard]] static Picker* current() noexcept;

    void deviceAboutToStart (juce::AudioIODevice* device) override;
    void pickInputs (const float* const* deviceInputs, int numDeviceInputs, float* const* pickedChannels,
                     int numPickedChannels, int numSamples) override;

    /** Adds the input list (id `listItemId`, which keeps the menu open when clicked) and
        the two hint lines, disabled. */
    void addTo (juce::PopupMenu& menu);
    /** A click on input `input`'s cell. */
    void select (int input, bool shift, bool alt);
    /** Reads the open device, loads a new interface's stored choice and publishes the
        choice checked against the active inputs. */
    void refresh();

    /** The choice the audio plays: the user's choice checked against the active inputs. */
    [[nodiscard]] Choice playing() const noexcept { return published; }
    /** The user's choice for the current interface, as stored. */
    [[nodiscard]] Choice stored() const noexcept { return choice; }
    /** Inputs shown: the open device's input count up to 64; 0 without a device or processor. */
    [[nodiscard]] int channelsShown() const noexcept { return shown; }
    /** The open device's active inputs. */
    [[nodiscard]] std::uint64_t activeInputs() const noexcept { return activeMask; }
    /** The interface the choice belongs to. */
    [[nodiscard]] const juce::String& interfaceName() const noexcept { return deviceName; }
    /** An input's meter value. */
    [[nodiscard]] float level (int input) const noexcept;
    /** The settings key of an interface's choice. */
    [[nodiscard]] static juce::String keyFor (const juce::String& inputDeviceName) { return "inputOf " + inputDeviceName; }

    /** Menu ids of the list and the two hint lines. */
    static constexpr int listItemId = 0x7f000000;
    static constexpr int sumHintId = 0x7f000001;
    static constexpr int pairHintId = 0x7f000002;

    /** The list's callbacks: chosen inputs, their labels, levels and clicks. */
    [[nodiscard]] bool isSelected (int input) const noexcept;
    [[nodiscard]] juce::String label (int input) const;

private:
    void timerCallback() override;
    void switchOn (std::uint64_t mask);
    void readDevice (juce::AudioIODevice& device);
    [[nodiscard]] juce::String readStored() const;
    void writeStored (const juce::String& text);

    PickerHost& host;
    Config config;
    InputMixer mixer;

    std::array<float, maxInputs> levels {};
    int shown = 0;
    std::uint64_t activeMask = 0;
    juce::String deviceName;
    bool deviceKnown = false;
    Choice choice {};
    Choice published {};

    JUCE_DECLARE_WEAK_REFERENCEABLE (Picker)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Picker)
};
} // namespace brisquel::appkit::standalone_inputs_held
