#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace brisquel::appkit
{
/** Something that reports the failure of an OpenGL context with a text: what the GL guard
    watches. `GlContext` is the real one; tests stand in their own. */
class GlFailureSource
{
public:
    /** Receives a failure's text on the message thread. */
    using FailureCallback = std::function<void (const juce::String& text)>;

    virtual ~GlFailureSource() = default;

    /** Sets the callback that receives later failures, replacing any earlier one. Message thread. */
    virtual void setFailureCallback (FailureCallback callback) = 0;

    /** Removes the callback; a failure without one is not reported. Message thread. */
    virtual void removeFailureCallback() = 0;
};
} // namespace brisquel::appkit
