#pragma once

// What the GL host does around the guard, reduced to what the context tests need: a
// window with a context attached to it, and a renderer that runs the guard's context check
// and counts frames as the host does.

#include "appkit/gl/GlContext.h"
#include "appkit/gl/GlGuard.h"
#include "tests/appkit/gl/GlTestSupport.h"

#include <atomic>
#include <memory>
#include <vector>

namespace brisquel::test
{
class HostStandIn final : public juce::OpenGLRenderer
{
public:
    explicit HostStandIn (appkit::GlGuard& guardToUse) : guard (guardToUse) {}

    void newOpenGLContextCreated() override
    {
        guard.enterCallback();
        accepted.store (guard.checkContext());
        ++created;
        guard.leaveCallback();
    }

    void renderOpenGL() override
    {
        guard.enterCallback();
        juce::gl::glClearColor (0.06f, 0.06f, 0.1f, 1.0f);
        juce::gl::glClear (juce::gl::GL_COLOR_BUFFER_BIT);
        if (accepted.load())
            guard.frameDrawn();
        ++frames;
        guard.leaveCallback();
    }

    void openGLContextClosing() override { ++closed; }

    appkit::GlGuard& guard;
    std::atomic<bool> accepted { false };
    std::atomic<int> created { 0 };
    std::atomic<int> frames { 0 };
    std::atomic<int> closed { 0 };
};

struct Fallback
{
    juce::String reason;
    bool hung;
};

/** A small window on the display, a guard in its own folder (mode live unless told
    otherwise, since the display's renderer is a software one) and a context whose callbacks
    go to the stand-in host. */
class GlRig
{
public:
    explicit GlRig (int confirmTimeoutMs = 3000, const char* mode = "live")
    {
        writeSettings (folder.file(), { { "mode", mode } });
        guard = std::make_unique<appkit::GlGuard> ("Quorvane", "Verdell", "1.0.0", folder.path(), 3, confirmTimeoutMs);
        guard->onFellBack = [this] (const juce::String& reason, bool hung) { fallbacks.push_back ({ reason, hung }); };
        host = std::make_unique<HostStandIn> (*guard);

        window.setOpaque (true);
        window.setBounds (40, 40, 64, 48);
        window.addToDesktop (0);
        window.setVisible (true);

        context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
        context.setRenderer (host.get());
        context.setContinuousRepainting (true);
    }

    ~GlRig()
    {
        // The host's teardown order: the hold ends before the framework's detach, which
        // waits for the callback that holds.
        guard->detachContext();
        guard->releaseHold();
        context.detach();
        guard->endWatch();
        window.removeFromDesktop();
    }

    /** Watches a start and attaches, as the host's attach does. */
    void start()
    {
        guard->watch (&context, &window);
        context.attachTo (window);
    }

    TempFolder folder;
    std::unique_ptr<appkit::GlGuard> guard;
    std::unique_ptr<HostStandIn> host;
    juce::Component window;
    appkit::GlContext context;
    std::vector<Fallback> fallbacks;
};
} // namespace brisquel::test
