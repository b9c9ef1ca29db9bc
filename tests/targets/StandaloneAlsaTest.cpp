// ALSA's null device: a real device thread with no hardware. ALSA reads its configuration
// once per process, at its first use, so these tests run in a process of their own whose
// HOME holds an .asoundrc before anything opens ALSA.

#include "targets/standalone/StandaloneHolder.h"

#include "tests/support/MessageLoop.h"
#include "verdell/VerdellProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
namespace held = brisquel::appkit::standalone_inputs_held;
using verdell::standalone::StandaloneHolder;

// Gives each test its own HOME folder, which also holds the settings file. Two holders made in one
// test therefore share that file, as two runs of the program would.
class AlsaNullTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name, so the directory has to be created separately.
        folder = juce::File::createTempFile ("alsa");
        folder.createDirectory();
        const char* home = std::getenv ("HOME");
        // Copied into a String before setenv runs, because a later setenv may invalidate the
        // pointer getenv returned. An unset HOME is kept as an empty string.
        oldHome = home != nullptr ? home : "";
        ASSERT_TRUE (folder.getChildFile (".asoundrc").replaceWithText ("pcm.!default {\n    type null\n}\n"
                                                                          "ctl.!default {\n    type hw\n    card 0\n}\n"));
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    void TearDown() override
    {
        // HOME stops pointing at the folder before the folder is deleted.
        setenv ("HOME", oldHome.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    StandaloneHolder::Options alsaOptions()
    {
        StandaloneHolder::Options options;
        options.settingsFile = settingsFile();
        return options;
    }

    juce::File settingsFile() const { return folder.getChildFile ("Standalone.settings"); }

    juce::File folder;
    juce::String oldHome;
};

TEST_F (AlsaNullTest, AudioRunsThroughTheEffectAndTheDeviceStateSurvivesARestart)
{
    // Both values outlive the first holder, so the second can be compared with them.
    juce::String openedName;
    int chosenBlock = 0;
    {
        StandaloneHolder holder (alsaOptions());
        ASSERT_TRUE (holder.startAudio()) << holder.lastError();
        auto* device = holder.deviceManager().getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        openedName = device->getName();

        // Choose a block size other than the one the device opened with.
        for (const int size : device->getAvailableBufferSizes())
            if (size != device->getCurrentBufferSizeSamples() && size >= 128 && size <= 2048)
                chosenBlock = size;
        // Zero means that no other size fitted; otherwise the last match wins. With 512 open and
        // 256, 512 and 1024 on offer, 1024 is chosen. A differing size matters: restoring the size
        // the device opens with anyway would prove nothing.
        ASSERT_NE (chosenBlock, 0);
        auto setup = holder.deviceManager().getAudioDeviceSetup();
        setup.bufferSize = chosenBlock;
        // An empty string means success. Passing true marks the setup as explicitly chosen, which
        // is what makes the manager include it in its saved state.
        ASSERT_EQ (holder.deviceManager().setAudioDeviceSetup (setup, true), "");
        ASSERT_EQ (holder.deviceManager().getCurrentAudioDevice()->getCurrentBufferSizeSamples(), chosenBlock);

        auto& meter = dynamic_cast<verdell::VerdellProcessor&> (holder.processor()).getLoadMeter();
        EXPECT_TRUE (verdell::test::pumpUntil ([&meter] { return meter.worst (meter.stageCount()) > 0.0f; }, 10000))
            << "no block reached the effect";
        // Leaves a picker in place, so the holder is torn down with one while a real device is
        // open.
        ASSERT_NE (held::StandaloneInputs::ensurePicker ({}), nullptr);
    }
    juce::PropertiesFile::Options o;
    // Opened only after the holder is gone, so it reads what reached the disk.
    juce::PropertiesFile file (settingsFile(), o);
    const auto saved = file.getXmlValue (StandaloneHolder::deviceStateKey);
    ASSERT_NE (saved, nullptr) << "the device state was not saved on quit";
    EXPECT_EQ (saved->getStringAttribute ("deviceType"), "ALSA");
    EXPECT_EQ (saved->getIntAttribute ("audioDeviceBufferSize"), chosenBlock);

    StandaloneHolder again (alsaOptions());
    ASSERT_TRUE (again.startAudio()) << again.lastError();
    ASSERT_NE (again.deviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (again.deviceManager().getCurrentAudioDevice()->getName(), openedName);
    EXPECT_EQ (again.deviceManager().getCurrentAudioDeviceType(), "ALSA");
    EXPECT_EQ (again.deviceManager().getCurrentAudioDevice()->getCurrentBufferSizeSamples(), chosenBlock);
    auto& meter = dynamic_cast<verdell::VerdellProcessor&> (again.processor()).getLoadMeter();
    // The restored size must reach the processor too, not just the device manager.
    EXPECT_EQ (meter.blockSize(), chosenBlock);
}
} // namespace
