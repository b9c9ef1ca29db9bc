#pragma once

#include "space/engines/Spring.h"
#include "verdell/Activity.h"
#include "verdell/KeptFrame.h"
#include "verdell/KickControl.h"
#include "verdell/KickRequest.h"
#include "verdell/LoadMeter.h"
#include "verdell/LoopPlayer.h"
#include "verdell/Parameters.h"
#include "verdell/PluginState.h"
#include "verdell/Updates.h"
#include "verdell/Workspace.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace verdell
{
/** The one audio processor of every deliverable. It holds the buses and the parameter tree,
    runs the block road from the input through the spring engine to the dry/wet mix and
    times it, and owns the parts the editor and the tank view use, each a class of its own. */
class VerdellProcessor final : public juce::AudioProcessor,
                               private juce::AudioProcessorParameter::Listener,
                               private juce::Timer
{
public:
    /** What the audio thread tells the tank view about strikes. */
    using Activity = verdell::Activity;
    /** The momentary control of "kick" for the Kick pad and the plunger. */
    using KickControl = verdell::KickControl;
    /** The standalone's loop player. */
    using LoopPlayer = verdell::LoopPlayer;
    /** The last live picture of the tank, handed from one editor to the next. */
    using KeptFrame = verdell::KeptFrame;
    /** The update store and checker, made when an editor first asks for them. */
    using Updates = verdell::Updates;

    VerdellProcessor();
    ~VerdellProcessor() override;

    const juce::String getName() const override { return "Quorvane Verdell"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    void reset() override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    /** The one program's name; hosts list it in their program menus, and a program with
        no name is refused by VST3 validation. */
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    /** Restores a saved state as `setStateInformation` does, and says whether it took it:
        true when the state was read, or kept unchanged as a newer format's; false when it
        was ignored (unreadable, foreign, or nesting too deep to parse safely). */
    bool restoreState (const void* data, int sizeInBytes);

    void addListener (juce::AudioProcessorListener* listener) override;
    void removeListener (juce::AudioProcessorListener* listener) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** For a wrapper that cuts each host block into slices at its parameter events: the
        processBlock calls between `beginHostBlock` and `endHostBlock` count as one block,
        for the kick's deferral and for the load meter, which takes one push of the whole
        host block here. Without these calls every processBlock is a block. Audio thread. */
    void beginHostBlock() noexcept;
    /** Ends the host block `beginHostBlock` opened. Audio thread. */
    void endHostBlock() noexcept;

    /** The plug-in format in use: "VST3", "AU", "AUv3", "Standalone" or "CLAP". */
    [[nodiscard]] juce::String wrapperName() const;
    /** The name `wrapperName` gives for a framework wrapper type (undefined is "CLAP"). */
    [[nodiscard]] static juce::String wrapperNameFor (WrapperType type);
    /** Called by the CLAP wrapper before it creates a processor, so that `wrapperName` says
        "CLAP" whatever wrapper type the framework reports. */
    static void setClapWrapper (bool isClap) noexcept;

    /** The parameter tree. */
    [[nodiscard]] juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }
    /** Presets, registers and the host-state subtree. */
    [[nodiscard]] Workspace& getWorkspace() noexcept { return workspace; }
    /** What the audio thread tells the tank view about strikes. */
    [[nodiscard]] Activity& getActivity() noexcept { return activity; }
    /** The momentary control of "kick". */
    [[nodiscard]] KickControl& getKickControl() noexcept { return kick; }
    /** The DSP load figures. */
    [[nodiscard]] LoadMeter& getLoadMeter() noexcept { return load; }
    /** The standalone's loop player. */
    [[nodiscard]] LoopPlayer& getLoopPlayer() noexcept { return loop; }
    /** The loop files found at construction (standalone only; empty elsewhere). */
    [[nodiscard]] const juce::StringArray& getLoopFiles() const noexcept { return loopFiles; }
    /** The kept-frame slot the editor moves frames in and out of (message thread). */
    [[nodiscard]] KeptFrame& getKeptFrame() noexcept { return keptFrame; }

    /** The update checker, made with the process's update store on first use (message thread). */
    [[nodiscard]] brisquel::appkit::UpdateChecker& updateChecker();
    /** Starts the daily automatic update check when it is due; every editor opening asks
        (message thread). */
    void checkForUpdatesDaily();

    /** A closing tank view hands over a kick it still holds; the timer releases it later. */
    void kickToTimer (double viewNow);
    /** A new editor takes the kick back from the timer. */
    void kickToView (double viewNow);
    /** The processor's clock: the framework's high-resolution counter, in seconds. */
    [[nodiscard]] static double clockSeconds() noexcept;

    /** Frees kept newer-format state bytes (the note stays). */
    void dropKeptSession();
    /** Whether newer-format state bytes are kept (handed back to the host unchanged). */
    [[nodiscard]] bool keepsNewerSession() const noexcept { return state.isKept(); }
    /** For the setup menu: the newer-format note with what became of the kept bytes; empty
        when no such state came. */
    [[nodiscard]] juce::String sessionNote();
    /** The tank model and look: the restored or chosen one, else "View.settings"'s. */
    [[nodiscard]] DeviceAndView getDeviceAndView();
    /** Chooses the tank model (clamped to 0..1) and look (clamped to 0..2). */
    void setDeviceAndView (int device, int view);

private:
    friend struct ProcessorInspector;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void timerCallback() override;

    /** The update holder, made on first use. */
    Updates& updatesHolder();

    /** Applies the kick value a restored state carries, without striking. */
    void applyRestoredKick (float value);
    /** The engine's strike gain for a kick strength: 1 at full strength, −30 dB at 0.2,
        towards −37.5 dB near 0. */
    [[nodiscard]] static double strikeGain (float strength) noexcept;
    /** Hands one block's or slice's times to the load meter, or to the open host block. */
    void measure (double dspSeconds, double wallSeconds, int numSamples) noexcept;

    // Any thread: set up in the constructor, then atomic or guarded by a lock of their own.
    juce::AudioProcessorValueTreeState parameters;
    params::Raw raw;
    juce::RangedAudioParameter* kickParameter = nullptr;
    Activity activity;
    KickRequest kickRequest;
    LoopPlayer loop;
    LoadMeter load;
    PluginState state;
    std::mutex listenersLock;
    std::vector<juce::AudioProcessorListener*> keptListeners;

    // Message thread (the workspace guards its own save and restore, which any thread may call).
    Workspace workspace;
    juce::StringArray loopFiles;
    std::unique_ptr<Updates> updates;
    KeptFrame keptFrame;
    KickControl kick;

    // Audio thread (and prepareToPlay and reset, which the host never runs beside it).
    brisquel::space::engines::Spring engine;
    std::vector<float> wetL, wetR;
    double dryGain = 1.0, wetGain = 0.0;
    double rampCoefficient = 0.0;
    bool rampsStarted = false;
    int largestBlock = 0;
    int chunk = 512;
    bool prepared = false;
    bool bypassRun = false;

    /** A host block a wrapper cut into slices, while it runs. */
    struct HostBlock
    {
        bool open = false;          ///< between beginHostBlock and endHostBlock
        bool sliced = false;        ///< a slice of it ran already
        std::chrono::steady_clock::time_point start {};
        double dspSeconds = 0.0;    ///< the engine's time in its slices
        int samples = 0;            ///< the samples its slices measured
    } hostBlock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerdellProcessor)
};
} // namespace verdell
