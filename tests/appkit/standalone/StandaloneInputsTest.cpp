/*
 * Exercises the input picker from menu and settings through to the samples a processor would get.
 * A TestHost makes itself the current holder; makePicker then creates the picker, which the holder
 * owns and also calls from its audio callback through a raw hook. Choices are kept in the settings
 * per interface name as text counted from 1, while Choice and select count from 0. Tests put
 * stored text and the open interface in place before makePicker, because the picker reads both
 * when it is made.
 */
#include "appkit/standalone/StandaloneInputs.h"

#include "tests/support/FakeAudioDevice.h"

#include <gtest/gtest.h>

namespace
{
namespace held = brisquel::appkit::standalone_inputs_held;
using held::Choice;
using Picker = held::StandaloneInputs::Picker;

/** A holder as small as the picker needs: a device manager over fake interfaces, a
    settings file in a temporary folder, and an audio callback that calls the hook. */
class TestHost final : public held::PickerHost,
                       private juce::AudioIODeviceCallback
{
public:
    explicit TestHost (std::vector<verdell::test::FakeAudioDeviceType::Entry> devices)
    {
        // createTempFile only picks an unused name, so the directory still has to be made.
        folder = juce::File::createTempFile ("inputs");
        folder.createDirectory();
        juce::PropertiesFile::Options options;
        // A negative delay turns off timed saving: during a test, changed values are read back
        // from memory.
        options.millisecondsBeforeSaving = -1;
        file = std::make_unique<juce::PropertiesFile> (folder.getChildFile ("Standalone.settings"), options);
        manager.addAudioDeviceType (std::make_unique<verdell::test::FakeAudioDeviceType> (std::move (devices)));
        manager.addAudioCallback (this);
        // Comes last, so that whoever finds the current holder gets one whose settings, devices
        // and callback exist.
        setCurrent (this);
    }

    ~TestHost() override
    {
        // The picker goes first, while the device manager, the settings and the current holder it
        // works with are still there.
        owned.reset();
        setCurrent (nullptr);
        manager.removeAudioCallback (this);
        manager.closeAudioDevice();
        folder.deleteRecursively();
    }

    /** Opens an interface with the given active inputs. */
    void open (const juce::String& name, std::uint64_t inputs)
    {
        // Selects the type on the first open; later calls keep it and change just the device
        // setup.
        if (manager.getCurrentAudioDeviceType() != "Fake")
            manager.setCurrentAudioDeviceType ("Fake", false);
        auto setup = manager.getAudioDeviceSetup();
        setup.inputDeviceName = setup.outputDeviceName = name;
        // With the default flags left on, the manager would choose the channels itself and ignore
        // the bits set below.
        setup.useDefaultInputChannels = false;
        setup.useDefaultOutputChannels = false;
        setup.inputChannels.clear();
        // Bit i of the mask stands for device input i, so 0b1010 switches on inputs 1 and 3.
        // Inputs from 64 upwards cannot be expressed and stay off.
        for (int i = 0; i < 64; ++i)
            if (((inputs >> i) & 1u) != 0)
                setup.inputChannels.setBit (i);
        setup.outputChannels.setRange (0, 2, true);
        setup.sampleRate = 48000.0;
        setup.bufferSize = 64;
        // The manager reports success as an empty text. ASSERT macros return from the function
        // they stand in, which is why open returns void.
        ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), "");
        ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    }

    // Needs an open interface. The manager owns the device, so don't keep the reference across
    // another open.
    verdell::test::FakeAudioDevice& device() { return *dynamic_cast<verdell::test::FakeAudioDevice*> (manager.getCurrentAudioDevice()); }

    juce::AudioDeviceManager& deviceManager() override { return manager; }
    juce::PropertiesFile* settings() override { return file.get(); }
    bool hasProcessor() const override { return true; }
    void setInputPicker (held::InputPicker* picker) override { hook = picker; }
    // Counts instead of saving, so a test can tell whether the picker changed the device's active
    // inputs.
    void saveDeviceState() override { ++saves; }
    void adoptInputPicker (std::unique_ptr<held::InputPicker> picker) override { owned = std::move (picker); }

    // The same picker as owned below, but as the audio callback sees it; null until a picker
    // registers.
    held::InputPicker* hook = nullptr;
    int saves = 0;
    std::vector<float> left, right;

private:
    // Plays the part of a processor with two channels: the picked signal lands in left and right,
    // where tests read it after a block. Without a hook both hold silence.
    void audioDeviceIOCallbackWithContext (const float* const* ins, int numIns, float* const* outs, int numOuts, int n,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        left.assign ((size_t) n, 0.0f);
        right.assign ((size_t) n, 0.0f);
        float* picked[] = { left.data(), right.data() };
        if (hook != nullptr)
            hook->pickInputs (ins, numIns, picked, 2, n);
        // The device's own outputs are not under test, but a JUCE callback has to fill them, so
        // they get silence.
        for (int o = 0; o < numOuts; ++o)
            juce::FloatVectorOperations::clear (outs[o], n);
    }
    void audioDeviceAboutToStart (juce::AudioIODevice* d) override
    {
        // A picker made after the interface was opened misses this call, as the hook was still
        // null then, so it has to learn the device's state when it is made.
        if (hook != nullptr)
            hook->deviceAboutToStart (d);
    }
    void audioDeviceStopped() override {}

    juce::File folder;
    std::unique_ptr<juce::PropertiesFile> file;
    juce::AudioDeviceManager manager;
    std::unique_ptr<held::InputPicker> owned;
};

// Gives null while no holder is current, and the existing picker when called again.
Picker* makePicker()
{
    return held::StandaloneInputs::ensurePicker ({});
}

/** The items of a menu as (id, enabled, text, is a section header). */
struct Item
{
    int id;
    bool enabled;
    juce::String text;
    bool header;
};

// Copies what the tests need, because the menus passed in are often temporaries that end with the
// calling statement. Submenus are not entered.
std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.itemID, item.isEnabled, item.text, item.isSectionHeader });
    }
    return items;
}

TEST (StandaloneInputs, WithoutAHolderThereIsNoPickerAndTheMenuOnlyHints)
{
    // Relies on no TestHost being current: each one clears itself on destruction, so the order of
    // tests does not matter.
    EXPECT_EQ (makePicker(), nullptr);
    const auto items = itemsOf (held::StandaloneInputs::inputMenu (nullptr));
    ASSERT_EQ (items.size(), 1u);
    EXPECT_EQ (items[0].id, -1);
    EXPECT_FALSE (items[0].enabled);
    EXPECT_EQ (items[0].text, held::StandaloneInputs::noInterfaceHint);
}

TEST (StandaloneInputs, WithNoInterfaceOpenTheMenuOnlyHints)
{
    TestHost host ({ { "Desk", 4 } });
    auto* picker = makePicker();
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (makePicker(), picker); // one per process
    EXPECT_EQ (host.hook, picker);
    // The interface is listed but was not opened, so there are no channels to offer.
    EXPECT_EQ (picker->channelsShown(), 0);
    const auto items = itemsOf (held::StandaloneInputs::inputMenu (nullptr));
    ASSERT_EQ (items.size(), 1u);
    EXPECT_EQ (items[0].id, -1);
    EXPECT_FALSE (items[0].enabled);
}

TEST (StandaloneInputs, AFirstSeenInterfacePlaysInputOneWithAllInputsOn)
{
    TestHost host ({ { "Desk", 4 } });
    host.open ("Desk", 0b0001);
    auto* picker = makePicker();
    ASSERT_NE (picker, nullptr);

    EXPECT_EQ (picker->interfaceName(), "Desk");
    EXPECT_EQ (picker->channelsShown(), 4);
    // Only input 1 was on when the interface opened. With nothing stored under its name, the
    // picker switches on all four, saves the device state once and stores "1".
    EXPECT_EQ (picker->activeInputs(), 0b1111u);
    EXPECT_EQ (host.saves, 1);
    EXPECT_EQ (picker->playing(), (Choice { Choice::single, 0, 0 }));
    EXPECT_EQ (host.settings()->getValue ("inputOf Desk"), "1");

    const auto items = itemsOf (held::StandaloneInputs::inputMenu (nullptr));
    ASSERT_EQ (items.size(), 4u);
    EXPECT_TRUE (items[0].header);
    EXPECT_EQ (items[0].text, held::StandaloneInputs::sectionTitle);
    EXPECT_EQ (items[1].id, Picker::listItemId);
    EXPECT_EQ (items[2].id, Picker::sumHintId);
    EXPECT_FALSE (items[2].enabled);
    EXPECT_EQ (items[2].text, "Shift-click adds a second input: the two summed");
    EXPECT_EQ (items[3].id, Picker::pairHintId);
    EXPECT_EQ (items[3].text, "Alt-click adds it as the right side of a stereo pair");
}

TEST (StandaloneInputs, AStoredTextThatDoesNotParseIsReplacedBySingleInputOne)
{
    // Numbers from 1 to 64 are valid, so 0, 65 and 100 fall outside; "1+" lacks its second input
    // and "x" has no number.
    for (const char* stored : { "0", "65", "100", "1+", "x" })
    {
        SCOPED_TRACE (stored);
        TestHost host ({ { "Desk", 4 } });
        host.settings()->setValue ("inputOf Desk", stored);
        host.open ("Desk", 0b1111);
        auto* picker = makePicker();
        EXPECT_EQ (picker->stored(), (Choice { Choice::single, 0, 0 }));
        EXPECT_EQ (host.settings()->getValue ("inputOf Desk"), "1");
    }
}

TEST (StandaloneInputs, AStaleStoredInputPlaysTheLowestActiveOneAndStaysStored)
{
    TestHost host ({ { "Desk", 4 } });
    host.settings()->setValue ("inputOf Desk", "3");
    host.open ("Desk", 0b1010);
    auto* picker = makePicker();
    EXPECT_EQ (picker->stored(), (Choice { Choice::single, 2, 2 }));
    // The stored "3" means index 2, but the mask 0b1010 has just inputs 1 and 3 on. The lowest of
    // them, index 1, plays instead, while the setting waits for its input to come back.
    EXPECT_EQ (picker->playing(), (Choice { Choice::single, 1, 1 }));
    EXPECT_EQ (host.settings()->getValue ("inputOf Desk"), "3");
    EXPECT_EQ (host.saves, 0); // a parsed choice switches nothing on

    // The audio plays device input 2 (active channel 0) on both sides.
    const auto outs = host.device().runBlock ([] (int input, int) { return 0.1f * (float) (input + 1); });
    ASSERT_EQ (host.left.size(), 64u);
    // The lambda is given the device's input number: index 1 yields 0.1 * 2 = 0.2.
    EXPECT_FLOAT_EQ (host.left[0], 0.2f);
    EXPECT_FLOAT_EQ (host.right[63], 0.2f);
}

TEST (StandaloneInputs, ClicksStoreTheChoiceAndReachTheAudio)
{
    TestHost host ({ { "Desk", 4 } });
    host.open ("Desk", 0b1111);
    auto* picker = makePicker();
    picker->select (2, false, false);
    EXPECT_EQ (host.settings()->getValue ("inputOf Desk"), "3");
    // The second argument is the shift key, the third the alt key. Adding input 0 to the single
    // input 2 stores the sum with the lower number first.
    picker->select (0, true, false);
    EXPECT_EQ (host.settings()->getValue ("inputOf Desk"), "1+3");
    EXPECT_TRUE (picker->isSelected (0));
    EXPECT_TRUE (picker->isSelected (2));
    EXPECT_EQ (picker->label (0), "+");
    // A plain click goes back to a single input, which becomes the left side of the pair made
    // next.
    picker->select (0, false, false);
    // With both keys held, alt wins and a pair is made.
    picker->select (3, true, true);
    EXPECT_EQ (host.settings()->getValue ("inputOf Desk"), "1/4");
    EXPECT_EQ (picker->label (0), "L");
    EXPECT_EQ (picker->label (3), "R");
    EXPECT_EQ (picker->label (1), "");
    picker->select (9, false, false); // beyond the interface: ignored
    picker->select (-1, false, false);
    EXPECT_EQ (host.settings()->getValue ("inputOf Desk"), "1/4");

    // The change ramps in over 20 ms (960 samples at 48 kHz, 15 blocks of 64).
    for (int block = 0; block < 16; ++block)
        host.device().runBlock ([] (int input, int) { return 0.1f * (float) (input + 1); });
    // 16 blocks of 64 are 1024 samples, past the end of the ramp, so the sides hold inputs 1 and 4
    // at full gain.
    EXPECT_FLOAT_EQ (host.left[0], 0.1f);
    EXPECT_FLOAT_EQ (host.right[0], 0.4f);
}

TEST (StandaloneInputs, ClickingAnInactiveInputSwitchesItOn)
{
    TestHost host ({ { "Desk", 4 } });
    // A stored choice keeps the first-seen rule from switching on all inputs, so the one save
    // counted below comes from the click.
    host.settings()->setValue ("inputOf Desk", "1");
    host.open ("Desk", 0b0001);
    auto* picker = makePicker();
    picker->select (3, false, true);
    EXPECT_EQ (host.saves, 1);
    // Bit 3 joins bit 0; the two inputs nobody asked for stay off.
    EXPECT_EQ (picker->activeInputs(), 0b1001u);
    EXPECT_EQ (picker->playing(), (Choice { Choice::pair, 0, 3 }));
}

TEST (StandaloneInputs, SeventyInputsShowAsSixtyFour)
{
    TestHost host ({ { "Big", 70 } });
    host.settings()->setValue ("inputOf Big", "64");
    host.open ("Big", ~std::uint64_t { 0 });
    auto* picker = makePicker();
    EXPECT_EQ (picker->channelsShown(), 64);
    EXPECT_EQ (picker->playing(), (Choice { Choice::single, 63, 63 }));
    // Index 63 is the last one shown. Inputs 64 and 65 exist on the device, yet clicks on them are
    // ignored.
    picker->select (65, false, false);
    picker->select (64, false, false);
    EXPECT_EQ (host.settings()->getValue ("inputOf Big"), "64");

    juce::PopupMenu menu;
    picker->addTo (menu);
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    // The menu owns the component, so it must outlive these pointers. The list sits inside it as
    // the first child.
    auto* item = it.getItem().customComponent.get();
    ASSERT_NE (item, nullptr);
    auto* list = dynamic_cast<brisquel::appkit::InputList*> (item->getChildComponent (0));
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->channelCount(), 64);
    EXPECT_EQ (list->columns(), 8);
    EXPECT_EQ (list->rows(), 8);
    // Eight columns of 156 plus 20 make 1268, and eight rows of 28 plus 48 make 272.
    EXPECT_EQ (list->getWidth(), 8 * 156 + 20);
    EXPECT_EQ (list->getHeight(), 8 * 28 + 48);
}

TEST (StandaloneInputs, EachInterfaceKeepsItsOwnChoice)
{
    TestHost host ({ { "Desk", 4 }, { "Field", 2 } });
    host.settings()->setValue ("inputOf Field", "2");
    host.open ("Desk", 0b1111);
    auto* picker = makePicker();
    // Stored under Desk's own name, so it neither touches Field's "2" nor gets lost while Field is
    // open.
    picker->select (3, false, false);
    host.open ("Field", 0b11);
    picker->refresh();
    EXPECT_EQ (picker->interfaceName(), "Field");
    EXPECT_EQ (picker->playing(), (Choice { Choice::single, 1, 1 }));
    host.open ("Desk", 0b1111);
    picker->refresh();
    EXPECT_EQ (picker->playing(), (Choice { Choice::single, 3, 3 }));
}

TEST (StandaloneInputs, TheHolderOwnsThePickerAndItUnregistersWhenDeleted)
{
    // Held by pointer so the test can end the holder's life before its last checks. The vector
    // type is spelled out because make_unique cannot deduce a braced list.
    auto host = std::make_unique<TestHost> (std::vector<verdell::test::FakeAudioDeviceType::Entry> { { "Desk", 2 } });
    host->open ("Desk", 0b11);
    ASSERT_NE (makePicker(), nullptr);
    EXPECT_NE (host->hook, nullptr);
    host.reset();
    EXPECT_EQ (Picker::current(), nullptr);
    EXPECT_EQ (held::PickerHost::current(), nullptr);
}
} // namespace
