#pragma once

#include "space/engines/ChirpLoops.h"
#include "space/engines/DelayLine.h"
#include "space/engines/DispersionChain.h"
#include "space/engines/DwellStage.h"
#include "space/engines/Engine.h"
#include "space/engines/InputStage.h"
#include "space/engines/LaneFades.h"
#include "space/engines/LockFade.h"
#include "space/engines/ProbeWriter.h"
#include "space/engines/Strike.h"
#include "space/engines/Svf.h"
#include "space/engines/ToneStage.h"

namespace brisquel::space::engines
{
/** The spring-tank reverb: a stereo input summed to mono feeds up to four dispersive spring
    lanes and two short chirp loops; the result is a stereo wet signal (the caller mixes dry
    and wet). It also plays a synthesised strike of the tank and can cage the springs.

    Use: optionally setProbeEnabled (true), then prepare (rate); per block setParameters, then
    startStrike if a kick fires, then process in chunks. prepare is the only call that
    allocates; everything else is for the audio thread and allocates, locks and throws nothing. */
class Spring final : public Engine
{
public:
    /** What the host changes per block. */
    struct Settings
    {
        double preDelayMs = 10.0;  ///< Pre-delay in milliseconds, 0..100.
        double lowCutHz = 250.0;   ///< Low-cut corner in hertz.
        double toneHz = 10000.0;   ///< Output low-pass corner in hertz; 20000 or more switches it off.
        int lowCutSlope = 12;      ///< Low-cut slope in dB per octave: 6, 12 or 24 (anything else counts as 12).
    };

    /** The tank itself. */
    struct TankSettings
    {
        double tension = 0.5;      ///< Spring tension 0..1 (how strongly the springs disperse).
        double dwell = 0.0;        ///< Input drive 0..1.
        int springs = 4;           ///< Number of springs, 2..4.
        bool lock = false;         ///< Cages the springs: the tank fades out and falls silent.
    };

    /** The probe ring: decimated snapshots of every lane's two travelling waves, read without a
        lock by a viewer on another thread (ProbeWriter::Ring says how the engine publishes
        them and how a reader copies them). */
    using Probe = ProbeWriter::Ring;

    /** Constructs an unprepared engine (48000 Hz values, no storage). */
    Spring();
    /** Frees the storage and the probe. */
    ~Spring() override;
    Spring (const Spring&) = delete;
    Spring& operator= (const Spring&) = delete;

    /** Chooses whether the next prepare allocates a probe ring; call before prepare. */
    void setProbeEnabled (bool enabled) noexcept;

    /** Caps the vector path the next prepare chooses: under AVX2 (the default) it takes
        widestVectorPath, under SSE2 always SSE2. Tests and benchmarks compare the two paths on
        one machine this way; both give the same output bit for bit. */
    void setVectorPathLimit (VectorPath widest) noexcept;

    /** The vector path chosen at the last prepare. */
    [[nodiscard]] VectorPath vectorPath() const noexcept;

    /** Sizes every buffer for a sample rate, designs the fixed filters and resets the engine
        to its defaults; the first setParameters afterwards jumps to its values without ramps.
        A rate that is not finite or not above 0 counts as 48000; others are held to 8 kHz..768 kHz. */
    void prepare (double sampleRate);

    /** Takes the block's settings; changes glide inside the following process calls. */
    void setParameters (const Settings& settings, double decaySeconds, const TankSettings& tank) noexcept;

    /** Clears the tank, the strike and the ramps, keeping settings, lane set and lock. */
    void reset() noexcept override;

    /** Processes numSamples samples (any count: the engine keeps no block size). */
    void process (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept override;

    /** Starts (or restarts) the strike with a gain 0..1; ignored when not finite or when
        canStrike is false. */
    void startStrike (double gain) noexcept;

    /** True when a strike signal exists (the engine is prepared) and the tank is not fully locked. */
    [[nodiscard]] bool canStrike() const noexcept;

    /** The probe ring, or null when the probe is disabled or the engine not prepared. The
        pointer stays valid for the engine's lifetime once it exists. */
    [[nodiscard]] Probe* probe() const noexcept;

    /** The sample rate the engine runs at (48000 until prepared). */
    [[nodiscard]] double sampleRate() const noexcept;

private:
    friend struct SpringInspector;

    static constexpr int laneCount = 4;
    static constexpr int sweepInterval = 64;
    static_assert (LaneFades::laneCount == laneCount && ProbeWriter::laneCount == laneCount
                   && DispersionChain::laneCount == laneCount);

    template <bool probed>
    void processRun (const float* inL, const float* inR, float* outL, float* outR, int count) noexcept;
    template <bool probed>
    void processTank (int j) noexcept;
    void driveSample (float inL, float inR, int j, bool feedChirps) noexcept;
    void sweep() noexcept;
    void probeStep() noexcept;
    void stepDispersion() noexcept;
    void designLanes() noexcept;
    void snapDispersion() noexcept;
    void clearLanes (unsigned lanes) noexcept;
    void clearLaneLoop (int lane) noexcept;
    void clearLaneStates() noexcept;
    void clearOutputStages() noexcept;
    void clearTank (bool withOutputStages) noexcept;
    [[nodiscard]] double chainDelay (double a, double hz) const noexcept;
    [[nodiscard]] double chainDelayAtDc (double a) const noexcept;

    // Configuration and the main input stage.
    bool probeEnabled = false;
    VectorPath vectorPathLimit = VectorPath::avx2;
    VectorPath path = VectorPath::sse2;
    InputStage input;
    double rate = 48000.0;
    int stretch = 5;
    int stretchLong = 6;
    int longStages = 0;
    bool prepared = false;

    // The last settings taken (non-finite values keep these).
    double lastPreDelayMs = 10.0;
    double lastLowCutHz = 250.0;
    double lastToneHz = 10000.0;
    double lastDecay = 2.6;
    double lastTension = 0.5;
    double lastDwell = 0.0;
    double decaySeconds = 2.6;

    // Lanes: line pairs, dispersion and the in-loop filters.
    DelayLine lineA[laneCount], lineB[laneCount];
    DispersionChain dispersion;
    float coefficient[laneCount] {};
    float companion[laneCount] { 1.0f, 1.0f, 1.0f, 1.0f };
    float targetCoefficient[laneCount] {};
    float jumpGain[laneCount] { 1.0f, 1.0f, 1.0f, 1.0f };
    double laneLength[laneCount] {};
    double readDelay[laneCount] {};
    // Per-lane filter data is 16-byte aligned: the four lanes run as one vector.
    alignas (16) float loopGain[laneCount] {};
    alignas (16) float shelfB0[laneCount] {};
    alignas (16) float shelfB1[laneCount] {};
    alignas (16) float shelfA1[laneCount] {};
    alignas (16) float shelfState[laneCount] {};
    alignas (16) float lowPassState1[laneCount] {};
    alignas (16) float lowPassState2[laneCount] {};
    float lowPassB0 = 0.0f, lowPassB1 = 0.0f, lowPassB2 = 0.0f, lowPassA1 = 0.0f, lowPassA2 = 0.0f;
    double lowPassPowerDb = 0.0;
    float rampCoefficient = 0.0f;
    bool dispersionRamp = false;

    // Fixed filters, drive, tone and chirp loops.
    Svf dcBlock, lowA, lowB, chirpFeed;
    DwellStage dwell;
    ToneStage tone;
    ChirpLoops chirps;
    float laneOutputGain = 1.0f;
    float chirpOutputGain = 1.0f;

    // The pieces that run beside the signal road: which lanes sound, the cage, the kick and
    // the viewer's snapshots.
    LaneFades laneFades;
    LockFade lock;
    Strike strike;
    ProbeWriter probeWriter;

    bool snapNext = false;
    int sweepCounter = 0;

    // What the tank pass of a run leaves for its chirp and output passes, per sample.
    struct RunScratch
    {
        float sumL[sweepInterval], sumR[sweepInterval];  // the lanes' output sums
        float readA[sweepInterval][laneCount], readB[sweepInterval][laneCount];  // lane reads, when taken ahead
        bool readsTaken = false;
        float drive[sweepInterval];                      // the tank's feed
        float chirpDrive[sweepInterval];                 // the chirp loops' feed
        float lockGain[sweepInterval];
        bool fading[sweepInterval];
        float chirp0[sweepInterval], chirp1[sweepInterval];
        int open = 0;        // leading samples in which the tank sounds; the rest are fully locked
        int clearedAt = -1;  // the sample at which the lock completed and cleared the tank
    } run;
};
} // namespace brisquel::space::engines
