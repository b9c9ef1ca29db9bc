// The mouse on the 3D controls of a crafted room: a knob, the plunger, the lock lever, the
// springs selector and a latch, each one small triangle in front of the camera. Every drag,
// click, double click and wheel step keeps the gestures balanced.

#include "UnitTriangle.h"
#include "TankViewFixture.h"
#include "verdell/view/Room.h"

#include <gtest/gtest.h>

namespace
{
using namespace verdell;
using namespace verdell::test;
using Stage = view::TankView::Stage;

// Scales evenly and then moves: the scale is on the diagonal and the translation in the last four
// entries, so a point p lands at p × scale + (x, y, z).
lumivex::Matrix placed (float x, float y, float z, float scale)
{
    return { scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, x, y, z, 1 };
}

/** The camera at z = 1 looking down −z; the parts sit in the z = 0 plane. */
std::shared_ptr<view::RoomData> craftedRoom()
{
    auto data = std::make_shared<view::RoomData>();
    auto& scene = data->scene;
    test::addUnitTriangle (scene);
    struct Part { const char* name; float x, y; };
    // Half the view's width, 100 px, spans 18/35 m at a distance of 1 m, about 194 px per metre.
    // So x = -0.3 falls 58.4 px left of the middle, at 41.6, and y = 0.15 falls 29.2 px above it,
    // at 20.8.
    const Part parts[] = {
        { "ctl_dwell_knob", -0.3f, 0.0f }, { "ctl_kick_plunger", 0.0f, 0.0f }, { "ctl_lock_lever", 0.3f, 0.0f },
        { "ctl_springs_selector", 0.0f, 0.15f }, { "ctl_springs_latch1_mk1", 0.0f, -0.15f },
    };
    // Only the first rig gets controls, while the cameras below are filled for every model.
    auto& rig = data->rigs[0];
    for (const auto& part : parts)
    {
        lumivex::Scene::Draw draw;
        draw.matrix = placed (part.x, part.y, 0.0f, 0.05f);
        scene.draws.push_back (draw);
        lumivex::verdell::Rig::Control control;
        control.name = part.name;
        control.pivot = { part.x, part.y, 0.0f };
        control.axis = { 0, 0, 1 };
        // The live picture poses the parts: the turning ones turn about their own centres,
        // which stay where they are picked; the plunger slides along the line of sight.
        control.rotate = std::string_view (part.name) != "ctl_kick_plunger";
        // The upper end of the pose range. The plunger test relies on it: a kick level of 0.5 must
        // give a pull of 10.
        control.hi = 20.0f;
        // Pushes the index the control is about to get, so this has to come before the control is
        // added. drawControl gains one entry for each draw pushed here, in the same order; a draw
        // without its entry would shift the parts that follow.
        rig.drawControl.push_back ((int) rig.controls.size());
        rig.controls.push_back (control);
    }
    // Seen from the camera it lies half a metre behind the parts, so a pick that misses them can
    // meet it and must still report no control.
    lumivex::Scene::Draw wall; // a static part of the tank behind everything
    wall.matrix = placed (0.0f, 0.0f, -0.5f, 5.0f);
    scene.draws.push_back (wall);
    rig.drawControl.push_back (lumivex::verdell::Rig::tankOnly);
    lumivex::Scene::Camera camera;
    camera.position = { 0, 0, 1 };
    camera.direction = { 0, 0, -1 };
    camera.up = { 0, 1, 0 };
    // All looks start with the same camera, so the pick positions hold for each of them. The
    // camera test moves single entries away to tell them apart.
    for (auto& model : data->cameras)
        model.fill (camera);
    return data;
}

// Where the parts fall on the 200 × 100 view (fov 2·atan(18/35)).
const juce::Point<float> knobAt { 41.6f, 50.0f }, plungerAt { 100.0f, 50.0f }, lockAt { 158.4f, 50.0f },
    selectorAt { 100.0f, 20.8f }, latchAt { 100.0f, 79.2f }, nothingAt { 100.0f, 5.0f };

/** A live view of the crafted room, its gestures counted and its hook's calls balanced. */
struct MouseRig : TankRig
{
    // The crafted room is in place before the first paint, and the run of 1.5 s brings the view to
    // its live stage. The gesture counter is a member, so it is already counting when this body
    // starts.
    MouseRig()
    {
        room->roomData = craftedRoom();
        view->onGesture = [this] (bool begin, const juce::String& name) {
            // Goes up on a begin and down on an end, so it reads 0 when the calls balance and 1
            // while a single gesture is open.
            hookOpen += begin ? 1 : -1;
            if (begin)
                names.add (name);
        };
        gl.drawing (0, 0);
        paint();
        run (1.5);
    }

    // Positions are in the view's own coordinates. `at` is where the pointer is now and `down`
    // where the button was pressed, which a drag needs to measure its distance.
    juce::MouseEvent event (juce::Point<float> at, juce::Point<float> down, bool shift = false, int clicks = 1, bool dragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                 shift ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 view.get(), view.get(), now, down, now, clicks, dragged);
    }
    void click (juce::Point<float> at)
    {
        view->mouseDown (event (at, at));
        view->mouseUp (event (at, at));
    }
    /** Presses at `from` and drags through `ys` (pixels from the press, shift as given). */
    void drag (juce::Point<float> from, std::initializer_list<std::pair<float, bool>> ys)
    {
        // The press takes the shift state of the first step, so a drag that begins with shift is
        // fine from its first pixel. No release is sent: the gesture stays open until the caller
        // ends it.
        view->mouseDown (event (from, from, ys.size() > 0 && ys.begin()->second));
        for (const auto& [dy, shift] : ys)
            view->mouseDrag (event (from.translated (0.0f, dy), from, shift, 1, true));
    }
    // Both helpers work in the normalised range 0..1, not in the parameter's own units.
    float value (const char* id) { return processor->getParameterTree().getParameter (id)->getValue(); }
    void set (const char* id, float v) { processor->getParameterTree().getParameter (id)->setValueNotifyingHost (v); }

    GestureCount gestures { *processor };
    int hookOpen = 0;
    juce::StringArray names;
};

// Covers picking, the knob's pose and the hover readout, and ends with the room data taken away.
// The gesture count is 0 at the end, so hovering opened none either.
TEST (TankMouse, PicksThePartsOfTheCraftedRoom)
{
    MouseRig rig;
    ASSERT_EQ (rig.view->getStage(), Stage::live);
    struct Case { juce::Point<float> at; int id; };
    for (const auto& c : { Case { knobAt, view::dwellControl }, Case { plungerAt, view::kickControl },
                           Case { lockAt, view::lockControl }, Case { selectorAt, view::springsControl },
                           Case { latchAt, view::springsControl }, Case { nothingAt, -1 } })
        EXPECT_EQ (rig.view->pickControl (c.at), c.id) << c.at.toString();
    // The camera looks at the knob's face, along its axis: a rising value turns it the
    // other way round the axis, clockwise on screen.
    const float dwellValue = rig.value ("dwell");
    // The value 0 stands at 135 degrees, 0.5 at 0 and 1 at -135.
    EXPECT_NEAR (rig.view->getPose()[view::PoseState::dwellKnob], 135.0f - dwellValue * 270.0f, 1.0e-3f);

    rig.view->mouseMove (rig.event (knobAt, knobAt));
    EXPECT_EQ (rig.view->hoveredControl(), view::dwellControl);
    const auto& readout = rig.view->getReadout();
    EXPECT_TRUE (readout.isVisible());
    auto* dwell = rig.processor->getParameterTree().getParameter ("dwell");
    EXPECT_EQ (readout.getText(), "DWELL  " + dwell->getCurrentValueAsText());
    // The box sits about 16 px right of and 14 px below the pointer at 41.6, 50.
    EXPECT_EQ (readout.getPosition(), juce::Point<int> (58, 64));
    EXPECT_EQ (readout.getHeight(), 22);
    // Near the right and bottom edges the box is pushed inside the view.
    rig.view->mouseMove (rig.event (lockAt, lockAt));
    EXPECT_TRUE (readout.getText() == "LOCK  caged" || readout.getText() == "LOCK  free");
    EXPECT_EQ (readout.getRight(), rig.view->getWidth());
    rig.view->mouseMove (rig.event (latchAt, latchAt));
    // Placed 14 px below 79.2 and 22 px high, the box would end near 115 in a view 100 px high, so
    // it is moved up to the edge.
    EXPECT_EQ (readout.getBottom(), rig.view->getHeight());
    rig.view->mouseExit (rig.event (knobAt, knobAt));
    EXPECT_EQ (rig.view->hoveredControl(), -1);
    EXPECT_FALSE (readout.isVisible());

    // Without room data the mouse does nothing.
    rig.room->roomData = {};
    EXPECT_EQ (rig.view->pickControl (knobAt), -1);
    rig.drag (knobAt, { { -50.0f, false } });
    EXPECT_EQ (rig.gestures.begins, 0);
    EXPECT_EQ (rig.view->pressedControl(), -1);
}

TEST (TankMouse, TheStillShowsTheHoveredControlsOutline)
{
    MouseRig rig;
    rig.gl.live = false; // the still shows, and the outline is painted over it
    rig.after (1.0 / 60.0);
    // Painted before the hover, so that the comparison below sees only what the hover adds.
    const auto before = rig.paint();
    rig.view->mouseMove (rig.event (knobAt, knobAt));
    const auto outline = rig.view->controlOutline (view::dwellControl);
    ASSERT_EQ (outline.size(), 48u);
    const auto image = rig.paint();
    if (const char* folder = std::getenv ("VERDELL_PICTURES"))
    {
        juce::FileOutputStream out (juce::File (folder).getChildFile ("tank-hover-outline.png"));
        // A FileOutputStream opens an existing file at its end. Without going back to the start
        // and truncating, a second run would append its picture to the old one.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    // The part's triangle spans 0.0707 m round its axis: the circle is 14 px round the knob.
    const auto outlineColour = juce::Colour (0xff9ad8ff);
    int onCircle = 0, inside = 0;
    // The readout appears with the same hover, so its area is left out of the comparison.
    const auto readout = rig.view->getReadout().getBounds();
    for (int y = 0; y < TankRig::height; ++y)
        for (int x = 0; x < TankRig::width; ++x)
            if (! readout.contains (x, y) && image.getPixelAt (x, y) != before.getPixelAt (x, y))
            {
                const float r = juce::Point<float> ((float) x, (float) y).getDistanceFrom (knobAt);
                // Changed pixels within 2 px of the radius count as the circle. The rest go to
                // `inside`, including those beyond the circle, so a stray change anywhere outside
                // the readout fails the test.
                ++(std::abs (r - 14.3f) < 2.0f ? onCircle : inside);
            }
    EXPECT_GT (onCircle, 60);
    EXPECT_EQ (inside, 0) << "nothing but the circle and the readout change";
    // This pixel is 14.4 px right of the knob's centre and so on the circle, whose light blue has
    // to raise the blue there.
    EXPECT_GT (image.getPixelAt (56, 50).getBlue(), before.getPixelAt (56, 50).getBlue());
    EXPECT_EQ (outlineColour.getAlpha(), 255);
    EXPECT_TRUE (rig.view->controlOutline (view::toneControl).empty()) << "no tone knob in this rig";
}

// A drag adds its distance from an anchor to the value held there: 170 px upwards for the whole
// range, 1700 px with shift. Pressing or releasing shift moves the anchor to the current place, so
// the value never jumps.
TEST (TankMouse, DragsCoverTheRangeAndReanchorOnShift)
{
    MouseRig rig;
    rig.set ("dwell", 0.0f);
    rig.drag (knobAt, { { -85.0f, false } });
    EXPECT_NEAR (rig.value ("dwell"), 0.5f, 1.0e-6f) << "half of 170 px";
    // This presses again without a release. The drag adds 0.5 to the 0.5 already set, and the hook
    // count of 1 shows that the first gesture was closed before the second opened.
    rig.drag (knobAt, { { -85.0f, false }, { -85.0f, true } });
    EXPECT_NEAR (rig.value ("dwell"), 1.0f, 1.0e-6f);
    EXPECT_EQ (rig.hookOpen, 1);
    rig.view->mouseUp (rig.event (knobAt.translated (0, -85), knobAt));

    rig.set ("dwell", 0.0f);
    rig.drag (knobAt, { { -85.0f, false }, { -85.0f, true } });
    EXPECT_NEAR (rig.value ("dwell"), 0.5f, 1.0e-6f) << "pressing shift does not jump";
    // Shift set the anchor at -85 px with the value 0.5. Another 170 px at the fine rate adds 170
    // / 1700 = 0.1.
    rig.view->mouseDrag (rig.event (knobAt.translated (0, -255.0f), knobAt, true, 1, true));
    EXPECT_NEAR (rig.value ("dwell"), 0.6f, 1.0e-6f) << "fine from the anchor on";
    // Letting go of shift without moving sets a new anchor at -255 px and 0.6. The next 17 px are
    // coarse and add 17 / 170 = 0.1.
    rig.view->mouseDrag (rig.event (knobAt.translated (0, -255.0f), knobAt, false, 1, true));
    rig.view->mouseDrag (rig.event (knobAt.translated (0, -272.0f), knobAt, false, 1, true));
    EXPECT_NEAR (rig.value ("dwell"), 0.7f, 1.0e-6f) << "coarse again from where it stood";
    rig.view->mouseUp (rig.event (knobAt, knobAt));
    rig.set ("dwell", 0.0f);
    rig.drag (knobAt, { { -170.0f, true } });
    EXPECT_NEAR (rig.value ("dwell"), 0.1f, 1.0e-6f) << "1700 px for the range with shift";
    rig.view->mouseUp (rig.event (knobAt, knobAt));

    // The selector steps after 3 px, 30 px a step.
    rig.set ("springs", 0.0f);
    rig.drag (selectorAt, { { -2.0f, false } });
    EXPECT_EQ (rig.value ("springs"), 0.0f);
    // 31 px is past the 3 px threshold and makes one step, which is 0.5 on a selector with the
    // positions 0, 0.5 and 1.
    rig.view->mouseDrag (rig.event (selectorAt.translated (0, -31.0f), selectorAt, false, 1, true));
    EXPECT_EQ (rig.value ("springs"), 0.5f);
    rig.view->mouseUp (rig.event (selectorAt, selectorAt));

    EXPECT_TRUE (rig.gestures.balanced());
    EXPECT_EQ (rig.hookOpen, 0);
    EXPECT_TRUE (rig.names.contains (rig.processor->getParameterTree().getParameter ("dwell")->getName (64)));
}

TEST (TankMouse, ClicksDoubleClicksAndWheelSteps)
{
    MouseRig rig;
    rig.set ("springs", 0.0f);
    // Each click goes one position on and wraps from the last to the first. The latch below drives
    // the same parameter in the same way.
    for (float expected : { 0.5f, 1.0f, 0.0f })
    {
        rig.click (selectorAt);
        EXPECT_EQ (rig.value ("springs"), expected) << "selector";
    }
    for (float expected : { 0.5f, 1.0f, 0.0f })
    {
        rig.click (latchAt);
        EXPECT_EQ (rig.value ("springs"), expected) << "latch";
    }
    const float lock = rig.value ("lock");
    rig.click (lockAt);
    EXPECT_EQ (rig.value ("lock"), lock >= 0.5f ? 0.0f : 1.0f);

    // A double click sets the default, and the button coming up leaves it there.
    for (const auto& [id, at] : { std::pair { "lock", lockAt }, std::pair { "springs", selectorAt }, std::pair { "dwell", knobAt } })
    {
        auto* parameter = rig.processor->getParameterTree().getParameter (id);
        // Starts at the end of the range away from the default, so the final check cannot pass
        // just because nothing happened.
        rig.set (id, parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
        rig.click (at);
        rig.view->mouseDown (rig.event (at, at, false, 2));
        rig.view->mouseDoubleClick (rig.event (at, at, false, 2));
        // The release comes after the default was set. If it still counted as a click, it would
        // step the selector or flip the lock away from the default.
        rig.view->mouseUp (rig.event (at, at, false, 2));
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << id;
    }
    const int begins = rig.gestures.begins;
    rig.view->mouseDoubleClick (rig.event (plungerAt, plungerAt, false, 2));
    EXPECT_EQ (rig.gestures.begins, begins) << "nothing on the plunger";

    rig.set ("dwell", 0.5f);
    rig.view->mouseMove (rig.event (knobAt, knobAt));
    juce::MouseWheelDetails wheel {};
    // A quarter of deltaY is added to the value: 0.2 gives 0.05. The later 4.0 gives a whole
    // range, taken off when reversed, and the result is clamped to 0..1.
    wheel.deltaY = 0.2f;
    rig.view->mouseWheelMove (rig.event (knobAt, knobAt), wheel);
    EXPECT_NEAR (rig.value ("dwell"), 0.55f, 1.0e-6f);
    wheel.isReversed = true;
    wheel.deltaY = 4.0f;
    rig.view->mouseWheelMove (rig.event (knobAt, knobAt), wheel);
    EXPECT_EQ (rig.value ("dwell"), 0.0f) << "reversed and clamped";
    int wheelHooks = 0;
    rig.view->onWheelGesture = [&wheelHooks] (const juce::String&) { ++wheelHooks; };
    wheel.isReversed = false;
    rig.view->mouseWheelMove (rig.event (knobAt, knobAt), wheel);
    EXPECT_EQ (rig.value ("dwell"), 1.0f);
    EXPECT_EQ (wheelHooks, 1);
    // The lock stands at 0, and the wheel still holds the 4.0 that took the knob from 0 to 1, so a
    // wheel that acted on the lock would show.
    rig.view->mouseMove (rig.event (lockAt, lockAt));
    rig.view->mouseWheelMove (rig.event (lockAt, lockAt), wheel);
    EXPECT_EQ (rig.value ("lock"), 0.0f) << "the wheel turns continuous controls only";

    EXPECT_TRUE (rig.gestures.balanced());
    EXPECT_EQ (rig.hookOpen, 0);
}

// Two ways to strike: pulling the plunger down and letting go, which strikes with the pulled
// level, and a plain click. The strike count is checked just before and just after each is due.
TEST (TankMouse, PlungerDragsAndClicksStrike)
{
    MouseRig rig;
    auto* kick = rig.processor->getParameterTree().getParameter ("kick");
    // Downwards is positive here: 85 px of 170 pull the plunger to level 0.5.
    rig.drag (plungerAt, { { 2.0f, false }, { 85.0f, false } });
    rig.after (1.0 / 60.0);
    EXPECT_FLOAT_EQ (rig.view->kickLevel(), 0.5f);
    EXPECT_FLOAT_EQ (rig.view->getPose()[view::PoseState::plungerPull], 10.0f);
    rig.view->mouseUp (rig.event (plungerAt.translated (0, 85), plungerAt, false, 1, true));
    // The strike is not counted in the first 0.02 s after the release but is there by 0.04 s.
    rig.after (0.02);
    EXPECT_EQ (rig.view->strikeCount(), 0);
    rig.after (0.02);
    EXPECT_EQ (rig.view->strikeCount(), 1);
    EXPECT_FLOAT_EQ (kick->convertFrom0to1 (kick->getValue()), 0.5f);
    // Plays the audio side's report of the strike the view has already counted. The count must
    // stay at 1 over the next half second.
    rig.processor->getActivity().countStrike (0.5f, true); // the audio side fires it
    rig.run (0.5);
    EXPECT_EQ (rig.view->strikeCount(), 1) << "counted once";

    rig.click (plungerAt);
    // A click takes longer than a released pull: nothing yet at 0.17 s, the strike by 0.2 s.
    rig.run (0.17);
    EXPECT_EQ (rig.view->strikeCount(), 1);
    rig.run (0.03);
    EXPECT_EQ (rig.view->strikeCount(), 2);
    // Gives the second kick time to end, so that its gesture is closed before the balance is
    // checked.
    rig.run (0.5);
    EXPECT_TRUE (rig.gestures.balanced());
}

// The cameras stand at x = 0, 1 and -1, so the blend, the cut and the hold can be told apart by
// position.
TEST (TankCameraMotion, LooksBlendAndModelSwitchesHoldTheCamera)
{
    MouseRig rig;
    auto data = craftedRoom();
    data->cameras[0][1].position = { 1, 0, 1 };
    data->cameras[1][0].position = { -1, 0, 1 };
    rig.room->roomData = data;
    const auto lookA = view::Room::cameraView (data->cameras[0][0]);
    const auto lookB = view::Room::cameraView (data->cameras[0][1]);
    EXPECT_EQ (rig.view->currentCamera(), lookA);

    rig.view->setLook (1, true);
    EXPECT_EQ (rig.view->currentCamera(), lookA) << "the blend starts where the picture was";
    rig.after (0.25);
    // 0.25 s of a 0.5 s blend is the halfway point, hence 0.5.
    EXPECT_EQ (rig.view->currentCamera(), view::blendPose (lookA, lookB, 0.5));
    rig.after (0.25);
    EXPECT_EQ (rig.view->currentCamera(), lookB) << "over after half a second";

    rig.view->setLook (0, false);
    EXPECT_EQ (rig.view->currentCamera(), lookA) << "a cut";

    // A model switch holds the camera until live frames of the new model come.
    rig.view->skipSplash();
    rig.view->switchModel (1);
    rig.after (1.0 / 60.0);
    EXPECT_EQ (rig.view->currentCamera(), lookA);
    // The new model's live frames start here and end the hold. The camera is on its way after 0.25
    // s and has arrived after 0.55 s in total.
    rig.gl.drawing (1, 0);
    rig.after (0.25);
    const auto mk2 = view::Room::cameraView (data->cameras[1][0]);
    EXPECT_NE (rig.view->currentCamera(), lookA);
    EXPECT_NE (rig.view->currentCamera(), mk2);
    rig.run (0.3);
    EXPECT_EQ (rig.view->currentCamera(), mk2);

    // Without a live picture a hold is a cut.
    rig.gl.live = false;
    rig.view->switchModel (0);
    rig.after (1.0 / 60.0);
    EXPECT_EQ (rig.view->currentCamera(), lookA);
    rig.room->roomData = {};
    EXPECT_EQ (rig.view->currentCamera(), lumivex::View {}) << "the default view without room data";
}

// The view goes away with the button still down and no mouseUp sent, so its destructor has to end
// both the parameter's gesture and the hook's. The rig outlives the view, which lets the counters
// be read afterwards.
TEST (TankMouse, DestroyedMidDragEndsEveryGesture)
{
    for (const auto at : { knobAt, plungerAt })
    {
        MouseRig rig;
        rig.drag (at, { { 30.0f, false }, { 60.0f, false } });
        rig.after (1.0 / 60.0);
        EXPECT_GT (rig.gestures.begins, 0);
        rig.view.reset();
        EXPECT_TRUE (rig.gestures.balanced()) << at.toString();
        EXPECT_EQ (rig.hookOpen, 0);
    }
}
} // namespace
