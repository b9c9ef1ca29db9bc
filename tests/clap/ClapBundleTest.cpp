// The built "Quorvane Verdell.clap" as a CLAP host sees it, and the test host itself
// proved on a third-party plug-in first.

#include "tests/support/BinaryXml.h"
#include "tests/clap/ClapTestHost.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>

using verdell::test::ClapInstance;
using verdell::test::ClapLibrary;
using verdell::test::ParamEvent;

namespace
{
// Loads the built bundle through CLAP's C interface and checks what a host gets: descriptor,
// ports, parameters, sound, state and the hand-over of the host loop. A ClapLibrary opens the
// bundle and a ClapInstance creates one plug-in from it, which must be ready and activated with a
// rate and block limit before process() is called. The library is declared before its instances,
// so that it is unloaded after them. playImpulse() and playKicks() run many blocks through a new
// instance, and the tests judge the sound they return. The third-party test separates faults of
// the test host from faults of the plug-in.
constexpr const char* verdellId = "com.quorvane.verdell";

// Gives an empty string when neither bundle is there; the test then fails with a message saying
// what to install.
std::string firstThirdPartyBundle()
{
    for (const auto* name : { "/usr/lib/clap/ZamComp.clap", "/usr/lib/clap/ZamVerb.clap" })
        if (std::filesystem::exists (name))
            return name;
    return {};
}

std::vector<std::string> featuresOf (const clap_plugin_descriptor_t& d)
{
    std::vector<std::string> result;
    // CLAP ends the feature list with a null pointer instead of giving a count. A missing list is
    // read as an empty one.
    for (auto** f = d.features; f != nullptr && *f != nullptr; ++f)
        result.emplace_back (*f);
    return result;
}
} // namespace

TEST (ClapTestHost, LoadsListsActivatesAndProcessesAThirdPartyPlugin)
{
    const auto path = firstThirdPartyBundle();
    ASSERT_FALSE (path.empty()) << "zam-plugins' CLAP bundles are not installed";

    ClapLibrary library (path);
    ASSERT_TRUE (library.isLoaded()) << library.error();
    const auto descriptors = library.descriptors();
    ASSERT_FALSE (descriptors.empty());
    ASSERT_NE (descriptors[0]->id, nullptr);
    EXPECT_GT (std::strlen (descriptors[0]->name), 0u);

    ClapInstance instance (library, descriptors[0]->id);
    ASSERT_TRUE (instance.isReady());
    // The third-party plug-in may have no input at all; the loop that sets the impulse then has
    // nothing to do. An output is required, or there would be nothing to check.
    const auto ins = instance.mainPortChannels (true);
    const auto outs = instance.mainPortChannels (false);
    ASSERT_GT (outs, 0u);

    constexpr uint32_t block = 256;
    ASSERT_TRUE (instance.activate (48000.0, 1, block));
    auto in = verdell::test::silence (ins, block);
    for (auto& channel : in)
        channel[0] = 1.0f;
    auto out = verdell::test::silence (outs, block);
    // Other plug-ins may rightly answer with another status, such as sleep, so just the error is
    // ruled out here. For Verdell the tests below ask for CLAP_PROCESS_CONTINUE.
    EXPECT_NE (instance.process (in, out), CLAP_PROCESS_ERROR);
    EXPECT_TRUE (verdell::test::allFinite (out));
}

TEST (VerdellClapEntry, ListsOneDescriptorAndCreatesOnlyItsOwnId)
{
    ClapLibrary library (VERDELL_CLAP_BUNDLE);
    ASSERT_TRUE (library.isLoaded()) << library.error();
    // A factory id the plug-in does not know must give null, which is how a host finds out what a
    // library offers.
    EXPECT_EQ (library.clapEntry()->get_factory ("clap.no-such-factory"), nullptr);

    const auto descriptors = library.descriptors();
    ASSERT_EQ (descriptors.size(), 1u);
    const auto& d = *descriptors[0];
    EXPECT_TRUE (clap_version_is_compatible (d.clap_version));
    EXPECT_STREQ (d.id, verdellId);
    EXPECT_STREQ (d.name, "Quorvane Verdell");
    EXPECT_STREQ (d.vendor, "Quorvane");
    EXPECT_STREQ (d.version, "1.0.0");
    // The vectors are compared element by element, so the order of the features counts as well.
    EXPECT_EQ (featuresOf (d), (std::vector<std::string> { "audio-effect", "reverb", "stereo" }));

    const auto* factory = library.factory();
    verdell::test::ClapTestHost host;
    // The second id is the plug-in's own with its last letter missing, which would slip through a
    // comparison of prefixes. A null id must be refused as well, without being read.
    for (const char* otherId : { "com.quorvane.other", "com.quorvane.verdel", "" })
        EXPECT_EQ (factory->create_plugin (factory, host.clapHost(), otherId), nullptr) << otherId;
    EXPECT_EQ (factory->create_plugin (factory, host.clapHost(), nullptr), nullptr);

    ClapInstance instance (library, verdellId);
    EXPECT_TRUE (instance.isReady());
}

TEST (VerdellClapEntry, InitialisesAgainAfterDeinit)
{
    // Hosts scan a library (init, list, deinit) and load it again later.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Both objects live inside the loop body, so the instance is destroyed and the library
        // closed before the next pass opens it again. Static state that survives a deinit in a bad
        // shape would show in the second pass.
        ClapLibrary library (VERDELL_CLAP_BUNDLE);
        ASSERT_TRUE (library.isLoaded()) << library.error();
        ClapInstance instance (library, verdellId);
        ASSERT_TRUE (instance.isReady()) << "pass " << pass;
        ASSERT_TRUE (instance.activate (44100.0, 1, 128));
        auto in = verdell::test::silence (2, 128), out = verdell::test::silence (2, 128);
        EXPECT_EQ (instance.process (in, out), CLAP_PROCESS_CONTINUE);
    }
}

TEST (VerdellClapPlugin, HasOneStereoPortEachWayAndReportsLatencyAndTail)
{
    ClapLibrary library (VERDELL_CLAP_BUNDLE);
    ClapInstance instance (library, verdellId);
    ASSERT_TRUE (instance.isReady());

    const auto* ports = instance.extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (ports, nullptr);
    for (const bool isInput : { true, false })
    {
        // Index 0 is the one port in each direction, so index 1 below is the first invalid one and
        // get() must refuse it.
        ASSERT_EQ (ports->count (instance.clapPlugin(), isInput), 1u);
        clap_audio_port_info_t info {};
        ASSERT_TRUE (ports->get (instance.clapPlugin(), 0, isInput, &info));
        EXPECT_EQ (info.channel_count, 2u);
        EXPECT_STREQ (info.port_type, CLAP_PORT_STEREO);
        EXPECT_NE (info.flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
        // The port must not offer 64-bit samples; a host that sees this flag may send double
        // buffers.
        EXPECT_EQ (info.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS, 0u);
        EXPECT_FALSE (ports->get (instance.clapPlugin(), 1, isInput, &info));
    }

    constexpr double rate = 48000.0;
    ASSERT_TRUE (instance.activate (rate, 1, 512));
    const auto* latency = instance.extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY);
    const auto* tail = instance.extension<clap_plugin_tail_t> (CLAP_EXT_TAIL);
    ASSERT_NE (latency, nullptr);
    ASSERT_NE (tail, nullptr);
    EXPECT_EQ (latency->get (instance.clapPlugin()), 0u);

    // Read after activation, because the tail is counted in samples and so depends on the rate.
    const auto tailSamples = tail->get (instance.clapPlugin());
    const auto decay = instance.parameterNamed ("Decay");
    ASSERT_TRUE (decay.has_value());
    // The reverb rings for twice its decay plus a tenth of a second.
    const auto seconds = 2.0 * instance.value (decay->id) + 0.1;
    // With the default decay of 2.6 s this is 2 * 2.6 + 0.1 = 5.3 s, or 254400 samples at 48 kHz.
    // One sample of slack allows for rounding.
    EXPECT_NEAR (static_cast<double> (tailSamples), seconds * rate, 1.0);
}

namespace
{
struct RateCase
{
    double rate;
    uint32_t maxBlock;
    // No entry may be larger than maxBlock, the limit given to activate().
    std::vector<uint32_t> blocks; // played in turn
};

// Besides full blocks the lists hold odd sizes and a block of a single frame, since a host may
// send any length up to the limit.
const std::vector<RateCase> rateCases {
    { 44100.0, 512, { 512, 512, 100, 1, 300 } },
    { 96000.0, 1024, { 1024, 17, 1000, 1024 } },
    { 48000.0, 64, { 64, 63, 64 } },
};

/** Plays an impulse and about a quarter of a second after it through a new instance,
    checking every block on the way; adds the output's energy after the impulse's own
    frame to `energyAfter`. */
void playImpulse (const ClapLibrary& library, const RateCase& c, double& energyAfter)
{
    // The energy goes out through a reference because the ASSERT macros return from the function
    // and so need it to be void. They do not stop the caller, which goes on to its own check.
    ClapInstance instance (library, verdellId);
    ASSERT_TRUE (instance.isReady());
    ASSERT_TRUE (instance.activate (c.rate, 1, c.maxBlock));

    uint32_t position = 0;
    const auto wanted = static_cast<uint32_t> (c.rate / 4);
    // Whole blocks are played until a quarter second is reached, starting over in the list when it
    // ends. At 44.1 kHz 11025 frames are wanted: seven rounds of 1425 make 9975, and blocks of
    // 512, 512 and 100 bring it to 11099.
    for (std::size_t b = 0; position < wanted; ++b)
    {
        const auto frames = c.blocks[b % c.blocks.size()];
        auto in = verdell::test::silence (2, frames);
        // True for the first block only. The two channels get different levels.
        if (position == 0)
        {
            in[0][0] = 1.0f;
            in[1][0] = 0.5f;
        }
        auto out = verdell::test::silence (2, frames);
        ASSERT_EQ (instance.process (in, out), CLAP_PROCESS_CONTINUE);
        // Processing runs on the audio thread, where an allocation can block and cause a dropout;
        // this holds for the first block too.
        ASSERT_EQ (instance.allocationsInLastProcess(), 0u) << "block " << b;
        ASSERT_TRUE (verdell::test::allFinite (out)) << "block " << b;
        // In the first block frame 0 is left out, because the dry impulse passes through there and
        // would count as a tail even without a reverb.
        for (const auto& channel : out)
            for (uint32_t i = position == 0 ? 1 : 0; i < frames; ++i)
                energyAfter += static_cast<double> (channel[i]) * channel[i];
        position += frames;
    }
}
} // namespace

// Through the CLAP wrapper an impulse leaves a reverb tail at every rate and block size.
TEST (VerdellClapPlugin, RingsOnAfterAnImpulseAtEachRateAndBlockSize)
{
    ClapLibrary library (VERDELL_CLAP_BUNDLE);
    for (const auto& c : rateCases)
    {
        // The checks inside playImpulse() are the same for each row, so their failures need the
        // rate to tell the rows apart.
        SCOPED_TRACE (c.rate);
        double energy = 0.0;
        playImpulse (library, c, energy);
        EXPECT_GT (energy, 1e-6) << "no reverb tail after the impulse";
    }
}

namespace
{
/** A run of silent host blocks with events, and the first frame and energy of its sound. */
struct KickRun
{
    std::vector<float> left;
    // Stays -1 when the whole run is silent, which the caller tests before it uses the number.
    long firstSound = -1;

    // The window is cut off at the end of the recording, and one that starts behind the end gives
    // 0.
    double energyFrom (long from, long length) const
    {
        double e = 0.0;
        for (long i = from; i < std::min<long> (from + length, (long) left.size()); ++i)
            e += (double) left[(size_t) i] * left[(size_t) i];
        return e;
    }
};

// The input is silent throughout, so whatever sounds comes from the kicks. EXPECT is used instead
// of ASSERT because the function returns a value.
KickRun playKicks (const ClapLibrary& library, uint32_t block, int blocks,
                   const std::vector<std::vector<ParamEvent>>& eventsPerBlock)
{
    KickRun run;
    ClapInstance instance (library, verdellId);
    EXPECT_TRUE (instance.isReady());
    EXPECT_TRUE (instance.activate (48000.0, 1, block));
    for (int b = 0; b < blocks; ++b)
    {
        auto in = verdell::test::silence (2, block), out = verdell::test::silence (2, block);
        // The list may be shorter than the run; the blocks after it are played without events, so
        // that the strike can ring out.
        const auto& events = (size_t) b < eventsPerBlock.size() ? eventsPerBlock[(size_t) b] : std::vector<ParamEvent> {};
        EXPECT_EQ (instance.process (in, out, events), CLAP_PROCESS_CONTINUE);
        run.left.insert (run.left.end(), out[0].begin(), out[0].end());
    }
    // Compares with exact zero and stops at the first hit, so the output has to be truly silent
    // until the strike.
    for (size_t i = 0; i < run.left.size() && run.firstSound < 0; ++i)
        if (run.left[i] != 0.0f)
            run.firstSound = (long) i;
    return run;
}
} // namespace

// A host kick's one-block deferral counts host blocks, however many slices the wrapper
// cuts a block into at its events. The sound of each strike is compared with a strike of
// full strength at frame 0: it must start as many frames later as the strike was due, with
// the energy of the strength's gain.
TEST (VerdellClapPlugin, AHostKickStrikesByHostBlocksAtItsStrength)
{
    ClapLibrary library (VERDELL_CLAP_BUNDLE);
    // Serves to look up the parameter ids. Each run makes an instance of its own, so no strike
    // rings on into the next measurement.
    ClapInstance probe (library, verdellId);
    ASSERT_TRUE (probe.isReady());
    const auto kick = probe.parameterNamed ("Kick"), decay = probe.parameterNamed ("Decay");
    ASSERT_TRUE (kick.has_value() && decay.has_value());
    const clap_id k = kick->id, d = decay->id;

    constexpr uint32_t block = 512;
    // 44 blocks of 512 are 22528 frames. The latest strike is due at frame 1024 and its window
    // ends at 20224, so the recording covers it.
    constexpr int blocks = 44;
    constexpr long window = 19200; // 0.4 s of the strike's ringing
    // The gain falls in a straight line in decibels, by 30 dB from strength 1.0 to 0.2. Strength
    // 0.6 gives 0.4 * -30 / 0.8 = -15 dB, a factor of about 0.178, and 0.5 gives -18.75 dB, about
    // 0.115.
    const auto gainOf = [] (double strength) { return strength >= 1.0 ? 1.0 : std::pow (10.0, (1.0 - strength) * -30.0 / 0.8 / 20.0); };

    // The rows below set the same decay of 3.0 before their strike, since a different ringing time
    // would change the energy they are compared by.
    const auto reference = playKicks (library, block, blocks, { { { 0, d, 3.0 }, { 0, k, 1.0 } } });
    ASSERT_GE (reference.firstSound, 0);
    const double referenceEnergy = reference.energyFrom (0, window);

    struct Row
    {
        const char* what;
        // The outer index is the host block and the inner list holds the events of that block:
        // frame within the block, parameter id, value.
        std::vector<std::vector<ParamEvent>> events;
        long strikesAt;
        double strength;
    };
    // In the first row the value last moves in block 1, so the strike falls on the start of block
    // 2, frame 1024. In the second the kick arrives at frame 200 of block 0 and strikes at 512.
    // Full strength is not deferred at all and strikes at 100.
    const Row rows[] = {
        { "a ramp 0.3 then 0.6 with a mid-block event strikes once at 0.6, one host block after it stopped",
          { { { 0, k, 0.3 }, { 300, d, 3.0 } }, { { 0, k, 0.6 } } }, 2 * (long) block, 0.6 },
        { "a host kick arriving mid-block strikes at the next host block, as without slices",
          { { { 0, d, 3.0 }, { 200, k, 0.5 } } }, (long) block, 0.5 },
        { "full strength strikes on its own frame",
          { { { 0, d, 3.0 }, { 100, k, 1.0 } } }, 100, 1.0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto run = playKicks (library, block, blocks, row.events);
        // reference.firstSound is the time from a strike to its first audible frame. Adding it to
        // the due frame makes the comparison exact without knowing that delay here.
        EXPECT_EQ (run.firstSound, row.strikesAt + reference.firstSound);
        const double ratio = run.energyFrom (row.strikesAt, window) / referenceEnergy;
        // Energy grows with the square of the gain: for strength 0.6 about 0.178 * 0.178 = 0.032
        // of the reference. The tolerance is 5 % of this value, so it stays strict for weak
        // strikes.
        const double expected = gainOf (row.strength) * gainOf (row.strength);
        EXPECT_NEAR (ratio, expected, 0.05 * expected);
    }
}

TEST (VerdellClapPlugin, ListsItsTenParametersWithTheirIdsRangesDefaultsAndSteps)
{
    // What a host stores and shows: the ids its automation is kept under (FNV-1a of the
    // parameter's id), the names, the plain ranges and defaults, and which take whole steps.
    const auto idOf = [] (const char* text)
    {
        // The 32-bit FNV-1a: each byte is mixed in by exclusive or and then multiplied, in that
        // order. The unsigned product wraps at 2^32, as the hash requires, and the cast to uint8_t
        // keeps the result independent of whether char is signed.
        uint32_t hash = 2166136261u;
        for (const char* c = text; *c != 0; ++c)
            hash = (hash ^ static_cast<uint8_t> (*c)) * 16777619u;
        return hash;
    };
    struct Row
    {
        const char* id;
        const char* name;
        double min, max, defaultValue;
        bool stepped;
    };
    // Rows are compared by index, so the order of the parameters is part of what is tested. A
    // changed id text gives another hash, and automation stored by a host would no longer find its
    // parameter.
    const Row rows[] {
        { "decay", "Decay", 0.3, 10.0, 2.6, false },       { "tone", "Tone", 700.0, 10000.0, 10000.0, false },
        { "tension", "Tension", 0.0, 100.0, 50.0, false }, { "dwell", "Dwell", 0.0, 100.0, 0.0, false },
        { "predelay", "Pre-delay", 0.0, 100.0, 0.0, false }, { "lowcut", "Low cut", 60.0, 2000.0, 250.0, false },
        { "mix", "Mix", 0.0, 100.0, 30.0, false },         { "springs", "Springs", 0.0, 2.0, 2.0, true },
        { "kick", "Kick", 0.0, 1.0, 0.0, false },          { "lock", "Lock", 0.0, 1.0, 0.0, true },
    };
    ClapLibrary library (VERDELL_CLAP_BUNDLE);
    ClapInstance instance (library, verdellId);
    ASSERT_TRUE (instance.isReady());
    const auto infos = instance.parameters();
    // Must hold before the loop, which uses the index of one list to reach into the other.
    ASSERT_EQ (infos.size(), std::size (rows));
    for (std::size_t i = 0; i < infos.size(); ++i)
    {
        const auto& row = rows[i];
        const auto& info = infos[i];
        SCOPED_TRACE (row.id);
        EXPECT_EQ (info.id, idOf (row.id));
        EXPECT_STREQ (info.name, row.name);
        EXPECT_STREQ (info.module, "");
        // The slack grows with the range, as values kept as float lose more in large numbers: 0.01
        // for a maximum of 10000, and 1e-6 for a maximum of 1.
        const auto near = [] (double range) { return 1e-6 * std::max (1.0, range); };
        EXPECT_NEAR (info.min_value, row.min, near (row.max));
        EXPECT_NEAR (info.max_value, row.max, near (row.max));
        EXPECT_NEAR (info.default_value, row.defaultValue, near (row.max));
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, row.stepped);
        EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
    }
}

TEST (VerdellClapPlugin, ParameterEventsFlushAndStateCarryTheProcessorsValues)
{
    ClapLibrary library (VERDELL_CLAP_BUNDLE);
    ClapInstance instance (library, verdellId);
    ASSERT_TRUE (instance.isReady());
    const auto infos = instance.parameters();
    ASSERT_EQ (infos.size(), 10u);

    std::set<clap_id> ids;
    for (const auto& info : infos)
    {
        SCOPED_TRACE (info.name);
        // insert() reports false in second when the id is already in the set.
        EXPECT_TRUE (ids.insert (info.id).second) << "duplicate id";
        EXPECT_GT (std::strlen (info.name), 0u);
        EXPECT_LT (info.min_value, info.max_value);
        EXPECT_GE (info.default_value, info.min_value);
        EXPECT_LE (info.default_value, info.max_value);
        EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
        // A new instance must start exactly at the defaults it announces, since a host shows these
        // before it has set anything.
        EXPECT_DOUBLE_EQ (instance.value (info.id), info.default_value);
    }

    // A value a quarter into each range (whole for stepped parameters), sent as events
    // at frame 100 of a block, then the same through flush on a second instance.
    std::vector<ParamEvent> events;
    for (const auto& info : infos)
    {
        // For the decay this is 0.3 + 0.25 * 9.7 = 2.725. Stepped values are rounded up: springs
        // go from 0.5 to 1, and lock from 0.25 to 1. Rounding down would leave lock at 0, its
        // default, and prove nothing.
        auto v = info.min_value + 0.25 * (info.max_value - info.min_value);
        if ((info.flags & CLAP_PARAM_IS_STEPPED) != 0)
            v = std::ceil (v);
        events.push_back ({ 100, info.id, v });
    }

    constexpr uint32_t block = 256;
    ASSERT_TRUE (instance.activate (48000.0, 1, block));
    auto in = verdell::test::silence (2, block), out = verdell::test::silence (2, block);
    std::vector<verdell::test::OutEvent> sent;
    ASSERT_EQ (instance.process (in, out, events, &sent), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (instance.allocationsInLastProcess(), 0u);
    // A change echoed to the host could be recorded as automation or sent back again.
    EXPECT_TRUE (sent.empty()) << "host changes came back as the plug-in's own";
    // The tolerance has a relative part for large values and a small fixed part for those near
    // zero: at a tone of 3025 it is about 3.
    for (const auto& e : events)
        EXPECT_NEAR (instance.value (e.id), e.value, 1e-3 * std::abs (e.value) + 1e-4) << e.id;

    ClapInstance flushed (library, verdellId);
    ASSERT_TRUE (flushed.isReady());
    // This instance is never activated, so the values have to arrive without any audio block being
    // processed.
    flushed.flush (events);
    for (const auto& e : events)
        EXPECT_NEAR (flushed.value (e.id), e.value, 1e-3 * std::abs (e.value) + 1e-4) << e.id;

    // Texts go both ways for every parameter's default.
    const auto* params = instance.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    for (const auto& info : infos)
    {
        char text[CLAP_NAME_SIZE] {};
        ASSERT_TRUE (params->value_to_text (instance.clapPlugin(), info.id, info.default_value, text, sizeof (text)));
        double back = 0.0;
        ASSERT_TRUE (params->text_to_value (instance.clapPlugin(), info.id, text, &back)) << text;
        // The text is rounded for display, so the way back may be off by up to one percent of the
        // range.
        EXPECT_NEAR (back, info.default_value, 0.01 * (info.max_value - info.min_value)) << info.name << ": " << text;
    }

    // State: save, destroy, load into a new instance.
    const auto saved = instance.saveState();
    ASSERT_TRUE (saved.has_value());
    instance.deactivate();
    {
        ClapInstance restored (library, verdellId);
        ASSERT_TRUE (restored.isReady());
        ASSERT_TRUE (restored.loadState (*saved));
        // Compared with what the saving instance reports, not with the values sent, so the
        // tolerance can be far tighter than above: here just the way through the state is
        // measured.
        for (const auto& e : events)
            EXPECT_NEAR (restored.value (e.id), instance.value (e.id), 1e-6) << e.id;
    }
}

TEST (VerdellClapPlugin, RefusesDataThatIsNotItsStateAndKeepsWorking)
{
    ClapLibrary library (VERDELL_CLAP_BUNDLE);
    ClapInstance instance (library, verdellId);
    ASSERT_TRUE (instance.isReady());
    // The reference for the end of the test: no refused load may leave a trace in what the plug-in
    // saves.
    const auto before = instance.saveState();
    ASSERT_TRUE (before.has_value());

    const std::vector<uint8_t> garbage { 'n', 'o', 't', ' ', 'a', ' ', 's', 't', 'a', 't', 'e' };
    EXPECT_FALSE (instance.loadState ({}));
    EXPECT_FALSE (instance.loadState (garbage));
    EXPECT_FALSE (instance.loadState (garbage, 5, std::size_t (4))) << "a read error must fail the load";
    // With an empty state there is nothing to cut, and size() - 1 would wrap round to a huge
    // number.
    if (! before->empty())
    {
        auto truncated = *before;
        truncated.resize (truncated.size() / 2);
        EXPECT_FALSE (instance.loadState (truncated));
        // The data itself is good, but the stream fails one byte before its end; a load that
        // ignored the error would work on an incomplete state.
        EXPECT_FALSE (instance.loadState (*before, 5, before->size() - 1));
    }

    // Equal bytes also require that saving twice without a change gives the same result.
    EXPECT_EQ (instance.saveState(), before);
    ASSERT_TRUE (instance.activate (44100.0, 1, 64));
    auto in = verdell::test::silence (2, 64), out = verdell::test::silence (2, 64);
    in[0][0] = 1.0f;
    EXPECT_EQ (instance.process (in, out), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE (verdell::test::allFinite (out));
}

// States framed right and rooted "Verdell" that the processor still cannot take: each fails
// the load (the host must not believe it restored) and leaves the instance as it was. The
// deeply nested one once overflowed the stack in the wrapper's own check.
TEST (VerdellClapPlugin, FailsTheLoadOfAStateItsProcessorRefuses)
{
    ClapLibrary library (VERDELL_CLAP_BUNDLE);
    ClapInstance instance (library, verdellId);
    ASSERT_TRUE (instance.isReady());
    const auto before = instance.saveState();
    ASSERT_TRUE (before.has_value());

    // Puts a text into the binary frame that processor states use. It takes a string and not an
    // XmlElement, so it can carry texts that no element could produce, such as unclosed tags. The
    // bytes are copied out because the blob ends with the lambda.
    const auto framed = [] (const std::string& text)
    {
        const auto blob = verdell::test::binaryXmlBlob (text);
        const auto* data = static_cast<const uint8_t*> (blob.getData());
        return std::vector<uint8_t> (data, data + blob.getSize());
    };
    std::string deep = "<Verdell version=\"2\">";
    // 200000 open tags and not one closing tag. A parser that calls itself for each level would
    // need as many stack frames.
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";

    // The four fail at different points: the depth, the content below a correct root, the document
    // type before a correct root, and the root itself. In the last one the expected name stands in
    // a comment, so searching the text for it is not enough.
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        { "nested too deep to parse safely", framed (deep) },
        { "a live state that is not this processor's",
          framed ("<Verdell version=\"2\"><Workspace><Live><Foo/></Live></Workspace></Verdell>") },
        { "a document type", framed ("<!DOCTYPE Verdell [<!ENTITY e \"x\">]><Verdell version=\"2\"/>") },
        { "another root behind a comment", framed ("<!-- Verdell --><Other version=\"2\"/>") },
    };
    for (const auto& [what, bytes] : cases)
    {
        EXPECT_FALSE (instance.loadState (bytes, bytes.size())) << what;
        // Checked after each row, so that a state changed by one refused load is reported under
        // its own name.
        EXPECT_EQ (instance.saveState(), before) << what;
    }

    ASSERT_TRUE (instance.loadState (*before)) << "its own state still loads";
}

TEST (VerdellClapPlugin, KeepsAStateOfANewerFormatAsItCame)
{
    ClapLibrary library (VERDELL_CLAP_BUNDLE);
    ClapInstance instance (library, verdellId);
    ASSERT_TRUE (instance.isReady());

    // A later release's session: the same root, a format this one does not read.
    juce::XmlElement newer ("Verdell");
    // The other states in these tests carry version 2.
    newer.setAttribute ("version", 7);
    newer.setAttribute ("from", "the future");
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (newer, block);
    const auto* data = static_cast<const uint8_t*> (block.getData());
    const std::vector<uint8_t> bytes (data, data + block.getSize());

    // A newer format is accepted, in contrast to the refused states above: failing the load would
    // make the host lose the session.
    ASSERT_TRUE (instance.loadState (bytes));
    // Byte for byte, including the attribute this release knows nothing of. An empty optional is
    // unequal to the vector, so a failed save fails here too.
    EXPECT_EQ (instance.saveState(), bytes) << "the host must get the newer session back unchanged";
}

TEST (VerdellClapPlugin, TwoInstancesHandTheHostLoopOver)
{
    ClapLibrary library (VERDELL_CLAP_BUNDLE);
    // Created before the second, so this instance is the one that registers the framework's
    // descriptors. The order matters for what is expected below.
    auto first = std::make_unique<ClapInstance> (library, verdellId);
    ClapInstance second (library, verdellId);
    ASSERT_TRUE (first->isReady());
    ASSERT_TRUE (second.isReady());

    // The framework's descriptors go to one host only, and each instance has a timer.
    EXPECT_FALSE (first->host().fds.empty());
    EXPECT_TRUE (second.host().fds.empty());
    EXPECT_EQ (first->host().timers.size(), 1u);
    EXPECT_EQ (second.host().timers.size(), 1u);
    // A copy, because destroying the plug-in empties the first host's own list.
    const auto handedOver = first->host().fds;

    // Destroys the plug-in but keeps the instance object, so that its host can still be asked what
    // is registered.
    first->destroyPlugin();
    EXPECT_TRUE (first->host().fds.empty());
    EXPECT_TRUE (first->host().timers.empty());
    EXPECT_EQ (second.host().fds.size(), handedOver.size());
    // The count alone could match with other descriptors, so each one is looked up in the second
    // host.
    for (const auto& [fd, flags] : handedOver)
        EXPECT_EQ (second.host().fds.count (fd), 1u) << fd;

    // The loop still serves the framework's messages through the new host.
    second.host().runFor (50);
    // The first plug-in is gone by now, so these callbacks come from the timer of the second.
    EXPECT_GT (second.host().timerCallbacks, 0);

    second.destroyPlugin();
    EXPECT_TRUE (second.host().fds.empty());
    EXPECT_TRUE (second.host().timers.empty());
    // Each descriptor must be taken back from the host that holds it; unregistering one with the
    // wrong host, or twice, would be counted here.
    EXPECT_EQ (second.host().fdUnregisterFailures, 0);
}
