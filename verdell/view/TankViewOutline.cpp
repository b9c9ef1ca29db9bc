// The hover outline: a circle round the hovered control's axis, as wide as the part.

#include "verdell/view/TankView.h"

#include "verdell/view/Room.h"

namespace verdell::view
{
// Turns the hovered control into a ring on screen. controlOutline places the ring in the scene
// from the part's pivot, its slide and the shake after a strike, with the radius measured by
// bindControls; paintHoverOutline projects the points and strokes them. poseValueFor supplies the
// slide from the current pose, or 0 without data or with an index out of range.
float TankView::poseValueFor (int rigControl) const
{
    const auto data = room->data();
    if (data == nullptr)
        return 0.0f;
    const auto& controls = data->rigs[(size_t) model].controls;
    if (rigControl < 0 || rigControl >= (int) controls.size())
        return 0.0f;
    const auto& control = controls[(size_t) rigControl];
    return view::poseValueFor (stripModelSuffix (control.name), pose, control.shown);
}

std::vector<lumivex::Vec3> TankView::controlOutline (int id) const
{
    const auto data = room->data();
    if (data == nullptr || id < 0 || id >= controlCount)
        return {};
    const auto& rig = data->rigs[(size_t) model];
    const auto name = controlRow (id).nodes[0];
    for (size_t i = 0; i < rig.controls.size(); ++i)
    {
        const auto& control = rig.controls[i];
        if (stripModelSuffix (control.name) != name)
            continue;
        // A part turning about its own axis keeps its pivot there; a sliding one carries it
        // along (millimetres). The live picture also shakes the tank after a strike.
        const bool live = isGlLive() && gl.ready();
        // The still shows the parts at their modelled values, so the pose counts only in the live
        // picture.
        const float value = live ? poseValueFor ((int) i) : control.shown;
        auto centre = control.pivot;
        if (! control.rotate)
        {
            // Millimetres become metres: a value of 12 along the axis (0, 1, 0) raises the centre
            // by 0.012.
            centre.x += control.axis.x * value * 0.001f;
            centre.y += control.axis.y * value * 0.001f;
            centre.z += control.axis.z * value * 0.001f;
        }
        if (live)
        {
            // Added before the tank's transform, so the shake runs along the tank's own x and z
            // axes.
            const auto [a, b] = KickPlunger::shakeOffsets (pose[PoseState::strikeAge], pose[PoseState::strikeStrength]);
            centre.x += a;
            centre.z += b;
        }
        return outlineCircle (transformPoint (rig.tank, centre), transformVector (rig.tank, control.axis),
                              pickRadius[(size_t) id]);
    }
    return {};
}

void TankView::paintHoverOutline (juce::Graphics& g)
{
    if (hovered < 0)
        return;
    const auto points = controlOutline (hovered);
    if (points.empty())
        return;
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The same camera as in pickAt, so the ring surrounds the part the pointer hits.
    const auto frame = CameraFrame::of (pickCamera(), w, h);
    juce::Path path;
    bool started = false;
    for (const auto& p : points)
    {
        float x = 0.0f, y = 0.0f;
        // A point that cannot be projected is left out, and its neighbours are joined by a
        // straight line.
        if (! projectPoint (frame, p, w, h, x, y))
            continue;
        if (! started)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
        started = true;
    }
    if (! started)
        return;
    path.closeSubPath();
    g.setColour (juce::Colour (0xff9ad8ff));
    g.strokePath (path, juce::PathStrokeType (1.5f));
}
} // namespace verdell::view
