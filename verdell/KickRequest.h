#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

namespace verdell
{
struct Activity;
class KickControl;

/** How a rise of the "kick" parameter becomes one strike request for the audio thread.
    Whatever thread changes "kick" posts; the audio thread takes the request once per
    block, or clears it. Every access is an atomic read-modify-write of the request word:
    bits 0–31 the requested strength, bit 32 pending, bit 33 from the interface. */
class KickRequest
{
public:
    /** "kick" counts as up above this. */
    static constexpr float threshold = 1.0e-4f;

    /** Takes a new "kick" value in plain units; `controller` tells whether the interface
        is the one setting it. Any thread. */
    void kickChanged (float value, const KickControl& controller) noexcept;
    /** Sets "kick" to the value a restored state carries without posting a request. Any
        thread: a host's restore thread and the message thread may both apply one. */
    void applyRestored (juce::RangedAudioParameter& kick, float value);
    /** Consumes the request if it fires now, counting it into `activity`; returns its
        strength, or 0. `blockStart` is false for a slice after the first of a host block
        that a wrapper cut at its events: a deferred host request waits for the next host
        block. Audio thread. */
    [[nodiscard]] float take (Activity& activity, bool blockStart = true) noexcept;
    /** Clears the request; an interface request counts as dropped in `activity`. */
    void clear (Activity& activity) noexcept;

private:
    friend struct ProcessorInspector;

    std::atomic<bool> kickUp { false };
    std::atomic<int> applyingRestoredKick { 0 };  // restores applying kick just now, on any thread
    std::atomic<std::uint64_t> word { 0 };
};
} // namespace verdell
