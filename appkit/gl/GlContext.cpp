#include "appkit/gl/GlContext.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace brisquel::appkit
{
namespace
{
    // How often the message thread looks for an initialisation failure marked on the GL thread.
    constexpr int initCheckMs = 400;
} // namespace

bool glFailHook (const char* stage)
{
    const char* value = std::getenv ("BRISQUEL_GL_FAIL");
    return value != nullptr && stage != nullptr && std::strcmp (value, stage) == 0;
}

GlContext::GlContext()
{
    context.setRenderer (this);
}

GlContext::~GlContext()
{
    cancelPendingUpdate();
    detach();
}

void GlContext::setRenderer (juce::OpenGLRenderer* renderer) noexcept
{
    jassert (! context.isAttached()); // the framework's rule: callbacks change only while detached
    client.store (renderer);
}

void GlContext::setOpenGLVersionRequired (juce::OpenGLContext::OpenGLVersion version) noexcept
{
    context.setOpenGLVersionRequired (version);
}

void GlContext::setComponentPaintingEnabled (bool shouldPaint) noexcept
{
    context.setComponentPaintingEnabled (shouldPaint);
}

void GlContext::setContinuousRepainting (bool shouldRepaint) noexcept
{
    context.setContinuousRepainting (shouldRepaint);
}

void GlContext::attachTo (juce::Component& component)
{
    JUCE_ASSERT_MESSAGE_THREAD
    component.repaint();

    const bool hadFailed = failedFlag.exchange (false);
    if (! hadFailed && context.getTargetComponent() == &component)
        return;

    // The framework's attach to the component it already holds only repaints, so a retry
    // detaches first; a failure left nothing attached anyway.
    detachFramework();
    target = &component;
    pendingFailure.clear();
    cancelPendingUpdate();

    if (glFailHook ("create"))
    {
        fail (createFailureText);
        return;
    }

    context.attachTo (component);
    startTimer (initCheckMs);
}

void GlContext::detach()
{
    JUCE_ASSERT_MESSAGE_THREAD
    stopTimer();
    detachFramework();
}

bool GlContext::isAttached() const noexcept
{
    return context.isAttached();
}

juce::Component* GlContext::getTargetComponent() const noexcept
{
    return context.getTargetComponent();
}

void GlContext::triggerRepaint()
{
    context.triggerRepaint();
}

double GlContext::getRenderingScale() const noexcept
{
    return context.getRenderingScale();
}

bool GlContext::failed() const noexcept
{
    return failedFlag.load();
}

bool GlContext::paintPending() const noexcept
{
    return false;
}

juce::OpenGLContext& GlContext::getFrameworkContext() noexcept
{
    return context;
}

void GlContext::setFailureCallback (FailureCallback callback)
{
    JUCE_ASSERT_MESSAGE_THREAD
    failureCallback = std::move (callback);
}

void GlContext::removeFailureCallback()
{
    JUCE_ASSERT_MESSAGE_THREAD
    failureCallback = nullptr;
}

void GlContext::newOpenGLContextCreated()
{
    if (glFailHook ("init"))
    {
        // Only marked here: detaching, the flag and the report belong to the message thread.
        initFailed.store (true);
        return;
    }

    if (auto* renderer = client.load())
    {
        renderer->newOpenGLContextCreated();
        clientCreated.store (true);
    }
}

void GlContext::renderOpenGL()
{
    if (initFailed.load() || ! clientCreated.load())
        return;

    if (auto* renderer = client.load())
        renderer->renderOpenGL();
}

void GlContext::openGLContextClosing()
{
    if (! clientCreated.exchange (false))
        return;

    if (auto* renderer = client.load())
        renderer->openGLContextClosing();
}

void GlContext::timerCallback()
{
    if (initFailed.load())
        fail (initFailureText);
}

void GlContext::handleAsyncUpdate()
{
    const auto text = std::exchange (pendingFailure, {});
    // A copy, so that the callback may replace or remove itself.
    if (const auto callback = failureCallback; callback != nullptr && text.isNotEmpty())
        callback (text);
}

void GlContext::fail (const juce::String& text)
{
    stopTimer();
    detachFramework();
    failedFlag.store (true);
    pendingFailure = text;
    if (target != nullptr)
        target->repaint();
    triggerAsyncUpdate();
}

void GlContext::detachFramework()
{
    // The framework stops its render thread for this context before it returns, so no
    // callback of the old context can set the marks again after they are cleared.
    context.detach();
    initFailed.store (false);
    clientCreated.store (false);
}
} // namespace brisquel::appkit
