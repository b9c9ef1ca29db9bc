// The kick and the gestures the view holds. The 3D controls, poses and the mouse on them
// come with the controls' own code; until then the mouse does nothing here.

#include "verdell/view/TankView.h"

#include <algorithm>

namespace verdell::view
{
void TankView::releaseHeldKick()
{
    // A kick that nobody lets go of is released once the audio side has surely seen it.
    if (kick.isHeld() && tickClock - kick.pressTime() >= std::max (kick.holdSeconds(), 0.2))
        kick.release();
}

void TankView::cancelInteraction()
{
    endGesture();
}

void TankView::endGesture()
{
    if (gestureName.isEmpty())
        return;
    if (auto* parameter = params.getParameter (gestureName))
        parameter->endChangeGesture();
    gestureName = {};
    if (onGesture)
        onGesture (false, {});
}

void TankView::stepControls (float) {}

void TankView::handOverAtDestruction()
{
    endGesture();
    if (kick.isHeld() && onKickHandOver)
        onKickHandOver (tickClock);
    else
        kick.release();
    if (! kick.isHeld() && kickParameter != nullptr && kickParameter->convertFrom0to1 (kickParameter->getValue()) > 1.0e-4f)
        kickParameter->setValueNotifyingHost (0.0f);
}

void TankView::mouseMove (const juce::MouseEvent&) {}
void TankView::mouseExit (const juce::MouseEvent&) {}
void TankView::mouseDown (const juce::MouseEvent&) {}
void TankView::mouseDrag (const juce::MouseEvent&) {}
void TankView::mouseUp (const juce::MouseEvent&) {}
void TankView::mouseDoubleClick (const juce::MouseEvent&) {}
void TankView::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
} // namespace verdell::view
