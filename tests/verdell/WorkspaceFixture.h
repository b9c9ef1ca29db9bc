#pragma once

// A processor whose presets folder, trash and settings folder are fresh temporary folders,
// with helpers to set and read parameters and to drive the workspace's tick by hand.

#include "tests/support/BinaryXml.h"
#include "verdell/VerdellProcessor.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace verdell::test
{
/** A fresh folder, removed with everything in it. */
struct ScratchFolder
{
    ScratchFolder()
    {
        char pattern[] = "/tmp/verdell-ws-XXXXXX";
        folder = juce::File (juce::String (::mkdtemp (pattern)));
    }
    ~ScratchFolder() { folder.deleteRecursively(); }
    ScratchFolder (const ScratchFolder&) = delete;
    ScratchFolder& operator= (const ScratchFolder&) = delete;

    juce::File folder;
};

/** Points the presets folder, the trash and the settings folder into a scratch folder
    for its lifetime, then builds a processor whose workspace timer is stopped. */
struct WorkspaceRig
{
    WorkspaceRig()
    {
        ::setenv ("VERDELL_PRESETS_DIR", presets().getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_DATA_HOME", scratch.folder.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
        ::setenv ("BRISQUEL_GL_DIR", scratch.folder.getChildFile ("settings").getFullPathName().toRawUTF8(), 1);
        processor = std::make_unique<VerdellProcessor>();
        workspace().stopTimer();
    }
    ~WorkspaceRig()
    {
        processor.reset();
        ::unsetenv ("VERDELL_PRESETS_DIR");
        ::unsetenv ("XDG_DATA_HOME");
        ::unsetenv ("BRISQUEL_GL_DIR");
    }
    WorkspaceRig (const WorkspaceRig&) = delete;
    WorkspaceRig& operator= (const WorkspaceRig&) = delete;

    [[nodiscard]] juce::File presets() const { return scratch.folder.getChildFile ("Presets"); }
    [[nodiscard]] juce::File trash() const { return scratch.folder.getChildFile ("data/Trash"); }
    [[nodiscard]] Workspace& workspace() { return processor->getWorkspace(); }
    [[nodiscard]] juce::AudioProcessorValueTreeState& params() { return processor->getParameterTree(); }

    /** Sets a parameter to a plain value as a host does (no gesture). */
    void set (const char* id, float plain)
    {
        auto* p = params().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    /** A parameter's plain value. */
    [[nodiscard]] float get (const char* id) { return params().getRawParameterValue (id)->load(); }

    /** Runs the workspace's 10 Hz tick `n` times. */
    void tick (int n = 1)
    {
        for (int i = 0; i < n; ++i)
            workspace().timerCallback();
    }

    /** Writes a preset file into the presets folder. */
    void writePreset (const juce::String& name, const juce::String& text)
    {
        presets().createDirectory();
        presets().getChildFile (name + ".verdell").replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    ScratchFolder scratch;
    std::unique_ptr<VerdellProcessor> processor;
};
} // namespace verdell::test
