/*
 * Checks a small value type that says which one or two inputs are in use, by passing it through
 * its text form, its packed word, a mouse click and a mask of active inputs. Fields count inputs
 * from 0, while the text counts from 1, so "1+2" holds 0 and 1. A single choice repeats its input
 * in both fields, and the expected values rely on that when whole choices are compared.
 */
#include "appkit/standalone/InputChoice.h"

#include <gtest/gtest.h>

namespace
{
using brisquel::appkit::standalone_inputs_held::Choice;

// An input is one or two digits with a value from 1 to 64: "07" is accepted, but "001" is refused
// for its length and "65" for its value. At most one separator may occur, with a number on both
// sides, and spaces aren't skipped.
TEST (InputChoice, TextFormsReadBackAndOnlyTheyParse)
{
    struct Case
    {
        const char* text;
        bool parses;
        Choice choice;
    };
    const Case cases[] = {
        { "3", true, { Choice::single, 2, 2 } },
        { "1+2", true, { Choice::summed, 0, 1 } },
        { "1/2", true, { Choice::pair, 0, 1 } },
        { "64", true, { Choice::single, 63, 63 } },
        { "07", true, { Choice::single, 6, 6 } },
        { "64/1", true, { Choice::pair, 63, 0 } },
        { "0", false, {} },
        { "65", false, {} },
        { "100", false, {} },
        { "001", false, {} },
        { "1+", false, {} },
        { "/2", false, {} },
        { "", false, {} },
        { "a", false, {} },
        { "1+a", false, {} },
        { " 1", false, {} },
        { "1+2+3", false, {} },
        { "1+2/3", false, {} },
        { "-1", false, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto parsed = Choice::parse (c.text);
        // Stops the test on a mismatch, before the optional is dereferenced.
        ASSERT_EQ (parsed.has_value(), c.parses);
        if (c.parses)
        {
            EXPECT_EQ (*parsed, c.choice);
            // The round trip compares values, not texts, since "07" is written back as "7".
            EXPECT_EQ (Choice::parse (parsed->toText()), parsed);
        }
    }
    EXPECT_EQ ((Choice { Choice::summed, 0, 1 }).toText(), "1+2");
    EXPECT_EQ ((Choice { Choice::pair, 3, 7 }).toText(), "4/8");
    EXPECT_EQ ((Choice { Choice::single, 11, 11 }).toText(), "12");
}

// The mode sits from bit 16 upwards, the first input in bits 8 to 15 and the second in bits 0 to
// 7.
TEST (InputChoice, SelectionWordPacksModeAndClampedInputs)
{
    EXPECT_EQ ((Choice { Choice::pair, 2, 5 }).toWord(), (2u << 16) | (2u << 8) | 5u);
    // Inputs are clamped to 0 to 63 before packing, so 70 becomes 63 and -3 becomes 0; a negative
    // number would otherwise spill into the other fields.
    EXPECT_EQ ((Choice { Choice::summed, 70, -3 }).toWord(), (1u << 16) | (63u << 8) | 0u);
    const Choice c { Choice::summed, 9, 40 };
    // Reading the word back gives an equal choice here because both inputs are already within
    // range.
    EXPECT_EQ (Choice::fromWord (c.toWord()), c);
}

TEST (InputChoice, ClicksFollowTheShiftAndAltRules)
{
    const Choice current { Choice::single, 2, 2 };
    struct Case
    {
        int input;
        bool shift, alt;
        Choice expected;
    };
    // Each click is combined with the first input of the current choice, here 2. Clicking 0 with
    // shift gives the sum 0, 2 in ascending order, whereas alt gives the pair 2, 0, because the
    // sides of a pair are distinct.
    const Case cases[] = {
        { 2, false, false, { Choice::single, 2, 2 } },
        { 2, true, false, { Choice::single, 2, 2 } },  // shift on the first input: single
        { 2, false, true, { Choice::single, 2, 2 } },  // alt on the first input: not a pair with itself
        { 5, true, false, { Choice::summed, 2, 5 } },
        { 0, true, false, { Choice::summed, 0, 2 } },  // the lower input comes first
        { 5, false, true, { Choice::pair, 2, 5 } },
        { 0, false, true, { Choice::pair, 2, 0 } },    // a pair keeps its sides
        { 5, true, true, { Choice::pair, 2, 5 } },     // alt wins over shift
        { 5, false, false, { Choice::single, 5, 5 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "input " << c.input << " shift " << c.shift << " alt " << c.alt);
        EXPECT_EQ (current.afterClick (c.input, c.shift, c.alt), c.expected);
    }
    // A second click acts on the new first input.
    EXPECT_EQ ((Choice { Choice::summed, 0, 2 }).afterClick (0, true, false), (Choice { Choice::single, 0, 0 }));
}

// Bit n of the mask stands for input n. A choice whose inputs are all active is kept; otherwise
// the lowest active ones replace it, so a sum of 0 and 2 under 0b1001 becomes 0 and 3. Two-input
// modes drop to single when fewer than two inputs are active, and an empty mask gives input 0.
TEST (InputChoice, ValidationFallsBackToTheLowestActiveInputs)
{
    struct Case
    {
        Choice choice;
        std::uint64_t mask;
        Choice expected;
    };
    // Input 63 uses the top bit, so the 1 is widened to 64 bits before it is shifted. Input 64 has
    // no bit in the mask and counts as inactive.
    const Case cases[] = {
        { { Choice::single, 2, 2 }, 0b1111, { Choice::single, 2, 2 } },
        { { Choice::single, 2, 2 }, 0b1010, { Choice::single, 1, 1 } },
        { { Choice::summed, 0, 3 }, 0b1001, { Choice::summed, 0, 3 } },
        { { Choice::summed, 0, 2 }, 0b1001, { Choice::summed, 0, 3 } },
        { { Choice::pair, 5, 6 }, 0b0110, { Choice::pair, 1, 2 } },
        { { Choice::pair, 5, 6 }, 0b0100, { Choice::single, 2, 2 } }, // one active input left
        { { Choice::pair, 1, 2 }, 0, { Choice::single, 0, 0 } },
        { { Choice::single, 63, 63 }, std::uint64_t { 1 } << 63, { Choice::single, 63, 63 } },
        { { Choice::single, 64, 64 }, 0b1, { Choice::single, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.choice.toText() + " in mask " + juce::String::toHexString ((juce::int64) c.mask));
        EXPECT_EQ (c.choice.validated (c.mask), c.expected);
    }
}
} // namespace
