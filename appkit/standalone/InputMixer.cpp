/*
 * Mixes the device's inputs through three rows of gains (left, right, rest), moving `current`
 * towards `target` sample by sample. A choice arrives as one atomic word; `pick` compares it with
 * `applied` at each block and sets new targets when it differs. Only that word and the peaks are
 * atomic: the channel map, gains and ramp state are plain members, so `rebuild` and `pick` must
 * not run at the same time.
 */
#include "appkit/standalone/InputMixer.h"

#include <algorithm>
#include <cmath>

namespace brisquel::appkit::standalone_inputs_held
{
namespace
{
constexpr double rampSeconds = 0.02;
constexpr double startRate = 48000.0;

bool validInput (int input) noexcept { return input >= 0 && input < maxInputs; }
} // namespace

InputMixer::InputMixer() noexcept
{
    rebuild (startRate, ~std::uint64_t { 0 });
}

void InputMixer::rebuild (double sampleRate, std::uint64_t activeMask) noexcept
{
    // The device passes only its active inputs, packed together: with inputs 1 and 3 active, input
    // 1 maps to slot 0, input 3 to slot 1 and the others to −1.
    int position = 0;
    for (int i = 0; i < maxInputs; ++i)
        channelMap[(size_t) i] = ((activeMask >> i) & 1u) != 0 ? position++ : -1;

    for (auto& p : peak)
        p.store (0.0f, std::memory_order_relaxed);
    // Has to be set before `apply`, which divides by it. At 48000 Hz the step is 1/960; the lower
    // bound of 1 keeps a zero rate from dividing by zero.
    rampStep = (float) (1.0 / (std::max (sampleRate, 1.0) * rampSeconds));

    apply (Choice::fromWord (published()));
    snap();
}

void InputMixer::apply (Choice choice) noexcept
{
    for (auto& row : target)
        row.fill (0.0f);

    const bool firstOk = validInput (choice.first);
    const bool secondOk = validInput (choice.second);
    switch (choice.mode)
    {
        case Choice::summed:
            for (auto& row : target)
            {
                // Adding rather than assigning lets the same input given twice reach full gain,
                // 0.5 + 0.5.
                if (firstOk) row[(size_t) choice.first] += 0.5f;
                if (secondOk) row[(size_t) choice.second] += 0.5f;
            }
            break;
        case Choice::pair:
            // The third row stays at zero for a pair, so outputs beyond the first two fall silent.
            if (firstOk) target[0][(size_t) choice.first] = 1.0f;
            if (secondOk) target[1][(size_t) choice.second] = 1.0f;
            break;
        default:
            if (firstOk)
                for (auto& row : target)
                    row[(size_t) choice.first] = 1.0f;
            break;
    }

    applied = choice;
    // About 962 samples at 48000 Hz: the 960 of a full change plus two, so rounding in the float
    // steps does not let `snap` cut a ramp short.
    rampRemaining = (int) std::ceil (1.0f / rampStep) + 2;
}

void InputMixer::snap() noexcept
{
    current = target;
    rampRemaining = 0;
}

float InputMixer::takePeak (int input) noexcept
{
    if (! validInput (input))
        return 0.0f;
    // Reading and clearing in one atomic step loses no peak that the audio thread stores in
    // between.
    return peak[(size_t) input].exchange (0.0f, std::memory_order_relaxed);
}

void InputMixer::mixInto (int output, const float* const* in, int numIn, float* dest, int numSamples) noexcept
{
    const auto& goal = target[(size_t) output];
    auto& now = current[(size_t) output];

    // Cleared before the inputs are read, so `dest` must not share memory with them.
    if (dest != nullptr)
        std::fill (dest, dest + numSamples, 0.0f);

    for (int i = 0; i < maxInputs; ++i)
    {
        float& g = now[(size_t) i];
        const float t = goal[(size_t) i];
        // Inputs that are silent and stay silent cost nothing; one that was just deselected still
        // has gain and ramps out.
        if (t <= 0.0f && g <= 0.0f)
            continue;

        const int slot = channelMap[(size_t) i];
        const float* source = (slot >= 0 && slot < numIn) ? in[slot] : nullptr;
        if (dest == nullptr || source == nullptr)
        {
            // Nothing to write: the ramp still moves as if the samples had been played.
            const float most = rampStep * (float) numSamples;
            g = g < t ? std::min (t, g + most) : std::max (t, g - most);
            continue;
        }

        for (int s = 0; s < numSamples; ++s)
        {
            g = g < t ? std::min (t, g + rampStep) : std::max (t, g - rampStep);
            dest[s] += g * source[s];
        }
    }
}

void InputMixer::pick (const float* const* in, int numIn, float* const* out, int numOut, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    for (int i = 0; i < maxInputs; ++i)
    {
        const int slot = channelMap[(size_t) i];
        if (slot < 0 || slot >= numIn || in[slot] == nullptr)
            continue;
        float largest = 0.0f;
        for (int s = 0; s < numSamples; ++s)
            largest = std::max (largest, std::abs (in[slot][s]));
        auto& p = peak[(size_t) i];
        float seen = p.load (std::memory_order_relaxed);
        // A failed exchange reloads `seen`, so the loop ends once the stored peak is at least
        // `largest`, even if `takePeak` reset it meanwhile.
        while (largest > seen && ! p.compare_exchange_weak (seen, largest, std::memory_order_relaxed))
        {
        }
    }

    const auto wanted = Choice::fromWord (published());
    // A different second input is ignored in single mode, where it plays no part and would only
    // restart the ramp.
    if (wanted.mode != applied.mode || wanted.first != applied.first
        || (wanted.mode != Choice::single && wanted.second != applied.second))
        apply (wanted);

    float* left = numOut >= 1 ? out[0] : nullptr;
    float* right = numOut >= 2 ? out[1] : nullptr;
    float* rest = nullptr;
    int restIndex = -1;
    for (int j = 2; j < numOut && rest == nullptr; ++j)
        if (out[j] != nullptr)
        {
            rest = out[j];
            restIndex = j;
        }

    mixInto (0, in, numIn, left, numSamples);
    mixInto (1, in, numIn, right, numSamples);
    // Each row is mixed once per block, even without an output, because mixing advances its gains.
    // Further outputs therefore get a copy instead of a mix of their own.
    mixInto (2, in, numIn, rest, numSamples);

    for (int j = restIndex + 1; rest != nullptr && j < numOut; ++j)
        if (out[j] != nullptr)
            std::copy (rest, rest + numSamples, out[j]);

    rampRemaining = std::max (0, rampRemaining - numSamples);
    if (rampRemaining == 0)
        snap();
}
} // namespace brisquel::appkit::standalone_inputs_held
