// The GL guard's timer rules, stepped tick by tick with a clock of the test's own and a
// stand-in context that reports failures when told to.

#include "appkit/gl/GlGuard.h"
#include "tests/appkit/gl/GlTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using brisquel::appkit::GlFailureSource;
using brisquel::appkit::GlGuard;
using namespace brisquel::test;

namespace
{
// Holds the one callback the guard installs, so a test can raise a context failure at a chosen
// moment and see, through hasCallback(), whether the guard is still registered.
class FakeContext final : public GlFailureSource
{
public:
    void setFailureCallback (FailureCallback callback) override { failureCallback = std::move (callback); }
    void removeFailureCallback() override { failureCallback = nullptr; }

    /** Reports a failure the way the real context does, if anyone listens. */
    void fail (const juce::String& text)
    {
        // After removeFailureCallback() a report goes nowhere, which the test that moves the watch
        // to a second context relies on.
        if (failureCallback != nullptr)
            failureCallback (text);
    }

    [[nodiscard]] bool hasCallback() const { return failureCallback != nullptr; }

private:
    FailureCallback failureCallback;
};

struct Fallback
{
    juce::String reason;
    bool hung;
};

/** A guard watching a fake context in its own folder, with a clock the test moves. */
class GuardTimer : public ::testing::Test
{
protected:
    GuardTimer()
    {
        makeGuard (3000);
    }

    // Assigning the new guard destroys the old one before watch() registers the new one with the
    // same context. The folder, the clock and `fallbacks` carry over, so a second guard reads what
    // the first wrote and its fallback is appended as entry 1. The 3 is the number of drawn frames
    // needed to become healthy.
    void makeGuard (int confirmTimeoutMs)
    {
        guard = std::make_unique<GlGuard> ("Quorvane", "Verdell", "1.0.0", folder.path(), 3, confirmTimeoutMs,
                                           [this] { return nowMs; });
        guard->isShowing = [this] { return shown; };
        guard->onFellBack = [this] (const juce::String& reason, bool hung) { fallbacks.push_back ({ reason, hung }); };
        // With no target component, `isShowing` alone decides whether a tick counts as shown.
        guard->watch (&context, nullptr);
    }

    /** Moves the clock on by `stepMs` and runs one timer tick, `count` times. */
    void ticks (int count, double stepMs = 100.0)
    {
        for (int i = 0; i < count; ++i)
        {
            nowMs += stepMs;
            guard->tick();
        }
    }

    TempFolder folder;
    FakeContext context;
    double nowMs = 1000.0;
    bool shown = true;
    std::vector<Fallback> fallbacks;
    // Declared last so that it is destroyed first: its callbacks capture `this` and read `nowMs`,
    // `shown` and `fallbacks`, and it watches `context`.
    std::unique_ptr<GlGuard> guard;
};
} // namespace

TEST_F (GuardTimer, NoFrameForTheConfirmTimeOutFallsBack)
{
    // 29 × 100 ms = 2900 ms is still short of the limit. The 30th tick reaches exactly 3000 ms and
    // falls back, so the limit itself counts as too long.
    ticks (29);
    EXPECT_TRUE (fallbacks.empty());
    ticks (1);
    ASSERT_EQ (fallbacks.size(), 1u);
    EXPECT_EQ (fallbacks[0].reason, "no frame 3.0 s after the attach");
    EXPECT_FALSE (fallbacks[0].hung);
    EXPECT_EQ (readSetting (folder.file(), "fallback"), "no frame 3.0 s after the attach");
    EXPECT_EQ (readSetting (folder.file(), "fallbackVersion"), "1.0.0");
    // The fallback also clears the mark of a start in progress.
    EXPECT_FALSE (readSetting (folder.file(), "trialPid").has_value());
    EXPECT_EQ (logLines (folder.file()).size(), 1);

    ticks (50);
    EXPECT_EQ (fallbacks.size(), 1u); // once per watch

    // The recorded fallback in the folder does not stop a new watch from timing out. The time in
    // the reason follows the timeout passed in: 2500 ms reads as 2.5 s, reached after 25 ticks.
    makeGuard (2500);
    ticks (25);
    ASSERT_EQ (fallbacks.size(), 2u);
    EXPECT_EQ (fallbacks[1].reason, "no frame 2.5 s after the attach");
}

TEST_F (GuardTimer, LongTickGapsAndHiddenTicksDoNotCount)
{
    // Only shown time at a normal tick pace adds up, and interruptions pause the sum without
    // resetting it. The clock moves 11 s in all, but the guard counts 2.0 s, then 0.9 s, then the
    // last 0.1 s that makes 3.0 s.
    ticks (20);                  // 2.0 s shown
    ticks (10, 500.0);           // the message thread was blocked: not counted
    shown = false;
    ticks (30);                  // minimised
    EXPECT_TRUE (fallbacks.empty());
    shown = true;
    ticks (9);
    EXPECT_TRUE (fallbacks.empty());
    ticks (1);
    ASSERT_EQ (fallbacks.size(), 1u);
    EXPECT_EQ (fallbacks[0].reason, "no frame 3.0 s after the attach");
}

TEST_F (GuardTimer, ATargetWithoutACallbackCountsAsShownOnlyWhenShowing)
{
    guard->isShowing = nullptr; // and no target: never shown
    // 10 s pass, more than three times the timeout, yet none of it counts.
    ticks (100);
    EXPECT_TRUE (fallbacks.empty());
}

TEST_F (GuardTimer, FramesMakeTheStartHealthyAndWriteTheRendererKeysWithoutALogLine)
{
    const ScopedEnv renderer ("BRISQUEL_GL_RENDERER", "First GPU");
    // Removed for the test so that a value inherited from the environment cannot upset the context
    // check.
    const ScopedEnv fail ("BRISQUEL_GL_FAIL", std::nullopt);
    ASSERT_TRUE (guard->checkContext());
    guard->frameDrawn();
    ticks (1);
    EXPECT_EQ (readSetting (folder.file(), "trialRenderer"), "First GPU"); // known before healthy
    EXPECT_FALSE (guard->isHealthy());

    // With the earlier frame this makes three, the number makeGuard() asks for.
    guard->frameDrawn();
    guard->frameDrawn();
    ticks (1);
    EXPECT_TRUE (guard->isHealthy());
    EXPECT_EQ (readSetting (folder.file(), "healthyRenderer"), "First GPU");
    EXPECT_EQ (readSetting (folder.file(), "healthyVersion"), "1.0.0");
    EXPECT_FALSE (readSetting (folder.file(), "trialPid").has_value());
    EXPECT_FALSE (folder.file().getChildFile ("GL.log").exists());

    ticks (100); // a drawn frame ends the no-frame rule
    EXPECT_TRUE (fallbacks.empty());

    // A later start on another renderer logs the change once it is healthy.
    const ScopedEnv other ("BRISQUEL_GL_RENDERER", "Second GPU");
    // The new guard finds First GPU in the same folder as the last healthy renderer, which is what
    // it compares Second GPU with. The first start had nothing to compare, so it left no log.
    makeGuard (3000);
    ASSERT_TRUE (guard->checkContext());
    for (int i = 0; i < 3; ++i)
        guard->frameDrawn();
    ticks (1);
    const auto lines = logLines (folder.file());
    ASSERT_EQ (lines.size(), 1);
    // Only the end of the line is compared, leaving its beginning free to vary.
    EXPECT_TRUE (lines[0].endsWith ("  Verdell 1.0.0  Second GPU  a new renderer, healthy (was First GPU)\r\n")) << lines[0];
    EXPECT_EQ (readSetting (folder.file(), "healthyRenderer"), "Second GPU");
}

TEST_F (GuardTimer, AContextFailureFallsBackOnTheNextTickEvenAfterHealthy)
{
    for (int i = 0; i < 3; ++i)
        guard->frameDrawn();
    ticks (1);
    ASSERT_TRUE (guard->isHealthy());

    // A report is only stored here; the fallback happens inside the next tick. The first report
    // wins, and those from the context get the prefix "the GL context failed: ", unlike reasons
    // given to recordFailure().
    context.fail ("the native OpenGL context could not be initialised");
    context.fail ("a later one is ignored");
    ticks (1);
    ASSERT_EQ (fallbacks.size(), 1u);
    EXPECT_EQ (fallbacks[0].reason, "the GL context failed: the native OpenGL context could not be initialised");
    EXPECT_FALSE (fallbacks[0].hung);
    EXPECT_EQ (readSetting (folder.file(), "fallback"), fallbacks[0].reason);
}

TEST_F (GuardTimer, AFailureWhileTheGlThreadHangsWaitsTenTicksAndSaysSo)
{
    // Entering without leaving is how a test imitates a GL thread stuck in a callback.
    guard->enterCallback();
    // A blank reason is replaced by a fixed text, so the setting never ends up blank.
    guard->recordFailure ("  ");
    ticks (GlGuard::hungWaitTicks - 1);
    EXPECT_TRUE (fallbacks.empty());
    ticks (1);
    ASSERT_EQ (fallbacks.size(), 1u);
    EXPECT_EQ (fallbacks[0].reason, "a refusal without a reason");
    EXPECT_TRUE (fallbacks[0].hung);
    // The suffix goes into the settings only; the `reason` handed to onFellBack stays bare and
    // `hung` carries the difference.
    EXPECT_EQ (readSetting (folder.file(), "fallback"), "a refusal without a reason (the GL thread did not come back)");
    guard->leaveCallback();
}

TEST_F (GuardTimer, AGlThreadThatComesBackInTimeFallsBackWithoutTheSuffix)
{
    guard->enterCallback();
    guard->recordFailure ("a software renderer: llvmpipe");
    // Four ticks are within the wait, so the failure is still pending when the callback ends and
    // the next tick acts on it at once.
    ticks (4);
    guard->leaveCallback();
    ticks (1);
    ASSERT_EQ (fallbacks.size(), 1u);
    EXPECT_FALSE (fallbacks[0].hung);
    EXPECT_EQ (readSetting (folder.file(), "fallback"), "a software renderer: llvmpipe");
}

TEST_F (GuardTimer, NoFrameWhileHungAddsTheSuffix)
{
    guard->enterCallback();
    // Falls back on tick 30 as usual: the extra wait for a hung thread applies to recorded
    // failures, not to the timeout.
    ticks (30);
    ASSERT_EQ (fallbacks.size(), 1u);
    EXPECT_TRUE (fallbacks[0].hung);
    EXPECT_EQ (readSetting (folder.file(), "fallback"), "no frame 3.0 s after the attach (the GL thread did not come back)");
    guard->leaveCallback();
}

TEST_F (GuardTimer, AWatchStartsAfreshAndMovesTheFailureCallback)
{
    // No tick runs before the second watch, so this failure is still pending and must be
    // discarded. Otherwise the first of the 29 ticks below would fall back.
    guard->recordFailure ("from the last watch");
    FakeContext other;
    guard->watch (&other, nullptr);
    EXPECT_FALSE (context.hasCallback());
    EXPECT_TRUE (other.hasCallback());
    context.fail ("old context");
    ticks (29);
    EXPECT_TRUE (fallbacks.empty());

    // `other` is local and dies before the fixture's guard, so the guard lets go of it here.
    guard->detachContext();
    EXPECT_FALSE (other.hasCallback());
}

TEST_F (GuardTimer, AFailureReportedAfterTheGuardIsGoneIsDropped)
{
    // ticks() must not be called after this, since it dereferences the guard.
    guard.reset();
    context.fail ("too late"); // the callback outlived the guard: nothing happens
    EXPECT_TRUE (fallbacks.empty());
}
