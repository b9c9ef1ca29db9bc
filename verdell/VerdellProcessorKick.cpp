// The kick: how a rise of the "kick" parameter becomes one strike request for the audio
// thread, how the interface drives it as a momentary control, and the activity word
// through which the audio thread reports strikes to the tank view.

#include "verdell/VerdellProcessor.h"

#include <bit>
#include <cmath>

namespace verdell
{
namespace
{
    /** "kick" counts as up above this. */
    constexpr float kickThreshold = 1.0e-4f;

    // Request word: bits 0–31 the requested strength, bit 32 pending, bit 33 from the interface.
    constexpr std::uint64_t strengthBits = 0xffffffffull;
    constexpr std::uint64_t pendingBit = 1ull << 32;
    constexpr std::uint64_t interfaceBit = 1ull << 33;

    float strengthOf (std::uint64_t word) noexcept
    {
        return std::bit_cast<float> ((std::uint32_t) (word & strengthBits));
    }

    std::uint64_t bitsOf (float strength) noexcept
    {
        return std::bit_cast<std::uint32_t> (strength);
    }
} // namespace

//==============================================================================
std::uint64_t VerdellProcessor::Activity::pack (Strikes s) noexcept
{
    return bitsOf (s.strength) | ((std::uint64_t) s.strikes << 32) | ((std::uint64_t) s.interfaceStrikes << 48);
}

VerdellProcessor::Activity::Strikes VerdellProcessor::Activity::unpack (std::uint64_t word) noexcept
{
    return { strengthOf (word), (std::uint16_t) ((word >> 32) & 0xffffu), (std::uint16_t) (word >> 48) };
}

//==============================================================================
VerdellProcessor::KickControl::KickControl (juce::RangedAudioParameter& kickParameter) noexcept : kick (kickParameter) {}

void VerdellProcessor::KickControl::setKick (float value)
{
    kick.setValueNotifyingHost (kick.convertTo0to1 (value));
}

void VerdellProcessor::KickControl::closeGesture()
{
    if (gestureOpen)
    {
        kick.endChangeGesture();
        gestureOpen = false;
    }
}

void VerdellProcessor::KickControl::arm()
{
    if (! held && ! gestureOpen)
    {
        kick.beginChangeGesture();
        gestureOpen = true;
    }
}

bool VerdellProcessor::KickControl::strike (double time, float strength)
{
    // NaN fails every comparison; it must release rather than reach the parameter.
    if (! (strength >= 0.0f) || std::min (strength, 1.0f) <= kickThreshold)
    {
        release();
        return false;
    }

    if (! held && ! gestureOpen)
        kick.beginChangeGesture();
    gestureOpen = false;

    // A kick still up is taken down first, so that the new value is a rise and a new request.
    if (kick.convertFrom0to1 (kick.getValue()) > kickThreshold)
        setKick (0.0f);

    setting.store (true);
    setKick (std::min (strength, 1.0f));
    setting.store (false);

    pressedAt = time;
    held = true;
    return true;
}

void VerdellProcessor::KickControl::release()
{
    closeGesture();
    if (held)
    {
        setKick (0.0f);
        kick.endChangeGesture();
        held = false;
    }
}

//==============================================================================
double VerdellProcessor::clockSeconds() noexcept
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

void VerdellProcessor::kickToTimer (double viewNow)
{
    if (! kick.held)
        return;
    kick.pressedAt += clockSeconds() - viewNow;
    constexpr int releaseCheckHz = 60;
    startTimerHz (releaseCheckHz);
}

void VerdellProcessor::kickToView (double viewNow)
{
    if (! isTimerRunning())
        return;
    stopTimer();
    kick.pressedAt += viewNow - clockSeconds();
}

void VerdellProcessor::timerCallback()
{
    // The audio side must have seen the press: at least two of the largest blocks.
    constexpr double shortestHold = 0.2;
    const double now = clockSeconds();
    if (kick.held && now - kick.pressedAt >= std::max (kick.holdSeconds(), shortestHold))
        kick.release();
    if (! kick.held)
        stopTimer();
}

//==============================================================================
void VerdellProcessor::parameterValueChanged (int parameterIndex, float newValue)
{
    if (kickParameter == nullptr || parameterIndex != kickParameter->getParameterIndex())
        return;

    const float value = kickParameter->convertFrom0to1 (newValue);
    if (! (value > kickThreshold))
    {
        kickUp.store (false);
        return;
    }
    if (applyingRestoredKick.load())
        return;

    const bool wasUp = kickUp.exchange (true);
    const bool fromInterface = ! wasUp && kick.setting.load();
    const float wanted = std::min (value, 1.0f);

    std::uint64_t q = kickRequest.load (std::memory_order_acquire);
    for (;;)
    {
        const float requested = strengthOf (q);
        std::uint64_t next = 0;
        if ((! wasUp || requested > 0.0f) && wanted > requested)
        {
            // A rise, or a further rise of a request that has not fired yet.
            constexpr std::uint64_t keptBits = ~(strengthBits | pendingBit);
            next = (q & keptBits) | pendingBit | bitsOf (wanted) | (fromInterface ? interfaceBit : 0);
        }
        else if (fromInterface)
        {
            next = q | interfaceBit;
        }
        else
        {
            return;
        }

        if (kickRequest.compare_exchange_weak (q, next, std::memory_order_acq_rel, std::memory_order_acquire))
            return;
    }
}

void VerdellProcessor::applyRestoredKick (float value)
{
    if (kick.held)
        return;

    applyingRestoredKick.store (true);
    const float normalised = std::isfinite (value) ? kickParameter->convertTo0to1 (value) : 0.0f;
    if (normalised != kickParameter->getValue())
        kickParameter->setValueNotifyingHost (normalised);
    kickUp.store (kickParameter->convertFrom0to1 (kickParameter->getValue()) > kickThreshold);
    applyingRestoredKick.store (false);
}

void VerdellProcessor::clearKickRequest() noexcept
{
    const auto old = kickRequest.exchange (0, std::memory_order_acq_rel);
    if ((old & interfaceBit) != 0)
        activity.droppedInterfaceStrikes.fetch_add (1, std::memory_order_relaxed);
}

float VerdellProcessor::takeKickRequest() noexcept
{
    std::uint64_t q = kickRequest.load (std::memory_order_acquire);
    for (;;)
    {
        const float strength = strengthOf (q);
        if (! (strength > 0.0f))
            return 0.0f;

        // A host request below full strength waits one block, so that a rising automation
        // ramp strikes once, at its top; interface requests and deferred ones fire now.
        const bool fires = strength >= 1.0f || (q & (pendingBit | interfaceBit)) != pendingBit;
        const std::uint64_t next = fires ? 0 : (q & ~pendingBit);
        if (! kickRequest.compare_exchange_weak (q, next, std::memory_order_acq_rel, std::memory_order_acquire))
            continue;
        if (! fires)
            return 0.0f;

        // The audio thread is the only writer of the activity word.
        auto strikes = Activity::unpack (activity.word.load (std::memory_order_relaxed));
        strikes.strength = strength;
        strikes.strikes = (std::uint16_t) (strikes.strikes + 1);
        strikes.interfaceStrikes = (std::uint16_t) (strikes.interfaceStrikes + ((q & interfaceBit) != 0 ? 1 : 0));
        activity.word.store (Activity::pack (strikes), std::memory_order_release);
        return strength;
    }
}
} // namespace verdell
