// The GL host's arithmetic (viewport, pace, frame step) and what a host does before it
// was ever attached. No display.

#include "appkit/gl/GpuHost.h"
#include "tests/appkit/gl/GlTestSupport.h"

#include <gtest/gtest.h>

using brisquel::appkit::GpuFrame;
using brisquel::appkit::GpuHost;
using namespace brisquel::test;

// Component coordinates run down from the top, GL's run up from the bottom, so y is the gap below
// the area. In the first row that is 300 - (20 + 200) = 80, times 1.5 = 120.
TEST (GpuHostMath, TheViewportCountsPhysicalPixelsFromTheBottomLeft)
{
    struct Row
    {
        juce::Rectangle<float> area;
        float targetWidth, targetHeight, scale;
        int x, y, width, height, surfaceWidth, surfaceHeight;
    };
    // Each size is rounded by itself, not derived from rounded edges. In the fractional row the
    // height is 0.5 × 1.25 = 0.625, so 1, while its edges at 10.625 and 11.25 would both round to
    // 11 and leave 0. An area without width keeps a width of 0.
    const Row rows[] = {
        { { 10, 20, 300, 200 }, 400, 300, 1.5f, 15, 120, 450, 300, 600, 450 },
        { { 0, 0, 1000, 500 }, 1000, 600, 1.0f, 0, 100, 1000, 500, 1000, 600 },
        { { 0, 0, 1000, 500 }, 1000, 600, 2.0f, 0, 200, 2000, 1000, 2000, 1200 },
        // Products round to the nearest pixel: (10 - 1.5) × 1.25 = 10.625, 62.5 away from 0.
        { { 1, 1, 33.5f, 0.5f }, 50, 10, 1.25f, 1, 11, 42, 1, 63, 13 },
        { { 16, 12, 0, 64 }, 160, 100, 1.0f, 16, 24, 0, 64, 160, 100 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.area.toString() + " at " + juce::String (row.scale));
        const GpuFrame frame = GpuHost::frameFor (row.area, row.targetWidth, row.targetHeight, row.scale);
        EXPECT_EQ (frame.viewportX, row.x);
        EXPECT_EQ (frame.viewportY, row.y);
        EXPECT_EQ (frame.viewportWidth, row.width);
        EXPECT_EQ (frame.viewportHeight, row.height);
        EXPECT_EQ (frame.targetWidth, row.surfaceWidth);
        EXPECT_EQ (frame.targetHeight, row.surfaceHeight);
        EXPECT_EQ (frame.scale, row.scale);
    }
}

TEST (GpuHostMath, ThePaceRateIsClampedToOneTo120Hz)
{
    // Zero and negative rates become 1 rather than 0, and both ends of the range pass through
    // unchanged.
    const std::pair<int, int> rows[] = { { 0, 1 }, { -30, 1 }, { 1, 1 }, { 30, 30 }, { 120, 120 }, { 500, 120 } };
    for (const auto& [pace, hz] : rows)
        EXPECT_EQ (GpuHost::timerRateHz (pace), hz) << pace;
}

// Times are in seconds, the previous one first. The difference has to be taken in double before
// narrowing: near 100, float steps are about 0.000008, too coarse for the 0.025 row to match.
TEST (GpuHostMath, TheFrameStepIsClampedToZeroToATenthOfASecond)
{
    EXPECT_FLOAT_EQ (GpuHost::frameDt (100.0, 102.0), 0.1f); // after a 2 s pause
    EXPECT_FLOAT_EQ (GpuHost::frameDt (100.0, 100.025), 0.025f);
    EXPECT_FLOAT_EQ (GpuHost::frameDt (100.0, 100.1), 0.1f);
    EXPECT_FLOAT_EQ (GpuHost::frameDt (100.0, 99.0), 0.0f); // a clock that went back
}

TEST (GpuHostMath, AHostNeverAttachedShowsNothingAndDetachesQuietly)
{
    struct Row
    {
        std::optional<std::string> pacing;
        bool paced;
    };
    // Only the exact text "off" turns pacing off; another case, a leading space or an unset
    // variable leaves it on.
    const Row rows[] = { { std::nullopt, true }, { "off", false }, { "Off", true }, { " off", true }, { "on", true } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.pacing.value_or ("(unset)"));
        // In force before the host is built and until the end of this pass, then restored.
        const ScopedEnv pacing ("BRISQUEL_GL_PACING", row.pacing);
        TempFolder folder;
        GpuHost::Options options;
        options.company = "Quorvane";
        options.product = "Verdell";
        options.version = "1.0.0";
        options.folder = folder.path();
        // Declared after `folder`, so the host is gone before its settings folder is deleted.
        GpuHost host (options);
        EXPECT_EQ (host.isPaced(), row.paced);
        EXPECT_FALSE (host.isAttached());
        EXPECT_FALSE (host.isHostShowing());
        EXPECT_FALSE (host.failed());
        // Without a target there are no bounds to follow, and detach() has to be harmless both
        // before an attach and when repeated.
        host.syncBounds();
        host.detach();
        host.detach();
        EXPECT_FALSE (host.getGuard().isWatching());
        EXPECT_TRUE (folder.file().isDirectory());
    }
}
