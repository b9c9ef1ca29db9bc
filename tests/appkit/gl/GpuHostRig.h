#pragma once

// What the GL host's display tests share: a scene that counts its calls and draws a
// rectangle into its viewport, and a small window with a scene area, a host in a settings
// folder of its own (mode live unless told otherwise: the display's renderer is a software
// one) and the fallbacks it reported.

#include "appkit/gl/GpuHost.h"
#include "tests/appkit/gl/GlTestSupport.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace brisquel::test
{
/** Fills its viewport with `fill` and the viewport's middle half with `inner`. */
class FakeScene final : public appkit::GpuScene
{
public:
    static constexpr juce::uint32 fill = 0xff2f6fd0;
    static constexpr juce::uint32 inner = 0xffe8c040;

    void onContextCreated() override
    {
        if (open.exchange (true))
            ++unpaired;
        hostSetAtCreation.store (getHost() != nullptr);
        ++created;
    }

    void render (const appkit::GpuFrame& frame) override
    {
        using namespace juce::gl;
        glEnable (GL_SCISSOR_TEST);
        clearRect (frame.viewportX, frame.viewportY, frame.viewportWidth, frame.viewportHeight, juce::Colour (fill));
        clearRect (frame.viewportX + frame.viewportWidth / 4, frame.viewportY + frame.viewportHeight / 4,
                   frame.viewportWidth / 2, frame.viewportHeight / 2, juce::Colour (inner));
        glDisable (GL_SCISSOR_TEST);
        {
            const std::lock_guard<std::mutex> guard (lock);
            last = frame;
        }
        // A GL-side failure reported as the tank view does: the host's flag and its guard.
        if (++rendered == failAtFrame.load())
            if (auto* host = getHost())
            {
                host->markFailed();
                host->getGuard().recordFailure (juce::String::fromUTF8 (failureText));
            }
    }

    void onContextClosing() override
    {
        if (! open.exchange (false))
            ++unpaired;
        ++closed;
    }

    bool wantsFrame() override { return wants.load(); }

    /** The last frame rendered. */
    [[nodiscard]] appkit::GpuFrame lastFrame() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return last;
    }

    static constexpr const char* failureText = "the renderer did not build — a test";

    std::atomic<bool> wants { true };
    std::atomic<int> failAtFrame { 0 }; // the frame that reports a GL failure; 0 for none
    std::atomic<int> created { 0 };
    std::atomic<int> rendered { 0 };
    std::atomic<int> closed { 0 };
    std::atomic<int> unpaired { 0 }; // a created without closing before it, or the reverse
    std::atomic<bool> hostSetAtCreation { false };

private:
    static void clearRect (int x, int y, int width, int height, juce::Colour colour)
    {
        using namespace juce::gl;
        glScissor (x, y, width, height);
        glClearColor (colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
    }

    std::atomic<bool> open { false };
    mutable std::mutex lock;
    appkit::GpuFrame last;
};

/** A 160 × 100 window whose scene area sits at (16, 12, 128, 64), and a host for it. */
class HostRig
{
public:
    static constexpr juce::uint32 clearColour = 0xff101019;

    struct Setup
    {
        const char* mode = "live";
        int confirmTimeoutMs = 3000;
        void* parentWindow = nullptr; // a foreign window to embed the window in
    };

    explicit HostRig (Setup setup)
    {
        writeSettings (folder.file(), { { "mode", setup.mode } });
        appkit::GpuHost::Options options;
        options.company = "Quorvane";
        options.product = "Verdell";
        options.version = "1.0.0";
        options.folder = folder.path();
        options.framesToConfirm = 3;
        options.confirmTimeoutMs = setup.confirmTimeoutMs;
        options.clearColour = juce::Colour (clearColour);
        options.paceRate = 30;
        host = std::make_unique<appkit::GpuHost> (options);
        host->onFallback = [this] (const juce::String& reason) { fallbacks.add (reason); };

        window.addAndMakeVisible (sceneArea);
        sceneArea.setBounds (16, 12, 128, 64);
        window.setBounds (setup.parentWindow != nullptr ? 0 : 40, setup.parentWindow != nullptr ? 0 : 40, 160, 100);
        window.addToDesktop (0, setup.parentWindow);
        window.setVisible (true);
    }

    HostRig() : HostRig (Setup {}) {}

    ~HostRig()
    {
        host->detach();
        host.reset();
        window.removeFromDesktop();
    }

    HostRig (const HostRig&) = delete;
    HostRig& operator= (const HostRig&) = delete;

    /** Attaches the host with the scene drawing the scene area. */
    void attach() { host->attach (window, &sceneArea, scene); }

    /** The X window of the window's peer. */
    [[nodiscard]] unsigned long nativeWindow() const
    {
        return reinterpret_cast<unsigned long> (window.getPeer()->getNativeHandle());
    }

    TempFolder folder;
    FakeScene scene;
    juce::Component window;
    juce::Component sceneArea;
    std::unique_ptr<appkit::GpuHost> host;
    juce::StringArray fallbacks;
};
} // namespace brisquel::test
