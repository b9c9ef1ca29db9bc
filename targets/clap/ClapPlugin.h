#pragma once

#include "targets/clap/ClapApi.h"
#include "targets/clap/ClapBundle.h"
#include "targets/clap/ClapChangeQueue.h"
#include "targets/clap/ClapEditor.h"
#include "targets/clap/ClapParameters.h"
#include "targets/clap/ClapState.h"
#include "targets/clap/ClapThreadCheck.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <optional>

namespace verdell::clap
{
/** One CLAP plug-in instance around a framework processor.

    The host's calls arrive through the C tables of ClapPluginExtensions.cpp and land
    here. Threads follow the CLAP rules: lifecycle, parameters' descriptions, state and
    GUI on the host's main thread (which is also the framework's message thread), and
    `process` (or `flush` while active) on the audio thread, where this class neither
    allocates nor waits. */
class ClapPlugin final : private juce::AudioProcessorListener
{
public:
    /** Prepares an instance; nothing of the framework runs before `init`. */
    ClapPlugin (const clap_host_t* host, const clap_plugin_descriptor_t* descriptor, const ClapBundle& bundle);
    /** Deletes the editor and the processor, gives the host back its timer and
        descriptors, and lets the framework shut down with the last instance. */
    ~ClapPlugin() override;

    /** The instance behind a host's plug-in pointer. */
    [[nodiscard]] static ClapPlugin* from (const clap_plugin_t* plugin) noexcept;

    /** The C face the host holds. */
    [[nodiscard]] const clap_plugin_t* clapPlugin() const noexcept { return &plugin; }

    /** The wrapped processor (null before `init` or after a failed one). */
    [[nodiscard]] juce::AudioProcessor* getProcessor() const noexcept { return processor.get(); }

    /** The thread rules of the host's calls, and what the host did against them. */
    [[nodiscard]] ClapThreadCheck& threads() noexcept { return threadCheck; }

    /** Whether the instance is active (between activate and deactivate). */
    [[nodiscard]] bool isActive() const noexcept { return active; }

    /** The reason of the last failure the host only saw as false. */
    [[nodiscard]] const juce::String& getLastError() const noexcept { return lastError; }

    // Lifecycle.
    /** Starts the framework, makes the processor and reads its parameters. */
    bool init();
    /** Prepares the processor for a rate and the largest block. */
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    /** Releases the processor's audio resources. */
    void deactivate();
    /** Clears the processor's audio state. */
    void reset();
    /** Runs one host block: parameter events at their frames, audio in slices between them. */
    clap_process_status process (const clap_process_t& processData);
    /** Answers the host's main-thread callback with what the processor changed. */
    void onMainThread();
    /** The C table of an extension, or null. */
    [[nodiscard]] const void* getExtension (const char* id) const;

    // Audio ports.
    /** One port on each side when the processor has that bus. */
    [[nodiscard]] uint32_t audioPortCount (bool isInput) const;
    /** Describes a port. */
    bool audioPortInfo (uint32_t index, bool isInput, clap_audio_port_info_t& info) const;

    // Parameters.
    /** Number of parameters. */
    [[nodiscard]] uint32_t parameterCount() const noexcept { return parameters.count(); }
    /** Describes a parameter. */
    bool parameterInfo (uint32_t index, clap_param_info_t& info) const { return parameters.describe (index, info); }
    /** A parameter's plain value. */
    bool parameterValue (clap_id id, double& value) const;
    /** A parameter's text for a plain value. */
    bool parameterValueToText (clap_id id, double value, char* display, uint32_t size) const;
    /** A parameter's plain value for a text. */
    bool parameterTextToValue (clap_id id, const char* display, double& value) const;
    /** Applies parameter events and hands back the plug-in's own changes, without audio. */
    void flush (const clap_input_events_t* in, const clap_output_events_t* out);

    // State.
    /** Writes the processor's state. */
    bool saveState (const clap_ostream_t* stream);
    /** Reads a state; false leaves the processor as it was. */
    bool loadState (const clap_istream_t* stream);

    // Latency and tail.
    /** The processor's latency in samples. */
    [[nodiscard]] uint32_t latencySamples() const;
    /** The processor's tail in samples at the active rate; INT32_MAX when endless. */
    [[nodiscard]] uint32_t tailSamples() const;

    // GUI.
    /** Embedded X11 windows only. */
    [[nodiscard]] bool guiIsApiSupported (const char* api, bool isFloating) const;
    /** Creates the editor. */
    bool guiCreate (const char* api, bool isFloating);
    /** Deletes the editor. */
    void guiDestroy();
    /** The editor, or null. */
    [[nodiscard]] ClapEditor* gui() const noexcept { return editor.get(); }

    // Main-thread services.
    /** The host's timer fired. */
    void onTimer (clap_id timerId);
    /** A descriptor registered with the host is ready. */
    void onFd (int fd, clap_posix_fd_flags_t flags);

private:
    class HostChangeScope;
    class AudioCallScope;

    /** Points the C face's calls at this class (ClapPluginExtensions.cpp). */
    static void bindCalls (clap_plugin_t& face);

    void applyEvent (const clap_event_header_t& header);
    void processSlice (float* const* channels, int numChannels, uint32_t start, uint32_t length);
    void deliverChanges (const clap_output_events_t* out);
    void requestFlush();
    void releaseFramework();

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;

    const clap_host_t* host;
    const ClapBundle& bundle;
    clap_plugin_t plugin {};
    ClapThreadCheck threadCheck;

    const clap_host_params_t* hostParams = nullptr;
    const clap_host_latency_t* hostLatency = nullptr;
    const clap_host_state_t* hostState = nullptr;
    const clap_host_gui_t* hostGui = nullptr;
    const clap_host_timer_support_t* hostTimers = nullptr;

    std::optional<juce::ScopedJuceInitialiser_GUI> framework;
    bool joinedEventLoop = false;
    clap_id timerId = CLAP_INVALID_ID;

    std::unique_ptr<juce::AudioProcessor> processor;
    ClapParameters parameters;
    ClapChangeQueue changes;
    ClapState state;
    std::unique_ptr<ClapEditor> editor;

    bool active = false;
    double activeRate = 0.0;
    uint32_t activeMaxFrames = 0;
    int latencyAtActivation = 0;
    int bufferChannels = 0;
    juce::AudioBuffer<float> scratch;
    juce::AudioBuffer<float> slice;
    juce::MidiBuffer noMidi;

    std::atomic<bool> latencyChanged { false }, stateDirty { false }, parameterInfoChanged { false };
    juce::String lastError;
};
} // namespace verdell::clap
