#pragma once

namespace brisquel::space::engines
{
/** Which of the four spring lanes sound, and how they fade in and out: each lane's level
    glides to 0 or 1 over 150 ms (its feed weighted by the smoothstep of the level), its
    left and right output weights cross-fade over as long to those of the new lane set, and
    lane 1's share of the feedback rotation grows with its feed.

    A lane that has faded out must be cleared by the owner (its lines and filter states),
    which reset and step report as a bit mask: bit t for lane t.

    Use: prepare (rate); setSpringCount when the count changes; reset to jump to the targets;
    step once a sample while isFading. Nothing here allocates. */
class LaneFades
{
public:
    static constexpr int laneCount = 4;  ///< Lanes of the tank.

    /** Takes the rate (the fades' step per sample); the lane set and the levels stay. */
    void prepare (double sampleRate) noexcept;

    /** Selects the lanes of 2, 3 or 4 springs (held to that range): their target levels and output weights; a lane
        that is to sound becomes active at once, and the fades start where anything differs. */
    void setSpringCount (int springs) noexcept;

    /** Ends every fade at its target, with the full feedback rotation; returns the lanes that
        are off (now inactive), for the owner to clear. */
    [[nodiscard]] unsigned reset() noexcept;

    /** One sample of the fades (call only while isFading); returns the lanes that have just
        faded out (now inactive), for the owner to clear. */
    [[nodiscard]] unsigned step() noexcept;

    /** The lane count of the current set. */
    [[nodiscard]] int springCount() const noexcept { return springs; }
    /** True while a level or an output cross-fade moves. */
    [[nodiscard]] bool isFading() const noexcept { return fading; }
    /** True while lane t sounds or fades (its states are live). */
    [[nodiscard]] bool isActive (int lane) const noexcept { return active[lane]; }
    /** The number of active lanes. */
    [[nodiscard]] int activeCount() const noexcept { return activeLaneCount; }
    /** The n-th active lane, in ascending order. */
    [[nodiscard]] int activeLane (int n) const noexcept { return activeLanes[n]; }
    /** Lane t's level 0..1. */
    [[nodiscard]] float level (int lane) const noexcept { return levels[lane]; }
    /** Lane t's feed weight, the smoothstep of its level. */
    [[nodiscard]] float inputWeight (int lane) const noexcept { return inputWeights[lane]; }
    /** Lane t's weight in the left output. */
    [[nodiscard]] float weightLeft (int lane) const noexcept { return weightL[lane]; }
    /** Lane t's weight in the right output. */
    [[nodiscard]] float weightRight (int lane) const noexcept { return weightR[lane]; }
    /** Cosine of lane 1's feedback rotation while lane 1 fades. */
    [[nodiscard]] float rotationCos() const noexcept { return rotationC; }
    /** Sine of lane 1's feedback rotation while lane 1 fades. */
    [[nodiscard]] float rotationSin() const noexcept { return rotationS; }

private:
    void rebuildActiveList() noexcept;

    int springs = 4;
    float levels[laneCount] {}, targetLevels[laneCount] {}, inputWeights[laneCount] {};
    float weightL[laneCount] {}, weightR[laneCount] {};
    float oldL[laneCount] {}, oldR[laneCount] {}, newL[laneCount] {}, newR[laneCount] {};
    float crossfade[laneCount] { 1.0f, 1.0f, 1.0f, 1.0f };
    float stepSize = 0.0f;
    bool active[laneCount] {};
    bool fading = false;
    float rotationC = 1.0f, rotationS = 0.0f;
    int activeLanes[laneCount] {};
    int activeLaneCount = 0;
};
} // namespace brisquel::space::engines
