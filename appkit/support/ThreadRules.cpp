/*
 * Answers the thread question by looking up the message manager without creating one, so asking
 * changes nothing.
 */
#include "appkit/support/ThreadRules.h"

#include <juce_events/juce_events.h>

namespace brisquel::appkit::support
{
bool isMessageThreadOrNoLoop() noexcept
{
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager();
}
} // namespace brisquel::appkit::support
