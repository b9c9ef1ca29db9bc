#pragma once

#include "appkit/history/CompareHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <optional>

namespace verdell
{
/** Everything about one instance's state beyond the live parameter values: which preset it
    came from and whether it changed since, loading, saving and deleting presets, the compare
    registers with their undo and redo, the grouping of edits into undo steps, and the
    "Workspace" subtree of the host state.

    Message thread (asserted in debug builds), except `save`, `readHostState` and `restore`,
    which any thread may call. */
class Workspace : public juce::Timer
{
    // First, so that they exist before the history that reads them is built.
    juce::AudioProcessorValueTreeState& tree;
    const juce::Identifier stateType;

public:
    /** Which preset the current state came from. */
    struct PresetIdentity
    {
        int kind = 0;      ///< `unknownKind`, `defaultKind`, `factoryKind` or `userKind`
        int index = -1;    ///< the factory preset's index, else −1
        juce::String name; ///< the display name
    };

    static constexpr int unknownKind = 0; ///< a preset kind that cannot be told
    static constexpr int defaultKind = 1; ///< the default settings
    static constexpr int factoryKind = 2; ///< a factory preset
    static constexpr int userKind = 3;    ///< a user preset file

    /** A host state read and checked, ready to restore. */
    struct HostState
    {
        juce::ValueTree workspace; ///< the "Workspace" tree, completed
        float kick = 0.0f;         ///< the kick value the state carries
    };

    /** Works on the processor's parameter tree, which outlives it. Starts the 10 Hz timer. */
    explicit Workspace (juce::AudioProcessorValueTreeState& parameterTree);
    /** Stops the timer; a restore still on its way to the message thread then does nothing. */
    ~Workspace() override;

    /** The compare registers and their histories; the editor calls it directly. */
    brisquel::appkit::CompareHistory history;

    /** Set by the processor: receives the kick value a restored state carries, on the
        restoring thread and again when the restore is applied on the message thread. */
    std::function<void (float)> onRestoredKick;
    /** Set by the processor: called after every history change but a restore. */
    std::function<void()> onUserChange;

    /** Goes up after every history change and every preset operation; the editor polls it. */
    std::atomic<int> changeCount { 0 };
    /** Goes up after every history change other than a restore. */
    std::atomic<int> userChangeCount { 0 };

    /** Moves a deleted preset's file away; by default to the user's trash. */
    std::function<bool (const juce::File&)> moveToTrash;

    //==============================================================================
    /** Opens the auto-closing gesture for edits without an end event (wheel steps); it closes
        on the fifth quiet tick. Calls with the same description keep one gesture open. */
    void beginGesture (const juce::String& description);
    /** Closes the auto-closing gesture, recording its change as one step. */
    void endGesture();
    /** A control gesture starts (a knob drag): one transaction named after the parameter. */
    void beginControlGesture (const juce::String& parameterName);
    /** A control gesture ends; its change becomes one undo step. */
    void endControlGesture();
    /** Whether a control gesture is open; register, undo and preset commands wait for it. */
    [[nodiscard]] bool isControlGestureOpen() const noexcept { return gestureDepth > (gestureOpen ? 1 : 0); }

    //==============================================================================
    /** The identity of the preset the live state came from. */
    [[nodiscard]] PresetIdentity currentPreset() const;
    /** Sets every parameter to its default, as one undo step. */
    void loadDefault();
    /** Loads a factory preset by index, as one undo step; an index out of range does nothing. */
    void loadFactory (int index);
    /** Loads the user preset stored under `name`; false with `lastError` on failure. */
    bool loadUser (const juce::String& name);
    /** Loads the current preset again; false when it cannot be found. */
    bool reloadCurrent();
    /** Moves the user preset `name` to the trash; false with `lastError` on failure. */
    bool deleteUser (const juce::String& name);
    /** Saves the current values as a user preset; false with `lastError` on failure. */
    bool saveAs (const juce::String& name);
    /** Whether the current values differ from the preset's once rounded as a file stores them. */
    [[nodiscard]] bool isModified() const;
    /** The text of the last failed preset operation; empty after a success. */
    [[nodiscard]] const juce::String& lastError() const noexcept { return errorText; }

    /** The file of a stored preset name; an empty File when the name cannot be one. */
    [[nodiscard]] static juce::File presetFile (const juce::String& name);
    /** The folder of the user presets. */
    [[nodiscard]] static juce::File presetsFolder();
    /** The stored preset a typed name saves over, or empty. */
    [[nodiscard]] static juce::String existingPresetName (const juce::String& name);
    /** The user presets' names, in natural order. */
    [[nodiscard]] static juce::StringArray userPresetNames();

    //==============================================================================
    /** Adds the workspace subtree to `root` and writes `root` as binary XML into destData;
        while a restore is pending, hands back its bytes unchanged. Any thread. */
    void save (juce::MemoryBlock& destData, juce::ValueTree root);
    /** The workspace a host state holds, completed with defaults; nothing when its live state
        or the state itself is not this processor's. Any thread; changes nothing. */
    [[nodiscard]] std::optional<HostState> readHostState (const juce::ValueTree& root) const;
    /** Restores a host state whose parsed tree is `root` (data and size are its raw bytes);
        false, with nothing changed, when `readHostState` refuses it. Any thread. */
    bool restore (const void* data, int size, const juce::ValueTree& root);
    /** Restores a state `readHostState` gave: at once on the message thread; from another
        thread the parameters at once and the rest on the message thread. */
    void restore (const void* data, int size, HostState state);

    /** The 10 Hz tick: closes a quiet gesture, coalesces changes into undo steps, publishes. */
    void timerCallback() override;

private:
    friend class juce::WeakReference<Workspace>;

    juce::ValueTree liveState() const;
    void applyState (const juce::ValueTree& state);
    void publish();
    void applyPresetTree (juce::ValueTree presetTree, const juce::String& description);
    void applyRestore (const juce::ValueTree& workspace, float kick, int generation, bool adoptHostValues, int userChanges);
    void completeState (juce::ValueTree& state) const;

    int gestureDepth = 0;
    bool gestureOpen = false;
    int gestureTicks = 0;
    juce::String gestureName;

    juce::CriticalSection lock;
    juce::ValueTree published;
    juce::MemoryBlock restoreBytes;
    int restorePending = 0;
    int restoreGeneration = 0;
    juce::String errorText;

    juce::WeakReference<Workspace>::Master masterReference;
    juce::WeakReference<Workspace> self;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Workspace)
};

/** The number of factory presets that read cleanly. */
[[nodiscard]] int factoryPresetCount();
/** A factory preset's display name; empty out of range. */
[[nodiscard]] juce::String factoryPresetName (int index);
/** A factory preset's category index; −1 out of range. */
[[nodiscard]] int factoryPresetCategory (int index);
/** The factory categories' names, in menu order. */
[[nodiscard]] juce::StringArray factoryCategoryNames();
} // namespace verdell
