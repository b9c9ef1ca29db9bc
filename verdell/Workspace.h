#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace verdell
{
/** The instance's state beyond the live parameter values: presets and compare registers.
    This first form carries only what the processor relies on (the two hooks and the host
    state calls); presets, registers and undo are added on top of the same interface. */
class Workspace
{
public:
    /** Works on the processor's parameter tree, which outlives it. */
    explicit Workspace (juce::AudioProcessorValueTreeState& parameterTree);
    ~Workspace();

    /** Set by the processor: receives the kick value a restored state carries. */
    std::function<void (float)> onRestoredKick;
    /** Set by the processor: called after every change the user makes to the workspace. */
    std::function<void()> onUserChange;

    /** Adds the workspace subtree to `root` and writes `root` as binary XML into destData. */
    void save (juce::MemoryBlock& destData, juce::ValueTree root);
    /** Applies a host state whose parsed tree is `root` (data and size are the raw bytes). */
    void restore (const void* data, int size, const juce::ValueTree& root);

private:
    juce::AudioProcessorValueTreeState& tree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Workspace)
};
} // namespace verdell
