// The strike on its own: the signal's shape, the gains it plays with, how it ends by itself,
// restarts, reset, and the slope fader it takes from the main input.

#include "space/engines/InputStage.h"
#include "space/engines/Strike.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using brisquel::space::engines::InputStage;
using brisquel::space::engines::Strike;

namespace
{
/** A strike prepared at rate with the main input's default low cut (250 Hz, 12 dB/oct). */
Strike preparedStrike (double rate, double lowCutHz = 250.0)
{
    Strike strike;
    strike.prepare (rate);
    strike.setLowCut (lowCutHz);
    strike.setSlope (12, true);
    return strike;
}

/** Plays the strike until it ends, sweeping every 64 samples as the engine does; returns
    the samples played (limit if it did not end). */
int playToEnd (Strike& strike, int limit, float* peak = nullptr)
{
    int n = 0;
    while (strike.isActive() && n < limit)
    {
        const float y = strike.step();
        if (peak != nullptr)
            *peak = std::max (*peak, std::abs (y));
        if (++n % 64 == 0)
            strike.sweep();
    }
    return n;
}
} // namespace

TEST (Strike, SignalIsAClickThenAThumpPeakingAtExactlyOne)
{
    for (const double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        Strike strike;
        EXPECT_EQ (strike.length(), 0) << "no strike before prepare";
        strike.prepare (rate);
        const auto& s = strike.signal();
        ASSERT_EQ (strike.length(), static_cast<int> (std::ceil (0.02 * rate))) << rate;
        ASSERT_EQ (s.size(), static_cast<std::size_t> (strike.length()));
        EXPECT_EQ (strike.position(), strike.length()) << "prepared, not playing";
        EXPECT_FALSE (strike.isActive());
        const auto peak = std::max_element (s.begin(), s.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
        EXPECT_EQ (*peak, 1.0f) << rate;
        // The thump (10 ms) is the peak; the click 0.6 ms in is half its height.
        EXPECT_NEAR (static_cast<double> (peak - s.begin()), 0.01 * rate, 1.0) << rate;
        if (rate >= 44100.0)
        {
            EXPECT_NEAR (s[static_cast<std::size_t> (std::lround (0.0006 * rate))], 0.5f, 0.02f) << rate;
        }
    }
}

TEST (Strike, GainIsTwiceTheAskedOneHeldToRange)
{
    struct Case
    {
        double asked;
        float gain;
    };
    for (const auto& c : { Case { 1.0, 2.0f }, Case { 0.25, 0.5f }, Case { 7.0, 2.0f }, Case { -1.0, 0.0f }, Case { 1e-16, 0.0f },
                           Case { -0.0, 0.0f } })
    {
        Strike strike = preparedStrike (48000.0);
        InputStage input;
        input.prepare (48000.0, false);
        strike.start (c.asked, input);
        EXPECT_EQ (strike.gain(), c.gain) << c.asked;
        EXPECT_FALSE (std::signbit (strike.gain())) << c.asked;
        EXPECT_TRUE (strike.isActive()) << c.asked;
        EXPECT_EQ (strike.position(), 0) << c.asked;
        // Played out, it sounds at that gain (a flushed gain stays exactly silent).
        float peak = 0.0f;
        (void) playToEnd (strike, 480000, &peak);
        if (c.gain == 0.0f)
        {
            EXPECT_EQ (peak, 0.0f) << c.asked;
        }
        else
        {
            EXPECT_GT (peak, 0.1f * c.gain) << c.asked;
        }
    }
}

TEST (Strike, EndsByItselfOnceTheSignalIsPlayedAndTheLowCutRangOut)
{
    for (const double lowCut : { 20.0, 250.0, 1000.0 })
    {
        Strike strike = preparedStrike (48000.0, lowCut);
        InputStage input;
        input.prepare (48000.0, false);
        strike.start (1.0, input);
        const int played = playToEnd (strike, 48000 * 20);
        EXPECT_FALSE (strike.isActive()) << lowCut;
        EXPECT_GE (played, strike.length()) << lowCut;
        EXPECT_EQ (strike.position(), strike.length()) << lowCut;
        EXPECT_TRUE (strike.lowCut().isSilent()) << lowCut;
    }
}

TEST (Strike, RestartWhilePlayingKeepsItsFaderAndResetStops)
{
    InputStage input;
    input.prepare (48000.0, false);
    input.setLowCut (250.0);
    input.setSlope (24, false);  // gliding to 24 dB/oct
    ASSERT_FALSE (input.isSettled());

    Strike strike = preparedStrike (48000.0);
    strike.start (1.0, input);
    // A strike that starts takes the main input's fader as it stands.
    EXPECT_EQ (strike.lowCut().slopeIndex(), InputStage::slope24);
    EXPECT_FALSE (strike.lowCut().isSettled());

    for (int i = 0; i < 300; ++i)
        (void) strike.step();
    EXPECT_EQ (strike.position(), 300);
    input.setSlope (6, true);
    strike.start (0.25, input);
    EXPECT_EQ (strike.position(), 0);
    EXPECT_EQ (strike.gain(), 0.5f);
    EXPECT_EQ (strike.lowCut().slopeIndex(), InputStage::slope24) << "a restart keeps the fader";

    strike.reset();
    EXPECT_FALSE (strike.isActive());
    EXPECT_EQ (strike.position(), strike.length());
    EXPECT_TRUE (strike.lowCut().isSilent());
    // Once stopped, the next start takes the fader again.
    strike.start (1.0, input);
    EXPECT_EQ (strike.lowCut().slopeIndex(), InputStage::slope6);
}
