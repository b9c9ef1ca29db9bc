// The kick: host and interface strikes, the request word, dropped strikes, restores, the
// momentary controller's gestures and the timer that releases a kick left held.

#include "ProcessorFixture.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
using namespace verdell;
using namespace verdell::test;
using Strikes = VerdellProcessor::Activity::Strikes;

/** Counts gesture begins and ends of one parameter as a host sees them. */
struct GestureCounter final : juce::AudioProcessorListener
{
    explicit GestureCounter (int index) : watched (index) {}
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begins += index == watched; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ends += index == watched; }
    int watched, begins = 0, ends = 0;
};

struct KickRig
{
    KickRig() : p (preparedProcessor (48000.0, 512)), kick (*p->getParameterTree().getParameter ("kick")) {}

    /** Runs one silent block and returns the activity after it. */
    Strikes block()
    {
        juce::AudioBuffer<float> b (2, 512);
        b.clear();
        run (*p, b);
        return p->getActivity().read();
    }

    float kickValue() const { return kick.convertFrom0to1 (kick.getValue()); }

    std::unique_ptr<VerdellProcessor> p;
    juce::RangedAudioParameter& kick;
};

TEST (Kick, ActivityWordPacksStrengthAndBothCounters)
{
    const Strikes s { 0.625f, 0xfffe, 3 };
    const auto word = VerdellProcessor::Activity::pack (s);
    EXPECT_EQ (word >> 48, 3u);
    EXPECT_EQ ((word >> 32) & 0xffffu, 0xfffeu);
    const auto back = VerdellProcessor::Activity::unpack (word);
    EXPECT_EQ (back.strength, 0.625f);
    EXPECT_EQ (back.strikes, 0xfffe);
    EXPECT_EQ (back.interfaceStrikes, 3);
}

TEST (Kick, AHostRampStrikesOnceAtItsTopOneBlockAfterItStops)
{
    KickRig rig;
    setParam (*rig.p, "kick", 0.3f);
    EXPECT_EQ (rig.block().strikes, 0); // deferred: the ramp may go on rising
    setParam (*rig.p, "kick", 0.6f);
    EXPECT_EQ (rig.block().strikes, 0); // it did: deferred again at the higher strength
    const auto fired = rig.block();
    EXPECT_EQ (fired.strikes, 1);
    EXPECT_EQ (fired.interfaceStrikes, 0);
    EXPECT_FLOAT_EQ (fired.strength, 0.6f);
    EXPECT_EQ (rig.block().strikes, 1);

    // While "kick" stays up, a further host rise after the strike is no new strike.
    setParam (*rig.p, "kick", 0.9f);
    rig.block();
    EXPECT_EQ (rig.block().strikes, 1);
    // Down and up again is.
    setParam (*rig.p, "kick", 0.0f);
    setParam (*rig.p, "kick", 1.0f);
    EXPECT_EQ (rig.block().strikes, 2); // full strength fires in the same block
}

TEST (Kick, StrikeGainFollowsTheStrength)
{
    struct Row { float strength; double gain; };
    const Row rows[] = { { 1.0f, 1.0 }, { 1.5f, 1.0 }, { 0.2f, 0.0316227766 }, { 0.6f, 0.1778279410 },
                         { 1e-6f, 0.0133352143 } };
    for (const auto& row : rows)
        EXPECT_NEAR (ProcessorInspector::strikeGain (row.strength), row.gain, 1e-6) << row.strength;
}

TEST (Kick, AStrikeReachesTheOutputInItsBlockWithTheGainLawsLevel)
{
    // At full wet and with silent input, the output is the strike's ringing alone: it must be
    // the engine's own output for a strike started in the block the kick fires in, at the
    // gain law's gain for the strength that fired.
    using Spring = brisquel::space::engines::Spring;
    struct Row { const char* what; float strength; bool fromInterface; int firesInBlock; };
    const Row rows[] = { { "host kick at full strength", 1.0f, false, 0 },
                         { "host kick at 0.2, deferred one block", 0.2f, false, 1 },
                         { "interface strike at 0.3", 0.3f, true, 0 } };
    constexpr int block = 512, blocks = 12;
    for (const auto& row : rows)
    {
        KickRig rig;
        setParam (*rig.p, "mix", 100.0f);
        if (row.fromInterface)
            rig.p->getKickControl().strike (VerdellProcessor::clockSeconds(), row.strength);
        else
            setParam (*rig.p, "kick", row.strength);

        Spring engine;
        engine.prepare (48000.0);
        const auto setup = engineSetupOf (*rig.p);
        const std::vector<float> silent ((size_t) block, 0.0f);
        std::vector<float> wetL ((size_t) block), wetR ((size_t) block);
        float worst = 0.0f;
        double energy = 0.0;
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> out (2, block);
            out.clear();
            run (*rig.p, out);
            const juce::ScopedNoDenormals asTheProcessorRuns;
            engine.setParameters (setup.settings, setup.decay, setup.tank);
            if (b == row.firesInBlock)
            {
                const auto fired = rig.p->getActivity().read();
                ASSERT_EQ (fired.strikes, 1) << row.what;
                EXPECT_NEAR (fired.strength, row.strength, 1e-6f) << row.what;
                engine.startStrike (ProcessorInspector::strikeGain (fired.strength));
            }
            engine.process (silent.data(), silent.data(), wetL.data(), wetR.data(), block);
            for (int i = 0; i < block; ++i)
            {
                worst = std::max ({ worst, std::abs (out.getSample (0, i) - wetL[(size_t) i]),
                                    std::abs (out.getSample (1, i) - wetR[(size_t) i]) });
                energy += (double) out.getSample (0, i) * out.getSample (0, i);
            }
        }
        EXPECT_EQ (worst, 0.0f) << row.what;
        EXPECT_GT (energy, 1e-6) << row.what << ": the strike must be heard";
        rig.p->getKickControl().release();
    }
}

TEST (Kick, AnInterfaceStrikeFiresInTheNextBlockWithItsStrength)
{
    KickRig rig;
    auto& control = rig.p->getKickControl();
    control.arm();
    EXPECT_TRUE (control.strike (VerdellProcessor::clockSeconds(), 0.3f));
    EXPECT_TRUE (control.isHeld());
    EXPECT_FLOAT_EQ (rig.kickValue(), 0.3f);
    auto s = rig.block();
    EXPECT_EQ (s.strikes, 1);
    EXPECT_EQ (s.interfaceStrikes, 1);
    EXPECT_FLOAT_EQ (s.strength, 0.3f);

    // A second strike while still held returns "kick" to 0 first: a new rise, a new request.
    EXPECT_TRUE (control.strike (VerdellProcessor::clockSeconds(), 0.5f));
    s = rig.block();
    EXPECT_EQ (s.strikes, 2);
    EXPECT_EQ (s.interfaceStrikes, 2);
    EXPECT_FLOAT_EQ (s.strength, 0.5f);

    control.release();
    EXPECT_FALSE (control.isHeld());
    EXPECT_EQ (rig.kickValue(), 0.0f);
    EXPECT_EQ (rig.block().strikes, 2);
}

TEST (Kick, TheControllerBalancesItsGestures)
{
    KickRig rig;
    auto& control = rig.p->getKickControl();
    GestureCounter gestures (rig.kick.getParameterIndex());
    rig.p->addListener (&gestures);

    control.arm();
    control.arm();
    EXPECT_EQ (gestures.begins, 1);
    control.strike (0.0, 0.4f);
    control.strike (0.1, 0.7f);
    EXPECT_EQ (gestures.begins, 1); // one gesture from the press to the release
    control.release();
    EXPECT_EQ (gestures.ends, 1);

    control.arm();
    control.release(); // a press that never struck
    EXPECT_EQ (gestures.begins, 2);
    EXPECT_EQ (gestures.ends, 2);

    const float releasing[] = { 0.0f, 1e-5f, -0.5f, std::numeric_limits<float>::quiet_NaN() };
    for (const float strength : releasing)
    {
        control.strike (0.0, 0.5f);
        EXPECT_FALSE (control.strike (0.0, strength)) << strength;
        EXPECT_FALSE (control.isHeld());
        EXPECT_EQ (rig.kickValue(), 0.0f);
    }
    EXPECT_EQ (gestures.begins, gestures.ends);
    rig.p->removeListener (&gestures);
}

TEST (Kick, ADroppedInterfaceStrikeIsCountedAndAHostOneIsNot)
{
    struct Row { const char* what; void (*drop) (VerdellProcessor&); };
    const Row rows[] = {
        { "prepareToPlay", [] (VerdellProcessor& p) { p.prepareToPlay (48000.0, 512); } },
        { "reset", [] (VerdellProcessor& p) { p.reset(); } },
        { "bypass", [] (VerdellProcessor& p)
          {
              juce::AudioBuffer<float> b (2, 64);
              b.clear();
              runBypassed (p, b);
          } },
    };
    for (const auto& row : rows)
    {
        KickRig rig;
        auto& dropped = rig.p->getActivity().droppedInterfaceStrikes;
        rig.p->getKickControl().strike (0.0, 0.3f);
        row.drop (*rig.p);
        EXPECT_EQ (dropped.load(), 1u) << row.what;
        EXPECT_EQ (rig.block().strikes, 0) << row.what;
        rig.p->getKickControl().release();

        setParam (*rig.p, "kick", 0.5f);
        row.drop (*rig.p);
        EXPECT_EQ (dropped.load(), 1u) << row.what << " (host request)";
        EXPECT_EQ (rig.block().strikes, 0) << row.what;
        EXPECT_EQ (ProcessorInspector::kickRequest (*rig.p), 0u);
    }
}

TEST (Kick, RestoringAStateNeverStrikes)
{
    juce::MemoryBlock saved;
    {
        VerdellProcessor source;
        setParam (source, "kick", 0.8f);
        setParam (source, "decay", 5.0f);
        source.getStateInformation (saved);
    }
    KickRig rig;
    rig.p->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_NEAR (rig.kickValue(), 0.8f, 1e-6f);
    EXPECT_NEAR (rig.p->getParameterTree().getRawParameterValue ("decay")->load(), 5.0f, 1e-4f);
    rig.block();
    EXPECT_EQ (rig.block().strikes, 0);

    // The restored kick is up: raising it further is no rise. Taking it down and up is.
    setParam (*rig.p, "kick", 0.9f);
    rig.block();
    EXPECT_EQ (rig.block().strikes, 0);
    setParam (*rig.p, "kick", 0.0f);
    setParam (*rig.p, "kick", 1.0f);
    EXPECT_EQ (rig.block().strikes, 1);
}

TEST (Kick, HoldTimeIsTwoOfTheLargestBlocks)
{
    KickRig rig;
    rig.block();
    EXPECT_NEAR (rig.p->getKickControl().holdSeconds(), 2.0 * 512 / 48000.0, 1e-12);
    juce::AudioBuffer<float> big (2, 4800);
    big.clear();
    run (*rig.p, big);
    rig.block();
    EXPECT_NEAR (rig.p->getKickControl().holdSeconds(), 0.2, 1e-12);
}

TEST (Kick, AKickLeftHeldIsReleasedByTheTimer)
{
    KickRig rig;
    auto& control = rig.p->getKickControl();
    const double now = VerdellProcessor::clockSeconds();

    // Pressed just now: the timer keeps it for at least 0.2 s.
    control.strike (now, 0.5f);
    rig.p->kickToTimer (now);
    EXPECT_TRUE (ProcessorInspector::timerRunning (*rig.p));
    ProcessorInspector::fireTimer (*rig.p);
    EXPECT_TRUE (control.isHeld());

    // A new editor takes it back: the timer stops and the press keeps its age on the view's clock.
    const double viewNow = 1000.0;
    rig.p->kickToView (viewNow);
    EXPECT_FALSE (ProcessorInspector::timerRunning (*rig.p));
    EXPECT_NEAR (control.pressTime(), viewNow - (VerdellProcessor::clockSeconds() - now), 0.05);

    // Handed over again after the view's clock moved on by a second: the real timer releases it.
    rig.p->kickToTimer (viewNow + 1.0);
    ASSERT_TRUE (ProcessorInspector::timerRunning (*rig.p));
    EXPECT_TRUE (pumpUntil ([&] { return ! control.isHeld(); }, 3000));
    EXPECT_EQ (rig.kickValue(), 0.0f);
    EXPECT_TRUE (pumpUntil ([&] { return ! ProcessorInspector::timerRunning (*rig.p); }, 1000));
}
} // namespace
