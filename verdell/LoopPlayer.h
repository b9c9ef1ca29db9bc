#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <utility>

namespace verdell
{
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

    /** Back to the loop's start, under the guard. Message thread. */
    void rewind() noexcept;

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

/** The loop folders under the user's home, in the order they are listed. */
[[nodiscard]] juce::Array<juce::File> defaultLoopFolders();

/** The loop files of each existing folder (not recursive), sorted by code point within a
    folder, in folder order; a folder reached twice is listed once. */
[[nodiscard]] juce::StringArray loopFolderFiles (const juce::Array<juce::File>& folders);
} // namespace verdell
