#pragma once

#include "appkit/gl/GlContext.h"
#include "appkit/gl/GlGuard.h"
#include "appkit/gl/GpuFrame.h"
#include "appkit/gl/GpuScene.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace brisquel::appkit
{
/** Draws one OpenGL view inside an editor: owns the OpenGL context and its start guard,
    tells the scene on every frame which part of the surface to draw and at what scale, and
    paces repaints with a timer of its own. Any failure the guard judges becomes a fallback:
    the host detaches itself and reports the reason through `onFallback`.

    The context covers a target component (the editor); the scene draws the area of a
    scene component inside it. Message thread, except the members marked otherwise. */
class GpuHost final : private juce::OpenGLRenderer,
                      private juce::Timer
{
public:
    /** What the owner hands the constructor. */
    struct Options
    {
        juce::String company;                           ///< first level of the settings folder
        juce::String product;                           ///< second level; also written into GL.log
        juce::String version;                           ///< the product version the guard records
        juce::String folder;                            ///< settings folder to use instead, when not empty
        int framesToConfirm = 3;                        ///< frames that make a start healthy
        int confirmTimeoutMs = 3000;                    ///< shown time without a frame before a start fails
        juce::Colour clearColour { 0xff101019 };        ///< what the whole surface is cleared to each frame
        int paceRate = 30;                              ///< the timer's rate in Hz, clamped to 1..120
    };

    /** Builds the guard and sets up the context (OpenGL 3.2 core, components painted into
        it, no continuous repainting); reads "BRISQUEL_GL_PACING" once. */
    explicit GpuHost (const Options& options);

    /** Detaches, then lets the context and the guard go. */
    ~GpuHost() override;

    /** Called on the message thread after a fallback the host detached itself for. */
    std::function<void (const juce::String& reason)> onFallback;

    /** Called on every tick of the host's timer while paced: the owner's own tick. */
    std::function<void()> onTick;

    /** Attaches the context to `target` with `scene` drawing the area of `sceneComponent`
        (the whole target when null), lets the guard watch the start and starts the timer.
        Detaches first when attached. */
    void attach (juce::Component& target, juce::Component* sceneComponent, GpuScene& scene);

    /** Stops the timers, detaches the context (waiting for its closing) and ends a watched
        start. Safe to call at any time, also when nothing is attached. */
    void detach();

    /** Whether the target is on screen: showing, and, while paced, its window visible and
        not minimised. Unpaced hosts ignore the window. */
    [[nodiscard]] bool isHostShowing() const;

    /** Stores the scene component's area inside the target, and the target's size, for the
        GL thread. */
    void syncBounds();

    /** Whether a target is attached. */
    [[nodiscard]] bool isAttached() const noexcept;

    /** Whether the context check refused the context or the scene reported a GL failure.
        Any thread. */
    [[nodiscard]] bool failed() const noexcept;

    /** Sets failed: the scene stops being drawn. The guard turns the failure recorded with
        it into a fallback. Any thread. */
    void markFailed() noexcept;

    /** Whether repaints are paced ("BRISQUEL_GL_PACING" is not "off"). */
    [[nodiscard]] bool isPaced() const noexcept;

    /** Frames the scene was asked to render since the host was made. Any thread. */
    [[nodiscard]] int renderedFrames() const noexcept;

    /** The start guard. */
    [[nodiscard]] GlGuard& getGuard() noexcept;

    /** The OpenGL context, for its failed flag and repaint requests. */
    [[nodiscard]] GlContext& getContext() noexcept;

    /** The timer's rate for a pace rate: clamped to 1..120 Hz. */
    [[nodiscard]] static int timerRateHz (int paceRate) noexcept;

    /** Seconds from the previous frame to this one, clamped to 0..0.1. */
    [[nodiscard]] static float frameDt (double previousSeconds, double nowSeconds) noexcept;

    /** The viewport and surface size of a scene area (logical pixels, top-left origin) in a
        target of the given logical size at `scale`, each product rounded to the nearest
        integer; dt and time stay 0. */
    [[nodiscard]] static GpuFrame frameFor (juce::Rectangle<float> area, float targetWidth, float targetHeight,
                                            float scale) noexcept;

private:
    /** What the timer stores for the GL thread under the bounds lock. */
    struct Bounds
    {
        juce::Rectangle<float> area;
        float targetWidth = 0.0f;
        float targetHeight = 0.0f;
    };

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;
    void timerCallback() override;

    void clearSurface() const;

    const Options options;
    const bool paced;
    GlGuard guard;
    GlContext context;

    juce::Component::SafePointer<juce::Component> target;
    juce::Component::SafePointer<juce::Component> sceneComponent;
    std::atomic<GpuScene*> scene { nullptr };

    std::atomic<bool> failedFlag { false };
    std::atomic<bool> contextReady { false }; // the scene was told of the current context
    double previousFrameSeconds = 0.0;        // GL thread
    std::atomic<int> frames { 0 };

    mutable std::mutex boundsLock;
    Bounds bounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GpuHost)
};
} // namespace brisquel::appkit
