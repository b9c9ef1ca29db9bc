// The plug-in's state as a VST3 host keeps it: saved by the host from one instance and
// restored into a new one.

#include "tests/support/MessageLoop.h"
#include "tests/targets/Vst3Host.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

// Loads the built bundle and leaves it stereo and prepared, ready for runBlock. ADD_FAILURE does
// not end the test, so a failed load comes back as null and the caller must assert on it before
// use.
std::unique_ptr<juce::AudioPluginInstance> instance()
{
    juce::String error;
    auto plugin = verdell::test::loadVst3 (verdell::test::builtVst3Bundle(), rate, block, error);
    if (plugin == nullptr)
    {
        ADD_FAILURE() << error;
        return plugin;
    }
    plugin->setPlayConfigDetails (2, 2, rate, block);
    plugin->prepareToPlay (rate, block);
    return plugin;
}

/** One block of silence, so that parameter changes reach the processor. */
void runBlock (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, block);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
}

// Renders the parameters as text such as "Decay=0.80000", so that two instances compare as plain
// lists and a mismatch prints the names. The values are the normalised ones from 0 to 1, rounded
// to five decimals.
juce::StringArray valuesOf (juce::AudioPluginInstance& plugin)
{
    juce::StringArray values;
    for (auto* p : plugin.getParameters())
        values.add (p->getName (64) + "=" + juce::String (p->getValue(), 5));
    return values;
}
} // namespace

TEST (Vst3State, AStateTheHostSavedRestoresIntoANewInstance)
{
    auto source = instance();
    ASSERT_NE (source, nullptr);
    const std::pair<const char*, float> settings[] = { { "Decay", 0.8f }, { "Tone", 0.25f }, { "Mix", 0.6f },
                                                       { "Springs", 0.0f }, { "Lock", 1.0f } };
    for (auto* p : source->getParameters())
        for (const auto& [name, value] : settings)
            if (p->getName (64) == name)
                p->setValueNotifyingHost (value);
    // The block carries the new values to the processor and the pumping lets queued messages run;
    // both come before the state is read, so that it is not taken too early.
    runBlock (*source);
    verdell::test::pumpMessages (50);

    juce::MemoryBlock saved;
    source->getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 0u);

    auto target = instance();
    ASSERT_NE (target, nullptr);
    // A fresh instance must differ from the source first, or a restore that did nothing would pass
    // the comparison below.
    ASSERT_NE (valuesOf (*target), valuesOf (*source));
    target->setStateInformation (saved.getData(), (int) saved.getSize());
    runBlock (*target);
    verdell::test::pumpMessages (50);
    EXPECT_EQ (valuesOf (*target), valuesOf (*source));

    // What the new instance saves restores to the same values again.
    juce::MemoryBlock again;
    target->getStateInformation (again);
    auto third = instance();
    ASSERT_NE (third, nullptr);
    third->setStateInformation (again.getData(), (int) again.getSize());
    runBlock (*third);
    verdell::test::pumpMessages (50);
    EXPECT_EQ (valuesOf (*third), valuesOf (*source));

    for (auto* p : { source.get(), target.get(), third.get() })
        p->releaseResources();
}
