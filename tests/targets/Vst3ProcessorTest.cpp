// The processor as a VST3 host sees it: its parameters, its sound, and automation.

#include "tests/targets/Vst3Host.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

struct Hosted
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;

    Hosted()
    {
        juce::String error;
        plugin = verdell::test::loadVst3 (verdell::test::builtVst3Bundle(), rate, block, error);
        if (plugin == nullptr)
            ADD_FAILURE() << error;
        else
        {
            plugin->setPlayConfigDetails (2, 2, rate, block);
            plugin->prepareToPlay (rate, block);
        }
    }

    ~Hosted()
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    juce::AudioProcessorParameter* param (const juce::String& name) const
    {
        for (auto* p : plugin->getParameters())
            if (p->getName (64) == name)
                return p;
        ADD_FAILURE() << "no parameter " << name;
        return nullptr;
    }

    /** Feeds an impulse and `blocks` blocks after it; returns the energy of each block. */
    std::vector<double> impulseEnergies (int blocks)
    {
        std::vector<double> energies;
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> buffer (2, block);
            buffer.clear();
            if (b == 0)
            {
                buffer.setSample (0, 0, 1.0f);
                buffer.setSample (1, 0, 1.0f);
            }
            plugin->processBlock (buffer, midi);
            double e = 0.0;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    e += double (buffer.getSample (ch, i)) * buffer.getSample (ch, i);
            energies.push_back (e);
        }
        return energies;
    }
};

double sum (const std::vector<double>& v, size_t from)
{
    double s = 0.0;
    for (size_t i = from; i < v.size(); ++i)
        s += v[i];
    return s;
}
} // namespace

TEST (Vst3Processor, ListsTheTenParametersAndTheWrappersBypass)
{
    Hosted hosted;
    ASSERT_NE (hosted.plugin, nullptr);

    juce::StringArray names;
    for (auto* p : hosted.plugin->getParameters())
        names.add (p->getName (64));

    const juce::StringArray expected { "Decay", "Tone", "Tension", "Dwell", "Pre-delay",
                                       "Low cut", "Mix", "Springs", "Kick", "Lock" };
    ASSERT_GE (names.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (names[i], expected[i]);
    // The processor has no bypass parameter of its own, so the VST3 wrapper adds one that
    // hosts map to their bypass switch.
    EXPECT_EQ (names.size(), expected.size() + 1);
    EXPECT_TRUE (names.contains ("Bypass"));
}

TEST (Vst3Processor, TurnsAnImpulseIntoAReverbTail)
{
    Hosted hosted;
    ASSERT_NE (hosted.plugin, nullptr);
    const auto energies = hosted.impulseEnergies (94); // about one second

    // Well after the dry impulse (block 0) the wet tail still rings, and it decays.
    const double early = sum ({ energies.begin() + 5, energies.begin() + 15 }, 0);
    const double late = sum ({ energies.begin() + 80, energies.end() }, 0);
    EXPECT_GT (early, 1e-6);
    EXPECT_GT (late, 0.0);
    EXPECT_LT (late, early);
}

TEST (Vst3Processor, AutomationReachesTheEngine)
{
    Hosted shortDecay;
    Hosted longDecay;
    ASSERT_NE (shortDecay.plugin, nullptr);
    ASSERT_NE (longDecay.plugin, nullptr);

    // Parameters set the way a host automates them: normalised values on the hosted
    // parameter, before the audio that should hear them.
    for (auto* hosted : { &shortDecay, &longDecay })
        if (auto* mix = hosted->param ("Mix"))
            mix->setValueNotifyingHost (1.0f); // wet only: the tail is all the engine
    if (auto* d = shortDecay.param ("Decay"))
        d->setValueNotifyingHost (0.0f);
    if (auto* d = longDecay.param ("Decay"))
        d->setValueNotifyingHost (1.0f);

    const auto shortTail = shortDecay.impulseEnergies (94);
    const auto longTail = longDecay.impulseEnergies (94);
    EXPECT_GT (sum (longTail, 60), 10.0 * sum (shortTail, 60));
}
