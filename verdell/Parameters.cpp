/*
 * Builds the parameter tree's layout, converts values to and from text, and takes the per-block
 * snapshot of the values. `layout` gives each parameter its range, default and text functions,
 * mostly through `param`. Once the tree exists, `Raw::bind` looks up its live values by the same
 * `ids`, and `Raw::snapshot` copies them into a plain `Values`. The order of `ids` ties this
 * together: it sets the version hints and has to match `Index`.
 */
#include "verdell/Parameters.h"

#include <cmath>

namespace verdell::params
{
namespace
{
    /** One decimal while that text reads below ten, else a whole number: "9.9", "10". */
    juce::String oneDecimalBelowTen (float value)
    {
        // The rounded text is compared, not the value: 9.96 becomes "10.0", fails the test and is
        // shown as "10", while 9.94 stays "9.9".
        const juce::String oneDecimal (value, 1);
        if (oneDecimal.getDoubleValue() < 10.0)
            return oneDecimal;
        return juce::String (juce::roundToInt (value));
    }

    /** A continuous range whose `centre` sits at the middle of the normalised travel. */
    juce::NormalisableRange<float> skewedRange (float start, float end, float centre)
    {
        juce::NormalisableRange<float> range (start, end);
        // The centre must lie strictly between start and end. With 0.3 to 10 and a centre of 2.5,
        // half travel gives 2.5 instead of 5.15.
        range.setSkewForCentre (centre);
        return range;
    }
} // namespace

int versionHint (const juce::String& id)
{
    // The hint follows from the position, so inserting an id anywhere but at the end changes the
    // hints of the ids after it.
    for (size_t i = 0; i < ids.size(); ++i)
        if (id == ids[i])
            return (int) i + 1;
    return (int) ids.size() + 1;
}

juce::String secondsText (float value)
{
    return oneDecimalBelowTen (value) + " s";
}

juce::String frequencyText (float value)
{
    constexpr float hertzPerKilohertz = 1000.0f;
    // Rounding comes before the choice of unit, so 999.6 reads "1.0 kHz" and never "1000 Hz".
    const int rounded = juce::roundToInt (value);
    if (rounded < 1000)
        return juce::String (rounded) + " Hz";
    return oneDecimalBelowTen (value / hertzPerKilohertz) + " kHz";
}

juce::String percentText (float value)
{
    return juce::String (juce::roundToInt (value)) + " %";
}

juce::String millisecondsText (float value)
{
    return juce::String (juce::roundToInt (value)) + " ms";
}

juce::String kickText (float value)
{
    return juce::String (juce::roundToInt (value * 100.0f));
}

float valueFromText (const juce::String& text, const juce::String& label, float defaultValue)
{
    // With blanks gone and case folded, "2.5 kHz" becomes "2.5khz". The number is read from the
    // front and the suffix is left for the unit tests; text without a number reads as 0, not as
    // the default.
    const auto cleaned = text.removeCharacters (" \t").toLowerCase();
    double value = cleaned.getDoubleValue();

    if (label == "Hz")
    {
        if (cleaned.endsWith ("khz"))
            value *= 1000.0;
    }
    else if (label == "s")
    {
        if (cleaned.endsWith ("ms"))
            value /= 1000.0;
    }
    else if (label == "ms")
    {
        // "ms" also ends in "s", so it has to be excluded: "0.05 s" becomes 50, while "50 ms"
        // stays 50.
        if (cleaned.endsWith ("s") && ! cleaned.endsWith ("ms"))
            value *= 1000.0;
    }

    const auto result = (float) value;
    return std::isnan (result) ? defaultValue : result;
}

// Reverses the scale of `kickText`: "75" gives 0.75, and "150" is held at 1.
float kickFromText (const juce::String& text)
{
    const float value = text.getFloatValue() / 100.0f;
    // "nan" reads as NaN, which no clamp turns into a position on the range.
    return std::isnan (value) ? 0.0f : juce::jlimit (0.0f, 1.0f, value);
}

std::unique_ptr<juce::AudioParameterFloat> param (const juce::String& id, const juce::String& name,
                                                  juce::NormalisableRange<float> range, float defaultValue,
                                                  std::function<juce::String (float)> valueToText,
                                                  const juce::String& label)
{
    // The lambdas capture by value because the parameter keeps calling them after `param` has
    // returned. The maximum text length passed to the first one is ignored.
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withLabel (label)
                          .withStringFromValueFunction ([valueToText] (float v, int) { return valueToText (v); })
                          .withValueFromStringFunction ([label, defaultValue] (const juce::String& text)
                                                        { return valueFromText (text, label, defaultValue); });
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, versionHint (id) }, name,
                                                        range, defaultValue, attributes);
}

juce::AudioProcessorValueTreeState::ParameterLayout layout()
{
    using Range = juce::NormalisableRange<float>;
    juce::AudioProcessorValueTreeState::ParameterLayout result;

    result.add (param ("decay", "Decay", skewedRange (0.3f, 10.0f, 2.5f), defaultDecay, secondsText, "s"));
    // The centre is the geometric mean, about 2646 Hz, so each half of the travel covers the same
    // frequency ratio of roughly 3.8. Low cut does the same around 346 Hz.
    result.add (param ("tone", "Tone", skewedRange (700.0f, 10000.0f, std::sqrt (700.0f * 10000.0f)), defaultTone, frequencyText, "Hz"));
    result.add (param ("tension", "Tension", Range (0.0f, 100.0f), defaultTension, percentText, "%"));
    result.add (param ("dwell", "Dwell", Range (0.0f, 100.0f), defaultDwell, percentText, "%"));
    result.add (param ("predelay", "Pre-delay", Range (0.0f, 100.0f), defaultPredelay, millisecondsText, "ms"));
    result.add (param ("lowcut", "Low cut", skewedRange (60.0f, 2000.0f, std::sqrt (60.0f * 2000.0f)), defaultLowcut, frequencyText, "Hz"));
    result.add (param ("mix", "Mix", Range (0.0f, 100.0f), defaultMix, percentText, "%"));

    // The raw value of a choice is its index, 0 to 2, not the number of springs; `snapshot`
    // translates it.
    result.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "springs", versionHint ("springs") },
                                                              "Springs", juce::StringArray { "2", "3", "4" },
                                                              defaultSpringsIndex));

    // Kick bypasses `param` because its text is a hundred times its value: the shared rule would
    // read "75" as 75, far outside the 0 to 1 range.
    auto kickAttributes = juce::AudioParameterFloatAttributes()
                              .withLabel ("%")
                              .withStringFromValueFunction ([] (float v, int) { return kickText (v); })
                              .withValueFromStringFunction ([] (const juce::String& text) { return kickFromText (text); });
    result.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "kick", versionHint ("kick") }, "Kick",
                                                             Range (0.0f, 1.0f), defaultKick, kickAttributes));

    result.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "lock", versionHint ("lock") },
                                                            "Lock", false));
    return result;
}

void Raw::bind (juce::AudioProcessorValueTreeState& tree)
{
    // An id the tree doesn't know yields a null pointer, which `snapshot` tolerates. The pointers
    // themselves are not atomic, so binding must finish before another thread takes a snapshot.
    for (size_t i = 0; i < ids.size(); ++i)
        values[i] = tree.getRawParameterValue (ids[i]);
}

Values Raw::snapshot() const noexcept
{
    const auto read = [this] (Index i, float fallback)
    {
        const auto* v = values[(size_t) i];
        // One load serves both the check and the result, so a value changing in between can't slip
        // past the finite test. The ten loads are independent, so a snapshot may mix values from
        // before and after a change.
        const float x = v != nullptr ? v->load (std::memory_order_relaxed) : fallback;
        return std::isfinite (x) ? x : fallback;
    };

    constexpr std::array<int, 3> springCounts { 2, 3, 4 };
    constexpr float lockThreshold = 0.5f;

    Values out;
    out.decay = read (decayIndex, defaultDecay);
    out.tone = read (toneIndex, defaultTone);
    out.tension = read (tensionIndex, defaultTension);
    out.dwell = read (dwellIndex, defaultDwell);
    out.predelay = read (predelayIndex, defaultPredelay);
    out.lowcut = read (lowcutIndex, defaultLowcut);
    out.mix = read (mixIndex, defaultMix);
    // Clamping before rounding keeps an oversized float out of the integer conversion, and the
    // second clamp bounds the array index. A raw 1.0 selects index 1, which is 3 springs.
    const float springsRaw = juce::jlimit (0.0f, 2.0f, read (springsIndex, (float) defaultSpringsIndex));
    const int springsChoice = juce::jlimit (0, 2, juce::roundToInt (springsRaw));
    out.springs = springCounts[(size_t) springsChoice];
    out.kick = read (kickIndex, defaultKick);
    // The tree holds the switch as a float, so 0.5 and above counts as locked.
    out.lock = read (lockIndex, 0.0f) >= lockThreshold;
    return out;
}
} // namespace verdell::params
