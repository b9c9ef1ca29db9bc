/*
 * Lets tests observe a running Spring without changing it: each call goes straight to a private
 * member of the engine or to a method of one of its parts. Nothing is cached, so a value is the
 * engine's state at the moment of the call, and a test has to prepare the engine, set parameters
 * or render first to see their effect.
 */
#pragma once

#include "space/engines/Spring.h"

namespace brisquel::space::engines
{
/** Read access to the engine's internals for the tests (a friend of Spring): what the kernel
    owns itself, and the pieces it composes whole (each has tests of its own). */
struct SpringInspector
{
    // Only a reference is kept, so the engine must outlive the inspector. A temporary inspector on
    // a named Spring is fine.
    explicit SpringInspector (const Spring& s) : spring (s) {}

    [[nodiscard]] int stretch() const { return spring.stretch; }
    [[nodiscard]] int longStages() const { return spring.longStages; }
    // The index is passed on without a check here; the tests use lanes 0 to 3, and 0 and 1 for the
    // chirp loops.
    [[nodiscard]] int laneLineLength (int t) const { return spring.lineA[t].length(); }
    [[nodiscard]] int laneLineBLength (int t) const { return spring.lineB[t].length(); }
    [[nodiscard]] int chirpLineLength (int i) const { return spring.chirps.lineLength (i); }
    [[nodiscard]] int inputRingLength() const { return spring.input.ringLength(); }
    [[nodiscard]] int preDelaySamples() const { return spring.input.preDelaySamples(); }
    [[nodiscard]] std::size_t dispersionStates() const { return spring.dispersion.stateCount(); }
    [[nodiscard]] double toneMaximum() const { return spring.tone.maxCutoff(); }
    [[nodiscard]] float toneG() const { return spring.tone.cutoffG(); }
    [[nodiscard]] double readDelay (int t) const { return spring.readDelay[t]; }
    [[nodiscard]] float coefficient (int t) const { return spring.coefficient[t]; }
    [[nodiscard]] float targetCoefficient (int t) const { return spring.targetCoefficient[t]; }
    [[nodiscard]] float loopGain (int t) const { return spring.loopGain[t]; }
    [[nodiscard]] double laneLength (int t) const { return spring.laneLength[t]; }
    // Returned by reference, so a held result follows later changes in the engine and dies with
    // it.
    [[nodiscard]] const LaneFades& laneFades() const { return spring.laneFades; }
    [[nodiscard]] bool dispersionRamp() const { return spring.dispersionRamp; }
    [[nodiscard]] const LockFade& lockFade() const { return spring.lock; }
    [[nodiscard]] const Strike& strike() const { return spring.strike; }
    [[nodiscard]] const DwellStage& dwell() const { return spring.dwell; }
    [[nodiscard]] const ProbeWriter& probeWriter() const { return spring.probeWriter; }
    // Evaluates the engine's own function for the coefficient passed in, which need not be the one
    // in use.
    [[nodiscard]] double chainDelayAtDc (double a) const { return spring.chainDelayAtDc (a); }
    [[nodiscard]] float chirpGain (int i) const { return spring.chirps.feedbackGain (i); }
    [[nodiscard]] double chirpReadDelay (int i) const { return spring.chirps.readDelay (i); }

private:
    const Spring& spring;
};
} // namespace brisquel::space::engines
