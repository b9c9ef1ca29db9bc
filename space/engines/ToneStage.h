#pragma once

namespace brisquel::space::engines
{
/** The output low-pass for two channels: a trapezoidal 12 dB/oct Butterworth whose cutoff
    (held as g = tan(pi fc / rate)) glides at 80 octaves of g per second, and an on/off fade
    of 20 ms applied through a smoothstep so that switching it off never clicks. */
class ToneStage
{
public:
    /** At or above this the stage is switched off. */
    static constexpr double offAtHz = 20000.0;
    /** Lowest cutoff. */
    static constexpr double minimumHz = 700.0;

    /** Takes the rate; cutoff, weights and states 0, no glide. */
    void prepare (double sampleRate) noexcept;

    /** Sets the tone in hertz (below 20000 on, held to 700..maxCutoff; otherwise off); with snap
        cutoff and on/off position jump. */
    void setTone (double hz, bool snap) noexcept;

    /** Cutoff and on/off position take their targets; states cleared when off. */
    void snap() noexcept;

    /** Zeroes the filter states. */
    void clear() noexcept;

    /** One stereo sample, in place. */
    void tick (float& left, float& right) noexcept;

    /** Highest cutoff in hertz at this rate. */
    [[nodiscard]] double maxCutoff() const noexcept { return highestHz; }
    /** Current cutoff as g = tan(pi fc / rate). */
    [[nodiscard]] float cutoffG() const noexcept { return g; }
    /** Target cutoff as g. */
    [[nodiscard]] float targetG() const noexcept { return gTarget; }
    /** On/off position 0..1. */
    [[nodiscard]] float position() const noexcept { return onPosition; }

private:
    void updateCoefficients() noexcept;
    [[nodiscard]] float filter (int c, float x) noexcept;

    double rate = 48000.0;
    double highestHz = 10000.0;
    float g = 0.0f, gTarget = 0.0f;
    bool gliding = false;
    float glideUp = 1.0f, glideDown = 1.0f;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float ic1eq[2] {}, ic2eq[2] {};
    float onPosition = 0.0f, onTarget = 0.0f, weight = 0.0f;
    float onStep = 0.0f;
};
} // namespace brisquel::space::engines
