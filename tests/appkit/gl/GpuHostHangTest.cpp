// The GL host with a GL thread that never comes back from the context check
// ("BRISQUEL_GL_FAIL" = "hang"). The framework has one render thread for every context of
// a process, so this program holds no other test.

#include "tests/appkit/gl/GpuHostRig.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

using namespace brisquel::test;
using verdell::test::pumpMessages;
using verdell::test::pumpUntil;

TEST (GpuHostHang, AHungStartIsRecordedButTheHostStaysAttachedUntilItIsDetached)
{
    const ScopedEnv fail ("BRISQUEL_GL_FAIL", "hang");
    HostRig rig;
    rig.attach();

    ASSERT_TRUE (pumpUntil ([&] { return rig.host->getGuard().hasFallenBack(); }, 20000));
    const auto recorded = juce::String ("no frame 3.0 s after the attach (the GL thread did not come back)");
    EXPECT_EQ (readSetting (rig.folder.file(), "fallback"), recorded);
    ASSERT_EQ (logLines (rig.folder.file()).size(), 1);
    EXPECT_TRUE (logLines (rig.folder.file())[0].endsWith ("  " + recorded + "\r\n"));

    // Nothing reported, nothing detached: a detach would wait for the GL thread.
    pumpMessages (300);
    EXPECT_TRUE (rig.fallbacks.isEmpty());
    EXPECT_TRUE (rig.host->isAttached());
    EXPECT_EQ (rig.scene.getHost(), rig.host.get());
    EXPECT_EQ (rig.scene.created.load(), 0);

    // An explicit detach ends the hold and returns; the check then refuses the context.
    rig.host->detach();
    EXPECT_FALSE (rig.host->isAttached());
    EXPECT_TRUE (rig.host->failed());
    EXPECT_EQ (rig.scene.created.load(), 0);
    EXPECT_EQ (rig.scene.closed.load(), 0);
    EXPECT_TRUE (rig.fallbacks.isEmpty());
}
