#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>

namespace verdell::params
{
/** The ten parameter ids, in the order the tree, the raw table and the snapshot hold them. */
inline constexpr std::array<const char*, 10> ids { "decay", "tone", "tension", "dwell", "predelay",
                                                   "lowcut", "mix", "springs", "kick", "lock" };

/** Position of each id in `ids`, for indexing the raw table. */
enum Index : int
{
    decayIndex, toneIndex, tensionIndex, dwellIndex, predelayIndex,
    lowcutIndex, mixIndex, springsIndex, kickIndex, lockIndex,
    count
};

/** Defaults of the float parameters, in plain units. */
inline constexpr float defaultDecay = 2.6f;
inline constexpr float defaultTone = 10000.0f;
inline constexpr float defaultTension = 50.0f;
inline constexpr float defaultDwell = 0.0f;
inline constexpr float defaultPredelay = 0.0f;
inline constexpr float defaultLowcut = 250.0f;
inline constexpr float defaultMix = 30.0f;
inline constexpr float defaultKick = 0.0f;
/** Default choice index of "springs" (the choice "4"). */
inline constexpr int defaultSpringsIndex = 2;

/** The version hint of an id: its 1-based position in `ids`, 11 for an unknown id. */
[[nodiscard]] int versionHint (const juce::String& id);

/** Value-to-text of decay: one decimal below 10, a whole number from there, then " s". */
[[nodiscard]] juce::String secondsText (float value);
/** Value-to-text of tone and low cut: whole hertz below 1000, else kilohertz. */
[[nodiscard]] juce::String frequencyText (float value);
/** Value-to-text of the percent parameters: the rounded value and " %". */
[[nodiscard]] juce::String percentText (float value);
/** Value-to-text of pre-delay: the rounded value and " ms". */
[[nodiscard]] juce::String millisecondsText (float value);
/** Value-to-text of kick: value · 100 rounded, with no unit. */
[[nodiscard]] juce::String kickText (float value);

/** Text-to-value of the float parameters made by `param`: the label picks the unit rule
    ("Hz": "khz" multiplies by 1000; "s": "ms" divides by 1000; "ms": a bare "s" multiplies
    by 1000); a NaN result gives `defaultValue`. The result is not clamped. */
[[nodiscard]] float valueFromText (const juce::String& text, const juce::String& label, float defaultValue);
/** Text-to-value of kick: the number / 100, clamped to 0..1; text that reads as NaN gives 0. */
[[nodiscard]] float kickFromText (const juce::String& text);

/** A float parameter with its version hint, label, value-to-text function and the
    unit-aware text-to-value rule bound to `label` and `defaultValue`. */
[[nodiscard]] std::unique_ptr<juce::AudioParameterFloat> param (const juce::String& id, const juce::String& name,
                                                               juce::NormalisableRange<float> range, float defaultValue,
                                                               std::function<juce::String (float)> valueToText,
                                                               const juce::String& label);

/** The ten parameters in the order of `ids`. */
[[nodiscard]] juce::AudioProcessorValueTreeState::ParameterLayout layout();

/** The parameter snapshot one block works from, in plain units. */
struct Values
{
    float decay = defaultDecay;       ///< seconds
    float tone = defaultTone;         ///< Hz
    float tension = defaultTension;   ///< percent
    float dwell = defaultDwell;       ///< percent
    float predelay = defaultPredelay; ///< milliseconds
    float lowcut = defaultLowcut;     ///< Hz
    float mix = defaultMix;           ///< percent
    int springs = 4;                  ///< 2, 3 or 4
    float kick = defaultKick;         ///< 0..1
    bool lock = false;                ///< springs caged
};

/** Pointers to the tree's live raw values, in the order of `ids`; read on the audio thread. */
struct Raw
{
    /** Looks up the ten raw values in the tree; valid as long as the tree lives. */
    void bind (juce::AudioProcessorValueTreeState& tree);
    /** Reads each value once, standing in defaults for non-finite or unbound values. */
    [[nodiscard]] Values snapshot() const noexcept;

    /** The raw values, indexed by `Index`. */
    std::array<std::atomic<float>*, count> values {};
};
} // namespace verdell::params
