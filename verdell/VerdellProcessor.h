#pragma once

#include "space/engines/Spring.h"
#include "verdell/LoadMeter.h"
#include "verdell/Parameters.h"
#include "verdell/PluginState.h"
#include "verdell/Workspace.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace verdell
{
/** The one audio processor of every deliverable: the parameter tree, the workspace, the
    spring engine and everything the editor and the tank view read from the audio side. */
class VerdellProcessor final : public juce::AudioProcessor,
                               private juce::AudioProcessorParameter::Listener,
                               private juce::Timer
{
public:
    /** What the audio thread tells the tank view about strikes. The tank view reads it on the
        message thread without a lock: the probe pointer is set once in the constructor, the
        rest are atomics (the word is stored with release and should be loaded with acquire). */
    struct Activity
    {
        /** The fields of one activity word. */
        struct Strikes
        {
            float strength = 0.0f;                ///< strength of the last strike fired
            std::uint16_t strikes = 0;            ///< strikes fired, wrapping
            std::uint16_t interfaceStrikes = 0;   ///< of them, strikes the interface asked for, wrapping
        };

        /** Packs: bits 0–31 the strength, 32–47 the strike counter, 48–63 the interface counter. */
        [[nodiscard]] static std::uint64_t pack (Strikes s) noexcept;
        /** Unpacks a word made by `pack`. */
        [[nodiscard]] static Strikes unpack (std::uint64_t word) noexcept;
        /** The current word, decoded (acquire load). */
        [[nodiscard]] Strikes read() const noexcept { return unpack (word.load (std::memory_order_acquire)); }

        brisquel::space::engines::Spring::Probe* probe = nullptr;   ///< the engine's probe ring
        std::atomic<double> sampleRate { 48000.0 };                ///< the rate the engine runs at
        std::atomic<std::uint64_t> word { 0 };                     ///< the packed strike word
        std::atomic<std::uint32_t> droppedInterfaceStrikes { 0 };  ///< interface requests dropped before they fired
    };

    /** Drives "kick" as a momentary control inside a gesture, for the Kick pad and the tank
        view's plunger. Message thread only, except the hold time (written by the audio thread)
        and the setting flag (read by whichever thread delivers the parameter change). */
    class KickControl
    {
    public:
        /** Works on the "kick" parameter, which outlives it. */
        explicit KickControl (juce::RangedAudioParameter& kickParameter) noexcept;

        /** Opens the change gesture ahead of a strike (a press that has not struck yet). */
        void arm();
        /** Sets "kick" to `strength` as a new rise; at or below the threshold it releases
            instead. `time` is the caller's clock in seconds. Returns whether it struck. */
        bool strike (double time, float strength);
        /** Ends an open gesture and returns "kick" to 0 if the controller holds it. */
        void release();

        /** Whether the controller holds "kick" up. */
        [[nodiscard]] bool isHeld() const noexcept { return held; }
        /** When the held kick was pressed, on the holder's clock. */
        [[nodiscard]] double pressTime() const noexcept { return pressedAt; }
        /** The shortest hold the audio side needs to see a press (seconds). */
        [[nodiscard]] double holdSeconds() const noexcept { return hold.load (std::memory_order_relaxed); }

    private:
        friend class VerdellProcessor;
        void setKick (float value);
        void closeGesture();

        juce::RangedAudioParameter& kick;
        bool held = false;
        bool gestureOpen = false;
        double pressedAt = 0.0;
        std::atomic<double> hold { 0.0 };
        std::atomic<bool> setting { false };
    };

    /** Plays an audio file in a loop in place of the input (offered by the standalone). The
        message thread loads and reads it under the `busy` spin flag; the audio thread only
        tries that flag and lets the input pass when it is taken. */
    class LoopPlayer
    {
    public:
        LoopPlayer() = default;

        /** Reads a WAV, AIFF or FLAC file and swaps it in; on failure keeps the previous loop
            and leaves the reason in lastError(). Message thread. */
        bool load (const juce::String& path);
        /** Overwrites up to two channels with the loop while playing. Audio thread; never waits. */
        void render (float* const* channels, int numChannels, int numSamples) noexcept;
        /** Takes the device rate (48000 when not usable) and rewinds, under the guard. */
        void prepare (double deviceSampleRate) noexcept;

        /** Starts or stops playback. */
        void setPlaying (bool shouldPlay) noexcept { playing.store (shouldPlay, std::memory_order_release); }
        /** Whether the loop replaces the input. */
        [[nodiscard]] bool isPlaying() const noexcept { return playing.load (std::memory_order_acquire); }
        /** The loaded file's name without extension (empty before the first load). */
        [[nodiscard]] juce::String getName() const;
        /** Why the last load failed (empty after a success). Message thread. */
        [[nodiscard]] juce::String getLastError() const { return lastError; }
        /** Loop length in samples and channels, read under the guard. */
        [[nodiscard]] std::pair<int, int> getLoopSize() const;
        /** The read position in loop samples, read under the guard. */
        [[nodiscard]] double getPosition() const;

        /** Takes the guard, spinning; message thread. */
        void lock() const noexcept;
        /** Tries the guard once; audio thread. */
        [[nodiscard]] bool tryLock() const noexcept;
        /** Releases the guard. */
        void unlock() const noexcept;

    private:
        juce::AudioBuffer<float> buffer;
        mutable std::atomic<int> busy { 0 };
        juce::String name;
        double deviceRate = 48000.0;
        double fileRate = 48000.0;
        double position = 0.0;
        std::atomic<bool> playing { false };
        juce::String lastError;
    };

    /** The last live picture of the tank, handed from one editor to the next. */
    struct KeptFrame
    {
        juce::Image image;         ///< physical pixels, top row first
        int model = -1;            ///< tank model shown, −1 when empty
        int look = -1;             ///< look shown, −1 when empty
        int width = 0;             ///< view width in logical pixels
        int height = 0;            ///< view height in logical pixels
        float scale = 0.0f;        ///< physical pixels per logical pixel
        double captureTime = 0.0;  ///< the view clock at the capture, seconds

        /** An image and a positive size and scale. */
        [[nodiscard]] bool isValid() const noexcept { return image.isValid() && width > 0 && height > 0 && scale > 0.0f; }
    };

    /** The update store and checker, made when an editor first asks for them. */
    class Updates;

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
    const juce::String getProgramName (int) override { return {}; }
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

    /** A closing tank view hands over a kick it still holds; the timer releases it later. */
    void kickToTimer (double viewNow);
    /** A new editor takes the kick back from the timer. */
    void kickToView (double viewNow);
    /** The processor's clock: the framework's high-resolution counter, in seconds. */
    [[nodiscard]] static double clockSeconds() noexcept;

    /** Frees kept newer-format state bytes (the note stays). */
    void dropKeptSession();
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

    /** Clears the pending kick request; an interface request counts as dropped. */
    void clearKickRequest() noexcept;
    /** Consumes the kick request if it fires in this block; returns its strength or 0. */
    float takeKickRequest() noexcept;
    /** Applies the kick value a restored state carries, without striking. */
    void applyRestoredKick (float value);
    /** The engine's strike gain for a kick strength: 1 at full strength, −30 dB at 0.2,
        towards −37.5 dB near 0. */
    [[nodiscard]] static double strikeGain (float strength) noexcept;

    juce::AudioProcessorValueTreeState parameters;
    Workspace workspace;
    Activity activity;
    LoopPlayer loop;
    juce::StringArray loopFiles;
    LoadMeter load;
    std::unique_ptr<Updates> updates;
    KeptFrame keptFrame;

    juce::RangedAudioParameter* kickParameter = nullptr;
    std::atomic<bool> kickUp { false };
    std::atomic<bool> applyingRestoredKick { false };
    std::atomic<std::uint64_t> kickRequest { 0 };

    std::mutex listenersLock;
    std::vector<juce::AudioProcessorListener*> keptListeners;

    int largestBlock = 0;
    KickControl kick;

    std::mutex keptLock;
    juce::String stateNote;
    juce::MemoryBlock keptBytes;
    std::atomic<bool> keptFlag { false };
    std::atomic<int> deviceAndView { -1 };

    params::Raw raw;
    brisquel::space::engines::Spring engine;
    std::vector<float> wetL, wetR;
    double dryGain = 1.0, wetGain = 0.0;
    double rampCoefficient = 0.0;
    bool rampsStarted = false;
    int chunk = 512;
    bool prepared = false;
    bool bypassRun = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerdellProcessor)
};

/** The loop folders under the user's home, in the order they are listed. */
[[nodiscard]] juce::Array<juce::File> defaultLoopFolders();

/** The loop files of each existing folder (not recursive), sorted by code point within a
    folder, in folder order; a folder reached twice is listed once. */
[[nodiscard]] juce::StringArray loopFolderFiles (const juce::Array<juce::File>& folders);
} // namespace verdell
