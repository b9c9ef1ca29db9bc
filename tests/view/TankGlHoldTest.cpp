// The live tank with the diagnostics log on and the first-frame hold set: the first
// context of the process sleeps on its GL thread once, the start-up watch still judges it
// healthy, and the GL side's lines reach the log. A program of its own, since both
// switches are read once per process.

#include "LiveTank.h"
#include "tests/support/DiagLogFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using namespace verdell;
using namespace verdell::test;

// Before anything reads the switches.
DiagLogFolder diagFolder;
const bool holdSet = ::setenv ("VERDELL_FIRST_FRAME_CHECK", "300", 1) == 0;

int occurrences (const std::string& text, const std::string& part)
{
    int n = 0;
    for (auto at = text.find (part); at != std::string::npos; at = text.find (part, at + part.size()))
        ++n;
    return n;
}

TEST (TankGlHold, TheFirstFrameOfTheProcessIsHeldOnceAndTheGlSideLogsWhatItDrew)
{
    ASSERT_TRUE (holdSet);
    LiveTank tank;
    tank.attach();
    ASSERT_TRUE (tank.waitUntilLive()) << "fallback: " << tank.fallbackReason;
    tank.host->detach();
    tank.view->clearFramePublished();
    tank.attach();
    ASSERT_TRUE (pumpUntil ([&] { return tank.view->isLiveReady(); }, buildTimeoutMs)) << "fallback: " << tank.fallbackReason;
    EXPECT_TRUE (tank.fallbackReason.isEmpty()) << "the held start still passed its watch: " << tank.fallbackReason;
    tank.host->detach();

    const auto log = diagFolder.log();
    EXPECT_EQ (occurrences (log, "first frame held 300 ms (VERDELL_FIRST_FRAME_CHECK)"), 1) << "once per process";
    EXPECT_EQ (occurrences (log, "renderer made: ''"), 2) << "a renderer per context, built without a problem";
    EXPECT_GE (occurrences (log, "frame: MK-II drawn first"), 1);
    EXPECT_GE (occurrences (log, "frame 1: target 0 40 320 160 in 320x200, fbo "), 1) << "the frame's viewport above the strip";
    EXPECT_GE (occurrences (log, "frame 1 pixels: (160,80)="), 1);
    EXPECT_GE (occurrences (log, "batches: "), 1) << "the renderer's own lines";
}
} // namespace
