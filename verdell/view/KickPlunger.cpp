// The plunger's animation and the strike bookkeeping between the view and the audio side.

#include "verdell/view/KickPlunger.h"

#include "appkit/support/ThreadRules.h"

#include <algorithm>
#include <cmath>

namespace verdell::view
{
namespace
{
constexpr float pi = 3.14159265358979f;
// A click strikes when its whole animation has run, 0.185 s after it starts.
constexpr float clickPullSeconds = 0.15f, clickSnapSeconds = 0.035f;
constexpr float releaseSeconds = 0.035f;
constexpr float bumpSeconds = 0.16f;
constexpr float shakeSeconds = 2.5f;
// As a share of the full pull, this separates a deliberate pull from a tap.
constexpr float strikeThreshold = 0.2f;
using F = PoseState::Field;
} // namespace

KickPlunger::KickPlunger (VerdellProcessor::KickControl& kickControl, VerdellProcessor::Activity& strikeActivity)
    : kick (kickControl), activity (strikeActivity)
{
    // Strikes before the view opened are not the view's to shake for.
    const auto word = activity.read();
    strikesSeen = word.strikes;
    interfaceStrikesSeen = word.interfaceStrikes;
    droppedSeen = activity.droppedInterfaceStrikes.load();
}

// Puts the plunger in the player's hand: a pulled of 0 or more means held, a negative one means
// not held, and pull, dragTo and the releases ignore calls in that state. Clearing the three
// timers stops a running bump, snap or click from moving the plunger against the hand.
void KickPlunger::arm()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    kick.arm();
    bumpTime = -1.0f;
    pulled = 0.0f;
    maxPull = 0.0f;
    releaseTime = -1.0f;
    clickTime = -1.0f;
}

void KickPlunger::pull (float amount)
{
    if (pulled < 0.0f)
        return;
    pulled = std::isnan (amount) ? 0.0f : std::clamp (amount, 0.0f, 1.0f);
    maxPull = std::max (maxPull, pulled);
}

// A click strikes at once, but the other paths only start the snap home, and stepPull sends the
// strike when it ends. Released at 0.6 it strikes at 0.6; pulled to 0.6 and pushed back to 0.1 it
// does not strike; never pulled past 0.1 it strikes at 1.
void KickPlunger::releasePull (double time, float amount, bool isClick, PoseState& pose)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    if (isClick)
    {
        strike (time, 1.0f, pose);
        return;
    }
    if (pulled < 0.0f)
        return;
    const float b = std::isnan (amount) ? 0.0f : std::clamp (amount, 0.0f, 1.0f);
    if (b >= strikeThreshold)
        releasePlunger (b, pose);
    else if (maxPull >= strikeThreshold)
        releaseKick (pose);   // pushed back in: the player changed their mind
    else
        releasePlunger (1.0f, pose); // barely pulled: a tap, struck in full
}

void KickPlunger::startDrag (bool shift)
{
    arm();
    pullAnchor = 0.0f;
    dragAnchorY = 0.0f;
    fine = shift;
}

void KickPlunger::dragTo (float dy, bool shift)
{
    if (shift != fine)
    {
        // Re-anchor where the plunger is, so that the fine drag carries on without a jump.
        pullAnchor = std::max (pulled, 0.0f);
        dragAnchorY = dy;
        fine = shift;
    }
    if (pulled < 0.0f)
        return;
    // Dragging down pulls: 85 pixels from the anchor add 0.5, or 0.05 when fine.
    pulled = std::clamp (pullAnchor + (dy - dragAnchorY) / 170.0f * (fine ? 0.1f : 1.0f), 0.0f, 1.0f);
    maxPull = std::max (maxPull, pulled);
}

// Applies the same three outcomes as releasePull, but to the pull that dragTo has tracked.
void KickPlunger::endDrag (const PoseState& pose)
{
    if (pulled < 0.0f)
        return;
    const float b = std::min (pulled, 1.0f);
    if (b < strikeThreshold && maxPull >= strikeThreshold)
        releaseKick (pose);
    else
        releasePlunger (b < strikeThreshold ? 1.0f : b, pose);
}

void KickPlunger::click()
{
    // A click during a running click is ignored, so the animation does not restart and gives one
    // strike.
    if (clickTime < 0.0f)
        clickTime = 0.0f;
}

void KickPlunger::releasePlunger (float strength, const PoseState& pose)
{
    pulled = -1.0f;
    // Starts the snap from the drawn position, which can lag behind pulled until the next
    // stepPull.
    releaseFrom = pose[F::plungerPull];
    releaseTime = 0.0f;
    releaseStrength = strength;
}

void KickPlunger::releaseKick (const PoseState& pose)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    if (pulled < 0.0f)
        return;
    releaseFrom = pose[F::plungerPull];
    releaseTime = 0.0f;
    // A strength of 0 tells stepPull to bring the plunger home without a strike. The kick is
    // released here instead.
    releaseStrength = 0.0f;
    pulled = -1.0f;
    kick.release();
}

void KickPlunger::strike (double time, float strength, PoseState& pose)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    pulled = -1.0f;
    if (! kick.strike (time, strength))
        return;
    const int before = strikeCount;
    // Settles the reports that have already arrived, which may clear an earlier pending strike. If
    // one is still pending, the new strike is not counted here but left for poll: a later report
    // of two interface strikes then cancels one and leaves one fresh.
    poll (pose);
    if (ownPending <= 0)
    {
        ++strikeCount;
        pose[F::strikeStrength] = strength;
        pose[F::strikeAge] = 0.0f;
        ownPending = 1;
    }
    // The bump is for strikes without a plunger movement of their own; during a click or a snap
    // home it would fight over the same pose value.
    if (strikeCount != before && clickTime < 0.0f && releaseTime < 0.0f)
        bumpTime = 0.0f;
}

void KickPlunger::strikeFromView (double time, float strength, PoseState& pose)
{
    // The plunger's own snap home is the animation: no bump.
    if (! kick.strike (time, strength))
        return;
    poll (pose);
    if (ownPending > 0)
        return;
    ++strikeCount;
    pose[F::strikeStrength] = strength;
    pose[F::strikeAge] = 0.0f;
    ownPending = 1;
}

void KickPlunger::poll (PoseState& pose)
{
    const auto word = activity.read();
    const auto dropped = activity.droppedInterfaceStrikes.load();
    // The view counts its own strike when it asks for it; the audio side's count of it
    // (an interface strike) must not count again, nor must a request it dropped stay pending.
    const int n = (std::uint16_t) (word.interfaceStrikes - interfaceStrikesSeen);
    const int m = std::min (ownPending, n);
    ownPending = std::max (0, ownPending - m - (int) (dropped - droppedSeen));
    // With one own strike pending, three new strikes of which one came from the interface give n =
    // 1, m = 1 and fresh = 2.
    const int fresh = (int) (std::uint16_t) (word.strikes - strikesSeen) - m;
    strikesSeen = word.strikes;
    interfaceStrikesSeen = word.interfaceStrikes;
    droppedSeen = dropped;
    if (fresh > 0)
    {
        pose[F::strikeAge] = 0.0f;
        strikeCount += fresh;
        pose[F::strikeStrength] = std::isnan (word.strength) ? 0.0f : std::clamp (word.strength, 0.0f, 1.0f);
        if (! animating())
            bumpTime = 0.0f;
    }
}

// Advances click, hold and release in that order, all writing the same plunger position. The
// strike is sent on the step where the plunger gets home, so sound and picture meet there.
bool KickPlunger::stepPull (double time, float dt, PoseState& pose)
{
    bool moving = false;
    float& p = pose[F::plungerPull];
    if (clickTime >= 0.0f)
    {
        clickTime += dt;
        const float t = clickTime;
        // Rises on a quarter sine and falls in a straight line: about 0.71 of the travel at 0.075
        // s, all of it at 0.15 s and half at 0.1675 s.
        if (t < clickPullSeconds)
            p = std::sin (t * (pi / 2.0f) / clickPullSeconds) * travel;
        else if (t < clickPullSeconds + clickSnapSeconds)
            p = (1.0f - (t - clickPullSeconds) / clickSnapSeconds) * travel;
        else
        {
            p = 0.0f;
            clickTime = -1.0f;
            strikeFromView (time, 1.0f, pose);
        }
        moving = true;
    }
    if (pulled >= 0.0f)
    {
        const float next = pulled * travel;
        // A plunger held still does not count as moving.
        moving |= next != p;
        p = next;
    }
    if (releaseTime >= 0.0f)
    {
        releaseTime += dt;
        // A dt longer than the snap falls through to the other branch and lands on 0, so the
        // position cannot overshoot.
        if (releaseTime < releaseSeconds)
            p = (1.0f - releaseTime / releaseSeconds) * releaseFrom;
        else
        {
            p = 0.0f;
            releaseTime = -1.0f;
            if (releaseStrength > 0.0f)
                strikeFromView (time, releaseStrength, pose);
        }
        moving = true;
    }
    return moving;
}

bool KickPlunger::stepStrike (float dt, PoseState& pose)
{
    bool moving = false;
    // Polling comes first, so a strike reported since the last step starts its bump and shake in
    // this one.
    poll (pose);
    float& p = pose[F::plungerPull];
    if (bumpTime >= 0.0f)
    {
        bumpTime += dt;
        // Half a sine out and back, peaking after 0.08 s at half the travel for a strength of 1.
        if (bumpTime < bumpSeconds)
            p = std::sin (bumpTime * pi / bumpSeconds) * travel * 0.5f * pose[F::strikeStrength];
        else
        {
            p = 0.0f;
            bumpTime = -1.0f;
        }
        moving = true;
    }
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp does
    // not allow.
    p = std::clamp (p, 0.0f, std::max (travel, 0.0f));
    float& age = pose[F::strikeAge];
    if (age >= 0.0f)
    {
        age += dt;
        // An age of -1 means no strike is running; shakeOffsets uses the same time limit.
        if (age > shakeSeconds)
            age = -1.0f;
        moving = true;
    }
    return moving;
}

float KickPlunger::level (const PoseState& pose) const noexcept
{
    if (pulled >= 0.0f)
        return pulled;
    // During the snap home the meter shows the strength about to be struck, or 0 after
    // releaseKick.
    if (releaseTime >= 0.0f)
        return releaseStrength;
    const float age = pose[F::strikeAge];
    const float fresh = age >= 0.0f && age < 0.3f ? pose[F::strikeStrength] : 0.0f;
    // A new strike holds its strength for 0.3 s even though the plunger is home. The travel test
    // avoids a division by zero.
    return std::max (fresh, travel > 0.0f ? pose[F::plungerPull] / travel : 0.0f);
}

std::pair<float, float> KickPlunger::shakeOffsets (float age, float strength) noexcept
{
    // Written as a negated range so that a NaN age also gives no offset.
    if (! (age >= 0.0f && age <= shakeSeconds))
        return { 0.0f, 0.0f };
    // Both sines start at 0, so the shake begins without a jump; they swing at 4.5 and 9 cycles a
    // second. At the 2.5 s limit this decay is down to about 0.0008.
    const float a = std::exp (-age / 0.35f) * strength * 0.0025f * std::sin (age * 9.0f * pi);
    const float b = std::exp (-age / 0.3f) * strength * 0.0008f * std::sin (age * 18.0f * pi);
    return { a, b };
}
} // namespace verdell::view
