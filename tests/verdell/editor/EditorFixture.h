#pragma once

// An editor on a processor whose presets, settings and home folders are fresh temporary
// folders, with "GL.settings" written first and, unless a test wants the real ones, a
// scripted room and a fake GL status under its tank view.

#include "tests/appkit/gl/GlTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/verdell/WorkspaceFixture.h"
#include "verdell/VerdellEditor.h"
#include "verdell/view/RoomData.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>
#include <memory>

namespace verdell::test
{
/** The room as a test scripts it: attached, with a texture state the test sets. */
struct ScriptedRoom final : view::TankRoomLink
{
    int status = 1; ///< 0 decoded, 1 decoding, 2 failed
    int requests = 0;

    bool attach() override { return true; }
    bool attached() const override { return true; }
    std::shared_ptr<const view::RoomData> data() const override { return {}; }
    juce::String loadError() const override { return {}; }
    int requestTextures() override { ++requests; return status; }
    int textureStatus() const override { return status; }
    void releaseTextures() override { --requests; }
    juce::String textureError() const override { return "tex_007.webp does not decode"; }
    void drop() override {}
};

/** The GL side as a test sets it. */
struct ScriptedGl final : view::TankGlStatus
{
    bool live = false, glReady = false, texturesFailed = false;
    bool hostLive() const override { return live; }
    bool ready() const override { return glReady; }
    void clearReady() override { glReady = false; }
    int framesDrawn() const override { return 0; }
    int lastDrawnModel() const override { return -1; }
    int lastDrawnLook() const override { return -1; }
    bool lastDrawnAtRest() const override { return true; }
    bool textureFailed() const override { return texturesFailed; }
    void markTextureFailed() override { texturesFailed = true; }
};

/** The open popup menu's window, or null. */
inline juce::Component* openMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
            return c;
    return nullptr;
}

/** The alert window in front, or null. */
inline juce::AlertWindow* openAlert()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

/** How a rig is built. */
struct RigOptions
{
    bool standalone = false;  ///< the processor believes it runs in the standalone application
    juce::String mode = "off"; ///< "GL.settings" "mode"
    bool fakes = true;        ///< a scripted room and GL status (else the real ones)
    int loopFiles = 0;        ///< loop files made in the home folder before the processor
};

/** Scratch folders, a processor and the editor over them. */
struct EditorRig
{
    explicit EditorRig (RigOptions options = {})
    {
        const auto settings = scratch.folder.getChildFile ("settings");
        settings.createDirectory();
        ::setenv ("VERDELL_PRESETS_DIR", scratch.folder.getChildFile ("Presets").getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_DATA_HOME", scratch.folder.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
        ::setenv ("BRISQUEL_GL_DIR", settings.getFullPathName().toRawUTF8(), 1);
        ::setenv ("HOME", scratch.folder.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
        brisquel::test::writeSettings (settings, { { "mode", options.mode } });
        for (int i = 0; i < options.loopFiles; ++i)
            writeLoop (scratch.folder.getChildFile ("home/samples/Verdell/loop" + juce::String (i + 1) + ".wav"));

        juce::AudioProcessor::setTypeOfNextNewPlugin (options.standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                                          : juce::AudioProcessor::wrapperType_VST3);
        processor = std::make_unique<VerdellProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        processor->getWorkspace().stopTimer();
        fakes = options.fakes;
    }

    ~EditorRig()
    {
        editor.reset();
        processor.reset();
        for (const char* name : { "VERDELL_PRESETS_DIR", "XDG_DATA_HOME", "BRISQUEL_GL_DIR" })
            ::unsetenv (name);
    }

    EditorRig (const EditorRig&) = delete;
    EditorRig& operator= (const EditorRig&) = delete;

    /** Builds the editor (again). */
    VerdellEditor& open()
    {
        editor.reset();
        view::TankView::Links links;
        if (fakes)
        {
            auto scripted = std::make_unique<ScriptedRoom>();
            scripted->status = roomStatus;
            room = scripted.get();
            links.room = std::move (scripted);
            links.gl = &gl;
            links.displayScale = [] { return 1.0f; };
        }
        editor = std::make_unique<VerdellEditor> (*processor, std::move (links));
        return *editor;
    }

    /** The folder of "GL.settings", "GL.log" and "View.settings". */
    [[nodiscard]] juce::File settingsFolder() const { return scratch.folder.getChildFile ("settings"); }

    /** Writes a short stereo WAV loop at `file`. */
    static void writeLoop (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        juce::AudioBuffer<float> samples (2, 4800);
        for (int i = 0; i < samples.getNumSamples(); ++i)
            samples.setSample (0, i, 0.25f * std::sin ((float) i * 0.05f)), samples.setSample (1, i, 0.0f);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> out (file.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), 48000.0, 2, 16, {}, 0));
        if (writer != nullptr)
        {
            out.release();
            writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
        }
    }

    ScratchFolder scratch;
    std::unique_ptr<VerdellProcessor> processor;
    ScriptedGl gl;
    ScriptedRoom* room = nullptr; ///< owned by the editor's tank view
    int roomStatus = 1;           ///< the scripted room's texture state at the next opening
    bool fakes = true;
    std::unique_ptr<VerdellEditor> editor;
};
} // namespace verdell::test
