// The context's failure reporting on a real display: the forced creation and
// initialisation failures reach the guard, which falls back and records them; attaching
// again retries; and a healthy start on the display's renderer for comparison.

#include "tests/appkit/gl/GlHostStandIn.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

using brisquel::appkit::GlContext;
using namespace brisquel::test;
using verdell::test::pumpUntil;

namespace
{
// The limit in milliseconds for each wait on a context's start or failure.
constexpr int startTimeoutMs = 20000;
} // namespace

TEST (GlContext, AHealthyStartDrawsAndAnAttachToTheSameTargetChangesNothing)
{
    // Both switches are cleared, so a value from the surrounding environment cannot force a
    // failure or a renderer name. They are declared before the rig and so outlast it.
    const ScopedEnv fail ("BRISQUEL_GL_FAIL", std::nullopt);
    const ScopedEnv renderer ("BRISQUEL_GL_RENDERER", std::nullopt);
    GlRig rig;
    rig.start();
    ASSERT_TRUE (pumpUntil ([&] { return rig.guard->isHealthy(); }, startTimeoutMs));
    EXPECT_FALSE (rig.context.failed());
    EXPECT_TRUE (rig.context.isAttached());
    EXPECT_FALSE (rig.context.paintPending());
    EXPECT_TRUE (rig.guard->rendererName().isNotEmpty()); // asked of OpenGL itself
    // A healthy start also leaves the renderer's name in the settings file.
    EXPECT_EQ (readSetting (rig.folder.file(), "healthyRenderer"), rig.guard->rendererName());

    rig.context.attachTo (rig.window);
    // A second creation that must not happen cannot be waited for, so the loop runs for a fixed
    // time to give it the chance to show.
    verdell::test::pumpMessages (300);
    EXPECT_EQ (rig.host->created.load(), 1); // not created again
    EXPECT_TRUE (rig.fallbacks.empty());
}

TEST (GlContext, TheDisplaysSoftwareRendererIsRefusedInAutoMode)
{
    const ScopedEnv fail ("BRISQUEL_GL_FAIL", std::nullopt);
    const ScopedEnv renderer ("BRISQUEL_GL_RENDERER", std::nullopt);
    // The mode is given here because auto is the one that refuses a software renderer; the test
    // above starts on the same display with the rig's default.
    GlRig rig (3000, "auto");
    rig.start();
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.fallbacks.empty(); }, startTimeoutMs));
    const auto name = rig.guard->rendererName();
    EXPECT_TRUE (brisquel::appkit::GlGuard::isSoftwareRenderer (name)) << name;
    EXPECT_EQ (rig.fallbacks[0].reason, "a software renderer: " + name);
    // The context has to exist before OpenGL can be asked for its name, so it is created once and
    // then turned down.
    EXPECT_EQ (rig.host->created.load(), 1);
    EXPECT_FALSE (rig.host->accepted.load());
}

TEST (GlContext, AForcedFailureFallsBackWithItsTextAndAnotherAttachRetries)
{
    struct Row { const char* stage; const char* text; };
    // The stage names are the values the environment switch takes, each paired with the text
    // expected in the reason.
    for (const auto row : { Row { "create", GlContext::createFailureText }, Row { "init", GlContext::initFailureText } })
    {
        SCOPED_TRACE (row.stage);
        const ScopedEnv fail ("BRISQUEL_GL_FAIL", row.stage);
        GlRig rig;
        rig.start();
        // Only a failed creation shows during the attach itself. A failed initialisation comes
        // later, so it is left to the wait below.
        if (std::string_view (row.stage) == "create")
        {
            EXPECT_TRUE (rig.context.failed()); // at once, on the attach
        }

        ASSERT_TRUE (pumpUntil ([&] { return ! rig.fallbacks.empty(); }, startTimeoutMs));
        const auto reason = juce::String ("the GL context failed: ") + row.text;
        EXPECT_EQ (rig.fallbacks[0].reason, reason);
        EXPECT_FALSE (rig.fallbacks[0].hung);
        EXPECT_TRUE (rig.context.failed());
        EXPECT_FALSE (rig.context.isAttached());
        EXPECT_EQ (rig.host->frames.load(), 0);
        // Neither stage gets as far as the host's own creation, so no frame is drawn either.
        EXPECT_EQ (rig.host->created.load(), 0);

        EXPECT_EQ (readSetting (rig.folder.file(), "fallback"), reason);
        EXPECT_EQ (readSetting (rig.folder.file(), "fallbackVersion"), "1.0.0");
        EXPECT_TRUE (readSetting (rig.folder.file(), "fallbackRenderer").has_value());
        const auto lines = logLines (rig.folder.file());
        // One failure leaves one line, with the reason as its last field after two spaces.
        ASSERT_EQ (lines.size(), 1);
        EXPECT_TRUE (lines[0].endsWith ("  " + reason + "\r\n")) << lines[0];

        // Without the switch, attaching again clears failed and creates the context anew.
        ::unsetenv ("BRISQUEL_GL_FAIL");
        // The guard watches before the attach, because an attach can fail at once and would
        // otherwise have no callback to report to.
        rig.guard->watch (&rig.context, &rig.window);
        rig.context.attachTo (rig.window);
        EXPECT_FALSE (rig.context.failed());
        EXPECT_TRUE (pumpUntil ([&] { return rig.guard->isHealthy(); }, startTimeoutMs));
        EXPECT_EQ (rig.host->created.load(), 1);
        // Still the one from the forced failure: the successful retry adds none.
        EXPECT_EQ (rig.fallbacks.size(), 1u);
    }
}

TEST (GlContext, TheSwitchIsCaseSensitive)
{
    // Differs from the working value only in its capital letter, so it must force nothing.
    const ScopedEnv fail ("BRISQUEL_GL_FAIL", "Create");
    GlRig rig;
    rig.start();
    EXPECT_FALSE (rig.context.failed());
    EXPECT_TRUE (pumpUntil ([&] { return rig.guard->isHealthy(); }, startTimeoutMs));
    EXPECT_TRUE (rig.fallbacks.empty());
}

TEST (GlContext, AFailureWithoutACallbackOnlySetsFailed)
{
    const ScopedEnv fail ("BRISQUEL_GL_FAIL", "init");
    GlRig rig;
    rig.context.attachTo (rig.window); // not watched: no failure callback
    EXPECT_TRUE (pumpUntil ([&] { return rig.context.failed(); }, startTimeoutMs));
    // Gives a late report time to arrive before the list of fallbacks is checked for being empty.
    verdell::test::pumpMessages (200);
    EXPECT_FALSE (rig.context.isAttached());
    EXPECT_TRUE (rig.fallbacks.empty());
}
