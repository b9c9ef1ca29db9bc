// The CLAP wrapper's mechanics through the ABI, on a fixture processor whose output is
// its "gain" value, so the frame on which a change lands can be read off the audio.

#include "tests/clap/ClapTestHost.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <limits>

using verdell::test::ClapInstance;
using verdell::test::ClapLibrary;
using verdell::test::OutEvent;
using verdell::test::ParamEvent;

namespace
{
// Drives a plug-in instance through parameter, audio, gesture, latency, tail and state calls, and
// checks the results against exact numbers. The test fixture loads the library, creates an
// instance in its own host and maps parameter names to ids before a test body runs. Values go in
// as host events through `process` or `flush`, or as editor edits through an exported function,
// and are read back from the audio, the parameter extension, the events sent out or a saved state.
// The host's counters show whether the plug-in asked for something it should not have. Two helpers
// build state blobs for the load test.
constexpr const char* fixtureId = "com.quorvane.verdell.fixture";
using EditFunction = void (*) (const clap_plugin_t*, const char*, float);

// A new library handle and instance are made for each test, so every test starts from the
// parameter defaults and its changes cannot leak into the next.
class ClapWrapper : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (library.isLoaded()) << library.error();
        ASSERT_TRUE (instance.isReady());
        // Keyed by display name, so two parameters sharing a name would collapse into one entry
        // and fail the size check below.
        for (const auto& info : instance.parameters())
            ids[info.name] = info.id;
        ASSERT_EQ (ids.size(), 3u);
    }

    // `at` throws for a name the plug-in did not list, so a misspelt name fails the test rather
    // than yielding an id of 0.
    clap_id id (const std::string& name) { return ids.at (name); }

    // Declared before `instance`: members are destroyed in reverse order, so the plug-in is gone
    // before its library is closed.
    ClapLibrary library { VERDELL_CLAP_FIXTURE };
    ClapInstance instance { library, fixtureId };
    std::map<std::string, clap_id> ids;
};

// Wraps XML in JUCE's binary form, so a crafted state passes the container check and is judged on
// its root tag and attributes.
juce::MemoryBlock binaryXml (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

std::vector<uint8_t> bytesOf (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const uint8_t*> (block.getData());
    return { data, data + block.getSize() };
}
} // namespace

TEST_F (ClapWrapper, DescribesParametersWithPlainRangesStepsAndFlags)
{
    const auto infos = instance.parameters();

    // Ids come from the string ids alone; a changed id would orphan hosts' automation.
    EXPECT_EQ (id ("Gain"), 0x1b5426feu);
    EXPECT_EQ (infos[0].min_value, -60.0);
    EXPECT_EQ (infos[0].max_value, 12.0);
    EXPECT_EQ (infos[0].default_value, -6.0);
    // Compared whole, so an extra flag such as stepped would fail here; the third parameter below
    // is tested for one bit alone.
    EXPECT_EQ (infos[0].flags, uint32_t (CLAP_PARAM_IS_AUTOMATABLE));
    EXPECT_EQ (infos[0].cookie != nullptr, true);

    EXPECT_EQ (infos[1].min_value, 0.0);
    EXPECT_EQ (infos[1].max_value, 2.0);
    EXPECT_EQ (infos[1].flags, uint32_t (CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED));

    EXPECT_EQ (infos[2].flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
    EXPECT_EQ (instance.value (id ("Gain")), -6.0);
    EXPECT_TRUE (std::isnan (instance.value (0x12345678u))) << "an unknown id must be refused";
}

TEST_F (ClapWrapper, ConvertsValuesToTextAndBack)
{
    const auto* params = instance.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    const auto* p = instance.clapPlugin();

    struct Case
    {
        const char* parameter;
        double value;
        const char* text;
    };
    for (const auto& c : { Case { "Gain", -6.0, "-6.0 dB" }, Case { "Gain", 12.0, "12.0 dB" }, Case { "Mode", 2.0, "Endless" } })
    {
        char text[CLAP_NAME_SIZE] {};
        ASSERT_TRUE (params->value_to_text (p, id (c.parameter), c.value, text, sizeof (text)));
        EXPECT_STREQ (text, c.text);
        double back = 0.0;
        ASSERT_TRUE (params->text_to_value (p, id (c.parameter), c.text, &back));
        // A tolerance, because the trip through text need not return the very same double.
        EXPECT_NEAR (back, c.value, 1e-4) << c.text;
    }

    // A small buffer gets a cut, terminated text; out-of-range texts clamp.
    char small[4] {};
    ASSERT_TRUE (params->value_to_text (p, id ("Gain"), -6.0, small, sizeof (small)));
    // Four bytes leave room for three characters and the terminator, so "-6.0 dB" comes back as
    // "-6.".
    EXPECT_EQ (std::string (small).size(), 3u);
    double clamped = 0.0;
    ASSERT_TRUE (params->text_to_value (p, id ("Gain"), "40 dB", &clamped));
    EXPECT_EQ (clamped, 12.0);
    EXPECT_FALSE (params->value_to_text (p, 0x12345678u, 0.0, small, sizeof (small)));
}

TEST_F (ClapWrapper, EventsTakeEffectOnTheirOwnFrame)
{
    constexpr uint32_t block = 256;
    // The minimum of one frame leaves the host free to send very short blocks, while `block` is
    // the largest it may send.
    ASSERT_TRUE (instance.activate (48000.0, 1, block));
    auto in = verdell::test::silence (2, block);
    auto out = verdell::test::silence (2, block);

    std::vector<OutEvent> sent;
    // Sorted by time, as CLAP requires of an input event list. The valid changes split the block
    // into frames 0 to 99 at -6, 100 to 199 at 3 and 200 to 255 at -12.
    const std::vector<ParamEvent> events {
        { 100, id ("Gain"), 3.0 },
        { 100, id ("Mode"), 1.0 },                         // same frame: no empty slice
        { 200, id ("Gain"), -12.0 },
        { 200, 0x12345678u, 1.0 },                         // unknown id: ignored
        { 230, id ("Gain"), std::numeric_limits<double>::quiet_NaN() }, // not a value: ignored
        { 5000, id ("Gain"), 6.0 },                        // past the block: applies at its end
    };
    ASSERT_EQ (instance.process (in, out, events, &sent), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (instance.allocationsInLastProcess(), 0u);

    for (const auto& channel : out)
    {
        // Both sides of each boundary are read, so a change landing one frame early or late fails.
        // Exact comparison works because these values have exact float forms.
        EXPECT_EQ (channel[0], -6.0f);
        EXPECT_EQ (channel[99], -6.0f);
        EXPECT_EQ (channel[100], 3.0f);
        EXPECT_EQ (channel[199], 3.0f);
        EXPECT_EQ (channel[200], -12.0f);
        EXPECT_EQ (channel[block - 1], -12.0f);
    }
    // The event at 5000 has set the value to 6 although the block's last sample was still -12.
    EXPECT_EQ (instance.value (id ("Gain")), 6.0);
    EXPECT_EQ (instance.value (id ("Mode")), 1.0);
    EXPECT_TRUE (sent.empty()) << "the host's own changes must not come back to it";
    EXPECT_EQ (instance.host().flushRequests, 0);

    // Inputs are passed in: the block after starts from the last value.
    ASSERT_EQ (instance.process (in, out), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (out[1][0], 6.0f);
}

TEST_F (ClapWrapper, FlushAppliesChangesWithoutAudio)
{
    // The instance is not active yet; the second half repeats the flush on an active one, with no
    // block processed in between.
    EXPECT_TRUE (instance.flush ({ { 0, id ("Gain"), -30.0 }, { 0, id ("Mode"), 2.0 } }).empty());
    EXPECT_EQ (instance.value (id ("Gain")), -30.0);
    EXPECT_EQ (instance.value (id ("Mode")), 2.0);

    ASSERT_TRUE (instance.activate (44100.0, 1, 64));
    instance.flush ({ { 0, id ("Gain"), 0.0 } });
    EXPECT_EQ (instance.value (id ("Gain")), 0.0);
}

TEST_F (ClapWrapper, EditorGesturesReachTheHostAsBeginValueEnd)
{
    const auto edit = reinterpret_cast<EditFunction> (library.symbol ("verdell_fixture_edit"));
    ASSERT_NE (edit, nullptr);
    const auto gain = id ("Gain");

    // Not processing: the plug-in asks for a flush and hands the gesture over there.
    edit (instance.clapPlugin(), "gain", 0.5f);
    EXPECT_EQ (instance.host().flushRequests, 1);
    const auto flushed = instance.flush();
    // Fatal on a mismatch, because the lines below index three elements.
    ASSERT_EQ (flushed.size(), 3u);
    EXPECT_EQ (flushed[0].type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ (flushed[1].type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ (flushed[1].value, -24.0) << "values go out as plain values";
    EXPECT_EQ (flushed[2].type, CLAP_EVENT_PARAM_GESTURE_END);
    for (const auto& e : flushed)
        EXPECT_EQ (e.id, gain);
    EXPECT_TRUE (instance.flush().empty()) << "a gesture is handed over once";

    // Processing: the next block carries it, and only the latest value of two edits.
    constexpr uint32_t block = 32;
    ASSERT_TRUE (instance.activate (48000.0, 1, block));
    // 0.25 would be -42 and 1.0 is 12. Both edits come before the block, so they merge into one
    // begin, value, end group carrying 12, not six events.
    edit (instance.clapPlugin(), "gain", 0.25f);
    edit (instance.clapPlugin(), "gain", 1.0f);
    auto in = verdell::test::silence (2, block), out = verdell::test::silence (2, block);
    std::vector<OutEvent> sent;
    ASSERT_EQ (instance.process (in, out, {}, &sent), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (instance.allocationsInLastProcess(), 0u);
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_EQ (sent[0].type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ (sent[1].value, 12.0);
    EXPECT_EQ (sent[2].type, CLAP_EVENT_PARAM_GESTURE_END);
    // The edit also reaches the processor itself, from the block's first frame.
    EXPECT_EQ (out[0][0], 12.0f);
}

TEST_F (ClapWrapper, ReportsLatencyAndTailInSamples)
{
    const auto* latency = instance.extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY);
    const auto* tail = instance.extension<clap_plugin_tail_t> (CLAP_EXT_TAIL);
    ASSERT_TRUE (instance.activate (96000.0, 1, 128));
    EXPECT_EQ (latency->get (instance.clapPlugin()), 64u);

    struct Case
    {
        double mode;
        uint32_t samples;
    };
    // At 96000 Hz, 48000 samples are half a second and 192000 are two seconds. CLAP reads a tail
    // of INT32_MAX or more as infinite, which matches the "Endless" mode.
    for (const auto& c : { Case { 0.0, 48000u }, Case { 1.0, 192000u }, Case { 2.0, uint32_t (INT32_MAX) } })
    {
        // The tail is read straight after the flush, so it must follow the mode without a block
        // being processed or a new activation.
        instance.flush ({ { 0, id ("Mode"), c.mode } });
        EXPECT_EQ (tail->get (instance.clapPlugin()), c.samples) << "mode " << c.mode;
    }
}

TEST_F (ClapWrapper, StateMovesThroughStreamsOfAnyChunkSize)
{
    instance.flush ({ { 0, id ("Gain"), -18.5 }, { 0, id ("Mode"), 1.0 } });
    // One byte per call, an odd size that leaves a partial last chunk for most lengths, and
    // 1048576 bytes, ample for a small state in a single call.
    for (const std::size_t chunk : { std::size_t (1), std::size_t (7), std::size_t (1) << 20 })
    {
        SCOPED_TRACE (chunk);
        const auto saved = instance.saveState (chunk);
        ASSERT_TRUE (saved.has_value());

        // A fresh instance starts with its gain at -6, so reading -18.5 below proves the value
        // came from the stream.
        ClapInstance other (library, fixtureId);
        ASSERT_TRUE (other.isReady());
        ASSERT_TRUE (other.loadState (*saved, chunk));
        EXPECT_EQ (other.value (id ("Gain")), -18.5);
        EXPECT_EQ (other.value (id ("Mode")), 1.0);
        EXPECT_EQ (other.host().flushRequests, 0) << "a load must not send the values back as edits";
        // The host has to be told to read the values again, since a load changes them without
        // sending events.
        EXPECT_GE (other.host().paramRescans, 1);
    }
}

TEST_F (ClapWrapper, LoadRefusesWhatTheProcessorCannotReadAndKeepsItsValues)
{
    instance.flush ({ { 0, id ("Gain"), -3.0 } });
    // Serves as the source of the damaged cases and as the reference for the final comparison.
    const auto good = *instance.saveState();

    // Both crafted states carry a gain of 1, unlike the current -3, so a value taken from either
    // would show.
    juce::XmlElement foreign ("SomethingElse");
    foreign.setAttribute ("gain", 1.0);
    juce::XmlElement newer ("Verdell");
    newer.setAttribute ("version", 9);
    newer.setAttribute ("gain", 1.0);

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        std::optional<std::size_t> failAfter;
        bool loads;
    };
    // The late read error comes after all but three bytes were delivered, so a loader that ignored
    // it would hold a nearly whole state. The newer format is the one case reported as loaded, yet
    // its gain is not applied.
    const std::vector<Case> cases {
        { "empty", {}, {}, false },
        { "not binary XML", { 'V', 'e', 'r', 'd', 'e', 'l', 'l' }, {}, false },
        { "another root tag", bytesOf (binaryXml (foreign)), {}, false },
        { "cut short", { good.begin(), good.begin() + static_cast<long> (good.size() / 2) }, {}, false },
        { "read error at the end", good, good.size() - 3, false },
        { "read error at once", good, std::size_t (0), false },
        { "a newer format of ours", bytesOf (binaryXml (newer)), {}, true },
    };
    for (const auto& c : cases)
    {
        // The cases run on one instance in turn, so a refused load must also leave it able to
        // handle the next.
        EXPECT_EQ (instance.loadState (c.bytes, 5, c.failAfter), c.loads) << c.what;
        EXPECT_EQ (instance.value (id ("Gain")), -3.0) << c.what;
    }
    // Comparing whole states also catches a change to something other than the gain, such as the
    // mode.
    EXPECT_EQ (*instance.saveState(), good);
}
