/*
 * Runs the mixer in the order a host would: publish a choice as one word, rebuild for a sample
 * rate and a mask of active inputs, then pick blocks. The inputs are constants, so an output
 * sample reads directly as a sum of gains. A choice published before rebuild holds from the first
 * sample, while one published afterwards ramps in over the following blocks.
 */
#include "appkit/standalone/InputMixer.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using brisquel::appkit::standalone_inputs_held::Choice;
using brisquel::appkit::standalone_inputs_held::InputMixer;

/** Device inputs of one block, each a constant, and processor outputs to mix into. */
struct Block
{
    Block (std::vector<float> inputValues, int outputs, int samples) : n (samples)
    {
        for (float v : inputValues)
            ins.emplace_back ((size_t) samples, v);
        // No expected mix is -9, so a sample the mixer leaves unwritten fails the comparison.
        for (int o = 0; o < outputs; ++o)
            outs.emplace_back ((size_t) samples, -9.0f);
        // The pointers lead into the buffers of ins and outs, so neither may be resized after
        // this, and a copied Block would still point at the original's buffers.
        for (auto& c : ins) inPointers.push_back (c.data());
        for (auto& c : outs) outPointers.push_back (c.data());
    }

    void run (InputMixer& mixer)
    {
        mixer.pick (inPointers.data(), (int) inPointers.size(), outPointers.data(), (int) outPointers.size(), n);
    }

    int n;
    std::vector<std::vector<float>> ins, outs;
    std::vector<const float*> inPointers;
    std::vector<float*> outPointers;
};

// Publishes before rebuild, so the choice applies without a ramp. The default mask has all 64 bits
// set, which makes channel index and input number the same.
std::unique_ptr<InputMixer> startedMixer (Choice choice, double rate = 48000.0, std::uint64_t mask = ~std::uint64_t { 0 })
{
    auto mixer = std::make_unique<InputMixer>();
    mixer->publish (choice.toWord());
    mixer->rebuild (rate, mask);
    return mixer;
}

TEST (InputMixer, BuildsEachOutputFromTheChosenInputs)
{
    // left and right are expected on outputs 0 and 1, rest on outputs 2 and 3. A sum takes half of
    // each input: 0.5 * 0.1 + 0.5 * 0.8 = 0.45, and input 1 summed with itself gives its 0.2 back.
    struct Case
    {
        const char* name;
        Choice choice;
        float left, right, rest;
    };
    // Inputs 1..4 carry 0.1, 0.2, 0.4, 0.8.
    const Case cases[] = {
        { "single", { Choice::single, 2, 2 }, 0.4f, 0.4f, 0.4f },
        { "summed", { Choice::summed, 0, 3 }, 0.45f, 0.45f, 0.45f },
        { "self-sum at unity", { Choice::summed, 1, 1 }, 0.2f, 0.2f, 0.2f },
        { "pair", { Choice::pair, 1, 3 }, 0.2f, 0.8f, 0.0f },
        { "pair on one input", { Choice::pair, 2, 2 }, 0.4f, 0.4f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto mixer = startedMixer (c.choice);
        Block block ({ 0.1f, 0.2f, 0.4f, 0.8f }, 4, 32);
        block.run (*mixer);
        for (int s = 0; s < block.n; ++s)
        {
            ASSERT_FLOAT_EQ (block.outs[0][(size_t) s], c.left);
            ASSERT_FLOAT_EQ (block.outs[1][(size_t) s], c.right);
            ASSERT_FLOAT_EQ (block.outs[2][(size_t) s], c.rest);
            ASSERT_FLOAT_EQ (block.outs[3][(size_t) s], c.rest); // every further output copies the third
        }
    }
}

TEST (InputMixer, FollowsActiveInputsInTheOrderTheDevicePassesThem)
{
    // Device inputs 2 and 5 active: the callback passes them as channels 0 and 1.
    auto mixer = startedMixer ({ Choice::pair, 5, 2 }, 48000.0, 0b100100);
    Block block ({ 0.25f, 0.5f }, 2, 16);
    block.run (*mixer);
    // Input 5 is the second set bit of the mask, so the left side reads channel 1; input 2 is the
    // first and reads channel 0.
    EXPECT_FLOAT_EQ (block.outs[0][0], 0.5f);
    EXPECT_FLOAT_EQ (block.outs[1][0], 0.25f);

    // An input the device does not deliver plays silence.
    auto missing = startedMixer ({ Choice::single, 7, 7 }, 48000.0, 0b100100);
    Block quiet ({ 0.25f, 0.5f }, 2, 16);
    quiet.run (*missing);
    EXPECT_EQ (quiet.outs[0][0], 0.0f);
    EXPECT_EQ (quiet.outs[1][15], 0.0f);
}

TEST (InputMixer, AChangedChoiceRampsOverTwentyMilliseconds)
{
    auto mixer = startedMixer ({ Choice::single, 0, 0 });
    EXPECT_FLOAT_EQ (mixer->rampStepPerSample(), 1.0f / 960.0f);

    mixer->publish (Choice { Choice::single, 1, 1 }.toWord());
    // Input 1 carries 1, input 2 carries 2: left = g1 + 2 g2.
    Block block ({ 1.0f, 2.0f }, 2, 1200);
    block.run (*mixer);
    const auto& left = block.outs[0];
    // The gains move before the sample is mixed: the first one already has 959/960 of input 1 and
    // 1/960 of input 2, about 1.001.
    EXPECT_NEAR (left[0], (1.0f - 1.0f / 960.0f) + 2.0f / 960.0f, 1e-5f);
    EXPECT_NEAR (left[479], 0.5f * 1.0f + 0.5f * 2.0f, 1e-3f);
    EXPECT_LT (left[958], 2.0f);
    EXPECT_NEAR (left[959], 2.0f, 1e-4f); // 960 samples: the change is complete
    EXPECT_FLOAT_EQ (left[1199], 2.0f);
    for (size_t s = 1; s < 960; ++s)
        ASSERT_GE (left[s], left[s - 1]); // linear, one way
    EXPECT_EQ (mixer->rampSamplesLeft(), 0);
    // Compared exactly: the ramp has to land on its target, with no rounding left over from 960
    // steps.
    EXPECT_EQ (mixer->gain (0, 0), 0.0f);
    EXPECT_EQ (mixer->gain (0, 1), 1.0f);
}

TEST (InputMixer, ADeviceStartAppliesTheChoiceAtOnce)
{
    auto mixer = startedMixer ({ Choice::single, 0, 0 });
    mixer->publish (Choice { Choice::summed, 0, 1 }.toWord());
    mixer->rebuild (96000.0, 0b11);
    EXPECT_EQ (mixer->rampSamplesLeft(), 0);
    EXPECT_FLOAT_EQ (mixer->rampStepPerSample(), 1.0f / 1920.0f);

    Block block ({ 1.0f, 3.0f }, 2, 8);
    block.run (*mixer);
    EXPECT_FLOAT_EQ (block.outs[0][0], 2.0f);
    EXPECT_FLOAT_EQ (block.outs[1][7], 2.0f);
}

TEST (InputMixer, RampsAdvanceWithoutOutputsAndPeaksAreTakenOnce)
{
    auto mixer = startedMixer ({ Choice::single, 0, 0 });
    mixer->publish (Choice { Choice::single, 1, 1 }.toWord());
    Block none ({ 0.3f, -0.7f }, 0, 480);
    // 480 samples are half of the 960-sample ramp, so the gains reach 0.5 although there is no
    // output to write.
    none.run (*mixer);
    EXPECT_NEAR (mixer->gain (0, 1), 0.5f, 1e-4f);
    EXPECT_NEAR (mixer->gain (2, 0), 0.5f, 1e-4f);

    EXPECT_FLOAT_EQ (mixer->takePeak (0), 0.3f);
    EXPECT_FLOAT_EQ (mixer->takePeak (1), 0.7f);
    // Taking a peak resets it, so a second read with no block in between gives 0.
    EXPECT_EQ (mixer->takePeak (1), 0.0f);
    EXPECT_EQ (mixer->takePeak (64), 0.0f);

    // Null processor channels are skipped; a zero-length block changes nothing.
    std::vector<float> left (16, -1.0f);
    float* outs[] = { left.data(), nullptr, nullptr };
    const float in0[16] = {};
    const float* ins[] = { in0, in0 };
    mixer->pick (ins, 2, outs, 3, 0);
    EXPECT_EQ (left[0], -1.0f);
    mixer->pick (ins, 2, outs, 3, 16);
    EXPECT_EQ (left[0], 0.0f);
}

TEST (InputMixer, TheAudioPathAllocatesNothing)
{
    auto mixer = startedMixer ({ Choice::single, 0, 0 });
    Block block ({ 0.1f, 0.2f, 0.3f }, 4, 256);
    // Counting starts once the mixer and the buffers exist, so it covers publish, pick and
    // takePeak.
    const verdell::test::ScopedAllocationCounter counter;
    for (const auto& choice : { Choice { Choice::pair, 0, 2 }, Choice { Choice::summed, 1, 2 }, Choice { Choice::single, 2, 2 } })
    {
        mixer->publish (choice.toWord());
        // Six blocks of 256 are 1536 samples: the 960-sample ramp finishes and the steady state
        // runs too.
        for (int i = 0; i < 6; ++i)
            block.run (*mixer);
        (void) mixer->takePeak (1);
    }
    EXPECT_EQ (counter.count(), 0u);
}
} // namespace
