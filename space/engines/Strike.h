#pragma once

#include "space/engines/InputStage.h"
#include "space/engines/Numerics.h"

#include <cstddef>
#include <vector>

namespace brisquel::space::engines
{
/** The synthesised strike of the tank (the kick): a 20 ms signal, a short click 0.6 ms in
    and a low thump at 10 ms, played through a low cut of its own that follows the main
    input's. It ends by itself once the signal is played and its low cut has rung out.

    Use: prepare (rate), which allocates the signal; setLowCut and setSlope with the main
    input's settings; start when a kick fires; step once a sample while isActive, adding the
    result to the tank's input; sweep with the engine's denormal sweep; reset to stop. */
class Strike
{
public:
    /** Synthesises the signal (peak exactly 1) and prepares the low cut; not playing. */
    void prepare (double sampleRate);

    /** Low cut in hertz, as the main input stage's. */
    void setLowCut (double hz) noexcept { stage.setLowCut (hz); }
    /** Low-cut slope in dB per octave, as the main input stage's; with snap the fader jumps. */
    void setSlope (int dbPerOctave, bool snap) noexcept { stage.setSlope (dbPerOctave, snap); }

    /** Stops: the low cut cleared, the signal at its end, not playing. */
    void reset() noexcept;

    /** Plays the signal from its start with gain 2 * gain (gain held to 0..1). A strike that
        is not playing takes its slope fader from `input` first; one playing only restarts. */
    void start (double gain, const InputStage& input) noexcept;

    /** One sample of the strike through its low cut (call only while isActive). */
    [[nodiscard]] float step() noexcept
    {
        float v = 0.0f;
        if (at < signalLength)
            v = flush (wave[static_cast<std::size_t> (at++)] * gainNow);
        const float y = stage.tick (v);
        if (at >= signalLength && stage.isSilent())
            active = false;
        return y;
    }

    /** Denormal sweep of the low cut. */
    void sweep() noexcept { stage.sweep(); }

    /** True while the strike sounds. */
    [[nodiscard]] bool isActive() const noexcept { return active; }
    /** Samples of the signal (0 until prepared: no strike exists). */
    [[nodiscard]] int length() const noexcept { return signalLength; }
    /** The next sample of the signal to play (length once played). */
    [[nodiscard]] int position() const noexcept { return at; }
    /** The gain the signal plays with, 0..2. */
    [[nodiscard]] float gain() const noexcept { return gainNow; }
    /** The signal. */
    [[nodiscard]] const std::vector<float>& signal() const noexcept { return wave; }
    /** The strike's low cut. */
    [[nodiscard]] const InputStage& lowCut() const noexcept { return stage; }

private:
    std::vector<float> wave;
    int at = 0;
    int signalLength = 0;
    float gainNow = 0.0f;
    InputStage stage;
    bool active = false;
};
} // namespace brisquel::space::engines
