#pragma once

// Thread rules that fail loudly in debug builds. The framework's own message-thread
// assertion creates the message manager when there is none, and so cannot tell a process
// without a message loop from a wrong thread.

#include <juce_core/juce_core.h>

namespace brisquel::appkit::support
{
/** Whether the calling thread may touch message-thread state: it is the message thread,
    or it holds the message manager's lock, or the process has no message loop at all
    (then no other thread could take the work, and the caller is the only one). */
[[nodiscard]] bool isMessageThreadOrNoLoop() noexcept;
} // namespace brisquel::appkit::support

/** At an entry point with the message-thread rule: an assertion in debug builds, nothing
    in release builds. */
#define BRISQUEL_ASSERT_MESSAGE_THREAD jassert (::brisquel::appkit::support::isMessageThreadOrNoLoop())
