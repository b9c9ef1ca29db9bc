// The mouse on the 3D controls: binding the rig's parts to the controls, picking, and drags, clicks, double clicks and wheel steps.

#include "verdell/view/TankView.h"

#include "appkit/support/ThreadRules.h"
#include "verdell/view/Room.h"

#include <algorithm>
#include <cmath>

namespace verdell::view
{
namespace
{
using lumivex::Vec3;

// Links the mouse to the parts of the 3D model. bindControls maps rig parts to control ids and
// measures what picking and dragging need; it does this again only when the data, model or look
// changes. The handlers find the part under the pointer with pickAt, and a press lasts from
// mouseDown to mouseUp in pressed, dragging and openParam. Parameter values change inside a
// gesture, while the kick control drives the plunger object instead.
Vec3 sub (Vec3 a, Vec3 b) noexcept { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
float dot (Vec3 a, Vec3 b) noexcept { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 unit (Vec3 a) noexcept
{
    const float l = std::sqrt (dot (a, a));
    // A zero vector comes back as zero instead of dividing by zero. plungerTravelOf relies on this
    // to detect a missing axis.
    return l > 0.0f ? Vec3 { a.x / l, a.y / l, a.z / l } : Vec3 {};
}

// a × b, column-major: b is applied first.
lumivex::Matrix product (const lumivex::Matrix& a, const lumivex::Matrix& b) noexcept
{
    // Starts at zero because the loop adds into it. Row r of column c sits at c * 4 + r, so row 1
    // of column 3 is m[13].
    lumivex::Matrix m {};
    for (size_t c = 0; c < 4; ++c)
        for (size_t r = 0; r < 4; ++r)
            for (size_t k = 0; k < 4; ++k)
                m[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
    return m;
}

bool drawOfModel (const lumivex::Scene::Draw& draw, int model) noexcept
{
    // Device 0 is shared by the models; otherwise model 0 owns device 1, model 1 owns device 2,
    // and so on.
    return draw.device == 0 || draw.device == model + 1;
}

int rigControlNamed (const lumivex::verdell::Rig& rig, std::string_view name)
{
    for (size_t i = 0; i < rig.controls.size(); ++i)
        if (stripModelSuffix (rig.controls[i].name) == name)
            return (int) i;
    return -1;
}

// How far the plunger can come out: from its own deepest point to the stop in the tank's
// static parts along its axis, in millimetres.
float plungerTravelOf (const lumivex::Scene& scene, const lumivex::verdell::Rig& rig, int model)
{
    const int plunger = rigControlNamed (rig, "ctl_kick_plunger");
    if (plunger < 0)
        return 0.0f;
    const auto& control = rig.controls[(size_t) plunger];
    const Vec3 axis = unit (control.axis);
    if (dot (axis, axis) == 0.0f)
        return 0.0f;
    // Vertices are brought into world space by their draw's matrix, but the pivot and axis are in
    // the tank's space, so the inverse is needed to compare them.
    lumivex::Matrix worldToTank {};
    if (! invert (rig.tank, worldToTank))
        return 0.0f;
    bool ownFound = false, stopFound = false;
    // m becomes the plunger's lowest position along its axis, l the highest position of the static
    // parts close to that axis.
    float m = 0.0f, l = 0.0f;
    for (size_t d = 0; d < scene.draws.size() && d < rig.drawControl.size(); ++d)
    {
        const auto& draw = scene.draws[d];
        const int owner = rig.drawControl[d];
        if (! drawOfModel (draw, model) || (owner != plunger && owner != lumivex::verdell::Rig::tankOnly)
            || draw.mesh < 0 || draw.mesh >= (int) scene.meshes.size())
            continue;
        for (const auto index : scene.meshes[(size_t) draw.mesh])
        {
            if (index < 0 || index >= (int) scene.primitives.size())
                continue;
            const auto& positions = scene.primitives[(size_t) index].positions;
            // Positions are a flat run of x, y, z; an incomplete triple at the end is ignored.
            for (size_t i = 0; i + 2 < positions.size(); i += 3)
            {
                const Vec3 world = transformPoint (draw.matrix, { positions[i], positions[i + 1], positions[i + 2] });
                const Vec3 offset = sub (transformPoint (worldToTank, world), control.pivot);
                const float along = dot (offset, axis);
                // The squared length minus the squared part along the axis is the squared distance
                // from the axis. A static vertex counts as the stop within 9 mm of the axis (0.009
                // squared is 8.1e-5) and 50 mm along it.
                if (owner == plunger)
                {
                    m = ownFound ? std::min (m, along) : along;
                    ownFound = true;
                }
                else if (dot (offset, offset) - along * along < 8.1e-5f && std::abs (along) < 0.05f)
                {
                    l = stopFound ? std::max (l, along) : along;
                    stopFound = true;
                }
            }
        }
    }
    // Metres become millimetres, less 1 mm of clearance: l = 0.012 and m = -0.004 give 16 - 1 =
    // 15. The result stays at or below 20 and the control's own upper limit.
    if (ownFound && stopFound)
        return std::clamp ((l - m) * 1000.0f - 1.0f, 0.0f, std::min (control.hi, 20.0f));
    // Without both measurements the rig's limit decides: hi = 12 gives 12, while hi = 35 with lo =
    // 0 gives 20.
    return control.hi < 20.0f ? control.hi : std::max (control.lo, 20.0f);
}
} // namespace

void TankView::bindControls()
{
    const auto data = room->data();
    if (data == nullptr || (boundData == data.get() && boundModel == model && boundLook == look))
        return;
    boundData = data.get();
    boundModel = model;
    boundLook = look;
    const auto& rig = data->rigs[(size_t) model];
    const auto& scene = data->scene;

    // Runs parallel to rig.controls, so pickAt can turn a part's index straight into a control id.
    rigToControl.assign (rig.controls.size(), -1);
    for (size_t i = 0; i < rig.controls.size(); ++i)
        rigToControl[i] = controlOfNode (stripModelSuffix (rig.controls[i].name));

    for (int id = 0; id < controlCount; ++id)
    {
        const auto name = controlRow (id).nodes[0];
        const int index = rigControlNamed (rig, name);
        if (index < 0)
            continue; // keeps the radius it had
        const auto& control = rig.controls[(size_t) index];
        // Pivot and axis go to world space here, because the vertices below are measured there.
        const Vec3 pivot = transformPoint (rig.tank, control.pivot);
        const Vec3 axis = unit (transformVector (rig.tank, control.axis));
        float largest = 0.0f;
        for (size_t d = 0; d < scene.draws.size() && d < rig.drawControl.size(); ++d)
        {
            const auto& draw = scene.draws[d];
            const int owner = rig.drawControl[d];
            // Owners are compared by name without the suffix, not by index, so rig entries that
            // share a name all count towards one radius.
            if (! drawOfModel (draw, model) || owner < 0 || owner >= (int) rig.controls.size()
                || stripModelSuffix (rig.controls[(size_t) owner].name) != name
                || draw.mesh < 0 || draw.mesh >= (int) scene.meshes.size())
                continue;
            for (const auto p : scene.meshes[(size_t) draw.mesh])
            {
                if (p < 0 || p >= (int) scene.primitives.size())
                    continue;
                const auto& positions = scene.primitives[(size_t) p].positions;
                for (size_t i = 0; i + 2 < positions.size(); i += 3)
                {
                    const Vec3 offset = sub (transformPoint (draw.matrix, { positions[i], positions[i + 1], positions[i + 2] }), pivot);
                    const float along = dot (offset, axis);
                    // Distance from the axis by Pythagoras: an offset 0.05 long with 0.03 along
                    // the axis lies 0.04 away. Rounding can push the difference slightly below
                    // zero, which would make the root NaN, hence the max.
                    largest = std::max (largest, std::sqrt (std::max (0.0f, dot (offset, offset) - along * along)));
                }
            }
        }
        // The extra 3 mm keeps the hover circle just outside the part.
        pickRadius[(size_t) id] = largest + 0.003f;
    }

    plunger.travel = plungerTravelOf (scene, rig, model);

    // A knob seen from behind turns the other way, so that a rising value still turns it
    // clockwise on screen.
    const auto eye = Room::cameraView (data->cameras[(size_t) model][(size_t) look]).eye;
    // knobSigns uses this order, so the list and the code that reads the signs must agree.
    constexpr std::array<int, 5> knobs { dwellControl, toneControl, predelayControl, lowcutControl, mixControl };
    for (size_t k = 0; k < knobs.size(); ++k)
        if (const int index = rigControlNamed (rig, controlRow (knobs[k]).nodes[0]); index >= 0)
        {
            const auto& control = rig.controls[(size_t) index];
            knobSigns[k] = knobSign (eye, transformPoint (rig.tank, control.pivot), transformVector (rig.tank, control.axis));
        }
}

int TankView::pickAt (juce::Point<float> point, int& rigIndex) const
{
    rigIndex = -1;
    const auto data = room->data();
    if (data == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return -1;
    const auto& rig = data->rigs[(size_t) model];
    const auto& scene = data->scene;
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto ray = pickRay (CameraFrame::of (pickCamera(), w, h), point.x, point.y, w, h);
    const int m = model;
    // The live picture draws the parts where the last published frame posed them.
    std::function<lumivex::Matrix (int)> posed;
    // Stays empty when the live picture is not running, so the draws are then picked with no pose
    // applied.
    if (isGlLive() && gl.ready() && ! publishedPoses.empty())
        posed = [&] (int d) {
            const auto& own = scene.draws[(size_t) d].matrix;
            // The draw's own matrix is applied first and the published pose after it. A draw
            // beyond the published list keeps its own matrix.
            return d < (int) publishedPoses.size() ? product (publishedPoses[(size_t) d], own) : own;
        };
    // Draws outside the tank or of another model are left out. Tank parts without a control stay
    // in, and hitting one ends in -1 below.
    const int draw = pickDraw (scene, ray, [&] (int d) {
        return d < (int) rig.drawControl.size() && rig.drawControl[(size_t) d] != lumivex::verdell::Rig::notTank
               && drawOfModel (scene.draws[(size_t) d], m);
    }, posed);
    if (draw < 0)
        return -1;
    const int control = rig.drawControl[(size_t) draw];
    if (control < 0 || control >= (int) rigToControl.size())
        return -1;
    // Set before the lookup, so a part bound to no control still reports its rig index while the
    // returned id is -1.
    rigIndex = control;
    return rigToControl[(size_t) control];
}

int TankView::pickControl (juce::Point<float> point) const
{
    int rigIndex = -1;
    return pickAt (point, rigIndex);
}

bool TankView::mouseActive() const
{
    // With a still in use, input waits until the still has been painted with no cover over it.
    return room->data() != nullptr && stage == Stage::live && (! stillFlag || stillPainted);
}

void TankView::mouseMove (const juce::MouseEvent& e)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    if (! mouseActive())
        return;
    int rigIndex = -1;
    const int id = pickAt (e.position, rigIndex);
    // A new frame is published only when the hovered control changes, not on each mouse move.
    if (id != hovered)
    {
        hovered = id;
        publishFrame();
    }
    // The springs selector is told apart by its part, as isDragControl needs to know which part
    // was hit as well as the control id.
    bool onSelector = false;
    if (const auto data = room->data(); data != nullptr && rigIndex >= 0)
        onSelector = stripModelSuffix (data->rigs[(size_t) model].controls[(size_t) rigIndex].name) == "ctl_springs_selector";
    setMouseCursor (id < 0 ? juce::MouseCursor::NormalCursor
                           : (isDragControl (id, onSelector) ? juce::MouseCursor::UpDownResizeCursor
                                                             : juce::MouseCursor::PointingHandCursor));
    updateReadout (id, e.position);
}

void TankView::mouseExit (const juce::MouseEvent&)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    // While a button is held the hover stays, so a drag may leave the view without losing its
    // outline or readout.
    if (pressed >= 0)
        return;
    updateReadout (-1, {});
    if (hovered >= 0)
    {
        hovered = -1;
        publishFrame();
    }
}

void TankView::mouseDown (const juce::MouseEvent& e)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    // Closes a gesture that is still open before a new press can start one.
    endGesture();
    pressed = -1;
    // Kept for mouseDoubleClick, which follows the same press and must ignore it too.
    mouseDownIgnored = ! mouseActive();
    if (mouseDownIgnored)
        return;
    int rigIndex = -1;
    const int id = pickAt (e.position, rigIndex);
    if (id < 0)
        return;
    pressed = id;
    pressedRigIndex = rigIndex;
    dragging = false;
    mouseDownPos = e.position;
    const auto data = room->data();
    const bool onSelector = stripModelSuffix (data->rigs[(size_t) model].controls[(size_t) rigIndex].name) == "ctl_springs_selector";
    if (isDragControl (id, onSelector))
    {
        // Drags count from this value and from the press position, so the first anchor is 0.
        // Unbounded movement lets a drag go on past the edge of the screen.
        dragStartValue = controlValue (id);
        dragAnchorY = 0.0f;
        fine = e.mods.isShiftDown();
        beginGesture (controlParameter (id));
        e.source.enableUnboundedMouseMovement (true);
    }
}

void TankView::mouseDrag (const juce::MouseEvent& e)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    if (pressed < 0)
        return;
    const bool shift = e.mods.isShiftDown();
    if (pressed == kickControl)
    {
        if (room->data() == nullptr)
            return;
        if (! dragging)
        {
            // Up to 3 pixels of movement still counts as a click, so a shaky press does not pull
            // the plunger.
            if (e.position.getDistanceFrom (mouseDownPos) <= 3.0f)
                return;
            dragging = true;
            plunger.startDrag (shift);
        }
        // Pulling down pulls the plunger out.
        plunger.dragTo (e.position.y - mouseDownPos.y, shift);
        return;
    }
    // No gesture was opened for a control that only takes clicks, so a drag on it does nothing and
    // mouseUp still sees a click.
    if (openParam == nullptr)
        return;
    const int steps = controlSteps (pressed);
    const auto dy = (float) juce::roundToInt (e.position.y - mouseDownPos.y);
    if (! dragging)
    {
        // Stepped controls share the 3 pixel threshold because they may also take clicks;
        // continuous ones follow from the first movement.
        if (steps > 0 && e.position.getDistanceFrom (mouseDownPos) <= 3.0f)
            return;
        dragging = true;
    }
    if (shift != fine)
    {
        // Re-anchored where the value stands, so that switching to fine never jumps.
        fine = shift;
        // If Shift changes at dy = 40, the anchor becomes 40 and the present value the new start,
        // so only later movement counts at the new rate.
        dragStartValue = controlValue (pressed);
        dragAnchorY = dy;
    }
    const float v = dragValue (dragStartValue, dy, dragAnchorY, fine, steps);
    if (v != controlValue (pressed))
        setControlValue (pressed, v);
    // The readout stays at the press position, since the pointer itself can travel far away.
    updateReadout (pressed, mouseDownPos);
}

void TankView::mouseUp (const juce::MouseEvent& e)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    const int id = pressed;
    pressed = -1;
    if (id < 0)
        return;
    if (! dragging)
    {
        // A click steps the springs to their next value and flips the lock: 1 becomes 0, and 0.2
        // becomes 1. If mouseDown already opened a gesture it is used and closed further down;
        // otherwise one is opened just for this change.
        if (id == springsControl || id == lockControl)
        {
            const bool own = openParam == nullptr;
            if (own)
                beginGesture (controlParameter (id));
            const float v = controlValue (id);
            setControlValue (id, id == springsControl ? nextSpringsValue (v) : (v >= 0.5f ? 0.0f : 1.0f));
            if (own)
                endGesture();
        }
        else if (id == kickControl)
        {
            plunger.click();
        }
    }
    else if (id == kickControl)
    {
        plunger.endDrag (pose);
    }
    if (openParam != nullptr)
    {
        endGesture();
        e.source.enableUnboundedMouseMovement (false);
    }
    // dragging still holds its value from this press here; it is cleared by the next mouseDown.
    updateReadout (id, dragging ? mouseDownPos : e.position);
}

void TankView::mouseDoubleClick (const juce::MouseEvent& e)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    if (mouseDownIgnored)
        return;
    const int id = pickControl (e.position);
    if (id < 0 || id == kickControl)
        return;
    auto* parameter = controlParameter (id);
    if (parameter == nullptr)
        return;
    beginGesture (parameter);
    parameter->setValueNotifyingHost (parameter->getDefaultValue());
    endGesture();
    updateReadout (id, e.position);
    // The double click takes the press: the button coming up must not click the default away.
    pressed = -1;
}

void TankView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    // The wheel is ignored during a press, so its gesture cannot overlap the drag's.
    if (! mouseActive() || pressed >= 0 || ! isContinuousControl (hovered))
        return;
    auto* parameter = controlParameter (hovered);
    if (parameter == nullptr)
        return;
    const float next = wheelValue (parameter->getValue(), wheel.deltaY, wheel.isReversed);
    // Each wheel step is a complete gesture. With a callback set, it gets the parameter's name
    // before the change and the parameter's gesture calls are made directly; otherwise the view's
    // own gesture pair is used.
    if (onWheelGesture)
    {
        onWheelGesture (parameter->getName (64));
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (next);
        parameter->endChangeGesture();
    }
    else
    {
        beginGesture (parameter);
        parameter->setValueNotifyingHost (next);
        endGesture();
    }
    updateReadout (hovered, e.position);
}
} // namespace verdell::view
