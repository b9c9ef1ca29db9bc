// The workspace's half of the host state: the published copy that saves read from any
// thread, and restores that apply at once on the message thread or follow there later.

#include "verdell/Workspace.h"

#include "appkit/support/Approx.h"
#include "appkit/support/Numbers.h"
#include "appkit/support/ThreadRules.h"
#include "verdell/WorkspaceIds.h"

#include <cmath>
#include <limits>

namespace verdell
{
using namespace workspaceids;

namespace
{
    using brisquel::appkit::support::approximatelyEqual;

    /** Values of a parameter equal within single precision are the same value. */
    constexpr float sameValueTolerance = std::numeric_limits<float>::epsilon();

    /** A number as the framework reads one from a state's text, without the framework's own
        reader: it overflows an int on long exponents. */
    double numberOf (const juce::var& value)
    {
        if (! value.isString())
            return (double) value;
        return brisquel::appkit::support::parseRealLenient (value.toString().toRawUTF8());
    }

    float valueOf (const juce::ValueTree& child, float fallback)
    {
        if (! child.hasProperty (valueProperty))
            return fallback;
        return (float) (double) child.getProperty (valueProperty);
    }

    bool isOnMessageThread()
    {
        return juce::MessageManager::existsAndIsCurrentThread();
    }
} // namespace

void Workspace::publish()
{
    auto workspace = history.toTree();
    const juce::ScopedLock guard (lock);
    if (restorePending == 0)
        published = workspace;
}

void Workspace::save (juce::MemoryBlock& destData, juce::ValueTree root)
{
    if (isOnMessageThread())
        publish();

    juce::ValueTree workspace;
    {
        const juce::ScopedLock guard (lock);
        if (restorePending > 0)
        {
            // A save while a restore is on its way hands back exactly the bytes being restored.
            destData = restoreBytes;
            return;
        }
        workspace = published.createCopy();
    }

    // The registers are at most one tick old; the live values are read now, kick included.
    auto live = workspace.getChildWithName (liveType);
    if (! live.isValid())
    {
        live = juce::ValueTree (liveType);
        workspace.appendChild (live, nullptr);
    }
    live.removeAllChildren (nullptr);
    live.appendChild (tree.copyState(), nullptr);
    root.appendChild (workspace, nullptr);

    if (const auto xml = root.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

void Workspace::completeState (juce::ValueTree& state) const
{
    // Every child the parameter tree would read gets its value as a number now, a
    // non-finite one the parameter's default, so that no text of the state reaches the
    // framework's number reader.
    for (auto child : state)
    {
        if (child.hasType (presetRefType))
        {
            for (int i = 0; i < child.getNumProperties(); ++i)
            {
                const auto name = child.getPropertyName (i);
                child.setProperty (name, numberOf (child.getProperty (name)), nullptr);
            }
            continue;
        }
        const auto* parameter = tree.getParameter (child.getProperty (idProperty).toString());
        if (parameter == nullptr || ! child.hasProperty (valueProperty))
            continue;
        const double value = numberOf (child.getProperty (valueProperty));
        child.setProperty (valueProperty, std::isfinite (value) ? value : (double) parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
    }

    // Every parameter missing from the state gets its default.
    for (auto* p : tree.processor.getParameters())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (! state.getChildWithProperty (idProperty, parameter->paramID).isValid())
                setStateValue (state, parameter->paramID, parameter->convertFrom0to1 (parameter->getDefaultValue()));
}

std::optional<Workspace::HostState> Workspace::readHostState (const juce::ValueTree& root) const
{
    auto workspace = root.getChildWithName (workspaceType).createCopy();
    if (! workspace.isValid())
    {
        // A state from before the workspace existed: its parameters sit directly under the
        // root, and they become register A with an empty history.
        workspace = juce::ValueTree (workspaceType);
        workspace.setProperty ("schema", 1, nullptr);
        workspace.setProperty ("count", history.registerCount(), nullptr);
        workspace.setProperty ("active", 0, nullptr);
        juce::ValueTree state (stateType);
        for (const auto& child : root)
            state.appendChild (child.createCopy(), nullptr);
        juce::ValueTree live (liveType);
        live.appendChild (state, nullptr);
        workspace.appendChild (live, nullptr);
        workspace.appendChild (juce::ValueTree (snapsType), nullptr);
    }

    // Only trees of this processor's state type are ever put into effect: a foreign live
    // state refuses the whole restore, a foreign register is left empty.
    auto liveState = workspace.getChildWithName (liveType).getChild (0);
    if (! liveState.isValid() || ! liveState.hasType (stateType))
        return {};
    completeState (liveState);
    const float kick = valueOf (liveState.getChildWithProperty (idProperty, kickId), 0.0f);

    auto snaps = workspace.getChildWithName (snapsType);
    for (int i = snaps.getNumChildren(); --i >= 0;)
    {
        auto snapshot = snaps.getChild (i).getChild (0);
        if (! snapshot.isValid())
            continue;
        if (! snapshot.hasType (stateType))
        {
            snaps.removeChild (i, nullptr);
            continue;
        }
        completeState (snapshot);
        removeKickChild (snapshot);
    }

    return HostState { workspace, std::isfinite (kick) ? kick : 0.0f };
}

bool Workspace::restore (const void* data, int size, const juce::ValueTree& root)
{
    auto state = readHostState (root);
    if (! state.has_value())
        return false;
    restore (data, size, std::move (*state));
    return true;
}

void Workspace::restore (const void* data, int size, HostState state)
{
    int generation = 0;
    {
        const juce::ScopedLock guard (lock);
        restoreBytes.replaceAll (data, data != nullptr && size > 0 ? (size_t) size : 0);
        ++restorePending;
        generation = ++restoreGeneration;
    }

    // Without a message loop there is no other thread to hand the rest to.
    if (isOnMessageThread() || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        applyRestore (state.workspace, state.kick, generation, false, 0);
        return;
    }

    const int userChanges = userChangeCount.load();
    const auto liveState = state.workspace.getChildWithName (liveType).getChild (0);
    for (auto* p : tree.processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (parameter == nullptr || parameter->paramID == kickId)
            continue;
        const auto child = liveState.getChildWithProperty (idProperty, parameter->paramID);
        if (! child.isValid())
            continue;
        const float normalised = parameter->convertTo0to1 (valueOf (child, parameter->convertFrom0to1 (parameter->getDefaultValue())));
        if (normalised != parameter->getValue())
            parameter->setValueNotifyingHost (normalised);
    }
    // Kick too, so that a host reading the parameters right after its restore finds every
    // value restored; the hook sets it without striking.
    if (onRestoredKick)
        onRestoredKick (state.kick);

    auto target = self;
    const bool posted = juce::MessageManager::callAsync ([target, state, generation, userChanges]
    {
        if (auto* workspace = target.get())
            workspace->applyRestore (state.workspace, state.kick, generation, true, userChanges);
    });
    if (! posted)
    {
        // The message loop is going away: nothing will apply it, so nothing may wait for it.
        const juce::ScopedLock guard (lock);
        --restorePending;
    }
}

void Workspace::applyRestore (const juce::ValueTree& workspace, float kick, int generation, bool adoptHostValues, int userChanges)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    int newest = 0;
    {
        const juce::ScopedLock guard (lock);
        newest = restoreGeneration;
    }

    auto liveState = workspace.getChildWithName (liveType).getChild (0);
    if (newest == generation && liveState.isValid())
    {
        endGesture();
        if (adoptHostValues && userChangeCount.load() == userChanges)
        {
            // Values a host set between the request and now survive the restore.
            for (auto* p : tree.processor.getParameters())
            {
                auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
                if (parameter == nullptr || parameter->paramID == kickId)
                    continue;
                const float now = parameter->convertFrom0to1 (parameter->getValue());
                const auto child = liveState.getChildWithProperty (idProperty, parameter->paramID);
                if (! child.isValid() || ! approximatelyEqual (valueOf (child, now), now, sameValueTolerance))
                    setStateValue (liveState, parameter->paramID, now);
            }
        }
        history.restore (workspace);
        gestureDepth = 0;
        gestureOpen = false;
        if (onRestoredKick)
            onRestoredKick (kick);
    }

    auto current = history.toTree();
    {
        const juce::ScopedLock guard (lock);
        if (restorePending > 0 && --restorePending == 0)
            published = current;
    }
    ++changeCount;
}
} // namespace verdell
