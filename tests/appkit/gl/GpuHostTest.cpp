// The GL host on the display (Xvfb's GLX, Mesa's llvmpipe) with a scene that counts its
// calls: what the scene is told and when, pacing, hidden and embedded windows, the guard's
// verdicts turned into fallbacks, and many attach/detach cycles. A picture of the window
// goes to the build folder's "pictures".

#include "appkit/gl/NativeWindow.h"
#include "tests/appkit/gl/GpuHostRig.h"
#include "tests/appkit/gl/XTestDisplay.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

using namespace brisquel::test;
using brisquel::appkit::GpuFrame;
using verdell::test::pumpMessages;
using verdell::test::pumpUntil;

namespace
{
constexpr int startTimeoutMs = 20000;
// Long enough for several of the host's 30 Hz ticks, and so for frames if any were asked for.
constexpr int quietMs = 600;

/** Whether `image` shows `colour` at (x, y), counted from the top-left. */
bool showsColour (const juce::Image& image, int x, int y, juce::uint32 colour)
{
    return image.isValid() && image.getPixelAt (x, y).getARGB() == (colour | 0xff000000u);
}

/** The frames the scene renders during `ms` of the message loop. */
int framesDuring (const HostRig& rig, int ms)
{
    const int before = rig.scene.rendered.load();
    pumpMessages (ms);
    return rig.scene.rendered.load() - before;
}

/** Whether frames stop coming: frames asked for before may still arrive first, later on a
    busy machine. */
bool framesStop (const HostRig& rig)
{
    constexpr int settleMs = 150;
    return pumpUntil ([&] { return framesDuring (rig, settleMs) == 0; }, startTimeoutMs)
        && framesDuring (rig, quietMs) == 0;
}
} // namespace

TEST (GpuHost, TheSceneIsToldOfEachContextOnceAndDrawsItsAreaOfTheSurface)
{
    const ScopedEnv renderer ("BRISQUEL_GL_RENDERER", std::nullopt);
    XTestDisplay x;
    ASSERT_TRUE (x.isOpen());
    HostRig rig;

    // A painted child over the GL picture, as the editor's strip lies over the tank.
    struct Strip final : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xffff7a30)); }
    } strip;
    rig.window.addAndMakeVisible (strip);
    strip.setBounds (0, 90, 160, 10);

    int ticks = 0;
    rig.host->onTick = [&] { ++ticks; };
    EXPECT_TRUE (rig.host->isPaced());
    rig.attach();
    EXPECT_TRUE (rig.host->isAttached());
    EXPECT_EQ (rig.scene.getHost(), rig.host.get());
    ASSERT_TRUE (pumpUntil ([&] { return rig.host->getGuard().isHealthy(); }, startTimeoutMs));
    EXPECT_EQ (rig.scene.created.load(), 1);
    EXPECT_TRUE (rig.scene.hostSetAtCreation.load());
    EXPECT_GT (ticks, 0);
    EXPECT_FALSE (rig.host->getContext().paintPending());
    EXPECT_GE (rig.host->renderedFrames(), 3);
    EXPECT_EQ (rig.host->renderedFrames(), rig.scene.rendered.load());

    const GpuFrame frame = rig.scene.lastFrame();
    EXPECT_EQ (frame.scale, 1.0f);
    EXPECT_EQ (frame.viewportX, 16);
    EXPECT_EQ (frame.viewportY, 100 - (12 + 64));
    EXPECT_EQ (frame.viewportWidth, 128);
    EXPECT_EQ (frame.viewportHeight, 64);
    EXPECT_EQ (frame.targetWidth, 160);
    EXPECT_EQ (frame.targetHeight, 100);
    EXPECT_GE (frame.dt, 0.0f);
    EXPECT_LE (frame.dt, 0.1f);
    EXPECT_GT (frame.time, 0.0);

    // The cleared surface around the scene's area, the area, its inner rectangle and the
    // painted strip, each where it belongs.
    juce::Image picture;
    EXPECT_TRUE (pumpUntil ([&]
    {
        picture = x.capture (rig.nativeWindow());
        return showsColour (picture, 4, 4, HostRig::clearColour) && showsColour (picture, 20, 16, FakeScene::fill)
            && showsColour (picture, 80, 44, FakeScene::inner) && showsColour (picture, 80, 95, 0xffff7a30);
    }, startTimeoutMs));
    const auto file = writePicture (picture, "appkit_gpu_host");
    EXPECT_TRUE (file.existsAsFile());

    rig.host->detach();
    EXPECT_FALSE (rig.host->isAttached());
    EXPECT_EQ (rig.scene.getHost(), nullptr);
    EXPECT_EQ (rig.scene.closed.load(), 1);
    EXPECT_FALSE (rig.host->getGuard().isWatching());

    // Attached again: a new context, told once more.
    rig.attach();
    ASSERT_TRUE (pumpUntil ([&] { return rig.host->getGuard().isHealthy(); }, startTimeoutMs));
    rig.host->detach();
    EXPECT_EQ (rig.scene.created.load(), 2);
    EXPECT_EQ (rig.scene.closed.load(), 2);
    EXPECT_EQ (rig.scene.unpaired.load(), 0);
    EXPECT_TRUE (rig.fallbacks.isEmpty());
}

TEST (GpuHost, AZeroWidthSceneIsNeverRenderedButTheSurfaceIsClearedAndTheStartFallsBack)
{
    XTestDisplay x;
    ASSERT_TRUE (x.isOpen());
    HostRig rig ({ "live", 1500, nullptr });
    rig.sceneArea.setBounds (16, 12, 0, 64);
    rig.attach();

    EXPECT_TRUE (pumpUntil ([&]
    {
        const auto picture = x.capture (rig.nativeWindow());
        return showsColour (picture, 4, 4, HostRig::clearColour) && showsColour (picture, 80, 44, HostRig::clearColour);
    }, startTimeoutMs));

    // No frame reaches the guard, so the start fails on its time-out.
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.fallbacks.isEmpty(); }, startTimeoutMs));
    EXPECT_EQ (rig.fallbacks[0], "no frame 1.5 s after the attach");
    EXPECT_EQ (rig.scene.created.load(), 1);
    EXPECT_EQ (rig.scene.rendered.load(), 0);
    EXPECT_EQ (rig.host->renderedFrames(), 0);
    EXPECT_FALSE (rig.host->isAttached()); // detached by the fallback
    EXPECT_EQ (rig.scene.closed.load(), 1);
}

TEST (GpuHost, WithPacingOffEveryTickRepaintsAndTheWindowIsNotAsked)
{
    XTestDisplay x;
    ASSERT_TRUE (x.isOpen());
    const ScopedEnv pacing ("BRISQUEL_GL_PACING", "off");
    HostRig rig;
    EXPECT_FALSE (rig.host->isPaced());
    int ticks = 0;
    rig.host->onTick = [&] { ++ticks; }; // the owner keeps its own timer when unpaced

    rig.scene.wants = false;
    rig.attach();
    ASSERT_TRUE (pumpUntil ([&] { return rig.host->getGuard().isHealthy(); }, startTimeoutMs));

    // Nothing wanted and the start judged, yet frames keep coming, also while unmapped.
    int before = rig.scene.rendered.load();
    EXPECT_TRUE (pumpUntil ([&] { return rig.scene.rendered.load() >= before + 5; }, startTimeoutMs));
    x.unmap (rig.nativeWindow());
    EXPECT_TRUE (rig.host->isHostShowing());
    before = rig.scene.rendered.load();
    EXPECT_TRUE (pumpUntil ([&] { return rig.scene.rendered.load() >= before + 5; }, startTimeoutMs));
    x.map (rig.nativeWindow());
    EXPECT_EQ (ticks, 0);
}

TEST (GpuHost, PacedFramesFollowTheSceneAndStopWhileTheWindowIsUnmapped)
{
    XTestDisplay x;
    ASSERT_TRUE (x.isOpen());
    HostRig rig;
    rig.attach();
    ASSERT_TRUE (pumpUntil ([&] { return rig.host->getGuard().isHealthy(); }, startTimeoutMs));

    rig.scene.wants = false;
    EXPECT_TRUE (framesStop (rig));

    rig.scene.wants = true;
    EXPECT_TRUE (pumpUntil ([&] { return framesDuring (rig, 100) > 0; }, startTimeoutMs));

    x.unmap (rig.nativeWindow());
    EXPECT_TRUE (rig.window.isShowing()); // the framework does not see it
    EXPECT_TRUE (pumpUntil ([&] { return ! rig.host->isHostShowing(); }, startTimeoutMs));
    EXPECT_TRUE (framesStop (rig));

    x.map (rig.nativeWindow());
    EXPECT_TRUE (pumpUntil ([&] { return rig.host->isHostShowing(); }, startTimeoutMs));
    EXPECT_TRUE (pumpUntil ([&] { return framesDuring (rig, 100) > 0; }, startTimeoutMs));
}

TEST (GpuHost, TimeUnmappedDoesNotCountTowardsTheConfirmTimeOut)
{
    XTestDisplay x;
    ASSERT_TRUE (x.isOpen());
    HostRig rig ({ "live", 1000, nullptr });
    rig.sceneArea.setBounds (16, 12, 0, 64); // no frames ever reach the guard
    x.unmap (rig.nativeWindow());
    rig.attach();

    pumpMessages (2500);
    EXPECT_TRUE (rig.fallbacks.isEmpty());
    EXPECT_TRUE (rig.host->getGuard().isWatching());

    x.map (rig.nativeWindow());
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.fallbacks.isEmpty(); }, startTimeoutMs));
    EXPECT_EQ (rig.fallbacks[0], "no frame 1.0 s after the attach");
    EXPECT_EQ (rig.fallbacks.size(), 1);
    EXPECT_FALSE (rig.host->isAttached());
}

TEST (GpuHost, AWindowEmbeddedInAForeignWindowFollowsThatWindow)
{
    XTestDisplay x;
    ASSERT_TRUE (x.isOpen());
    const auto parent = x.createWindow (200, 140);
    {
        HostRig rig ({ "live", 3000, reinterpret_cast<void*> (parent) });
        rig.attach();
        ASSERT_TRUE (pumpUntil ([&] { return rig.host->isHostShowing(); }, startTimeoutMs));

        struct Row
        {
            const char* what;
            std::function<void (bool hide)> apply;
        };
        const Row rows[] = {
            { "unmapped", [&] (bool hide) { hide ? x.unmap (parent) : x.map (parent); } },
            { "WM_STATE iconic", [&] (bool hide) { x.setWmIconic (parent, hide); } },
            { "_NET_WM_STATE_HIDDEN", [&] (bool hide) { x.setNetWmHidden (parent, hide); } },
        };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.what);
            row.apply (true);
            EXPECT_TRUE (pumpUntil ([&] { return ! rig.host->isHostShowing(); }, startTimeoutMs));
            EXPECT_TRUE (rig.window.isShowing());
            row.apply (false);
            EXPECT_TRUE (pumpUntil ([&] { return rig.host->isHostShowing(); }, startTimeoutMs));
        }
        EXPECT_TRUE (pumpUntil ([&] { return rig.host->getGuard().isHealthy(); }, startTimeoutMs));

        // A host that destroys its window first takes ours with it: asked then, the window
        // reads as hidden, and the X error that asking causes is caught, not passed to a
        // handler that would end the process.
        rig.host->detach();
        auto* handle = rig.window.getPeer()->getNativeHandle();
        x.destroyWindow (parent);
        {
            const DefaultXErrorHandler fatalErrors;
            EXPECT_EQ (brisquel::appkit::nativewindow::isShown (handle), std::optional<bool> (false));
        }
    }
}

TEST (GpuHost, TheDisplaysSoftwareRendererFallsBackInModeAuto)
{
    const ScopedEnv renderer ("BRISQUEL_GL_RENDERER", std::nullopt);
    HostRig rig ({ "auto", 3000, nullptr });
    rig.attach();
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.fallbacks.isEmpty(); }, startTimeoutMs));
    EXPECT_TRUE (rig.fallbacks[0].startsWith ("a software renderer: llvmpipe (")) << rig.fallbacks[0];
    EXPECT_EQ (rig.fallbacks.size(), 1);
    EXPECT_FALSE (rig.host->isAttached());
    EXPECT_EQ (rig.scene.created.load(), 0); // refused before the scene heard of it
    EXPECT_EQ (rig.scene.rendered.load(), 0);
    EXPECT_EQ (rig.scene.closed.load(), 0);
    EXPECT_EQ (readSetting (rig.folder.file(), "fallback"), rig.fallbacks[0]);
}

TEST (GpuHost, ANamedHardwareRendererTurnsHealthyAfterThreeFramesInModeAuto)
{
    const ScopedEnv renderer ("BRISQUEL_GL_RENDERER", "Brisquel Test GPU");
    HostRig rig ({ "auto", 3000, nullptr });
    rig.attach();
    ASSERT_TRUE (pumpUntil ([&] { return rig.host->getGuard().isHealthy(); }, startTimeoutMs));
    EXPECT_GE (rig.host->getGuard().framesDrawn(), 3);
    EXPECT_EQ (readSetting (rig.folder.file(), "healthyRenderer"), "Brisquel Test GPU");
    EXPECT_FALSE (readSetting (rig.folder.file(), "trialPid").has_value());
    EXPECT_TRUE (rig.host->isAttached());
    EXPECT_FALSE (rig.host->failed());
    EXPECT_TRUE (rig.fallbacks.isEmpty());
}

TEST (GpuHost, ContextAndSceneFailuresReachTheOwnerAsOneFallback)
{
    using brisquel::appkit::GlContext;
    struct Row
    {
        std::optional<std::string> forced; // "BRISQUEL_GL_FAIL"
        int failAtFrame;
        juce::String reason;
        int created;
    };
    const Row rows[] = {
        { "create", 0, juce::String ("the GL context failed: ") + GlContext::createFailureText, 0 },
        { "init", 0, juce::String ("the GL context failed: ") + GlContext::initFailureText, 0 },
        { std::nullopt, 2, juce::String::fromUTF8 (FakeScene::failureText), 1 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.reason);
        const ScopedEnv fail ("BRISQUEL_GL_FAIL", row.forced);
        HostRig rig;
        rig.scene.failAtFrame = row.failAtFrame;
        rig.attach();
        ASSERT_TRUE (pumpUntil ([&] { return ! rig.fallbacks.isEmpty(); }, startTimeoutMs));
        pumpMessages (200);
        EXPECT_EQ (rig.fallbacks.size(), 1);
        EXPECT_EQ (rig.fallbacks[0], row.reason);
        EXPECT_FALSE (rig.host->isAttached());
        EXPECT_EQ (rig.scene.getHost(), nullptr);
        EXPECT_EQ (rig.scene.created.load(), row.created);
        EXPECT_EQ (rig.scene.closed.load(), row.created);
        EXPECT_EQ (rig.scene.rendered.load(), row.failAtFrame); // nothing drawn after the failure
        EXPECT_EQ (readSetting (rig.folder.file(), "fallback"), row.reason);
    }
}

TEST (GpuHost, FiftyAttachAndDetachCyclesFinishWithPairedCalls)
{
    HostRig rig;
    constexpr int cycles = 50;
    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        rig.attach();
        // Every other cycle waits for a frame; the rest detach while the context may still
        // be starting on the GL thread.
        if (cycle % 2 == 0)
        {
            const int before = rig.scene.rendered.load();
            ASSERT_TRUE (pumpUntil ([&] { return rig.scene.rendered.load() > before; }, startTimeoutMs)) << cycle;
        }
        else
        {
            pumpMessages (cycle % 5);
        }
        rig.host->detach();
        ASSERT_EQ (rig.scene.created.load(), rig.scene.closed.load()) << cycle;
    }
    EXPECT_GE (rig.scene.created.load(), cycles / 2);
    EXPECT_EQ (rig.scene.unpaired.load(), 0);
    EXPECT_TRUE (rig.fallbacks.isEmpty());
}
