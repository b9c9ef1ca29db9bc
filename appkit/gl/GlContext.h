#pragma once

#include "appkit/gl/GlFailureSource.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>

namespace brisquel::appkit
{
/** True when "BRISQUEL_GL_FAIL" is exactly `stage` ("create" or "init"): the test switch
    that forces a context failure. Read again at every call. */
[[nodiscard]] bool glFailHook (const char* stage);

/** The framework's OpenGL context with the failure reporting it lacks: a failed flag, a
    failure callback, and attaching again as a real retry.

    Creation: when "BRISQUEL_GL_FAIL" is "create", attaching fails at once. The framework's
    own creation cannot be watched here: on X11 it makes the native context on its render
    thread and, when that fails, silently retries on every repaint; the GL guard's no-frame
    rule is what catches such a start.

    Initialisation: when "BRISQUEL_GL_FAIL" is "init", the first context-created callback
    is not passed on but marked, and a 400 ms timer on the message thread turns the mark
    into the failure.

    A failure detaches the framework's context, sets failed, repaints the component and
    delivers its text to the failure callback in an asynchronous update. The renderer set
    here receives the framework's callbacks, but never a frame after a failed initialisation,
    and `openGLContextClosing` only after its `newOpenGLContextCreated`. */
class GlContext final : public GlFailureSource,
                        private juce::OpenGLRenderer,
                        private juce::Timer,
                        private juce::AsyncUpdater
{
public:
    /** The failure text of a context that could not be created. */
    static constexpr const char* createFailureText = "the native OpenGL context could not be created";

    /** The failure text of a context that could not be initialised. */
    static constexpr const char* initFailureText = "the native OpenGL context could not be initialised";

    GlContext();
    ~GlContext() override;

    /** The renderer that receives the context's callbacks; set it while detached. */
    void setRenderer (juce::OpenGLRenderer* renderer) noexcept;

    /** The OpenGL version and profile to ask for; set it while detached. */
    void setOpenGLVersionRequired (juce::OpenGLContext::OpenGLVersion version) noexcept;

    /** Whether the components inside the context are painted into it; set it while detached. */
    void setComponentPaintingEnabled (bool shouldPaint) noexcept;

    /** Whether the framework renders continuously rather than on request. */
    void setContinuousRepainting (bool shouldRepaint) noexcept;

    /** Repaints `component` and clears failed. Already attached to it without a failure,
        nothing more happens; otherwise the framework's context is detached and attached
        again, which retries the creation. Message thread. */
    void attachTo (juce::Component& component);

    /** Detaches the framework's context; failed stays as it is. Message thread. */
    void detach();

    /** Whether the framework holds a native context for a component. */
    [[nodiscard]] bool isAttached() const noexcept;

    /** The component the framework's context is attached to, or null. */
    [[nodiscard]] juce::Component* getTargetComponent() const noexcept;

    /** Asks the framework's render thread for a frame. */
    void triggerRepaint();

    /** Physical pixels per logical pixel of the current frame. GL thread. */
    [[nodiscard]] double getRenderingScale() const noexcept;

    /** Set by a creation or initialisation failure, cleared by the next attach. Any thread. */
    [[nodiscard]] bool failed() const noexcept;

    /** Whether a repaint of the components inside the context waits for a frame. Always
        false here: this framework version defers no painting, every repaint renders at once,
        so the host decides on frames from its scene alone. */
    [[nodiscard]] bool paintPending() const noexcept;

    /** The framework's context, for its GL-thread services (extensions, the current context).
        Attach, detach and set the renderer through this wrapper, never on it. */
    [[nodiscard]] juce::OpenGLContext& getFrameworkContext() noexcept;

    void setFailureCallback (FailureCallback callback) override;
    void removeFailureCallback() override;

private:
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;
    void timerCallback() override;
    void handleAsyncUpdate() override;

    void fail (const juce::String& text);
    void detachFramework();

    juce::OpenGLContext context;
    std::atomic<juce::OpenGLRenderer*> client { nullptr };
    std::atomic<bool> failedFlag { false };
    std::atomic<bool> initFailed { false };    // marked on the GL thread, read by the timer
    std::atomic<bool> clientCreated { false }; // the client saw its context-created callback
    juce::Component::SafePointer<juce::Component> target;
    FailureCallback failureCallback;
    juce::String pendingFailure;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlContext)
};
} // namespace brisquel::appkit
