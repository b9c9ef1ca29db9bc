#pragma once

// Shared helpers of the processor tests: a prepared processor, parameter setting, and
// private members the tests observe (the mix ramps, the locks, the kick request word).

#include "verdell/VerdellProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <limits>
#include <memory>

namespace verdell
{
struct ProcessorInspector
{
    static double dryGain (const VerdellProcessor& p) { return p.dryGain; }
    static double wetGain (const VerdellProcessor& p) { return p.wetGain; }
    static double rampCoefficient (const VerdellProcessor& p) { return p.rampCoefficient; }
    static std::mutex& listenersLock (VerdellProcessor& p) { return p.listenersLock; }
    static std::mutex& keptLock (VerdellProcessor& p) { return p.state.keptLock; }
    static std::uint64_t kickRequest (const VerdellProcessor& p) { return p.kickRequest.word.load(); }
    static bool timerRunning (const VerdellProcessor& p) { return p.isTimerRunning(); }
    static void fireTimer (VerdellProcessor& p) { p.timerCallback(); }
    static double strikeGain (float strength) { return VerdellProcessor::strikeGain (strength); }
};
} // namespace verdell

namespace verdell::test
{
/** A processor prepared the way a host prepares it (rate details, then prepareToPlay). */
inline std::unique_ptr<VerdellProcessor> preparedProcessor (double rate = 48000.0, int block = 512, bool monoInput = false)
{
    auto p = std::make_unique<VerdellProcessor>();
    if (monoInput)
    {
        VerdellProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        p->setBusesLayout (layout);
    }
    p->setRateAndBufferSizeDetails (rate, block);
    p->prepareToPlay (rate, block);
    return p;
}

/** Sets a parameter to a plain value as a host would. */
inline void setParam (VerdellProcessor& p, const char* id, float plain)
{
    auto* param = p.getParameterTree().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

/** Two channels of white noise in −amplitude..amplitude. */
inline juce::AudioBuffer<float> noise (int numSamples, int seed, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> b (2, numSamples);
    juce::Random random (seed);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * amplitude);
    return b;
}

/** What the engine is given for the processor's current parameter values, read from their
    raw values as processBlock reads them (a default is not always its literal once stored:
    2.6 s of decay is held as 2.60000014 s). */
struct EngineSetup
{
    brisquel::space::engines::Spring::Settings settings;
    double decay = 0.0;
    brisquel::space::engines::Spring::TankSettings tank;
};

inline EngineSetup engineSetupOf (VerdellProcessor& p)
{
    const auto raw = [&p] (const char* id) { return (double) p.getParameterTree().getRawParameterValue (id)->load(); };
    EngineSetup e;
    e.settings.preDelayMs = raw ("predelay");
    e.settings.lowCutHz = raw ("lowcut");
    e.settings.toneHz = raw ("tone");
    e.settings.lowCutSlope = 12;
    e.decay = raw ("decay");
    e.tank.tension = raw ("tension") / 100.0;
    e.tank.dwell = raw ("dwell") / 100.0;
    e.tank.springs = 2 + juce::roundToInt (raw ("springs"));
    e.tank.lock = raw ("lock") >= 0.5;
    return e;
}

/** Runs one block through processBlock. */
inline void run (VerdellProcessor& p, juce::AudioBuffer<float>& b)
{
    juce::MidiBuffer midi;
    p.processBlock (b, midi);
}

/** Runs one block through processBlockBypassed. */
inline void runBypassed (VerdellProcessor& p, juce::AudioBuffer<float>& b)
{
    juce::MidiBuffer midi;
    p.processBlockBypassed (b, midi);
}

/** Processes `source` in consecutive blocks of `block` samples, returning the output. */
inline juce::AudioBuffer<float> runInBlocks (VerdellProcessor& p, const juce::AudioBuffer<float>& source, int block)
{
    juce::AudioBuffer<float> out (source);
    for (int offset = 0; offset < source.getNumSamples(); offset += block)
    {
        const int n = std::min (block, source.getNumSamples() - offset);
        juce::AudioBuffer<float> part (2, n);
        for (int ch = 0; ch < 2; ++ch)
            part.copyFrom (ch, 0, source, ch, offset, n);
        run (p, part);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, offset, part, ch, 0, n);
    }
    return out;
}

/** The largest absolute difference between two buffers of the same shape. */
inline float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float worst = 0.0f;
    for (int ch = 0; ch < std::min (a.getNumChannels(), b.getNumChannels()); ++ch)
        for (int i = 0; i < std::min (a.getNumSamples(), b.getNumSamples()); ++i)
        {
            const float d = std::abs (a.getSample (ch, i) - b.getSample (ch, i));
            if (std::isnan (d))
                return std::numeric_limits<float>::infinity();
            worst = std::max (worst, d);
        }
    return worst;
}

/** Whether every sample is finite. */
inline bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (ch, i)))
                return false;
    return true;
}
} // namespace verdell::test
