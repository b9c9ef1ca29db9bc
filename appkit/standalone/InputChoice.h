#pragma once
// Which of an audio interface's inputs play into the effect's stereo input, as a value:
// its text form in the settings file, the 32-bit word the audio thread reads, and the
// rules that check it against the active inputs and change it on a click.

#include <cstdint>
#include <optional>
#include <string_view>

#include <juce_core/juce_core.h>

namespace brisquel::appkit::standalone_inputs_held
{
/** The largest number of device inputs the picker knows about. */
inline constexpr int maxInputs = 64;

/** One interface's input choice. */
struct Choice
{
    /** How the inputs play. */
    enum Mode : std::uint8_t
    {
        single = 0, ///< one input on both sides
        summed = 1, ///< two inputs, each at half gain, on both sides
        pair = 2    ///< the first input left, the second right
    };

    /** The mode, one of `Mode`. */
    std::uint8_t mode = single;
    /** The first device input, 0-based. */
    int first = 0;
    /** The second device input, 0-based; meaningful when the mode is not single. */
    int second = 0;

    [[nodiscard]] bool operator== (const Choice&) const = default;

    /** The text form with 1-based inputs: "3", "1+2" (summed) or "1/2" (pair). */
    [[nodiscard]] juce::String toText() const;
    /** Reads a text form: each side (or the whole text for a single input) one or two
        decimal digits from 1 to 64, the first "+" or "/" choosing the mode. Nothing else. */
    [[nodiscard]] static std::optional<Choice> parse (const juce::String& text);

    /** The word the message thread publishes: (mode << 16) | (first << 8) | second, with
        both inputs clamped to 0..63. */
    [[nodiscard]] std::uint32_t toWord() const noexcept;
    /** The choice a published word holds. */
    [[nodiscard]] static Choice fromWord (std::uint32_t word) noexcept;

    /** This choice when its inputs are active in `activeMask`, else the lowest active input
        (and the next-lowest as the second, when the mode is not single and there is one;
        single otherwise); single input 0 with no active input at all. */
    [[nodiscard]] Choice validated (std::uint64_t activeMask) const noexcept;

    /** The choice after a click on input `input` with this as the current one: single on
        the current first input; else a pair with alt down, a sum (lower input first) with
        shift down, a single input otherwise. */
    [[nodiscard]] Choice afterClick (int input, bool shift, bool alt) const noexcept;
};
} // namespace brisquel::appkit::standalone_inputs_held
