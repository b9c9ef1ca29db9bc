// The tank view as the GL host's scene: it builds the renderer once the room and its
// textures are there, draws each frame from the published frame state into a framebuffer
// of its own and copies that to the host's, copies it again when nothing changed, and
// reads the last picture back for the kept frame when the context closes.

#include "verdell/view/TankView.h"

#include "appkit/gl/GpuHost.h"
#include "appkit/support/ThreadRules.h"
#include "lumivex/gl/GlEnums.h"
#include "verdell/Diagnostics.h"
#include "verdell/view/LiveRendererSettings.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace verdell::view
{
namespace
{
namespace gle = lumivex::gl;

// Full frames drawn after a build before the live picture counts as ready.
constexpr int warmUpFrames = 2;

void log (const juce::String& text)
{
    if (diagEnabled())
        diagLog (text);
}

const char* modelName (int m)
{
    return m == 0 ? "MK-I" : "MK-II";
}

// What one frame draws, copied from the published frame state under the view mutex.
struct FrameCopy
{
    std::vector<lumivex::Vec3> outline;
    lumivex::View view;
    bool hasCamera = false;
    int model = 1;
    int look = 2;
    bool cameraAtRest = true;
    int jupiter = -1;
    float beatPhase = 0.0f;
    std::uint64_t publishCount = 0;
    std::uint64_t skyTick = 0;
};
} // namespace

void TankView::onContextCreated()
{
    jassert (juce::OpenGLContext::getCurrentContext() != nullptr);
    auto& s = glSide;
    publishedGeneration.fetch_add (1);
    {
        const std::scoped_lock hold (lock);
        readBackPixels = {};
        captureResult = {};
    }
    framePublished.store (false);
    s.glReady.store (false);
    s.framesWanted.store (0);
    s.slowRule.restart();
    s.firstFramePassed = false;
    s.lastDrawnPublish = std::numeric_limits<std::uint64_t>::max();
    s.loadTable();
    // The GL side's own hold on the room the view shares; the room may be called from any thread.
    s.room = Room::shared();

    // Lets the GL guard's start-up watch be tried on a slow first frame, once per process.
    static std::atomic<bool> firstFrameHeld { false };
    if (const int ms = firstFrameCheckMs(); ms > 0 && ! firstFrameHeld.exchange (true))
    {
        log ("first frame held " + juce::String (ms) + " ms (VERDELL_FIRST_FRAME_CHECK)");
        std::this_thread::sleep_for (std::chrono::milliseconds (ms));
    }
}

bool TankView::buildRenderer (unsigned int hostFbo)
{
    auto& s = glSide;
    s.glRoom = s.room != nullptr ? s.room->data() : nullptr;
    if (s.glRoom == nullptr || s.texturesFailed.load())
        return false;
    // One frame passes before the textures are asked for, so the first paint is not held up.
    if (! s.firstFramePassed)
    {
        s.firstFramePassed = true;
        return false;
    }

    const int state = s.glTextureHeld ? s.room->textureStatus() : s.room->requestTextures();
    s.glTextureHeld = true;
    if (state == Room::texturesDecoding)
        return false;
    if (state == Room::texturesFailed)
    {
        // The message side turns this into the banner.
        s.texturesFailed.store (true);
        s.room->releaseTextures();
        s.glTextureHeld = false;
        return false;
    }

    const auto& data = *s.glRoom;
    auto made = std::make_unique<lumivex::Renderer> (s.gl);
    made->log = TankGlSide::logSink();
    made->drawClasses = data.movingDraws;
    made->settings = liveRendererSettings (data);
    if (s.hooks.settings)
        s.hooks.settings (made->settings);
    {
        const std::scoped_lock hold (lock);
        made->poses = published.poses;
        made->springs = published.springs;
    }
    int shownModel = 1;
    {
        const std::scoped_lock hold (lock);
        shownModel = std::clamp (published.model, 0, 1);
    }
    lumivex::Renderer::Sources sources { data.shaderSources, data.toneMapTable, data.source };
    if (s.hooks.sources)
        s.hooks.sources (sources);

    if (! made->upload (data.scene, sources))
    {
        s.room->releaseTextures();
        s.glTextureHeld = false;
        setGlFailure ("the renderer did not build — " + juce::String (made->problems).trimEnd().toStdString());
        made->release();
        return false;
    }

    made->settings.scale = 1.0f;
    made->showDevice (shownModel + 1);
    s.rendererModel = shownModel;
    if (diagEnabled())
        diagLog ("renderer made: '" + juce::String (made->problems).replace ("\n", " | ") + "'");
    if (s.renderer != nullptr)
        s.renderer->release();
    s.renderer = std::move (made);
    s.rendererHeld.store (true);
    s.builds.fetch_add (1);
    s.gl.BindFramebuffer (gle::FRAMEBUFFER, hostFbo);
    s.framesWanted.store (warmUpFrames);
    s.slowRule.reset();
    return true;
}

void TankView::render (const brisquel::appkit::GpuFrame& frame)
{
    jassert (juce::OpenGLContext::getCurrentContext() != nullptr);
    auto& s = glSide;
    const auto generation = publishedGeneration.load();
    if (fadeRunning.load())
        log ("fade frame");
    const auto hostFbo = s.boundDrawFramebuffer();

    if (s.renderer == nullptr && ! buildRenderer (hostFbo))
        return;

    const int w = frame.viewportWidth, h = frame.viewportHeight;
    if (generation == s.drawnGeneration.load() && s.framesWanted.load() == 0 && s.fboHoldsFrame && s.fbo != 0
        && s.fboWidth == w && s.fboHeight == h)
    {
        // Nothing new: the last frame again, for the cost of one copy.
        s.copyToHost (hostFbo, frame);
        s.gl.BindFramebuffer (gle::FRAMEBUFFER, hostFbo);
        return;
    }

    auto& r = *s.renderer;
    // Set again before every drawn frame, whatever else changed the settings since.
    r.settings.roomMapSize = liveRoomMapSize;
    r.settings.focusMapSize = liveFocusMapSize;
    if (s.hooks.settings)
        s.hooks.settings (r.settings);

    FrameCopy f;
    {
        const std::scoped_lock hold (lock);
        if (! published.poses.empty())
            r.poses = published.poses;
        r.springs = published.springs;
        f.outline = published.outline;
        f.view = published.view;
        f.hasCamera = published.hasCamera;
        f.model = std::clamp (published.model, 0, 1);
        f.look = std::clamp (published.look, 0, 2);
        f.cameraAtRest = published.cameraAtRest;
        f.jupiter = published.jupiter;
        f.beatPhase = published.beatPhase;
        f.publishCount = published.publishCount;
        f.skyTick = published.skyTick;
    }

    const auto planets = static_cast<int> (s.glRoom->scene.planets.size());
    r.planetTurns.assign (static_cast<std::size_t> (planets), 0.0f);
    if (f.jupiter >= 0 && f.jupiter < planets)
        r.planetTurns[static_cast<std::size_t> (f.jupiter)] = f.beatPhase;

    const int old = s.rendererModel;
    if (f.model != old)
    {
        r.showDevice (f.model + 1);
        s.rendererModel = f.model;
    }
    if (! f.hasCamera)
        f.view = Room::cameraView (s.glRoom->cameras[static_cast<std::size_t> (f.model)][static_cast<std::size_t> (f.look)]);

    // Straight into the host's framebuffer when the view sits at its origin; otherwise into
    // our own, which keeps the picture for the copies and the read-back.
    const bool direct = frame.viewportX == 0 && frame.viewportY == 0;
    // A sky-only frame redraws the sky's box over the last picture, so that picture must still
    // be there: only our own framebuffer keeps it, the host clears its own every frame.
    const bool skyOnly = f.hasCamera && f.publishCount == s.lastDrawnPublish && f.skyTick != s.lastDrawnSky && f.model == old
                         && s.framesWanted.load() == 0 && ! direct && s.fboHoldsFrame && s.fboWidth == w && s.fboHeight == h;
    s.lastDrawnPublish = f.publishCount;
    s.lastDrawnSky = f.skyTick;

    gle::GLuint target = hostFbo;
    if (! direct)
    {
        s.ensureFramebuffer (w, h);
        target = s.fbo;
    }

    bool drawn = false;
    if (skyOnly)
    {
        drawn = r.renderSky (f.view, w, h, target, {}, f.outline);
        const std::string note = drawn ? std::string() : r.refusal;
        if (note != s.lastSkyNote)
        {
            s.lastSkyNote = note;
            log (drawn ? juce::String ("sky: partial frames (the sky's box alone)")
                       : "sky: refused (" + juce::String (r.refusal) + "): full frames");
        }
    }
    const bool full = ! drawn;
    if (full)
    {
        r.render (f.view, w, h, target, {}, f.outline);
        jupiterVisible.store (f.jupiter >= 0 && f.jupiter <= 2 && ((r.planetsShown >> f.jupiter) & 1) != 0);
    }

    s.fboHoldsFrame = ! direct;
    if (! direct)
        s.copyToHost (hostFbo, frame);
    s.gl.BindFramebuffer (gle::FRAMEBUFFER, hostFbo);
    s.gl.Viewport (0, 0, frame.targetWidth, frame.targetHeight);
    s.gl.UseProgram (0);
    s.gl.BindVertexArray (0);

    s.drawnGeneration.store (generation);
    if (diagEnabled() && f.model != s.lastModel.load())
        diagLog (juce::String ("frame: ") + modelName (f.model) + " drawn first");
    s.lastModel.store (f.model);
    s.lastLook.store (f.look);
    s.lastView.store (! f.hasCamera || f.cameraAtRest ? f.model * 3 + f.look : -1);
    const int n = s.drawn.fetch_add (1) + 1;
    if (f.model != old)
        s.slowRule.reset();

    if (diagEnabled() && (n <= 5 || n % 100 == 0))
        s.logFrameState (n, frame, hostFbo);

    if (s.framesWanted.load() > 0 && s.framesWanted.fetch_sub (1) == 1)
    {
        s.glReady.store (true);
        if (s.glTextureHeld)
        {
            // The GPU holds the textures now; the room may free its pixels.
            s.room->releaseTextures();
            s.glTextureHeld = false;
        }
    }

    if (s.hooks.drawn)
        s.hooks.drawn ({ n, f.model, full, s.glReady.load() });

    if (full)
        switch (s.slowRule.fullFrame (frame.time, r.gpuMs))
        {
            case TooSlowRule::Verdict::none: break;
            case TooSlowRule::Verdict::lower: TooSlowRule::lower (r.settings, s.slowRule.budgetLeft()); break;
            case TooSlowRule::Verdict::giveUp: setGlFailure (TooSlowRule::giveUpText (r.gpuMs)); break;
        }
}

void TankView::onContextClosing()
{
    jassert (juce::OpenGLContext::getCurrentContext() != nullptr);
    auto& s = glSide;
    bool match = false;
    {
        const std::scoped_lock hold (lock);
        match = captureRequest.model >= 0 && s.lastView.load() == captureRequest.model * 3 + captureRequest.look;
    }
    const bool armed = captureArmed.exchange (false);
    if (armed && match && s.glReady.load() && s.renderer != nullptr && s.fbo != 0 && s.fboWidth > 0 && s.fboHeight > 0)
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        auto pixels = s.readFramebuffer();
        storeReadBack (std::move (pixels));
        s.readMs.store (juce::Time::getMillisecondCounterHiRes() - started);
    }
    s.releaseAll();
    jupiterVisible.store (false);
}

bool TankView::wantsFrame()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    return publishedGeneration.load() != glSide.drawnGeneration.load() || glSide.framesWanted.load() >= 1;
}

void TankView::setGlFailure (const std::string& text)
{
    {
        const std::scoped_lock hold (lock);
        if (! glFailure.empty())
            return;
        glFailure = text;
    }
    if (auto* host = getHost())
    {
        host->markFailed();
        host->getGuard().recordFailure (juce::String (text));
    }
}
} // namespace verdell::view
