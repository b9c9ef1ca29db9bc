// The processor's block road at 48 kHz, 512 samples, default settings, against the engine
// alone doing the same work (settings, then the block) in the same run. The figure that
// matters is the processor's own overhead: its time minus the engine's, as a share of it.

#include "verdell/VerdellProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>

namespace
{
using Spring = brisquel::space::engines::Spring;
constexpr double rate = 48000.0;
constexpr int block = 512;

juce::AudioBuffer<float> noiseBlock()
{
    juce::AudioBuffer<float> b (2, block);
    juce::Random random (1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < block; ++i)
            b.setSample (ch, i, random.nextFloat() - 0.5f);
    return b;
}

/** The engine as the processor drives it with the default parameters. */
struct EngineAlone
{
    EngineAlone()
    {
        engine.setProbeEnabled (true);
        engine.prepare (rate);
        settings.preDelayMs = 0.0;
        settings.lowCutHz = 250.0;
        settings.toneHz = 10000.0;
        settings.lowCutSlope = 12;
        tank.tension = 0.5;
        tank.dwell = 0.0;
        tank.springs = 4;
        tank.lock = false;
    }

    void run (const juce::AudioBuffer<float>& in)
    {
        engine.setParameters (settings, 2.6, tank);
        engine.process (in.getReadPointer (0), in.getReadPointer (1), outL.data(), outR.data(), block);
        benchmark::DoNotOptimize (outL.data());
    }

    Spring engine;
    Spring::Settings settings;
    Spring::TankSettings tank;
    std::vector<float> outL = std::vector<float> (block), outR = std::vector<float> (block);
};

struct ProcessorRig
{
    ProcessorRig()
    {
        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);
    }

    void run (const juce::AudioBuffer<float>& in)
    {
        buffer.makeCopyOf (in, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    verdell::VerdellProcessor processor;
    juce::AudioBuffer<float> buffer { 2, block };
    juce::MidiBuffer midi;
};

void engineAlone (benchmark::State& state)
{
    EngineAlone engine;
    const auto in = noiseBlock();
    for (auto _ : state)
        engine.run (in);
    state.SetItemsProcessed (state.iterations() * block);
}
BENCHMARK (engineAlone)->Unit (benchmark::kMicrosecond);

void processorBlock (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    ProcessorRig rig;
    const auto in = noiseBlock();
    for (auto _ : state)
        rig.run (in);
    state.SetItemsProcessed (state.iterations() * block);
}
BENCHMARK (processorBlock)->Unit (benchmark::kMicrosecond);

/** Both, interleaved block by block so that they see the same machine load. */
void processorOverhead (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const juce::ScopedJuceInitialiser_GUI juce;
    EngineAlone engine;
    ProcessorRig rig;
    const auto in = noiseBlock();
    double engineSeconds = 0.0, processorSeconds = 0.0;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        engine.run (in);
        const auto t1 = Clock::now();
        rig.run (in);
        const auto t2 = Clock::now();
        engineSeconds += std::chrono::duration<double> (t1 - t0).count();
        processorSeconds += std::chrono::duration<double> (t2 - t1).count();
    }
    const auto n = (double) state.iterations();
    state.counters["engine_us"] = engineSeconds / n * 1e6;
    state.counters["processor_us"] = processorSeconds / n * 1e6;
    state.counters["overhead_pct"] = engineSeconds > 0.0 ? (processorSeconds - engineSeconds) / engineSeconds * 100.0 : 0.0;
}
BENCHMARK (processorOverhead)->Unit (benchmark::kMicrosecond);
} // namespace
