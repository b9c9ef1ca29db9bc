#include "verdell/Workspace.h"

namespace verdell
{
namespace
{
    const juce::Identifier workspaceType ("Workspace");
    const juce::Identifier liveType ("Live");
    const juce::Identifier kickId ("kick");
} // namespace

Workspace::Workspace (juce::AudioProcessorValueTreeState& parameterTree) : tree (parameterTree) {}

Workspace::~Workspace() = default;

void Workspace::save (juce::MemoryBlock& destData, juce::ValueTree root)
{
    juce::ValueTree workspace (workspaceType);
    juce::ValueTree live (liveType);
    live.appendChild (tree.copyState(), nullptr);
    workspace.appendChild (live, nullptr);
    root.appendChild (workspace, nullptr);

    if (auto xml = root.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

void Workspace::restore (const void*, int, const juce::ValueTree& root)
{
    const auto state = root.getChildWithName (workspaceType).getChildWithName (liveType).getChildWithName (tree.state.getType());
    if (! state.isValid())
        return;

    // The kick is a momentary strike: the processor decides what a restored value does.
    auto copy = state.createCopy();
    float kickValue = 0.0f;
    for (int i = copy.getNumChildren(); --i >= 0;)
    {
        if (copy.getChild (i).getProperty ("id").toString() == kickId.toString())
        {
            kickValue = (float) copy.getChild (i).getProperty ("value");
            copy.removeChild (i, nullptr);
        }
    }
    tree.replaceState (copy);
    if (onRestoredKick)
        onRestoredKick (kickValue);
}
} // namespace verdell
