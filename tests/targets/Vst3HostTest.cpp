// The built VST3 bundle, loaded the way a host loads it.

#include "tests/targets/Vst3Host.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
} // namespace

TEST (Vst3Bundle, DescribesOneStereoReverbEffect)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, verdell::test::builtVst3Bundle().getFullPathName());
    ASSERT_EQ (found.size(), 1);
    const auto& d = *found[0];
    EXPECT_EQ (d.name, "Quorvane Verdell");
    EXPECT_EQ (d.manufacturerName, "Quorvane");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_TRUE (d.category.contains ("Reverb")) << d.category;
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST (Vst3Bundle, InstantiatesAndProcessesABlock)
{
    juce::String error;
    auto plugin = verdell::test::loadVst3 (verdell::test::builtVst3Bundle(), rate, block, error);
    ASSERT_NE (plugin, nullptr) << error;

    plugin->setPlayConfigDetails (2, 2, rate, block);
    plugin->prepareToPlay (rate, block);
    juce::AudioBuffer<float> buffer (2, block);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < block; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    plugin->releaseResources();
}

TEST (Vst3Bundle, ItsOneProgramHasAName)
{
    // Hosts list the program in their program menus; VST3 validation refuses one without a name.
    juce::String error;
    auto plugin = verdell::test::loadVst3 (verdell::test::builtVst3Bundle(), rate, block, error);
    ASSERT_NE (plugin, nullptr) << error;
    EXPECT_EQ (verdell::test::vst3ProgramList (*plugin).joinIntoString (" / "), "Factory Presets / Default")
        << "the program list's name, then its one program's";
}
