// The ten parameters: their layout, their texts both ways and the per-block snapshot.

#include "verdell/Parameters.h"

#include "tests/support/StubProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace verdell;

/** The smallest processor that can own a parameter tree built from the real layout. */
class TreeHost final : public verdell::test::StubProcessor
{
public:
    // The bind waits for the constructor body because raw is declared after tree. Raw holds
    // pointers to the tree's values, and the declaration order destroys it before the tree they
    // belong to.
    TreeHost() : tree (*this, nullptr, "Verdell", params::layout()) { raw.bind (tree); }

    const juce::String getName() const override { return "host"; }

    juce::RangedAudioParameter& param (const char* id) { return *tree.getParameter (id); }

    juce::AudioProcessorValueTreeState tree;
    params::Raw raw;
};

TEST (Parameters, LayoutHoldsTheTenInOrderWithNamesDefaultsLabelsAndHints)
{
    struct Row { const char* id; const char* name; float start, end, defaultValue; const char* label; };
    const Row rows[] = {
        { "decay", "Decay", 0.3f, 10.0f, 2.6f, "s" },
        { "tone", "Tone", 700.0f, 10000.0f, 10000.0f, "Hz" },
        { "tension", "Tension", 0.0f, 100.0f, 50.0f, "%" },
        { "dwell", "Dwell", 0.0f, 100.0f, 0.0f, "%" },
        { "predelay", "Pre-delay", 0.0f, 100.0f, 0.0f, "ms" },
        { "lowcut", "Low cut", 60.0f, 2000.0f, 250.0f, "Hz" },
        { "mix", "Mix", 0.0f, 100.0f, 30.0f, "%" },
        { "springs", "Springs", 0.0f, 2.0f, 2.0f, "" },
        { "kick", "Kick", 0.0f, 1.0f, 0.0f, "%" },
        { "lock", "Lock", 0.0f, 1.0f, 0.0f, "" },
    };

    TreeHost host;
    const auto& all = host.getParameters();
    ASSERT_EQ (all.size(), 10);
    for (int i = 0; i < 10; ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), row.id);
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getLabel(), row.label);
        // Hints run from 1 for decay to 10 for lock in layout order. Inserting a parameter
        // anywhere but at the end would shift the hints of those after it and fail here.
        EXPECT_EQ (p->getVersionHint(), i + 1);
        EXPECT_EQ (params::versionHint (row.id), i + 1);
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        EXPECT_FALSE (range.symmetricSkew);
        // The default is kept normalised, so it goes back through the range, and the tolerance
        // scales with the span: about 0.001 s for decay, 0.93 Hz for tone.
        EXPECT_NEAR (range.convertFrom0to1 (p->getDefaultValue()), row.defaultValue, 1e-4f * (row.end - row.start));
    }
    // An id outside the layout gets one more than the last hint.
    EXPECT_EQ (params::versionHint ("volume"), 11);
}

TEST (Parameters, SkewsPutTheGeometricCentreMidway)
{
    struct Row { const char* id; float skew; };
    // A skew s puts start + (end - start) · 0.5^(1/s) at the middle of the control. For lowcut
    // that is 60 + 1940 · 0.1476 = 346.4 Hz, the square root of 60 · 2000; for tone it is about
    // 2646 Hz. Decay's 0.4672 puts about 2.5 s there, and a skew of 1 the plain midpoint.
    const Row rows[] = { { "decay", 0.4672f }, { "tone", 0.4431f }, { "lowcut", 0.3623f },
                         { "tension", 1.0f }, { "dwell", 1.0f }, { "predelay", 1.0f }, { "mix", 1.0f }, { "kick", 1.0f } };
    TreeHost host;
    for (const auto& row : rows)
    {
        const auto& range = host.param (row.id).getNormalisableRange();
        EXPECT_NEAR (range.skew, row.skew, 1e-4f) << row.id;
        EXPECT_EQ (range.interval, 0.0f) << row.id;
    }
}

TEST (Parameters, ValueToTextForEveryParameter)
{
    struct Row { const char* id; float value; const char* text; };
    // Unit and decimals are chosen after rounding. 999.6 Hz rounds to 1000 and so becomes "1.0
    // kHz" rather than "1000 Hz", and 9.96 s becomes "10 s" rather than "10.0 s". Kick spans 0 to
    // 1 but reads as 0 to 100 without a unit, and springs turns its index 0 to 2 into 2 to 4.
    const Row rows[] = {
        { "decay", 2.6f, "2.6 s" },       { "decay", 9.94f, "9.9 s" },      { "decay", 9.96f, "10 s" },
        { "decay", 0.3f, "0.3 s" },       { "decay", 10.0f, "10 s" },
        { "tone", 999.4f, "999 Hz" },     { "tone", 999.6f, "1.0 kHz" },    { "tone", 4500.0f, "4.5 kHz" },
        { "tone", 9960.0f, "10 kHz" },    { "tone", 10000.0f, "10 kHz" },   { "tone", 700.0f, "700 Hz" },
        { "lowcut", 250.0f, "250 Hz" },   { "lowcut", 1234.0f, "1.2 kHz" }, { "lowcut", 60.0f, "60 Hz" },
        { "tension", 50.0f, "50 %" },     { "tension", 33.4f, "33 %" },
        { "dwell", 0.0f, "0 %" },         { "dwell", 66.6f, "67 %" },
        { "predelay", 12.4f, "12 ms" },   { "predelay", 100.0f, "100 ms" },
        { "mix", 30.0f, "30 %" },         { "mix", 100.0f, "100 %" },
        { "kick", 0.5f, "50" },           { "kick", 0.004f, "0" },          { "kick", 1.0f, "100" },
        { "springs", 0.0f, "2" },         { "springs", 2.0f, "4" },
    };
    TreeHost host;
    for (const auto& row : rows)
    {
        auto& p = host.param (row.id);
        EXPECT_EQ (p.getText (p.convertTo0to1 (row.value), 0), row.text) << row.id << " " << row.value;
    }
}

TEST (Parameters, IntegerTextsRoundHalvesToEven)
{
    // These inputs are exact in binary, so they are true halves, and calling the text functions
    // directly avoids a trip through the normalised range that could nudge them. Rounding halves
    // away from zero would give 3, 4, 1 and 13.
    EXPECT_EQ (params::percentText (2.5f), "2 %");
    EXPECT_EQ (params::percentText (3.5f), "4 %");
    EXPECT_EQ (params::millisecondsText (0.5f), "0 ms");
    EXPECT_EQ (params::kickText (0.125f), "12");
}

TEST (Parameters, TextToValueWithUnitsClampingAndNaN)
{
    struct Row { const char* id; const char* text; float value; };
    // Text without a number counts as 0 and is then clamped, so "abc" gives decay its minimum of
    // 0.3, whereas "nan" gives the default of 2.6. Units convert before the clamp: "2 S" is 2000
    // ms of predelay, cut to 100. Case and spaces do not matter.
    const Row rows[] = {
        { "decay", "500ms", 0.5f },       { "decay", "2.6 s", 2.6f },       { "decay", "4", 4.0f },
        { "decay", "abc", 0.3f },         { "decay", "nan", 2.6f },         { "decay", "30", 10.0f },
        { "tone", "4.5 kHz", 4500.0f },   { "tone", "4500", 4500.0f },      { "tone", "12khz", 10000.0f },
        { "tone", " 2 K H z", 2000.0f },  { "tone", "NaN", 10000.0f },      { "tone", "hz", 700.0f },
        { "lowcut", "1.2kHz", 1200.0f },  { "lowcut", "\t300 Hz", 300.0f }, { "lowcut", "nan", 250.0f },
        { "predelay", "0.05 s", 50.0f },  { "predelay", "30 ms", 30.0f },   { "predelay", "nan", 0.0f },
        { "predelay", "2 S", 100.0f },
        { "tension", "75 %", 75.0f },     { "dwell", "-5", 0.0f },          { "mix", "nan", 30.0f },
        { "kick", "50", 0.5f },           { "kick", "250", 1.0f },          { "kick", "nan", 0.0f },
        { "kick", "-5", 0.0f },
    };
    TreeHost host;
    for (const auto& row : rows)
    {
        auto& p = host.param (row.id);
        const auto& range = p.getNormalisableRange();
        const float normalised = p.getValueForText (row.text);
        ASSERT_TRUE (std::isfinite (normalised)) << row.id << " \"" << row.text << "\"";
        EXPECT_NEAR (range.convertFrom0to1 (normalised), row.value, 1e-4f * (range.end - range.start))
            << row.id << " \"" << row.text << "\"";
    }
}

/** Every field of a snapshot holds its parameter's default. */
void expectDefaults (const verdell::params::Values& v)
{
    EXPECT_FLOAT_EQ (v.decay, 2.6f);
    EXPECT_FLOAT_EQ (v.tone, 10000.0f);
    EXPECT_FLOAT_EQ (v.tension, 50.0f);
    EXPECT_FLOAT_EQ (v.dwell, 0.0f);
    EXPECT_FLOAT_EQ (v.predelay, 0.0f);
    EXPECT_FLOAT_EQ (v.lowcut, 250.0f);
    EXPECT_FLOAT_EQ (v.mix, 30.0f);
    // The snapshot holds the number of springs, not the parameter's index, so the default index 2
    // appears as 4.
    EXPECT_EQ (v.springs, 4);
    EXPECT_FLOAT_EQ (v.kick, 0.0f);
    EXPECT_FALSE (v.lock);
}

TEST (Parameters, SnapshotOfDefaultsAndOfSetValues)
{
    TreeHost host;
    const auto v = host.raw.snapshot();
    expectDefaults (v);

    auto& decay = host.param ("decay");
    // setValueNotifyingHost takes a value from 0 to 1, so 5 s is converted first; the lock's 1 is
    // the same on both scales.
    decay.setValueNotifyingHost (decay.convertTo0to1 (5.0f));
    auto& lock = host.param ("lock");
    lock.setValueNotifyingHost (1.0f);
    const auto changed = host.raw.snapshot();
    EXPECT_NEAR (changed.decay, 5.0f, 1e-4f);
    EXPECT_TRUE (changed.lock);
}

TEST (Parameters, SnapshotStandsInDefaultsForNonFiniteValues)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    TreeHost host;
    // Storing straight into the bound values bypasses the parameters' own range handling, so the
    // snapshot itself has to deal with the NaN.
    for (auto* value : host.raw.values)
        value->store (nan);
    expectDefaults (host.raw.snapshot());

    // Clamping alone would turn minus infinity into a minimum, 0.3 for decay; the expected 2.6
    // shows that it is replaced by the default instead.
    for (auto* value : host.raw.values)
        value->store (-inf);
    expectDefaults (host.raw.snapshot());

    EXPECT_FLOAT_EQ (params::Raw {}.snapshot().decay, 2.6f); // unbound: defaults, no crash
}

TEST (Parameters, SnapshotGivesSpringsAsTwoThreeOrFourAndLockFromHalf)
{
    struct Row { float springsRaw; int springs; float lockRaw; bool lock; };
    // Springs is the raw value rounded, held to 0 to 2, plus 2: 1.4 gives 3 and 7 gives 4. The
    // ±1e30 rows require the limit to apply before a conversion to int, which is undefined for a
    // float that large. Lock turns on at exactly 0.5.
    const Row rows[] = { { 0.0f, 2, 0.0f, false }, { 1.0f, 3, 0.49f, false }, { 2.0f, 4, 0.5f, true },
                         { 1.4f, 3, 1.0f, true },  { 0.6f, 3, 0.7f, true },   { -3.0f, 2, -1.0f, false },
                         { 7.0f, 4, 2.0f, true },  { 1e30f, 4, 1e30f, true }, { -1e30f, 2, -1e30f, false } };
    TreeHost host;
    for (const auto& row : rows)
    {
        host.raw.values[params::springsIndex]->store (row.springsRaw);
        host.raw.values[params::lockIndex]->store (row.lockRaw);
        const auto v = host.raw.snapshot();
        EXPECT_EQ (v.springs, row.springs) << row.springsRaw;
        EXPECT_EQ (v.lock, row.lock) << row.lockRaw;
    }
}
} // namespace
