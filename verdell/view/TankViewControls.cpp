// The 3D controls: their poses from the parameters, the kick plunger and the gestures the
// view holds.

#include "verdell/view/TankView.h"

#include "appkit/support/ThreadRules.h"

#include <algorithm>

namespace verdell::view
{
// The wait is the longer of the kick's own hold time and 0.2 s on tickClock: a hold of 0.05 s is
// let go after 0.2 s, one of 0.5 s after 0.5 s.
void TankView::releaseHeldKick()
{
    // A kick that nobody lets go of is released once the audio side has surely seen it.
    if (kick.isHeld() && tickClock - kick.pressTime() >= std::max (kick.holdSeconds(), 0.2))
        kick.release();
}

void TankView::cancelInteraction()
{
    endGesture();
    plunger.releaseKick (pose);
    pressed = pressedRigIndex = -1;
    updateReadout (-1, {});
    if (hovered >= 0)
    {
        // Cleared before publishing, because publishFrame() builds the outline from hovered.
        hovered = -1;
        publishFrame();
    }
}

void TankView::beginGesture (juce::RangedAudioParameter* parameter)
{
    // One gesture at a time, so that every begin has its end.
    endGesture();
    // A null parameter still closes the gesture that was open, but opens none and reports no
    // begin.
    if (parameter == nullptr)
        return;
    if (onGesture)
        onGesture (true, parameter->getName (64));
    parameter->beginChangeGesture();
    openParam = parameter;
}

juce::RangedAudioParameter* TankView::controlParameter (int id) const
{
    // An id out of range, such as -1, falls to the last slot, so the index stays within bounds.
    // The result can be null and callers check it.
    return controlParams[(size_t) (id >= 0 && id < controlCount ? id : controlCount - 1)];
}

void TankView::setControlValue (int id, float value)
{
    if (auto* parameter = controlParameter (id))
        parameter->setValueNotifyingHost (std::clamp (value, 0.0f, 1.0f));
}

float TankView::controlValue (int id) const
{
    const auto* parameter = controlParameter (id);
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

ControlState TankView::readControls() const
{
    std::array<float, controlCount> values {};
    for (int id = 0; id < controlCount; ++id)
        values[(size_t) id] = controlValue (id);
    return ControlState::from (values, knobSigns);
}

void TankView::armKick()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    plunger.arm();
}

void TankView::pullKick (float amount)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    plunger.pull (amount);
}

void TankView::releaseKickPull (float amount, bool click)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    plunger.releasePull (tickClock, amount, click, pose);
}

void TankView::strikeKick (float strength)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    plunger.strike (tickClock, strength, pose);
}

void TankView::releaseKick()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    plunger.releaseKick (pose);
}

void TankView::endGesture()
{
    if (openParam == nullptr)
        return;
    // openParam is cleared before the callback, so a callback that ends the gesture again finds
    // nothing open.
    openParam->endChangeGesture();
    openParam = nullptr;
    if (onGesture)
        onGesture (false, {});
}

void TankView::stepControls (float dt)
{
    bindControls();
    const auto targets = PoseState::targets (readControls());
    // Starts true so that the tick which snaps the pose counts as movement and stepFrameState()
    // publishes it.
    bool moving = true;
    if (! poseInitialised)
        initialisePose (targets);
    else
        moving = pose.approach (targets, dt);
    // The |= runs the plunger's step even when the pose is already moving.
    moving |= plunger.stepPull (tickClock, dt, pose);
    cameraMoved = stepCamera (dt);
    moving |= plunger.stepStrike (dt, pose);
    poseMoving = moving;
}

void TankView::initialisePose (const PoseState& targets)
{
    // The plunger and the strike keep their own state from before the first tick.
    const auto kept = pose;
    // snapTo() comes before the three values are put back, or it would overwrite them. A newly
    // attached room clears poseInitialised, so this can also run in the middle of a strike.
    pose.snapTo (targets);
    pose[PoseState::plungerPull] = kept[PoseState::plungerPull];
    pose[PoseState::strikeAge] = kept[PoseState::strikeAge];
    pose[PoseState::strikeStrength] = kept[PoseState::strikeStrength];
    poseInitialised = true;
}

void TankView::handOverAtDestruction()
{
    endGesture();
    // A held kick goes to the callback if there is one, otherwise it is released here.
    if (kick.isHeld() && onKickHandOver)
        onKickHandOver (tickClock);
    else
        kick.release();
    // Compared in the parameter's own range, but written as a normalised 0. A kick still held
    // after the hand-over keeps its value.
    if (! kick.isHeld() && kickParameter != nullptr && kickParameter->convertFrom0to1 (kickParameter->getValue()) > 1.0e-4f)
        kickParameter->setValueNotifyingHost (0.0f);
}

} // namespace verdell::view
