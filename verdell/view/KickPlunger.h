#pragma once

#include "verdell/VerdellProcessor.h"
#include "verdell/view/ControlPose.h"

#include <cstdint>
#include <utility>

namespace verdell::view
{
/** The tank's kick plunger: pulled by the Kick pad or the mouse, snapping home into a strike,
    bumping when the host strikes, and counting every strike once for the tank's shake.
    Message thread only. It writes the plunger pull and the strike fields of a pose. */
class KickPlunger
{
public:
    /** Drives `kick` and reads `activity`; both outlive it. */
    KickPlunger (VerdellProcessor::KickControl& kick, VerdellProcessor::Activity& activity);

    /** A press on the Kick pad: the gesture opens, nothing strikes yet. */
    void arm();
    /** The pad held at `amount` (0..1) of the plunger's travel. */
    void pull (float amount);
    /** The pad let go at `amount`; a click strikes at once at full strength. */
    void releasePull (double time, float amount, bool click, PoseState& pose);
    /** A plunger drag with the mouse starts (`fine` while shift is held): armed, pulled by 0. */
    void startDrag (bool fine);
    /** The mouse drag is `dy` pixels down from the press, `fine` while shift is held. */
    void dragTo (float dy, bool fine);
    /** The mouse lets go of a dragged plunger. */
    void endDrag (const PoseState& pose);
    /** A click on the plunger: a short pull and snap, unless one runs. */
    void click();
    /** Lets the plunger return from `pose`'s pull and strike at `strength` once home. */
    void releasePlunger (float strength, const PoseState& pose);
    /** Lets a pulled plunger return without a strike. */
    void releaseKick (const PoseState& pose);
    /** Strikes now at `strength` (`time` on the tick clock), bumping the plunger. */
    void strike (double time, float strength, PoseState& pose);

    /** The pull, release and click animations before the camera step; whether it moves. */
    bool stepPull (double time, float dt, PoseState& pose);
    /** The activity poll, the bump and the strike age after the camera step; whether it moves. */
    bool stepStrike (float dt, PoseState& pose);

    /** The Kick pad's ring, 0..1. */
    [[nodiscard]] float level (const PoseState& pose) const noexcept;
    /** Whether the plunger is held out. */
    [[nodiscard]] bool isPulled() const noexcept { return pulled >= 0.0f; }
    /** The pull, 0..1, or −1 when not held. */
    [[nodiscard]] float pullAmount() const noexcept { return pulled; }
    /** Strikes counted for the shake. */
    [[nodiscard]] int strikes() const noexcept { return strikeCount; }
    /** The plunger's travel, millimetres. */
    float travel = 20.0f;

    /** The tank's offsets in its own x and z for a strike `age` seconds old of `strength`. */
    [[nodiscard]] static std::pair<float, float> shakeOffsets (float age, float strength) noexcept;

private:
    void strikeFromView (double time, float strength, PoseState& pose);
    void poll (PoseState& pose);
    [[nodiscard]] bool animating() const noexcept { return clickTime >= 0.0f || pulled >= 0.0f || releaseTime >= 0.0f; }

    VerdellProcessor::KickControl& kick;
    VerdellProcessor::Activity& activity;

    float clickTime = -1.0f, bumpTime = -1.0f, pulled = -1.0f;
    float pullAnchor = 0.0f, maxPull = 0.0f, dragAnchorY = 0.0f;
    bool fine = false;
    float releaseTime = -1.0f, releaseFrom = 0.0f, releaseStrength = 0.0f;
    std::uint16_t strikesSeen = 0, interfaceStrikesSeen = 0;
    std::uint32_t droppedSeen = 0;
    int ownPending = 0, strikeCount = 0;
};
} // namespace verdell::view
