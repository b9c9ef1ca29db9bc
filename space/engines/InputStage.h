#pragma once

#include "space/engines/DelayLine.h"
#include "space/engines/Svf.h"

namespace brisquel::space::engines
{
/** Pre-delay ring and low cut. The low cut runs three slopes side by side (a first-order
    6 dB/oct high-pass, one 12 dB/oct Svf and a 24 dB/oct Butterworth pair) and fades between
    them, so that a slope change glides instead of clicking. */
class InputStage
{
public:
    /** Slope indices of the fader. */
    static constexpr int slope6 = 1, slope12 = 2, slope24 = 3;
    /** Longest pre-delay in milliseconds. */
    static constexpr double maxPreDelayMs = 100.0;

    /** Takes the rate, sizes the ring when withRing (zeroed), clears the filters, forgets the
        low cut (the next setLowCut designs) and settles the fader on 12 dB/oct. */
    void prepare (double sampleRate, bool withRing);

    /** Pre-delay in milliseconds, held to 0..100; the ring is read at least 1 sample back. */
    void setPreDelay (double ms) noexcept;

    /** Redesigns the three high-passes when hz differs from the current low cut. */
    void setLowCut (double hz) noexcept;

    /** Selects a slope in dB per octave (6, 12 or 24; anything else counts as 12); with snap
        the fader jumps, otherwise it glides. */
    void setSlope (int dbPerOctave, bool snap) noexcept;

    /** Takes another stage's fader position, target and glide. */
    void copySlopeFader (const InputStage& other) noexcept;

    /** Zeroes the ring and filter states and settles the fader on its slope. */
    void clear() noexcept;

    /** Reads the ring at the pre-delay, then writes x. */
    [[nodiscard]] float delay (float x) noexcept
    {
        const float out = ring.read (delaySamples);
        ring.write (x);
        return out;
    }

    /** One sample through the low cut. */
    [[nodiscard]] float tick (float x) noexcept;

    /** Denormal sweep of the three Svfs. */
    void sweep() noexcept;

    /** True when every filter state, the previous input and the first-order state are exactly 0. */
    [[nodiscard]] bool isSilent() const noexcept;

    /** Pre-delay in samples (at least 1). */
    [[nodiscard]] int preDelaySamples() const noexcept { return delaySamples; }
    /** Samples the pre-delay ring holds (0 without a ring). */
    [[nodiscard]] int ringLength() const noexcept { return ring.length(); }
    /** The current low cut in hertz (-1 before the first setting). */
    [[nodiscard]] double lowCut() const noexcept { return cutoff; }
    /** The selected slope index. */
    [[nodiscard]] int slopeIndex() const noexcept { return slope; }
    /** True when the fader rests on its slope. */
    [[nodiscard]] bool isSettled() const noexcept { return settled; }

private:
    void settle() noexcept;

    DelayLine ring;
    int delaySamples = 1;
    double rate = 48000.0;
    double cutoff = -1.0;
    Svf svfA, svfB, svfC;
    double firstOrderB = 0.0;
    float previousX = 0.0f;
    float previousY = 0.0f;
    float weights[4] { 0.0f, 0.0f, 1.0f, 0.0f };
    float glide = 0.0f;
    int slope = slope12;
    bool settled = true;
};
} // namespace brisquel::space::engines
