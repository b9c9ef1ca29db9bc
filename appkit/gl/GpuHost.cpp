#include "appkit/gl/GpuHost.h"

#include "appkit/gl/NativeWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace brisquel::appkit
{
namespace
{
    constexpr int slowestPaceHz = 1;
    constexpr int fastestPaceHz = 120;
    // A longer gap (a blocked message thread, a hidden window) is not animated as one step.
    constexpr double longestFrameStepSeconds = 0.1;

    bool pacingFromEnvironment()
    {
        const char* value = std::getenv ("BRISQUEL_GL_PACING");
        return value == nullptr || std::strcmp (value, "off") != 0;
    }

    double nowSeconds()
    {
        return juce::Time::getMillisecondCounterHiRes() / 1000.0;
    }

    int roundedProduct (double value, double scale) noexcept
    {
        return (int) std::lround (value * scale);
    }

    /** Counts the GL thread as inside a callback for the guard's hung rule. */
    class InFlight
    {
    public:
        explicit InFlight (GlGuard& guardToUse) : guard (guardToUse) { guard.enterCallback(); }
        ~InFlight() { guard.leaveCallback(); }
        InFlight (const InFlight&) = delete;
        InFlight& operator= (const InFlight&) = delete;

    private:
        GlGuard& guard;
    };
} // namespace

GpuHost::GpuHost (const Options& optionsToUse)
    : options (optionsToUse),
      paced (pacingFromEnvironment()),
      guard (options.company, options.product, options.version, options.folder, options.framesToConfirm,
             options.confirmTimeoutMs)
{
    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    context.setComponentPaintingEnabled (true);
    context.setContinuousRepainting (false);

    guard.isShowing = [this] { return isHostShowing(); };
    guard.onFellBack = [this] (const juce::String& reason, bool hung)
    {
        // A GL thread that never came back would hold the detach; the context stays attached.
        if (hung)
            return;
        const juce::Component::SafePointer<juce::Component> former (target.getComponent());
        detach();
        if (former != nullptr)
            former->repaint();
        if (onFallback != nullptr)
            onFallback (reason);
    };
}

GpuHost::~GpuHost()
{
    detach();
}

void GpuHost::attach (juce::Component& targetToUse, juce::Component* sceneComponentToUse, GpuScene& sceneToUse)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (target != nullptr || scene.load() != nullptr)
        detach();

    target = &targetToUse;
    sceneComponent = sceneComponentToUse;
    scene.store (&sceneToUse);
    failedFlag.store (false);
    contextReady.store (false);
    sceneToUse.drivingHost.store (this);

    syncBounds();
    context.setRenderer (this);
    // This framework version has no deferred painting and no second pacing switch: every
    // repaint of a component inside the context renders at once, and paint-pending reads
    // false, so pacing here is the timer's choice of when to ask for frames.
    guard.watch (&context, &targetToUse);
    context.attachTo (targetToUse);
    startTimerHz (timerRateHz (options.paceRate));
}

void GpuHost::detach()
{
    JUCE_ASSERT_MESSAGE_THREAD
    stopTimer();
    guard.detachContext();
    // A held context check must end first: the framework's detach waits for it.
    guard.releaseHold();
    context.detach();
    context.setRenderer (nullptr);
    guard.endWatch();

    if (auto* former = scene.exchange (nullptr))
        former->drivingHost.store (nullptr);
    target = nullptr;
    sceneComponent = nullptr;
}

bool GpuHost::isHostShowing() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* shown = target.getComponent();
    if (shown == nullptr || ! shown->isShowing())
        return false;
    if (! paced)
        return true;

    // The framework's showing state does not see a window unmapped or minimised by someone
    // else (a host hiding its window, a window manager), so the native window is asked.
    auto* peer = shown->getPeer();
    if (peer == nullptr || peer->getNativeHandle() == nullptr)
        return true;
    return nativewindow::isShown (peer->getNativeHandle()).value_or (true);
}

void GpuHost::syncBounds()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* surface = target.getComponent();
    if (surface == nullptr)
        return;

    Bounds now;
    auto* area = sceneComponent.getComponent();
    now.area = area != nullptr ? surface->getLocalArea (area, area->getLocalBounds()).toFloat()
                               : surface->getLocalBounds().toFloat();
    now.targetWidth = (float) surface->getWidth();
    now.targetHeight = (float) surface->getHeight();

    const std::lock_guard<std::mutex> lock (boundsLock);
    bounds = now;
}

bool GpuHost::isAttached() const noexcept
{
    return target != nullptr;
}

bool GpuHost::failed() const noexcept
{
    return failedFlag.load();
}

void GpuHost::markFailed() noexcept
{
    failedFlag.store (true);
}

bool GpuHost::isPaced() const noexcept
{
    return paced;
}

int GpuHost::renderedFrames() const noexcept
{
    return frames.load();
}

GlGuard& GpuHost::getGuard() noexcept
{
    return guard;
}

GlContext& GpuHost::getContext() noexcept
{
    return context;
}

int GpuHost::timerRateHz (int paceRate) noexcept
{
    return std::clamp (paceRate, slowestPaceHz, fastestPaceHz);
}

float GpuHost::frameDt (double previousSeconds, double nowSecondsValue) noexcept
{
    return (float) std::clamp (nowSecondsValue - previousSeconds, 0.0, longestFrameStepSeconds);
}

GpuFrame GpuHost::frameFor (juce::Rectangle<float> area, float targetWidth, float targetHeight, float scale) noexcept
{
    const double s = scale;
    GpuFrame frame;
    frame.viewportX = roundedProduct (area.getX(), s);
    // OpenGL counts rows from the bottom, the component tree from the top.
    frame.viewportY = roundedProduct ((double) targetHeight - ((double) area.getY() + area.getHeight()), s);
    frame.viewportWidth = roundedProduct (area.getWidth(), s);
    frame.viewportHeight = roundedProduct (area.getHeight(), s);
    frame.targetWidth = roundedProduct (targetWidth, s);
    frame.targetHeight = roundedProduct (targetHeight, s);
    frame.scale = scale;
    return frame;
}

void GpuHost::newOpenGLContextCreated()
{
    const InFlight inFlight (guard);
    contextReady.store (false);

    if (! guard.checkContext())
    {
        failedFlag.store (true);
        return;
    }

    if (auto* current = scene.load())
    {
        current->onContextCreated();
        contextReady.store (true);
    }
    previousFrameSeconds = nowSeconds();
}

void GpuHost::renderOpenGL()
{
    const InFlight inFlight (guard);
    clearSurface();

    auto* current = scene.load();
    if (failedFlag.load() || ! contextReady.load() || current == nullptr)
        return;

    const double time = nowSeconds();
    const float dt = frameDt (previousFrameSeconds, time);
    previousFrameSeconds = time;

    Bounds now;
    {
        const std::lock_guard<std::mutex> lock (boundsLock);
        now = bounds;
    }

    auto frame = frameFor (now.area, now.targetWidth, now.targetHeight, (float) context.getRenderingScale());
    frame.dt = dt;
    frame.time = time;
    if (frame.viewportWidth <= 0 || frame.viewportHeight <= 0)
        return;

    current->render (frame);
    frames.fetch_add (1);
    guard.frameDrawn();
}

void GpuHost::openGLContextClosing()
{
    if (contextReady.exchange (false))
        if (auto* current = scene.load())
            current->onContextClosing();
}

void GpuHost::timerCallback()
{
    if (paced && onTick != nullptr)
        onTick();
    if (target == nullptr)
        return; // the owner's tick detached, or the target went

    syncBounds();
    auto* current = scene.load();
    if (! isHostShowing() || failedFlag.load() || current == nullptr)
        return;

    const bool wanted = current->wantsFrame();
    const bool pending = context.paintPending();
    // A watched start needs frames until the guard has judged it.
    if (wanted || pending || ! paced || guard.isWatching())
        context.triggerRepaint();
}

void GpuHost::clearSurface() const
{
    using namespace juce::gl;
    glDisable (GL_SCISSOR_TEST);
    glClearColor (options.clearColour.getFloatRed(), options.clearColour.getFloatGreen(),
                  options.clearColour.getFloatBlue(), options.clearColour.getFloatAlpha());
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}
} // namespace brisquel::appkit
