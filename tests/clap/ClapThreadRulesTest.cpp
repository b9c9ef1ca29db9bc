// A host that breaks the CLAP thread rules, or a processor that throws: the wrapper keeps
// answering, lets nothing cross into the host's C code, and says in the diagnostics log
// what happened. The test host's thread check says "main" on the thread that made it and
// "audio" inside its process and flush calls.

#include "tests/clap/ClapTestHost.h"
#include "tests/support/DiagLogFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using verdell::test::ClapInstance;
using verdell::test::ClapLibrary;

namespace
{
constexpr const char* fixtureId = "com.quorvane.verdell.fixture";

// Before the bundle is loaded, so its switch (read once) sees it.
const verdell::test::DiagLogFolder logFolder;

class ClapThreadRules : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (library.isLoaded()) << library.error();
        ASSERT_TRUE (instance.isReady());
    }

    /** Serves the host's loop until the log holds `text`. */
    bool logShows (const std::string& text)
    {
        return instance.host().runUntil ([&] { return logFolder.log().find (text) != std::string::npos; }, 2000);
    }

    ClapLibrary library { VERDELL_CLAP_FIXTURE };
    ClapInstance instance { library, fixtureId };
};

TEST_F (ClapThreadRules, OnlyTheCallThatBrokeARuleIsReported)
{
    const auto before = logFolder.log().size();
    ASSERT_TRUE (instance.activate (48000.0, 32, 256));
    auto out = verdell::test::silence (2, 64);
    EXPECT_EQ (instance.process (verdell::test::silence (2, 64), out), CLAP_PROCESS_CONTINUE);
    instance.flush(); // active: an audio-thread call
    instance.deactivate();
    instance.flush(); // inactive: a main-thread call
    EXPECT_TRUE (instance.saveState().has_value());
    EXPECT_TRUE (instance.loadState (*instance.saveState()));

    const auto* latency = instance.extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY);
    ASSERT_NE (latency, nullptr);
    std::thread ([&] { latency->get (instance.clapPlugin()); }).join();
    ASSERT_TRUE (logShows ("clap.latency/get")) << logFolder.log();

    const auto added = logFolder.log().substr (before);
    EXPECT_EQ (added.find ("CLAP host called"), added.rfind ("CLAP host called")) << added;
}

TEST_F (ClapThreadRules, AMainThreadCallFromAnotherThreadIsLoggedAndStillAnswered)
{
    const auto* params = instance.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    ASSERT_NE (params, nullptr);
    uint32_t count = 0;
    std::thread ([&] { count = params->count (instance.clapPlugin()); }).join();
    EXPECT_EQ (count, 3u) << "the call still runs";
    EXPECT_TRUE (logShows ("CLAP host called clap.params/count on a thread its rule does not allow (1 call); it ran anyway"))
        << logFolder.log();
}

TEST_F (ClapThreadRules, AnAudioThreadCallFromTheMainThreadIsLogged)
{
    ASSERT_TRUE (instance.activate (48000.0, 32, 256));
    instance.clapPlugin()->reset (instance.clapPlugin()); // not inside an audio call
    EXPECT_TRUE (logShows ("CLAP host called clap.plugin/reset on a thread its rule does not allow (1 call)")) << logFolder.log();
}

TEST_F (ClapThreadRules, AnExceptionStopsAtTheBoundaryAsAFailure)
{
    using FailNextSave = void (*) (const clap_plugin_t*);
    const auto failNextSave = reinterpret_cast<FailNextSave> (library.symbol ("verdell_fixture_fail_next_save"));
    ASSERT_NE (failNextSave, nullptr);

    failNextSave (instance.clapPlugin());
    EXPECT_FALSE (instance.saveState().has_value());
    EXPECT_TRUE (logShows ("CLAP clap.state/save threw (1 call); the host was answered with a failure")) << logFolder.log();
    EXPECT_TRUE (instance.saveState().has_value()) << "the instance goes on working";
}
} // namespace
