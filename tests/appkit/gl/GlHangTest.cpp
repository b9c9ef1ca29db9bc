// A GL thread that never comes back from the context check ("BRISQUEL_GL_FAIL" = "hang").
// The framework has one render thread for every context of a process, so this program
// holds no other test.

#include "tests/appkit/gl/GlHostStandIn.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

using namespace brisquel::test;
using verdell::test::pumpUntil;

TEST (GlHang, AHeldGlThreadFallsBackAsHungAndTheHoldEndsWithTheContext)
{
    const ScopedEnv fail ("BRISQUEL_GL_FAIL", "hang");
    constexpr int confirmTimeoutMs = 1000;
    auto rig = std::make_unique<GlRig> (confirmTimeoutMs);
    rig->start();

    ASSERT_TRUE (pumpUntil ([&] { return ! rig->fallbacks.empty(); }, 20000));
    EXPECT_EQ (rig->fallbacks[0].reason, "no frame 1.0 s after the attach");
    EXPECT_TRUE (rig->fallbacks[0].hung);
    EXPECT_EQ (rig->host->created.load(), 0); // still inside the check
    const auto recorded = juce::String ("no frame 1.0 s after the attach (the GL thread did not come back)");
    EXPECT_EQ (readSetting (rig->folder.file(), "fallback"), recorded);
    ASSERT_EQ (logLines (rig->folder.file()).size(), 1);
    EXPECT_TRUE (logLines (rig->folder.file())[0].endsWith ("  " + recorded + "\r\n"));

    // The host's teardown releases the hold, so the framework's detach can return; the
    // check then refuses the context.
    const auto* host = rig->host.get();
    rig->guard->detachContext();
    rig->guard->releaseHold();
    rig->context.detach();
    EXPECT_EQ (host->created.load(), 1);
    EXPECT_FALSE (host->accepted.load());
    rig.reset();
}
