#pragma once

namespace brisquel::space::engines
{
/** Base of the reverb engines: what a host of an engine may call on the audio thread
    without knowing which engine it holds. */
class Engine
{
public:
    /** Frees the engine's storage. */
    virtual ~Engine() = default;

    /** Returns the engine to silence, keeping its settings and its preparation. */
    virtual void reset() noexcept = 0;

    /** Reads numSamples samples from each input and writes as many wet samples to each output. */
    virtual void process (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept = 0;

protected:
    Engine() = default;
    Engine (const Engine&) = default;
    Engine& operator= (const Engine&) = default;
};
} // namespace brisquel::space::engines
