/*
 * Joins the menu, the settings file and the device to the mixer. On the message thread, a 30 Hz
 * timer and each accepted click end in `refresh`, which loads the stored choice when the interface
 * name changes, checks it against the active inputs and publishes the result to the mixer.
 * `choice` is what the user wants and `published` what can play now; keeping them apart lets a
 * choice survive while its input is inactive. The audio path enters through the two hook calls and
 * touches only the mixer.
 */
#include "appkit/standalone/StandaloneInputs.h"

#include "appkit/support/ThreadRules.h"

#include <algorithm>

namespace brisquel::appkit::standalone_inputs_held
{
namespace
{
constexpr int meterHz = 30;
constexpr float meterDecay = 0.85f;

std::atomic<PickerHost*> currentHost { nullptr };
std::atomic<StandaloneInputs::Picker*> currentPicker { nullptr };

std::uint64_t lowBits (const juce::BigInteger& bits)
{
    std::uint64_t mask = 0;
    for (int i = 0; i < maxInputs; ++i)
        if (bits[i])
            mask |= std::uint64_t { 1 } << i;
    return mask;
}

std::uint64_t firstInputs (int count)
{
    // A 64-bit shift by 64 is undefined, so the full count is handled apart. A count of 3 gives
    // binary 111.
    return count >= maxInputs ? ~std::uint64_t { 0 } : (std::uint64_t { 1 } << count) - 1;
}

/** The input list as a menu item that stays open when clicked, placed at its top-left. */
class ListItem final : public juce::PopupMenu::CustomComponent
{
public:
    explicit ListItem (std::unique_ptr<InputList> inputList)
        : juce::PopupMenu::CustomComponent (false), list (std::move (inputList))
    {
        addAndMakeVisible (*list);
    }

    void getIdealSize (int& idealWidth, int& idealHeight) override
    {
        idealWidth = list->getWidth();
        idealHeight = list->getHeight();
    }

    void resized() override { list->setTopLeftPosition (0, 0); }

private:
    std::unique_ptr<InputList> list;
};
} // namespace

PickerHost* PickerHost::current() noexcept { return currentHost.load(); }

void PickerHost::setCurrent (PickerHost* host) noexcept { currentHost.store (host); }

StandaloneInputs::Picker* StandaloneInputs::ensurePicker (const Config& config)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    // An existing picker is returned as it is, and `config` is then ignored.
    if (auto* existing = Picker::current())
        return existing;
    auto* host = PickerHost::current();
    if (host == nullptr)
        return nullptr;
    auto picker = std::make_unique<Picker> (*host, config);
    auto* made = picker.get();
    // The host owns the picker from here on; the returned pointer is valid only as long as the
    // host keeps it.
    host->adoptInputPicker (std::move (picker));
    return made;
}

juce::PopupMenu StandaloneInputs::inputMenu (juce::LookAndFeel* look)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    juce::PopupMenu menu;
    menu.setLookAndFeel (look);
    auto* picker = Picker::current();
    if (picker != nullptr && picker->channelsShown() > 0)
    {
        menu.addSectionHeader (sectionTitle);
        picker->addTo (menu);
    }
    else
    {
        menu.addItem (-1, noInterfaceHint, false);
    }
    return menu;
}

//==============================================================================
StandaloneInputs::Picker::Picker (PickerHost& pickerHost, Config pickerConfig)
    : host (pickerHost), config (std::move (pickerConfig))
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    // Runs before the hook is registered, so the interface's choice is already published when the
    // mixer is rebuilt below and the first block starts on it without a ramp from the default.
    refresh();
    {
        auto& manager = host.deviceManager();
        const juce::ScopedLock lock (manager.getAudioCallbackLock());
        // A device that is already open will not announce its start again, so the start is
        // replayed here. The lock keeps audio blocks out until the mixer matches the device and
        // the hook is in place.
        if (auto* device = manager.getCurrentAudioDevice(); device != nullptr && device->isOpen())
            deviceAboutToStart (device);
        host.setInputPicker (this);
    }
    currentPicker.store (this);
    startTimerHz (meterHz);
}

StandaloneInputs::Picker::~Picker()
{
    stopTimer();
    {
        // Taking the lock waits for a running audio callback to finish, so none is still inside
        // the mixer when it is destroyed.
        const juce::ScopedLock lock (host.deviceManager().getAudioCallbackLock());
        host.setInputPicker (nullptr);
    }
    auto* self = this;
    // Clears the global pointer only if it still names this picker.
    currentPicker.compare_exchange_strong (self, nullptr);
}

StandaloneInputs::Picker* StandaloneInputs::Picker::current() noexcept { return currentPicker.load(); }

void StandaloneInputs::Picker::deviceAboutToStart (juce::AudioIODevice* device)
{
    if (device == nullptr)
        return;
    mixer.rebuild (device->getCurrentSampleRate(), lowBits (device->getActiveInputChannels()));
}

void StandaloneInputs::Picker::pickInputs (const float* const* deviceInputs, int numDeviceInputs,
                                           float* const* pickedChannels, int numPickedChannels, int numSamples)
{
    mixer.pick (deviceInputs, numDeviceInputs, pickedChannels, numPickedChannels, numSamples);
}

float StandaloneInputs::Picker::level (int input) const noexcept
{
    return input >= 0 && input < maxInputs ? levels[(size_t) input] : 0.0f;
}

bool StandaloneInputs::Picker::isSelected (int input) const noexcept
{
    // The second input counts only outside single mode; in single mode it may hold a leftover
    // value.
    return input == published.first || (published.mode != Choice::single && input == published.second);
}

juce::String StandaloneInputs::Picker::label (int input) const
{
    switch (published.mode)
    {
        case Choice::pair:
            // A pair with the same input on both sides needs one label for both, since the checks
            // below would stop at "L".
            if (published.first == published.second)
                return input == published.first ? "LR" : "";
            if (input == published.first) return "L";
            if (input == published.second) return "R";
            return {};
        case Choice::summed:
            return input == published.first || input == published.second ? "+" : "";
        default:
            return {};
    }
}

void StandaloneInputs::Picker::addTo (juce::PopupMenu& menu)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    // The menu can outlive the picker. The callbacks hold a weak reference and then report nothing
    // chosen, no label and level zero, and ignore clicks.
    juce::WeakReference<Picker> self (this);
    InputList::Callbacks callbacks;
    callbacks.isSelected = [self] (int i) { return self != nullptr && self->isSelected (i); };
    callbacks.label = [self] (int i) { return self != nullptr ? self->label (i) : juce::String(); };
    callbacks.level = [self] (int i) { return self != nullptr ? self->level (i) : 0.0f; };
    callbacks.onClick = [self] (int i, juce::ModifierKeys mods) {
        if (self != nullptr)
            self->select (i, mods.isShiftDown(), mods.isAltDown());
    };

    auto list = std::make_unique<InputList> (deviceName, std::max (shown, 1), config.style, std::move (callbacks));
    menu.addCustomItem (listItemId, std::make_unique<ListItem> (std::move (list)), nullptr, deviceName);
    menu.addItem (sumHintId, "Shift-click adds a second input: the two summed", false);
    menu.addItem (pairHintId, juce::String ("Alt") + "-click adds it as the right side of a stereo pair", false);
}

void StandaloneInputs::Picker::timerCallback()
{
    for (int i = 0; i < shown; ++i)
        levels[(size_t) i] = std::max (levels[(size_t) i] * meterDecay, mixer.takePeak (i));
    // Polling here is how a changed device or changed active inputs get noticed.
    refresh();
}

void StandaloneInputs::Picker::readDevice (juce::AudioIODevice& device)
{
    // Counts the inputs the device names, active or not, so an inactive one is shown too and a
    // click can switch it on.
    shown = std::min (device.getInputChannelNames().size(), maxInputs);
    activeMask = lowBits (device.getActiveInputChannels());
}

void StandaloneInputs::Picker::refresh()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    auto& manager = host.deviceManager();
    auto* device = manager.getCurrentAudioDevice();
    if (device == nullptr || ! host.hasProcessor())
    {
        // Only the count is reset. Name and choice stay, so the same interface coming back needs
        // no reload.
        shown = 0;
        return;
    }

    readDevice (*device);
    const auto name = manager.getAudioDeviceSetup().inputDeviceName;
    // `deviceKnown` makes the first pass load a choice even if the name equals the initial
    // `deviceName`.
    if (! deviceKnown || name != deviceName)
    {
        deviceKnown = true;
        // Has to come before the stored text is read or written, as both build their key from
        // `deviceName`.
        deviceName = name;
        if (const auto parsed = Choice::parse (readStored()))
        {
            choice = *parsed;
        }
        else
        {
            choice = Choice {};
            // Storing the default, "1", marks the interface as seen: the text parses next time, so
            // its inputs are not all switched on again after the user turned some off.
            writeStored (choice.toText());
            if (config.switchOnAllAtFirstSight)
                switchOn (firstInputs (shown));
        }
    }

    // The fallback goes only into `published`. With input 4 chosen but just 0 and 1 active, input
    // 0 plays while `choice` keeps 4, which plays again once it is active.
    const auto checked = choice.validated (activeMask);
    if (checked != published || mixer.published() != checked.toWord())
    {
        published = checked;
        mixer.publish (checked.toWord());
    }
}

void StandaloneInputs::Picker::switchOn (std::uint64_t mask)
{
    mask &= firstInputs (shown);
    if ((activeMask & mask) == mask)
        return;

    auto& manager = host.deviceManager();
    auto setup = manager.getAudioDeviceSetup();
    // With the default flag set, JUCE would replace `inputChannels` with its own default set. Bits
    // are only added below, so inputs already on stay on.
    setup.useDefaultInputChannels = false;
    for (int i = 0; i < shown; ++i)
        if (((mask >> i) & 1u) != 0)
            setup.inputChannels.setBit (i);
    // `true` marks the setup as the user's explicit choice, which makes JUCE include it in the
    // state saved next.
    manager.setAudioDeviceSetup (setup, true);
    host.saveDeviceState();

    // The call above may have replaced the device, so it is fetched again and read for the inputs
    // it really opened with.
    if (auto* device = manager.getCurrentAudioDevice())
        readDevice (*device);
}

void StandaloneInputs::Picker::select (int input, bool shift, bool alt)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    if (input < 0 || input >= shown)
        return;
    // Switching on comes first: otherwise the check in `refresh` could reject the clicked input as
    // inactive and play another one.
    switchOn (std::uint64_t { 1 } << input);

    // The click builds on the choice as it can play now, not on an inactive input. With input 0
    // playing, shift-click on input 2 stores "1+3" and alt-click "1/3".
    choice = choice.validated (activeMask).afterClick (input, shift, alt);
    writeStored (choice.toText());
    // Publishes the new choice now instead of at the next timer tick.
    refresh();
}

juce::String StandaloneInputs::Picker::readStored() const
{
    auto* file = host.settings();
    return file != nullptr ? file->getValue (keyFor (deviceName), {}) : juce::String();
}

void StandaloneInputs::Picker::writeStored (const juce::String& text)
{
    // Without a settings file the choice lives only in memory.
    if (auto* file = host.settings())
        file->setValue (keyFor (deviceName), text);
}
} // namespace brisquel::appkit::standalone_inputs_held
