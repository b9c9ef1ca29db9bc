#pragma once
// The audio half of the input picker: builds the processor's input channels from the
// device's inputs with 20-ms gain ramps when the choice changes, and keeps every input's
// peak for the meters. A value type: `rebuild` runs when a device starts, `pick` on the
// audio thread; neither allocates, locks or throws.

#include "appkit/standalone/InputChoice.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace brisquel::appkit::standalone_inputs_held
{
class InputMixer
{
public:
    /** Set up for 48000 Hz with all inputs active and the selection single input 1. */
    InputMixer() noexcept;

    /** A device starts: map its active inputs (bit i of `activeMask` = device input i) to
        the order the device passes them in, clear the peaks, apply the current selection
        and snap every gain to it (a device start never ramps). */
    void rebuild (double sampleRate, std::uint64_t activeMask) noexcept;

    /** Fills `numOut` processor input channels for one block from the device's `numIn`
        active inputs: meters every input, follows a changed selection with 20-ms ramps,
        and copies the third output into every further one. */
    void pick (const float* const* in, int numIn, float* const* out, int numOut, int numSamples) noexcept;

    /** The message thread's choice, read once per block by `pick`. */
    void publish (std::uint32_t selectionWord) noexcept { selection.store (selectionWord, std::memory_order_relaxed); }
    /** The selection word last published. */
    [[nodiscard]] std::uint32_t published() const noexcept { return selection.load (std::memory_order_relaxed); }

    /** The largest absolute sample of device input `input` since the last call; resets it. */
    [[nodiscard]] float takePeak (int input) noexcept;

    /** The gain ramps' step per sample: a full change takes 20 ms. */
    [[nodiscard]] float rampStepPerSample() const noexcept { return rampStep; }
    /** Samples until the ramps snap to their targets. */
    [[nodiscard]] int rampSamplesLeft() const noexcept { return rampRemaining; }
    /** The gain device input `input` has now in output `output` (0 left, 1 right, 2 the rest). */
    [[nodiscard]] float gain (int output, int input) const noexcept { return current[(size_t) output][(size_t) input]; }

private:
    static constexpr int outputs = 3;
    using Gains = std::array<std::array<float, maxInputs>, outputs>;

    void apply (Choice choice) noexcept;
    void snap() noexcept;
    void mixInto (int output, const float* const* in, int numIn, float* dest, int numSamples) noexcept;

    std::array<int, maxInputs> channelMap {};
    std::array<std::atomic<float>, maxInputs> peak {};
    Gains target {};
    Gains current {};
    Choice applied {};
    float rampStep = 0.0f;
    int rampRemaining = 0;
    std::atomic<std::uint32_t> selection { 0 };
};
} // namespace brisquel::appkit::standalone_inputs_held
