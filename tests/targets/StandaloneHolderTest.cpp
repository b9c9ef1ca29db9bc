/*
 * Runs a StandaloneHolder on fake audio devices, so that blocks are processed only when a test
 * asks for them. The fixture's options name a settings file in a temporary folder, add the fake
 * device type and can swap in a processor that records its input. After startAudio opens a device,
 * runBlock feeds it a constant per input, and the recorded values show which device inputs reached
 * the processor. A restart is played by destroying one holder and building another on the same
 * settings file. The current picker and picker host are reached through static calls, so a holder
 * has to be gone before a test can expect none.
 */
#include "targets/standalone/StandaloneHolder.h"

#include "tests/support/FakeAudioDevice.h"
#include "tests/support/MessageLoop.h"
#include "verdell/VerdellProcessor.h"

#include "tests/support/StubProcessor.h"

#include <gtest/gtest.h>


namespace
{
namespace held = brisquel::appkit::standalone_inputs_held;
using verdell::standalone::StandaloneHolder;
using Entry = verdell::test::FakeAudioDeviceType::Entry;

/** A stereo effect with a side-chain input, on by default, that keeps the first sample
    each of its inputs saw in the last block and passes its input through. */
class RecordingProcessor final : public verdell::test::StubProcessor
{
public:
    // With the side chain on, the processor has four input channels. The tests expect two once a
    // holder has made it.
    RecordingProcessor()
        : verdell::test::StubProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                                    .withInput ("Side", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override { return "Recording"; }
    void prepareToPlay (double rate, int block) override
    {
        preparedRate = rate;
        preparedBlock = block;
    }
    // The count comes from the enabled buses, not from the buffer, so the size of `seen` shows the
    // layout: two entries with the side chain off, four with it on. The buffer is left untouched,
    // which passes the input through, and must hold at least one sample.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        seen.clear();
        for (int c = 0; c < getTotalNumInputChannels(); ++c)
            seen.push_back (buffer.getSample (c, 0));
        ++blocks;
    }
    // As the product's rule: a stereo output, a mono or stereo input, no side chain.
    bool isBusesLayoutSupported (const BusesLayout& layout) const override
    {
        // The constructor's own default layout breaks this rule because its side bus is on, so the
        // holder has to arrive at a layout with that bus disabled. The size is tested before the
        // second input bus is indexed.
        const auto in = layout.getMainInputChannelSet();
        return layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
            && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo())
            && (layout.inputBuses.size() < 2 || layout.inputBuses[1].isDisabled());
    }

    std::vector<float> seen;
    int blocks = 0;
    // Both stay zero until prepareToPlay is called, and then hold the values of the latest call.
    double preparedRate = 0.0;
    int preparedBlock = 0;
};

class StandaloneHolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("holder");
        folder.createDirectory();
    }
    void TearDown() override { folder.deleteRecursively(); }

    // The device list is captured by value, since the callback runs after this method has
    // returned. With `recording` false no processor factory is set, and the holder makes the
    // product's own processor.
    StandaloneHolder::Options fakeOptions (std::vector<Entry> devices, bool recording)
    {
        StandaloneHolder::Options options;
        options.settingsFile = settingsFile();
        options.addDeviceTypes = [devices] (juce::AudioDeviceManager& manager) {
            manager.addAudioDeviceType (std::make_unique<verdell::test::FakeAudioDeviceType> (devices));
        };
        if (recording)
            options.makeProcessor = [] { return std::make_unique<RecordingProcessor>(); };
        return options;
    }

    juce::File settingsFile() const { return folder.getChildFile ("Standalone.settings"); }

    // Needs an open fake device, so call it only after startAudio has succeeded. It asks the
    // manager afresh each time, because a restart may put another device object in place.
    static verdell::test::FakeAudioDevice& fakeDevice (StandaloneHolder& holder)
    {
        return *dynamic_cast<verdell::test::FakeAudioDevice*> (holder.deviceManager().getCurrentAudioDevice());
    }

    // The value identifies the device input: index 0 gives 0.1 and index 3 gives 0.4. The second
    // argument is ignored, so the signal is constant.
    static float inputValue (int input, int) { return 0.1f * (float) (input + 1); }

    juce::File folder;
};

TEST_F (StandaloneHolderTest, MakesAStandaloneProcessorAt44100AndBlocksOf512UntilADeviceOpens)
{
    // Audio is deliberately not started here: the rate, the block size and the picker host must
    // already be set by construction alone.
    StandaloneHolder holder (fakeOptions ({ { "Desk", 2 } }, false));
    auto* processor = dynamic_cast<verdell::VerdellProcessor*> (&holder.processor());
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->wrapperName(), "Standalone");
    EXPECT_EQ (holder.processor().getSampleRate(), 44100.0);
    EXPECT_EQ (holder.processor().getBlockSize(), 512);
    EXPECT_EQ (held::PickerHost::current(), &holder);
}

TEST_F (StandaloneHolderTest, PlaysTheMainBusesOnlyAndPassesDeviceInputsWithoutAPicker)
{
    StandaloneHolder holder (fakeOptions ({ { "Desk", 4 } }, true));
    auto& recorder = dynamic_cast<RecordingProcessor&> (holder.processor());
    // Index 1 among the inputs is the side chain.
    EXPECT_FALSE (recorder.getBus (true, 1)->isEnabled());
    EXPECT_EQ (recorder.getTotalNumInputChannels(), 2);

    ASSERT_TRUE (holder.startAudio()) << holder.lastError();
    EXPECT_EQ (holder.deviceManager().getCurrentAudioDevice()->getName(), "Desk");
    EXPECT_EQ (recorder.preparedRate, fakeDevice (holder).getCurrentSampleRate());
    fakeDevice (holder).runBlock (inputValue);
    // Stops the test before the indexing below if the layout is wrong. The device has four inputs,
    // but without a picker its first two arrive in order, as 0.1 and 0.2.
    ASSERT_EQ (recorder.seen.size(), 2u);
    EXPECT_FLOAT_EQ (recorder.seen[0], 0.1f);
    EXPECT_FLOAT_EQ (recorder.seen[1], 0.2f);
}

TEST_F (StandaloneHolderTest, ThePickedInputsReachTheProcessor)
{
    StandaloneHolder holder (fakeOptions ({ { "Desk", 4 } }, true));
    // Stored before audio starts. The key ends in the device's name, and the value counts inputs
    // from one, whereas select() below counts from zero: "2/4" means indexes 1 and 3.
    holder.settings()->setValue ("inputOf Desk", "2/4");
    ASSERT_TRUE (holder.startAudio());
    auto* picker = held::StandaloneInputs::ensurePicker ({});
    ASSERT_NE (picker, nullptr);
    // A second request must return the existing picker, which the holder owns, and not make
    // another.
    EXPECT_EQ (held::StandaloneInputs::ensurePicker ({}), picker);
    EXPECT_EQ (holder.ownedPicker(), picker);

    // The stored choice names inputs that were off: switching them on restarts the device.
    auto& recorder = dynamic_cast<RecordingProcessor&> (holder.processor());
    picker->select (3, false, true); // input 4 on, pair {1, 4}
    picker->select (1, false, false);
    picker->select (3, false, true); // pair {2, 4}
    EXPECT_EQ (holder.settings()->getValue ("inputOf Desk"), "2/4");
    // `seen` keeps the first sample of the last block, so the 19 blocks before it must cover the
    // ramp. At 48000 Hz the ramp is 960 samples, which takes blocks of at least 51.
    for (int block = 0; block < 20; ++block) // past the 20-ms ramp
        fakeDevice (holder).runBlock (inputValue);
    ASSERT_EQ (recorder.seen.size(), 2u);
    EXPECT_FLOAT_EQ (recorder.seen[0], 0.2f);
    EXPECT_FLOAT_EQ (recorder.seen[1], 0.4f);
    // Picking changes which device inputs feed the processor, not its number of channels.
    EXPECT_EQ (recorder.getTotalNumInputChannels(), 2);
}

TEST_F (StandaloneHolderTest, DeviceStateIsSavedAfterAChangeAndRestoredAtTheNextStart)
{
    {
        StandaloneHolder holder (fakeOptions ({ { "Desk", 2 }, { "Field", 6 } }, true));
        ASSERT_TRUE (holder.startAudio());
        auto setup = holder.deviceManager().getAudioDeviceSetup();
        setup.inputDeviceName = setup.outputDeviceName = "Field";
        setup.bufferSize = 256;
        ASSERT_EQ (holder.deviceManager().setAudioDeviceSetup (setup, true), "");
        // Saved after the change, before any quit.
        ASSERT_TRUE (verdell::test::pumpUntil ([this] {
            // The file is opened anew on each poll, because a PropertiesFile loads its values when
            // constructed and would not notice a later save. Pumping matters as well: the device
            // manager announces its changes through the message loop.
            juce::PropertiesFile::Options o;
            juce::PropertiesFile file (settingsFile(), o);
            const auto xml = file.getXmlValue (StandaloneHolder::deviceStateKey);
            return xml != nullptr && xml->getStringAttribute ("audioOutputDeviceName") == "Field";
        }));
    }

    // No setup is applied this time, so the device and the block size must come from the saved
    // state.
    StandaloneHolder again (fakeOptions ({ { "Desk", 2 }, { "Field", 6 } }, true));
    ASSERT_TRUE (again.startAudio());
    auto* device = again.deviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getName(), "Field");
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 256);
}

TEST_F (StandaloneHolderTest, QuittingWithAPickerLeavesNothingRegistered)
{
    {
        StandaloneHolder holder (fakeOptions ({ { "Desk", 2 } }, true));
        ASSERT_TRUE (holder.startAudio());
        ASSERT_NE (held::StandaloneInputs::ensurePicker ({}), nullptr);
        fakeDevice (holder).runBlock (inputValue);
    }
    // With the holder destroyed, neither static pointer may still refer to it or its picker, and a
    // new request finds no host and returns null.
    EXPECT_EQ (held::StandaloneInputs::Picker::current(), nullptr);
    EXPECT_EQ (held::PickerHost::current(), nullptr);
    EXPECT_EQ (held::StandaloneInputs::ensurePicker ({}), nullptr);
}

TEST_F (StandaloneHolderTest, StateFilesRoundTripAndABadOneChangesNothing)
{
    StandaloneHolder holder (fakeOptions ({ { "Desk", 2 } }, false));
    auto& processor = holder.processor();
    auto* decay = processor.getParameters()[0];
    decay->setValueNotifyingHost (0.75f);
    const auto file = folder.getChildFile ("state.bin");
    ASSERT_TRUE (holder.saveStateTo (file).wasOk());
    // Moves the value away from the saved 0.75, so that only a working load can bring it back.
    decay->setValueNotifyingHost (0.1f);
    ASSERT_TRUE (holder.loadStateFrom (file).wasOk());
    EXPECT_NEAR (decay->getValue(), 0.75f, 1e-4f);

    EXPECT_TRUE (holder.loadStateFrom (folder.getChildFile ("missing.bin")).failed());
    const auto empty = folder.getChildFile ("empty.bin");
    ASSERT_TRUE (empty.create().wasOk());
    EXPECT_TRUE (holder.loadStateFrom (empty).failed());
    // The processor itself refuses data that is not its state.
    const auto junk = folder.getChildFile ("junk.bin");
    ASSERT_TRUE (junk.replaceWithText ("not a state"));
    (void) holder.loadStateFrom (junk);
    // Still the value from the good load, after a missing, an empty and a junk file. The result
    // for the junk file is ignored; what counts is that the parameter did not move.
    EXPECT_NEAR (decay->getValue(), 0.75f, 1e-4f);
}
} // namespace
