/*
 * Turns preset, gesture and host commands into whole-state trees that pass through one compare
 * history. A preset load copies the parameter tree, writes the preset's values and identity into
 * the copy and commits it to the active register, so settings and identity travel together. The
 * history reads and writes the live parameters through the two callbacks given to it in the
 * constructor. A 10 Hz timer closes idle gestures, ticks the history and publishes a copy for
 * saves from other threads. Open gestures must be closed before a commit, so that earlier edits
 * stay a separate step.
 */
#include "verdell/Workspace.h"

#include "appkit/support/ThreadRules.h"
#include "verdell/FactoryPresets.h"
#include "verdell/PresetFiles.h"
#include "verdell/WorkspaceIds.h"

namespace verdell
{
using namespace workspaceids;

namespace
{
    using Reason = brisquel::appkit::CompareHistory::Reason;

    /** Four more than the document limit, so that the parser reports an oversized file
        instead of reading a silently cut one. */
    constexpr std::size_t presetReadBytes = 0x100004;

    juce::String fromUtf8 (const std::string& s)
    {
        return juce::String::fromUTF8 (s.data(), (int) s.size());
    }

    /** Builds the preset identity into a state copy: name, kind, file and the stored values. */
    void setIdentity (juce::ValueTree& state, const juce::String& name, const juce::String& kind, const juce::String& file,
                      const std::array<std::optional<double>, presetRowCount>* values)
    {
        state.setProperty (presetProperty, name, nullptr);
        state.setProperty (presetKindProperty, kind, nullptr);
        // The state is a copy of the live one, so a file left by the previous preset must be
        // removed, not just left unset.
        if (file.isNotEmpty())
            state.setProperty (presetFileProperty, file, nullptr);
        else
            state.removeProperty (presetFileProperty, nullptr);

        // Counts down because a removal shifts the children behind it. An old reference left in
        // place would come before the new one, and isModified reads the first it finds.
        for (int i = state.getNumChildren(); --i >= 0;)
            if (state.getChild (i).hasType (presetRefType))
                state.removeChild (i, nullptr);

        // The default settings pass null and store no reference; isModified then compares with the
        // parameters' own defaults. A row without a value gets no property here.
        if (values != nullptr)
        {
            juce::ValueTree reference (presetRefType);
            for (std::size_t i = 0; i < presetRowCount; ++i)
                if (const auto& v = (*values)[i])
                    reference.setProperty (presetSchema[i].parameterId, *v, nullptr);
            state.appendChild (reference, nullptr);
        }
    }

    void setValues (juce::ValueTree& state, const std::array<std::optional<double>, presetRowCount>& values)
    {
        // A row without a value is skipped, so the state keeps what it already holds for that
        // parameter.
        for (std::size_t i = 0; i < presetRowCount; ++i)
            if (const auto& v = values[i])
                setStateValue (state, presetSchema[i].parameterId, *v);
    }
} // namespace

// Takes the value in the parameter's own units, not as 0 to 1. The tree is a shared handle, so the
// caller's state changes too, and a missing child is created, which lets incomplete states be
// filled in.
void setStateValue (juce::ValueTree& state, const juce::String& parameterId, double value)
{
    auto child = state.getChildWithProperty (idProperty, parameterId);
    if (! child.isValid())
    {
        child = juce::ValueTree (paramType);
        child.setProperty (idProperty, parameterId, nullptr);
        state.appendChild (child, nullptr);
    }
    child.setProperty (valueProperty, value, nullptr);
}

// Edits the tree the handle refers to, so pass a copy: on the live tree it would detach the
// parameter's own child.
void removeKickChild (juce::ValueTree& state)
{
    const auto kick = state.getChildWithProperty (idProperty, kickId);
    if (kick.isValid())
        state.removeChild (kick, nullptr);
}

//==============================================================================
Workspace::Workspace (juce::AudioProcessorValueTreeState& parameterTree)
    : tree (parameterTree),
      stateType (parameterTree.state.getType()),
      history ([this] { return liveState(); },
               [this] (const juce::ValueTree& state) { applyState (state); },
               { 4, 64, 4 }),
      moveToTrash ([] (const juce::File& file) { return presetfiles::moveToTrash (file); }),
      self (this)
{
    history.onChange = [this] (Reason reason)
    {
        ++changeCount;
        // A restore must not count as a user change. applyRestore compares this counter with its
        // value at the request, and adopts values the host set in between only if the two are
        // equal.
        if (reason != Reason::Restore)
            ++userChangeCount;
        publish();
        if (reason != Reason::Restore && onUserChange)
            onUserChange();
    };
    history.onChanged = [this]
    {
        ++changeCount;
        publish();
    };

    // Fills the published copy at once, so that a save from another thread before the first tick
    // already finds the registers.
    publish();
    constexpr int tickHz = 10;
    startTimerHz (tickHz);
}

Workspace::~Workspace()
{
    // The timer stops first so that no tick reaches members being destroyed. Clearing the master
    // reference then makes a restore still queued for the message thread find a null target.
    stopTimer();
    masterReference.clear();
}

// Children without a parameter, such as the preset reference, and the properties on the root pass
// through unchanged, which is how each snapshot carries its preset identity.
juce::ValueTree Workspace::liveState() const
{
    // The kick is a momentary strike, never part of a register, an undo step or a preset.
    auto state = tree.copyState();
    removeKickChild (state);

    // The parameter tree keeps a value as it was given until the parameter moves, so the
    // same settings can sit in it as 1.8 or as 1.8000002 (the value after the parameter's
    // own rounding). The live state shows what the parameters hold, so that equal settings
    // compare equal and loading the preset in effect records nothing.
    for (auto child : state)
        if (const auto* parameter = tree.getParameter (child.getProperty (idProperty).toString()))
            child.setProperty (valueProperty, parameter->convertFrom0to1 (parameter->getValue()), nullptr);
    return state;
}

void Workspace::applyState (const juce::ValueTree& state)
{
    // The parameter tree keeps the tree it is given, so handing over the history's own would let
    // later parameter moves write into a stored snapshot.
    auto copy = state.createCopy();
    if (auto* kick = tree.getParameter (kickId))
    {
        auto child = copy.getChildWithProperty (idProperty, kickId);
        if (! child.isValid())
        {
            child = juce::ValueTree (paramType);
            child.setProperty (idProperty, kickId, nullptr);
            // Puts the kick back at the position it has in the live tree. If the live tree has
            // none, the index is −1 and the child is appended.
            copy.addChild (child, tree.state.indexOf (tree.state.getChildWithProperty (idProperty, kickId)), nullptr);
        }
        // Writes the value the kick holds now, even over one the state brought, so that undo or a
        // register change leaves the kick as it is.
        child.setProperty (valueProperty, kick->convertFrom0to1 (kick->getValue()), nullptr);
    }
    else
    {
        removeKickChild (copy);
    }
    tree.replaceState (copy);
}

void Workspace::timerCallback()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    constexpr int quietTicksToClose = 4;
    // beginGesture sets the counter to 0; ticks one to four raise it to 4 and keep the gesture
    // open, and the fifth makes it 5 and closes it, 0.4 to 0.5 seconds after the last call.
    if (gestureOpen && ++gestureTicks > quietTicksToClose)
        endGesture();

    int pending = 0;
    {
        const juce::ScopedLock guard (lock);
        pending = restorePending;
    }
    // During a pending restore the restoring thread may already have moved parameters; a tick now
    // could record those moves as an edit.
    if (pending <= 0)
        history.tick();
    publish();
}

//==============================================================================
void Workspace::beginGesture (const juce::String& description)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    // A new description starts a new step: wheel steps on one control and then on another undo
    // separately.
    if (gestureOpen && gestureName != description)
        endGesture();
    if (! gestureOpen)
    {
        // The depth counts both kinds of gesture. isControlGestureOpen subtracts the auto-closing
        // one, so a wheel gesture alone (depth 1, open) does not read as a drag.
        ++gestureDepth;
        history.beginTransaction (description);
        gestureOpen = true;
        gestureName = description;
    }
    gestureTicks = 0;
}

void Workspace::endGesture()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    if (! gestureOpen)
        return;
    // Cleared before the transaction ends, so that a callback which comes back here finds nothing
    // left to close.
    gestureOpen = false;
    if (gestureDepth > 0)
    {
        --gestureDepth;
        history.endTransaction();
    }
}

void Workspace::beginControlGesture (const juce::String& parameterName)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    // Closes a wheel gesture first; otherwise its change would be nested in the drag and share its
    // undo step.
    endGesture();
    ++gestureDepth;
    history.beginTransaction (parameterName);
}

void Workspace::endControlGesture()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    // applyRestore resets the depth to 0 even in the middle of a drag, so the release that follows
    // can arrive unmatched and is ignored.
    if (gestureDepth <= 0)
        return;
    --gestureDepth;
    history.endTransaction();
}

//==============================================================================
Workspace::PresetIdentity Workspace::currentPreset() const
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    PresetIdentity identity { defaultKind, -1, {} };
    const auto kind = tree.state.getProperty (presetKindProperty).toString();
    // A state that carries no kind counts as the default settings.
    if (kind.isEmpty() || kind == "default")
    {
        identity.name = "Default";
        return identity;
    }

    // Stays unknown until a branch below proves otherwise: a factory path no longer in the list
    // keeps its stored name but has no index.
    identity.kind = unknownKind;
    identity.name = tree.state.getProperty (presetProperty).toString();
    if (kind == "factory")
    {
        const auto file = tree.state.getProperty (presetFileProperty).toString().toStdString();
        const auto& presets = factoryPresets();
        for (std::size_t i = 0; i < presets.size(); ++i)
        {
            // Matches by path, so the stored identity does not depend on the order of the presets.
            if (presets[i].path == file)
            {
                identity.kind = factoryKind;
                identity.index = (int) i;
                break;
            }
        }
    }
    else if (kind == "user")
    {
        identity.kind = userKind;
    }
    return identity;
}

void Workspace::applyPresetTree (juce::ValueTree presetTree, const juce::String& description)
{
    endGesture();
    // Must follow the preset's values, since it overrides any value the preset itself gives for
    // this parameter.
    setStateValue (presetTree, lockId, 0.0); // loading a preset always releases the lock
    removeKickChild (presetTree);
    history.commit (history.activeRegister(), presetTree, description);
    // Raised here as well because loading the preset already in effect may record nothing, and the
    // editor polls this counter.
    ++changeCount;
}

void Workspace::loadDefault()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    auto state = tree.copyState();
    // Defaults are held as 0 to 1 and converted to real units for the state. The kick is written
    // too, but applyPresetTree takes it out again.
    for (auto* p : tree.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            setStateValue (state, ranged->paramID, ranged->convertFrom0to1 (ranged->getDefaultValue()));
    setIdentity (state, "Default", "default", {}, nullptr);
    applyPresetTree (state, "Load Default");
}

void Workspace::loadFactory (int index)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    const auto& presets = factoryPresets();
    if (index < 0 || index >= (int) presets.size())
        return;
    const auto& preset = presets[(std::size_t) index];
    const auto name = fromUtf8 (preset.name);

    auto state = tree.copyState();
    setValues (state, preset.values);
    // Stores the path for currentPreset to look up, and the values as the reference for
    // isModified.
    setIdentity (state, name, "factory", fromUtf8 (preset.path), &preset.values);
    applyPresetTree (state, "Load " + name);
}

bool Workspace::loadUser (const juce::String& name)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    errorText.clear();
    const auto file = presetFile (name);
    if (file == juce::File())
    {
        errorText = "not a preset's name";
        return false;
    }

    const auto bytes = presetfiles::readFile (file, presetReadBytes);
    if (! bytes.has_value())
    {
        errorText = "cannot open the file";
        return false;
    }

    // The live state is untouched until the file has been read and parsed, so a failed load leaves
    // both settings and identity as they were.
    const auto reading = parsePreset (bytes->data(), bytes->size(), true);
    if (! reading.ok())
    {
        errorText = fromUtf8 (issuesText (reading.issues()));
        return false;
    }

    // The display name is the file's; the "name" inside the file is not used for it.
    auto state = tree.copyState();
    setValues (state, reading.values()->values);
    setIdentity (state, name, "user", name, &reading.values()->values);
    applyPresetTree (state, "Load " + name);
    return true;
}

bool Workspace::reloadCurrent()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    const auto identity = currentPreset();
    switch (identity.kind)
    {
        case defaultKind: loadDefault(); return true;
        // The index was looked up in the same list a moment ago, so it is in range and the load
        // cannot be skipped.
        case factoryKind: loadFactory (identity.index); return true;
        case userKind:
        {
            const auto file = tree.state.getProperty (presetFileProperty).toString();
            // Prefers the stored file name and falls back on the display name when the state has
            // none.
            return loadUser (file.isNotEmpty() ? file : identity.name);
        }
        default: return false;
    }
}

// Only the file goes. The live state keeps its values and identity, so currentPreset still reports
// a user preset of that name.
bool Workspace::deleteUser (const juce::String& name)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    errorText.clear();
    const auto file = presetFile (name);
    if (file == juce::File() || ! file.existsAsFile())
    {
        errorText = "no such file";
        return false;
    }

    const bool moved = moveToTrash != nullptr && moveToTrash (file);
    ++changeCount;
    // Success needs both the mover's word and the file's absence; an empty moveToTrash counts as a
    // failure.
    if (! moved || file.exists())
    {
        errorText = "the trash did not take it";
        return false;
    }
    return true;
}

bool Workspace::saveAs (const juce::String& name)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    errorText.clear();
    const auto trimmed = name.trim();
    // Looks for a stored preset first, so that a typed name matching one saves over it; only a new
    // name is turned into a legal file name.
    auto fileName = existingPresetName (name);
    if (fileName.isEmpty())
        fileName = presetfiles::legalName (trimmed);
    if (fileName.isEmpty())
    {
        errorText = "no name left for a file";
        return false;
    }
    if (presetfiles::isDeviceName (fileName))
    {
        errorText = "a name Windows keeps for a device";
        return false;
    }

    PresetValues values;
    values.name = trimmed.toStdString();
    for (std::size_t i = 0; i < presetRowCount; ++i)
        if (const auto* raw = tree.getRawParameterValue (presetSchema[i].parameterId))
            values.values[i] = raw->load();

    const auto text = writePreset (values);
    if (text.empty())
    {
        constexpr std::size_t longestName = 65536;
        // The length is counted in UTF-8 bytes, not characters: 65536 bytes still gives the
        // general message, 65537 the one about the name.
        errorText = values.name.size() > longestName ? "the name is too long" : "cannot write the preset";
        return false;
    }

    const auto folder = presetsFolder();
    if (! folder.createDirectory().wasOk() || ! folder.isDirectory())
    {
        errorText = "cannot make the presets folder";
        return false;
    }

    // The file is written before the history is touched, so a failed write leaves the current
    // identity in place.
    const auto file = presetFile (fileName);
    if (file == juce::File() || ! presetfiles::replaceFile (file, text))
    {
        errorText = "cannot write the file";
        return false;
    }

    endGesture();
    // Commits directly instead of through applyPresetTree, which would reset the lock parameter to
    // 0; a save keeps its current value.
    auto state = liveState();
    setIdentity (state, fileName, "user", fileName, &values.values);
    history.commit (history.activeRegister(), state, "Save as " + fileName);
    ++changeCount;
    return true;
}

bool Workspace::isModified() const
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    const auto identity = currentPreset();
    if (identity.kind == unknownKind)
        return false;

    PresetValues reference, current;
    // Compares with the values stored in the state when the preset was loaded or saved, not with
    // the file, so changing or deleting the file does not alter the answer.
    const auto presetRef = tree.state.getChildWithName (presetRefType);
    for (std::size_t i = 0; i < presetRowCount; ++i)
    {
        const auto* parameter = tree.getParameter (presetSchema[i].parameterId);
        if (parameter == nullptr)
            continue;
        // Reads through the same conversion as the default below, so that an untouched parameter
        // yields exactly equal numbers.
        current.values[i] = parameter->convertFrom0to1 (parameter->getValue());
        if (identity.kind == defaultKind)
            reference.values[i] = parameter->convertFrom0to1 (parameter->getDefaultValue());
        else if (presetRef.hasProperty (presetSchema[i].parameterId))
            reference.values[i] = (double) presetRef.getProperty (presetSchema[i].parameterId);
    }
    return presetDiffers (reference, current);
}

juce::File Workspace::presetFile (const juce::String& name)
{
    return presetfiles::presetFile (name);
}

juce::File Workspace::presetsFolder()
{
    return presetfiles::presetsFolder();
}

juce::String Workspace::existingPresetName (const juce::String& name)
{
    return presetfiles::existingPresetName (name);
}

juce::StringArray Workspace::userPresetNames()
{
    return presetfiles::userPresetNames();
}

//==============================================================================
int factoryPresetCount()
{
    return (int) factoryPresets().size();
}

juce::String factoryPresetName (int index)
{
    const auto& presets = factoryPresets();
    if (index < 0 || index >= (int) presets.size())
        return {};
    return juce::String::fromUTF8 (presets[(std::size_t) index].name.c_str());
}

int factoryPresetCategory (int index)
{
    const auto& presets = factoryPresets();
    // Also catches the −1 that currentPreset gives for anything but a factory preset.
    if (index < 0 || index >= (int) presets.size())
        return -1;
    return presets[(std::size_t) index].category;
}

juce::StringArray factoryCategoryNames()
{
    juce::StringArray names;
    for (const auto& name : factoryCategories())
        names.add (juce::String::fromUTF8 (name.c_str()));
    return names;
}
} // namespace verdell
