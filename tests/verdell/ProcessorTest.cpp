// The audio processor: buses, wrapper names, the block road through the engine and the
// dry/wet mix, bypass, and what the audio thread must never do.

#include "ProcessorFixture.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>

namespace
{
using namespace verdell;
using namespace verdell::test;
using Set = juce::AudioChannelSet;
using Spring = brisquel::space::engines::Spring;

// A layout passes only with a mono or stereo input bus and a stereo output. The rows change one
// side at a time, so a failing row tells which half of the rule moved.
TEST (Processor, AcceptsOnlyMonoOrStereoInIntoStereoOut)
{
    struct Row { Set in; Set out; bool hasInputBus; bool accepted; };
    const Row rows[] = {
        { Set::stereo(), Set::stereo(), true, true },
        { Set::mono(), Set::stereo(), true, true },
        { Set::disabled(), Set::stereo(), true, false },
        { Set::stereo(), Set::stereo(), false, false },
        { Set::stereo(), Set::mono(), true, false },
        { Set::stereo(), Set::disabled(), true, false },
        { Set::create5point1(), Set::stereo(), true, false },
        { Set::stereo(), Set::create5point1(), true, false },
    };
    VerdellProcessor p;
    for (const auto& row : rows)
    {
        VerdellProcessor::BusesLayout layout;
        // A row without an input bus leaves the list empty, which is a different case from the
        // third row, where the bus exists but is disabled. Both must be refused.
        if (row.hasInputBus)
            layout.inputBuses.add (row.in);
        layout.outputBuses.add (row.out);
        EXPECT_EQ (p.isBusesLayoutSupported (layout), row.accepted)
            << row.in.getDescription() << " -> " << row.out.getDescription() << (row.hasInputBus ? "" : " (no input bus)");
    }
}

TEST (Processor, WrapperNameFollowsTheWrapperType)
{
    using P = juce::AudioProcessor;
    struct Row { P::WrapperType type; const char* name; };
    const Row rows[] = { { P::wrapperType_Undefined, "CLAP" },  { P::wrapperType_VST3, "VST3" },
                         { P::wrapperType_AudioUnit, "AU" },    { P::wrapperType_AudioUnitv3, "AUv3" },
                         { P::wrapperType_Standalone, "Standalone" }, { P::wrapperType_VST, "VST" },
                         { P::wrapperType_AAX, "AAX" },         { P::wrapperType_LV2, "LV2" } };
    for (const auto& row : rows)
    {
        EXPECT_EQ (VerdellProcessor::wrapperNameFor (row.type), row.name);
        // A processor takes its wrapper type at construction, so the type has to be set before p
        // is made. Setting it afterwards would leave p undefined.
        P::setTypeOfNextNewPlugin (row.type); // what each framework wrapper does before creating
        VerdellProcessor p;
        // Put back at once, so that a processor built later on this thread does not inherit this
        // row's type.
        P::setTypeOfNextNewPlugin (P::wrapperType_Undefined);
        EXPECT_EQ (p.wrapperName(), row.name);
        // The CLAP mark is static and wins over the type p was built with, whichever row is
        // running. It must be cleared again below, or the next row's processor would also answer
        // "CLAP".
        VerdellProcessor::setClapWrapper (true);
        EXPECT_EQ (p.wrapperName(), "CLAP");
        VerdellProcessor::setClapWrapper (false);
    }
}

TEST (Processor, MixLawGivesDryAndWetGains)
{
    struct Row { float mix; double dry; double wet; };
    // The louder side stays at 1 and the other is the smaller share divided by the larger: at 25
    // the wet gain is 25/75 = 1/3, at 75 the dry gain is 25/75 = 1/3, and at 50 both are 1.
    const Row rows[] = { { 0.0f, 1.0, 0.0 }, { 25.0f, 1.0, 1.0 / 3.0 }, { 50.0f, 1.0, 1.0 },
                         { 75.0f, 1.0 / 3.0, 1.0 }, { 100.0f, 0.0, 1.0 } };
    for (const auto& row : rows)
    {
        // A new processor for each row: a reused one would still be gliding from the previous
        // row's gains after a single block.
        auto p = preparedProcessor();
        setParam (*p, "mix", row.mix);
        auto b = noise (512, 1);
        run (*p, b);
        // The first block after prepare starts the ramps at their targets.
        EXPECT_NEAR (ProcessorInspector::dryGain (*p), row.dry, 1e-6) << row.mix;
        EXPECT_NEAR (ProcessorInspector::wetGain (*p), row.wet, 1e-6) << row.mix;
    }
}

TEST (Processor, OutputIsTheEnginesWetSignalMixedWithTheDry)
{
    // Every setting reaches the engine: the same engine, driven directly with what the
    // parameters stand for, gives the wet signal. Dwell drives the tank hard; lock silences
    // it within 60 ms, so that only the dry signal is left.
    struct Row { float mix; double dry; double wet; float dwell; bool lock; };
    const Row rows[] = { { 0.0f, 1.0, 0.0, 0.0f, false }, { 50.0f, 1.0, 1.0, 0.0f, false },
                         { 75.0f, 1.0 / 3.0, 1.0, 0.0f, false }, { 100.0f, 0.0, 1.0, 0.0f, false },
                         { 100.0f, 0.0, 1.0, 70.0f, false }, { 50.0f, 1.0, 1.0, 25.0f, true } };
    constexpr int total = 4096;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "mix " << row.mix << ", dwell " << row.dwell << (row.lock ? ", locked" : ""));
        auto p = preparedProcessor (48000.0, 256);
        // The parameters are set before the first block, so the ramps start at their targets and
        // the gains stay constant for the whole run. That is what lets the comparison below use
        // the row's plain numbers.
        setParam (*p, "mix", row.mix);
        setParam (*p, "decay", 4.0f);
        setParam (*p, "tension", 80.0f);
        setParam (*p, "predelay", 5.0f);
        setParam (*p, "springs", 1.0f);
        setParam (*p, "dwell", row.dwell);
        setParam (*p, "lock", row.lock ? 1.0f : 0.0f);
        const auto input = noise (total, 7);
        const auto out = runInBlocks (*p, input, 256);

        Spring engine;
        engine.prepare (48000.0);
        // Read after the run, which is fine because nothing has changed the parameters since. A
        // springs value of 1 is the second choice and stands for 2 + 1 = 3 springs.
        const auto setup = engineSetupOf (*p);
        ASSERT_EQ (setup.tank.springs, 3);
        ASSERT_EQ (setup.tank.lock, row.lock);
        std::vector<float> wl (256), wr (256);
        float worst = 0.0f;
        float wetPeak = 0.0f, lastWetPeak = 0.0f;
        for (int offset = 0; offset < total; offset += 256)
        {
            // Flushing denormals is a mode of the thread and alters the arithmetic of very small
            // values, so the reference engine has to run under the same mode to match.
            const juce::ScopedNoDenormals asTheProcessorRuns;
            engine.setParameters (setup.settings, setup.decay, setup.tank);
            engine.process (input.getReadPointer (0, offset), input.getReadPointer (1, offset), wl.data(), wr.data(), 256);
            // Reset per block, so after the loop it holds the peak of the last block alone:
            // samples 3840 to 4095, which begin at 80 ms and so lie past the 60 ms the lock needs.
            // wetPeak keeps the peak of the whole run, which shows that a locked tank did sound
            // first.
            lastWetPeak = 0.0f;
            for (int i = 0; i < 256; ++i)
            {
                lastWetPeak = std::max (lastWetPeak, std::abs (wl[(size_t) i]));
                const auto l = (float) (wl[(size_t) i] * row.wet + input.getSample (0, offset + i) * row.dry);
                const auto r = (float) (wr[(size_t) i] * row.wet + input.getSample (1, offset + i) * row.dry);
                worst = std::max ({ worst, std::abs (l - out.getSample (0, offset + i)),
                                    std::abs (r - out.getSample (1, offset + i)) });
            }
            wetPeak = std::max (wetPeak, lastWetPeak);
        }
        EXPECT_LT (worst, 1e-6f);
        EXPECT_GT (wetPeak, 1e-3f) << "the comparison needs a wet signal";
        if (row.lock)
        {
            EXPECT_EQ (lastWetPeak, 0.0f) << "locked, the tank falls silent";
        }
    }
}

TEST (Processor, AMixChangeGlidesPerSampleOverTwentyMilliseconds)
{
    auto p = preparedProcessor();
    // One block at mix 0 settles the gains at dry 1 and wet 0. Without it the change to 100 would
    // be the first block's target and be taken at once, with no glide to measure.
    setParam (*p, "mix", 0.0f);
    auto first = noise (512, 2);
    run (*p, first);
    ASSERT_DOUBLE_EQ (ProcessorInspector::dryGain (*p), 1.0);

    setParam (*p, "mix", 100.0f);
    // The step for a 20 ms time constant: 48000 * 0.02 = 960 samples, so c = 1 - exp(-1/960),
    // about 0.00104. After n steps the dry gain is exp(-n/960), which gives about 0.368 at n =
    // 960.
    const double c = 1.0 - std::exp (-1.0 / (48000.0 * 0.02));
    EXPECT_NEAR (ProcessorInspector::rampCoefficient (*p), c, 1e-12);

    // Sample by sample: each block of one sample moves the gains by one ramp step.
    double dry = 1.0, wet = 0.0;
    for (int i = 0; i < 960; ++i)
    {
        auto one = noise (1, 100 + i);
        run (*p, one);
        dry += (0.0 - dry) * c;
        wet += (1.0 - wet) * c;
        ASSERT_NEAR (ProcessorInspector::dryGain (*p), dry, 1e-12) << "sample " << i;
        ASSERT_NEAR (ProcessorInspector::wetGain (*p), wet, 1e-12) << "sample " << i;
    }
    EXPECT_NEAR (ProcessorInspector::dryGain (*p), std::exp (-1.0), 1e-3); // one time constant
}

TEST (Processor, UnusableHostRatesNeverPoisonTheMixRamps)
{
    // Put straight into the coefficient formula, these rates break it in different ways: NaN
    // spreads, infinity gives 0, -44100 gives a negative step that runs away from the target, and
    // 0 or 1e-300 gives 1. The last is finite and positive, so a check of sign and finiteness
    // alone lets it through.
    const double rates[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -44100.0, 0.0, 1e-300 };
    for (const double rate : rates)
    {
        auto p = std::make_unique<VerdellProcessor>();
        p->prepareToPlay (rate, 256);
        const double c = ProcessorInspector::rampCoefficient (*p);
        // Both ends are excluded: with 0 the gains would not move, and with 1 they would jump
        // instead of gliding.
        EXPECT_TRUE (std::isfinite (c) && c > 0.0 && c < 1.0) << rate << " gives " << c;

        auto b = noise (256, 3);
        run (*p, b);
        setParam (*p, "mix", 100.0f);
        // 200 blocks of 256 are 51200 samples. Coming within 1e-3 takes about 7 time constants, so
        // the check holds for a time constant of up to roughly 7400 samples, whatever rate the
        // processor falls back to.
        for (int i = 0; i < 200; ++i)
        {
            auto more = noise (256, 4 + i);
            run (*p, more);
        }
        EXPECT_TRUE (std::isfinite (ProcessorInspector::dryGain (*p))) << rate;
        EXPECT_NEAR (ProcessorInspector::wetGain (*p), 1.0, 1e-3) << rate;
        EXPECT_NEAR (ProcessorInspector::dryGain (*p), 0.0, 1e-3) << rate;
    }
}

TEST (Processor, ALongHostBlockEqualsPreparedSizeBlocks)
{
    struct Row { int prepared; int host; };
    // Host blocks that are a multiple of the prepared size (2048 = 4 * 512), that leave a
    // remainder (1000 = 3 * 256 + 232), and that exceed it by a single sample.
    const Row rows[] = { { 512, 2048 }, { 256, 1000 }, { 64, 65 }, { 1, 9 } };
    for (const auto& row : rows)
    {
        auto whole = preparedProcessor (48000.0, row.prepared);
        auto split = preparedProcessor (48000.0, row.prepared);
        setParam (*whole, "mix", 60.0f);
        setParam (*split, "mix", 60.0f);
        const auto input = noise (row.host, 5);
        // This is a single processBlock call with the whole input, while the other processor gets
        // the same samples in prepared-size calls. The results must agree bit for bit, so neither
        // the engine nor the mix ramps may depend on where the host cuts.
        const auto a = runInBlocks (*whole, input, row.host);
        const auto b = runInBlocks (*split, input, row.prepared);
        EXPECT_EQ (maxDifference (a, b), 0.0f) << row.prepared << " / " << row.host;
    }
}

TEST (Processor, UnpreparedOrNarrowBuffersComeOutCleared)
{
    // No prepareToPlay here. The buffer goes in full of noise, so silence afterwards proves it was
    // cleared and not merely left alone.
    VerdellProcessor fresh;
    auto b = noise (128, 6);
    run (fresh, b);
    EXPECT_EQ (b.getMagnitude (0, 128), 0.0f);

    auto p = preparedProcessor();
    juce::AudioBuffer<float> mono (1, 128);
    mono.clear();
    // A single non-zero sample, so that a buffer passed through untouched would fail the check
    // below.
    mono.setSample (0, 5, 1.0f);
    run (*p, mono);
    EXPECT_EQ (mono.getMagnitude (0, 128), 0.0f);
}

TEST (Processor, MonoInputFeedsBothEngineInputs)
{
    auto mono = preparedProcessor (48000.0, 256, true);
    auto stereo = preparedProcessor (48000.0, 256);
    // The fixture ignores the result of setBusesLayout, so this makes sure the mono layout was
    // really taken.
    ASSERT_EQ (mono->getTotalNumInputChannels(), 1);
    auto input = noise (1024, 8);
    // The stereo reference gets the left channel on both sides. The mono processor gets it on the
    // left only, so the outputs match only if it feeds its one input to both sides of the engine.
    input.copyFrom (1, 0, input, 0, 0, 1024);
    auto monoIn = input;
    monoIn.clear (1, 0, 1024); // a mono host leaves the second channel to the plug-in
    const auto a = runInBlocks (*mono, monoIn, 256);
    const auto b = runInBlocks (*stereo, input, 256);
    EXPECT_EQ (maxDifference (a, b), 0.0f);
}

TEST (Processor, BypassPassesTheInputAndResumesLikeAFreshProcessor)
{
    const auto configure = [] (VerdellProcessor& p)
    {
        setParam (p, "mix", 80.0f);
        setParam (p, "decay", 6.0f);
        setParam (p, "dwell", 40.0f);
        setParam (p, "tone", 3000.0f);
    };
    auto used = preparedProcessor (48000.0, 512);
    configure (*used);
    // About 213 ms of noise fills the tank, so there is a tail that could leak through the bypass.
    for (int i = 0; i < 20; ++i)
    {
        auto b = noise (512, 20 + i);
        run (*used, b);
    }
    for (int i = 0; i < 3; ++i)
    {
        const auto input = noise (512, 40 + i);
        auto b = input;
        runBypassed (*used, b);
        EXPECT_EQ (maxDifference (b, input), 0.0f);
    }

    auto fresh = preparedProcessor (48000.0, 512);
    configure (*fresh);

    // The impulse shows up anything left over: an old tail or a ramp still under way in the used
    // processor would add to its output and set it apart from the fresh one.
    juce::AudioBuffer<float> impulse (2, 4096);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    impulse.setSample (1, 0, -1.0f);
    const auto a = runInBlocks (*used, impulse, 512);
    const auto b = runInBlocks (*fresh, impulse, 512);
    EXPECT_LT (maxDifference (a, b), 1e-6f);
}

TEST (Processor, BypassWithMonoInputCopiesItToTheSecondChannel)
{
    auto p = preparedProcessor (48000.0, 256, true);
    auto b = noise (256, 9);
    // Kept before the call because bypass works in place. The second channel starts with noise of
    // its own, so equality with the first shows it was overwritten.
    const auto input = b;
    runBypassed (*p, b);
    for (int i = 0; i < 256; ++i)
    {
        ASSERT_EQ (b.getSample (0, i), input.getSample (0, i));
        ASSERT_EQ (b.getSample (1, i), input.getSample (0, i));
    }
}

TEST (Processor, TailIsTwiceTheDecayPlusATenth)
{
    struct Row { float decay; double tail; };
    // For example 2 * 2.6 + 0.1 = 5.3. The tolerance leaves room for the decay being stored as a
    // float.
    const Row rows[] = { { 2.6f, 5.3 }, { 10.0f, 20.1 }, { 0.3f, 0.7 } };
    VerdellProcessor p;
    for (const auto& row : rows)
    {
        setParam (p, "decay", row.decay);
        EXPECT_NEAR (p.getTailLengthSeconds(), row.tail, 1e-4) << row.decay;
    }
}

TEST (Processor, ProcessBlockAllocatesNothingAndWaitsOnNoMessageThreadLock)
{
    auto p = preparedProcessor (48000.0, 512);
    for (int i = 0; i < 4; ++i)
    {
        auto warm = noise (512, 50 + i);
        run (*p, warm);
    }

    // Everything the message thread may hold while the audio thread runs.
    const std::lock_guard<std::mutex> listeners (ProcessorInspector::listenersLock (*p));
    const std::lock_guard<std::mutex> kept (ProcessorInspector::keptLock (*p));
    const juce::ScopedLock callback (p->getCallbackLock());
    p->getLoopPlayer().lock();

    // The processing needs a thread of its own: the callback lock is re-entrant, so on this thread
    // it would be granted even while held, and the test would show nothing.
    auto audio = std::async (std::launch::async, [&p]
    {
        auto same = noise (512, 60);
        auto longer = noise (3000, 61);
        auto shorter = noise (17, 62);
        auto bypassed = noise (512, 63);
        juce::MidiBuffer midi;
        // Counting starts after the buffers are made, so their own allocations are left out. The
        // calls then cover blocks equal to, longer than and shorter than the prepared 512, bypass,
        // and the return from it.
        const verdell::test::ScopedAllocationCounter counter;
        p->processBlock (same, midi);
        p->processBlock (longer, midi);
        p->processBlock (shorter, midi);
        p->processBlockBypassed (bypassed, midi);
        p->processBlock (same, midi);
        return counter.count();
    });
    const bool finished = audio.wait_for (std::chrono::seconds (20)) == std::future_status::ready;
    // Unlocked by hand, so it must come before the assertion, which leaves the test when it fails.
    p->getLoopPlayer().unlock();
    ASSERT_TRUE (finished) << "the audio thread waited on a lock the message thread holds";
    EXPECT_EQ (audio.get(), 0u);
}

TEST (Processor, NonFiniteAndHugeInputKeepsTheWetSignalFinite)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    // The two huge values are finite, but their square, 1e60, is far beyond the range of a float,
    // so they can turn into infinity inside the engine.
    const float bad[] = { nan, inf, -inf, 1e30f, -1e30f };
    for (const float value : bad)
    {
        auto p = preparedProcessor (48000.0, 256);
        setParam (*p, "mix", 100.0f);
        juce::AudioBuffer<float> b (2, 256);
        for (int i = 0; i < 8; ++i)
        {
            for (int s = 0; s < 256; ++s)
            {
                // The left channel mixes bad samples with ordinary ones and the right is bad
                // throughout. Both are refilled for each block because processing overwrites them.
                b.setSample (0, s, (s % 3 == 0) ? value : 0.25f);
                b.setSample (1, s, value);
            }
            run (*p, b);
            // A dry gain of 0 times NaN or infinity is still NaN, so for those inputs the output
            // says nothing about the engine. They are judged by the recovery below.
            if (std::isfinite (value))
            {
                EXPECT_TRUE (allFinite (b)) << value; // at full wet the output is the engine's alone
            }
        }
        // Ordinary input must bring the processor back without a new prepare: finite, bounded and,
        // by the eighth block, audible. The last rules out an engine that stays finite only by
        // falling silent.
        for (int i = 0; i < 8; ++i)
        {
            auto normal = noise (256, 70 + i);
            run (*p, normal);
            EXPECT_TRUE (allFinite (normal)) << value;
            EXPECT_LT (normal.getMagnitude (0, 256), 100.0f) << value;
            if (i == 7)
            {
                EXPECT_GT (normal.getMagnitude (0, 256), 0.0f) << value << ": the tank rings again";
            }
        }
    }
}

TEST (Processor, EveryRateAndBlockSizeWorksIncludingChangingBlocks)
{
    const double rates[] = { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    const int blocks[] = { 1, 64, 512, 8192 };
    for (const double rate : rates)
        for (const int block : blocks)
        {
            auto p = preparedProcessor (rate, block);
            setParam (*p, "mix", 50.0f);
            // At least 4096 samples, so small blocks make many calls (4096 of them at size 1)
            // while 8192 still gets one full block.
            const int total = std::max (block, 4096);
            const auto out = runInBlocks (*p, noise (total, 80), block);
            EXPECT_TRUE (allFinite (out)) << rate << " / " << block;
        }

    // A host that changes its block size from call to call, around the prepared size.
    auto p = preparedProcessor (44100.0, 512);
    // One processor takes them all in turn, so its state has to carry across the changes: one
    // sample either side of 512, an empty block, and 8192, which is sixteen times the prepared
    // size.
    const int sizes[] = { 512, 1, 511, 513, 0, 8192, 3, 1024, 512 };
    for (const int n : sizes)
    {
        auto b = noise (n, 90 + n);
        run (*p, b);
        EXPECT_TRUE (allFinite (b)) << n;
    }
}
} // namespace
