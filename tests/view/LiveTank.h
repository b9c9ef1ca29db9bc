#pragma once

// The live tank under the GL host on the display: a small view above a strip, as the editor
// places it, so that it draws into a framebuffer of its own and copies it to the window.

#include "TankViewFixture.h"
#include "appkit/gl/GpuHost.h"
#include "tests/appkit/gl/GlTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/Screenshot.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace verdell::test
{
using DrawnFrame = view::TankGlSide::DrawnFrame;

inline constexpr int buildTimeoutMs = 120000; // a guard against a hang: the room loads and decodes first
inline const juce::Colour clearColour { 0xff101019 };

/** The strip the editor puts under the tank view. */
struct Strip final : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff3a3a48)); }
};

/** A tank view (320 × 160 unless told) above a 40 pixel strip in a window the GL host
    draws, with the shared room and the program's GL side; small shadow, focus and probe
    maps keep the software renderer quick. */
struct LiveTank
{
    static constexpr int width = 320, height = 160, stripHeight = 40;

    /** The view starts on tank `model` and `look` (the room camera with the sunset by
        default), `viewWidth` × `viewHeight` pixels at display scale 1. */
    explicit LiveTank (int model = 1, int look = 2, int viewWidth = width, int viewHeight = height)
    {
        brisquel::test::writeSettings (folder.file(), { { "mode", "live" } });
        brisquel::appkit::GpuHost::Options options;
        options.company = "Quorvane";
        options.product = "Verdell";
        options.version = "1.0.0";
        options.folder = folder.path();
        host = std::make_unique<brisquel::appkit::GpuHost> (options);

        processor = std::make_unique<VerdellProcessor>();
        view::TankView::Links links;
        links.displayScale = [] { return 1.0f; };
        view = std::make_unique<view::TankView> (processor->getParameterTree(), processor->getActivity(),
                                                 processor->getKickControl(), model, look, std::move (links));
        auto& hooks = view->glTestHooks();
        hooks.settings = [] (lumivex::Renderer::Settings& s) {
            s.roomMapSize = 512;
            s.focusMapSize = 512;
            s.envFaceSize = 32;
        };
        hooks.drawn = [this] (const DrawnFrame& frame) {
            const std::scoped_lock hold (notesLock);
            notes.push_back (frame);
        };

        window.addAndMakeVisible (*view);
        window.addAndMakeVisible (strip);
        view->setBounds (0, 0, viewWidth, viewHeight);
        view->setOpeningSize (viewWidth, viewHeight);
        strip.setBounds (0, viewHeight, viewWidth, stripHeight);
        host->onTick = [this] { view->tick (0.0f); };
        host->onFallback = [this] (const juce::String& reason) {
            fallbackReason = reason;
            view->setLiveOff (reason);
        };
        // Kept inside the test display, which is 1600 pixels wide.
        showOnDesktop (window, { std::min (700, 1600 - viewWidth), 40, viewWidth, viewHeight + stripHeight });
    }

    ~LiveTank()
    {
        host->detach();
        window.removeFromDesktop();
    }

    LiveTank (const LiveTank&) = delete;
    LiveTank& operator= (const LiveTank&) = delete;

    void attach() { host->attach (window, view.get(), *view); }

    /** The frames drawn so far, as the GL side told of them. */
    std::vector<DrawnFrame> drawnFrames()
    {
        const std::scoped_lock hold (notesLock);
        return notes;
    }

    /** Waits for the live picture and the end of the splash. */
    [[nodiscard]] bool waitUntilLive()
    {
        return pumpUntil ([&] { return view->isLiveReady() && view->getStage() == view::TankView::Stage::live; }, buildTimeoutMs);
    }

    /** Waits until the GL side has drawn everything published. */
    [[nodiscard]] bool waitUntilIdle()
    {
        return pumpUntil ([&] { return ! view->wantsFrame(); }, 10000);
    }

    brisquel::test::TempFolder folder;
    std::unique_ptr<brisquel::appkit::GpuHost> host;
    std::unique_ptr<VerdellProcessor> processor;
    std::unique_ptr<view::TankView> view;
    juce::Component window;
    Strip strip;
    juce::String fallbackReason;
    std::mutex notesLock;
    std::vector<DrawnFrame> notes;
};

} // namespace verdell::test
