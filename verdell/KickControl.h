#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace verdell
{
/** Drives "kick" as a momentary control inside a gesture, for the Kick pad and the tank
    view's plunger. Message thread only, except the hold time (written by the audio thread),
    the setting flag (read by whichever thread delivers the parameter change) and the held
    flag (read by a host's restore thread too). */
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
    /** Moves the press time by `offset` seconds, when the held kick passes to a holder
        with another clock. */
    void shiftPressTime (double offset);

    /** Whether the controller holds "kick" up. Any thread. */
    [[nodiscard]] bool isHeld() const noexcept { return held.load (std::memory_order_relaxed); }
    /** When the held kick was pressed, on the holder's clock. */
    [[nodiscard]] double pressTime() const noexcept { return pressedAt; }
    /** The shortest hold the audio side needs to see a press (seconds). Any thread. */
    [[nodiscard]] double holdSeconds() const noexcept { return hold.load (std::memory_order_relaxed); }
    /** Sets the hold time; the audio thread does, every processed block. */
    void setHoldSeconds (double seconds) noexcept { hold.store (seconds, std::memory_order_relaxed); }
    /** Whether the controller itself is setting "kick" just now. Any thread. */
    [[nodiscard]] bool isSetting() const noexcept { return setting.load(); }

private:
    void setKick (float value);
    void closeGesture();

    juce::RangedAudioParameter& kick;
    std::atomic<bool> held { false };
    bool gestureOpen = false;
    double pressedAt = 0.0;
    std::atomic<double> hold { 0.0 };
    std::atomic<bool> setting { false };
};
} // namespace verdell
