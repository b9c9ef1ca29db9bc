/*
 * Converts a choice of one or two inputs to and from text and a packed word, fits it to the inputs
 * that are active, and works out the choice a click leads to. Inputs count from 0 in memory and in
 * the word, but from 1 in text. Unpacking does no range check, so `validated` is the step that
 * replaces inputs that are out of range or inactive.
 */
#include "appkit/standalone/InputChoice.h"

#include <algorithm>
#include <bit>

namespace brisquel::appkit::standalone_inputs_held
{
namespace
{
/** A 1-based input number of one or two decimal digits, 1 to 64, as a 0-based input. */
std::optional<int> parseInput (const juce::String& side)
{
    const int length = side.length();
    // The length limit also rules out overflow: "07" gives input 6, "007" is refused.
    if (length < 1 || length > 2)
        return std::nullopt;
    int value = 0;
    for (int i = 0; i < length; ++i)
    {
        const auto c = side[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (int) (c - '0');
    }
    if (value < 1 || value > maxInputs)
        return std::nullopt;
    return value - 1;
}

int clampInput (int input) noexcept { return std::clamp (input, 0, maxInputs - 1); }

bool isActive (std::uint64_t mask, int input) noexcept
{
    // The range test must come first, as shifting a 64-bit mask by a negative count or by 64 and
    // more is undefined.
    return input >= 0 && input < maxInputs && ((mask >> input) & 1u) != 0;
}
} // namespace

juce::String Choice::toText() const
{
    const auto one = juce::String (first + 1);
    switch (mode)
    {
        case summed: return one + "+" + juce::String (second + 1);
        case pair:   return one + "/" + juce::String (second + 1);
        default:     return one;
    }
}

std::optional<Choice> Choice::parse (const juce::String& text)
{
    // The earlier separator splits the text; a second one lands in the right half and fails there,
    // so "1/2+3" gives no choice.
    const int plus = text.indexOfChar ('+');
    const int slash = text.indexOfChar ('/');
    int split = -1;
    if (plus >= 0 && (slash < 0 || plus < slash))
        split = plus;
    else if (slash >= 0)
        split = slash;

    if (split < 0)
    {
        const auto only = parseInput (text);
        if (! only)
            return std::nullopt;
        return Choice { single, *only, *only };
    }

    const auto left = parseInput (text.substring (0, split));
    const auto right = parseInput (text.substring (split + 1));
    if (! left || ! right)
        return std::nullopt;
    return Choice { split == plus ? summed : pair, *left, *right };
}

std::uint32_t Choice::toWord() const noexcept
{
    // Clamping keeps an input from spilling into its neighbour's bits; inputs 2 and 3 give 0x0203
    // in the low half.
    return ((std::uint32_t) mode << 16) | ((std::uint32_t) clampInput (first) << 8)
         | (std::uint32_t) clampInput (second);
}

Choice Choice::fromWord (std::uint32_t word) noexcept
{
    return Choice { (std::uint8_t) ((word >> 16) & 0xffu), (int) ((word >> 8) & 0xffu), (int) (word & 0xffu) };
}

Choice Choice::validated (std::uint64_t activeMask) const noexcept
{
    const bool needsSecond = mode != single;
    if (isActive (activeMask, first) && (! needsSecond || isActive (activeMask, second)))
        return *this;

    if (activeMask == 0)
        return Choice { single, 0, 0 };

    const int lowest = std::countr_zero (activeMask);
    // Clears the lowest set bit: mask 1010 in binary gives lowest 1 and rest 1000, so a two-input
    // choice becomes 1 and 3.
    const auto rest = activeMask & (activeMask - 1);
    if (! needsSecond)
        return Choice { single, lowest, lowest };
    if (rest == 0)
        return Choice { single, lowest, lowest };
    return Choice { mode, lowest, std::countr_zero (rest) };
}

Choice Choice::afterClick (int input, bool shift, bool alt) const noexcept
{
    if (input == first)
        return Choice { single, input, input };
    // Alt is tested before shift, so it wins when both are held. A pair keeps the click order,
    // while a sum is sorted.
    if (alt)
        return Choice { pair, first, input };
    if (shift)
        return Choice { summed, std::min (first, input), std::max (first, input) };
    return Choice { single, input, input };
}
} // namespace brisquel::appkit::standalone_inputs_held
