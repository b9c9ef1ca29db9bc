#pragma once

// Names the workspace reads and writes in the state trees, and two small tree edits that
// its preset and host-state halves share.

#include <juce_data_structures/juce_data_structures.h>

namespace verdell
{
namespace workspaceids
{
    inline const juce::Identifier workspaceType { "Workspace" };
    inline const juce::Identifier liveType { "Live" };
    inline const juce::Identifier snapsType { "Snaps" };
    inline const juce::Identifier presetProperty { "preset" };
    inline const juce::Identifier presetKindProperty { "presetKind" };
    inline const juce::Identifier presetFileProperty { "presetFile" };
    inline const juce::Identifier presetRefType { "PresetRef" };

    /** The parameter children the parameter tree keeps: "PARAM" {"id", "value"}. */
    inline const juce::Identifier paramType { "PARAM" };
    inline const juce::Identifier idProperty { "id" };
    inline const juce::Identifier valueProperty { "value" };

    inline constexpr const char* kickId = "kick";
    inline constexpr const char* lockId = "lock";
} // namespace workspaceids

/** Sets a parameter's value in a state tree, adding its "PARAM" child when it has none. */
void setStateValue (juce::ValueTree& state, const juce::String& parameterId, double value);

/** Removes the kick parameter's child from a state tree, if it has one. */
void removeKickChild (juce::ValueTree& state);
} // namespace verdell
