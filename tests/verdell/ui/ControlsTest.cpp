// The springs selector, the lock switch, the kick pad and the tank picker: what a click,
// a drag and the wheel do, what they report, and that their gestures pair up.

#include "tests/verdell/ui/StripFixture.h"
#include "verdell/ui/LookPicker.h"
#include "verdell/ui/Momentary.h"
#include "verdell/ui/Segments.h"
#include "verdell/ui/Toggle.h"

#include <limits>

using namespace verdell::test;
using verdell::ui::LookPicker;
using verdell::ui::Momentary;
using verdell::ui::Segments;
using verdell::ui::Toggle;
using Events = std::vector<std::string>;

namespace
{
/** The springs selector at the strip's size (120 × 88): segments 37.3 wide at y 29..57. */
class SegmentsTest : public StripTest
{
protected:
    void SetUp() override
    {
        springs = std::make_unique<Segments> (tree, "springs", "Springs", juce::StringArray { "2", "3", "4" }, "springs");
        springs->setBounds (0, 0, 120, 88);
        // Hooked up before any input, so the log sees each gesture from its start.
        springs->getBinding().onGesture = log.gestureHook();
    }

    [[nodiscard]] juce::Point<float> centreOf (int segment) const { return springs->segmentBounds (segment).getCentre(); }

    // Declared before the control, so it is destroyed after it: the binding's hook leads into this
    // log and must not outlive it.
    GestureLog log { *processor };
    std::unique_ptr<Segments> springs;
};
} // namespace

// Three segments and two gaps of 4 fill the width: 3 × 37.333 + 2 × 4 = 120. The second one
// therefore starts at 37.333 + 4 = 41.333.
TEST_F (SegmentsTest, SegmentsAndTheirHitAreas)
{
    const auto box = springs->segmentBounds (1);
    EXPECT_NEAR (box.getX(), 41.333f, 1e-3f);
    EXPECT_NEAR (box.getWidth(), 37.333f, 1e-3f);
    EXPECT_FLOAT_EQ (box.getY(), 29.0f);
    EXPECT_FLOAT_EQ (box.getHeight(), 28.0f);

    // The hit areas reach 8 px above and below the segments, from 21 to 65, so 21.5 hits and 20.5
    // misses. The point at 39.5 lies in the gap from 37.3 to 41.3, just past its middle. A result
    // of -1 means no segment.
    const std::pair<juce::Point<float>, int> cases[] = {
        { { 60.0f, 43.0f }, 1 }, { { 39.5f, 43.0f }, 1 },  // the gap belongs to the segment on its right
        { { 37.0f, 43.0f }, 0 }, { { 60.0f, 21.5f }, 1 },  // 8 px above still hits
        { { 60.0f, 20.5f }, -1 }, { { 60.0f, 64.5f }, 1 },
        { { 60.0f, 65.5f }, -1 }, { { 119.0f, 43.0f }, 2 },
    };
    for (const auto& [at, expected] : cases)
        EXPECT_EQ (springs->segmentAt (at), expected) << at.toString();
}

TEST_F (SegmentsTest, ClicksSelectAndDragsStepThirtyPixelsAtATime)
{
    // The three choices sit at 0, 0.5 and 1 of the parameter's normalised range.
    setValue ("springs", 0.0f);
    click (*springs, centreOf (2));
    EXPECT_FLOAT_EQ (value ("springs"), 1.0f);
    EXPECT_EQ (springs->getShownIndex(), 2);

    setValue ("springs", 0.0f);
    const auto start = centreOf (0);
    press (*springs, start);
    // Three pixels are still within a click's jitter, so nothing moves yet.
    dragTo (*springs, start, start.translated (0.0f, -3.0f));
    EXPECT_FLOAT_EQ (value ("springs"), 0.0f);
    dragTo (*springs, start, start.translated (0.0f, -30.0f));
    EXPECT_FLOAT_EQ (value ("springs"), 0.5f); // "3"
    // 75 px make two whole steps of 30, and the selection started at the first segment, so it ends
    // on the last.
    dragTo (*springs, start, start.translated (0.0f, -75.0f));
    EXPECT_FLOAT_EQ (value ("springs"), 1.0f); // "4", and no further
    // The distance is taken from the press, not from the last position: 200 px down is below the
    // starting segment, so the value clamps to the first.
    dragTo (*springs, start, start.translated (0.0f, 200.0f));
    EXPECT_FLOAT_EQ (value ("springs"), 0.0f);
    release (*springs, start, start.translated (0.0f, 200.0f));
    EXPECT_TRUE (log.balanced());
    // One for the click and one for the whole drag, however many segments it passed. Values set by
    // setValue do not go through the hook.
    EXPECT_EQ (log.count ("hook+ Springs"), 2);
}

TEST_F (SegmentsTest, AReleaseAfterADragAppliesNoClick)
{
    struct Case
    {
        float dx;
        float expected;
    };
    // "2" is selected and the press is near the right edge of "3". Moved 3 px, it is still a
    // click, applied to "3"; moved 5 px, over the hit area of "4", it is a drag, which
    // chooses by its height alone and applies no click.
    const Case cases[] = { { 3.0f, 0.5f }, { 5.0f, 0.0f } };
    for (const auto& c : cases)
    {
        setValue ("springs", 0.0f);
        // The segment "3" ends at 78.7 and "4" starts at 82.7. Moved by 3 the pointer is at 79,
        // which still counts as "3"; moved by 5 it is at 81, which counts as "4".
        const juce::Point<float> start (76.0f, 43.0f);
        ASSERT_EQ (springs->segmentAt (start.translated (c.dx, 0.0f)), c.dx < 4.0f ? 1 : 2);
        press (*springs, start);
        dragTo (*springs, start, start.translated (c.dx, 0.0f));
        release (*springs, start, start.translated (c.dx, 0.0f));
        // The drag had no height, so "2" stays at 0. A click wrongly applied at its end would have
        // given 1.0 for "4".
        EXPECT_FLOAT_EQ (value ("springs"), c.expected) << c.dx;
    }
    EXPECT_TRUE (log.balanced());
}

TEST_F (SegmentsTest, TheWheelStepsOneSegmentAndTheDoubleClickResets)
{
    springs->getBinding().onWheelGesture = log.wheelHook();
    // Start, wheel delta, reversed flag and result. A notch moves one segment, stops at either
    // end, and goes the other way when the system reports the wheel as reversed.
    const std::tuple<float, float, bool, float> cases[] = {
        { 0.0f, 0.1f, false, 0.5f }, { 0.5f, 0.1f, false, 1.0f }, { 1.0f, 0.1f, false, 1.0f },
        { 1.0f, -0.1f, false, 0.5f }, { 0.0f, -0.1f, false, 0.0f }, { 0.5f, 0.1f, true, 0.0f },
    };
    for (const auto& [start, delta, reversed, expected] : cases)
    {
        setValue ("springs", start);
        wheel (*springs, centreOf (1), delta, reversed);
        EXPECT_FLOAT_EQ (value ("springs"), expected) << start << " " << delta << " " << reversed;
    }
    // All six notches are reported, also the two that were already at an end and changed nothing.
    EXPECT_EQ (log.count ("wheel Springs"), 6);

    setValue ("springs", 0.0f);
    springs->mouseDoubleClick (mouseEvent (*springs, centreOf (0), centreOf (0)));
    EXPECT_FLOAT_EQ (value ("springs"), 1.0f); // "4"
    EXPECT_TRUE (log.balanced());
}

TEST_F (SegmentsTest, HoverFollowsTheSegmentUnderThePointer)
{
    springs->mouseMove (mouseEvent (*springs, centreOf (2), centreOf (2), {}));
    EXPECT_EQ (springs->getHoveredIndex(), 2);
    // At y 5 the pointer is over the title, above the hit areas.
    springs->mouseMove (mouseEvent (*springs, { 60.0f, 5.0f }, { 60.0f, 5.0f }, {}));
    EXPECT_EQ (springs->getHoveredIndex(), -1);
    springs->mouseMove (mouseEvent (*springs, centreOf (0), centreOf (0), {}));
    // The position in the event is still over a segment. Leaving clears the hover whatever the
    // position says.
    springs->mouseExit (mouseEvent (*springs, centreOf (0), centreOf (0), {}));
    EXPECT_EQ (springs->getHoveredIndex(), -1);
}

TEST_F (StripTest, TheLockSwitchFlipsOnAClickInsideIt)
{
    GestureLog log (*processor);
    Toggle lock (tree, "lock", "Lock", "caged", "free");
    lock.setBounds (0, 0, 72, 88);
    lock.getBinding().onGesture = log.gestureHook();
    // The switch shows the parameter as of its last refresh, so it is brought up to date before
    // the first check.
    lock.refresh();
    EXPECT_FALSE (lock.isShownOn());

    click (lock, { 36.0f, 44.0f });
    EXPECT_EQ (value ("lock"), 1.0f);
    EXPECT_TRUE (lock.isShownOn());
    click (lock, { 36.0f, 44.0f });
    EXPECT_EQ (value ("lock"), 0.0f);
    EXPECT_FALSE (lock.isShownOn());
    press (lock, { 36.0f, 44.0f });
    // The switch is 72 wide, so x 80 is outside. The event list below holds two gestures only,
    // which shows that the abandoned press opened none.
    release (lock, { 36.0f, 44.0f }, { 80.0f, 44.0f }); // let go outside: nothing
    EXPECT_EQ (value ("lock"), 0.0f);
    // The hook encloses the parameter's own gesture: it opens first and closes last.
    EXPECT_EQ (log.events, (Events { "hook+ Lock", "param+ lock", "param- lock", "hook-",
                                     "hook+ Lock", "param+ lock", "param- lock", "hook-" }));

    setValue ("lock", 1.0f); // from the host
    lock.refresh();
    EXPECT_TRUE (lock.isShownOn());
}

// A pull is measured downwards, 170 px for full strength or 1700 with Shift: 85 / 170 = 0.5 and 85
// / 1700 = 0.05. A press that hardly moves is a click and always reports 1.
TEST (KickPad, AClickReportsFullStrengthAndAPullItsLength)
{
    struct Case
    {
        const char* what;
        std::initializer_list<std::pair<float, bool>> moves; // dy, Shift
        float value;
        bool wasClick;
    };
    // "Shift half way" repeats the 85 px position with Shift down, so the fine part starts there:
    // 85 / 170 + 85 / 1700 = 0.55. "Pushed up" has moved too far for a click, so it reports 0
    // rather than full strength.
    const Case cases[] = {
        { "click", {}, 1.0f, true },
        { "3 px jitter", { { 3.0f, false } }, 1.0f, true },
        { "85 px pull", { { 40.0f, false }, { 85.0f, false } }, 0.5f, false },
        { "pull past the end", { { 400.0f, false } }, 1.0f, false },
        { "pushed up", { { -60.0f, false } }, 0.0f, false },
        { "85 px with Shift", { { 40.0f, true }, { 85.0f, true } }, 0.05f, false },
        { "Shift half way", { { 85.0f, false }, { 85.0f, true }, { 170.0f, true } }, 0.55f, false },
    };
    for (const auto& c : cases)
    {
        Momentary pad ("Kick", "strike");
        pad.setBounds (0, 0, 72, 88);
        int presses = 0;
        std::vector<float> pulls;
        std::vector<std::pair<float, bool>> releases;
        pad.onPress = [&] { ++presses; };
        pad.onDrag = [&] (float pull) { pulls.push_back (pull); };
        pad.onRelease = [&] (float v, bool wasClick) { releases.emplace_back (v, wasClick); };

        const juce::Point<float> start (36.0f, 44.0f);
        press (pad, start);
        EXPECT_TRUE (pad.isPressed());
        auto at = start;
        for (const auto& [dy, shift] : c.moves)
        {
            at = start.translated (0.0f, dy);
            dragTo (pad, start, at, shift ? shiftDrag : juce::ModifierKeys::leftButtonModifier);
        }
        // Without any moves `at` is still the start, which makes the plain click.
        release (pad, start, at);

        EXPECT_EQ (presses, 1) << c.what;
        ASSERT_EQ (releases.size(), 1u) << c.what;
        EXPECT_NEAR (releases[0].first, c.value, 1e-5f) << c.what;
        EXPECT_EQ (releases[0].second, c.wasClick) << c.what;
        EXPECT_FALSE (pad.isPressed());
        EXPECT_EQ (pad.getPull(), 0.0f);
        // Only a real pull has to report on the way. Its last report must equal the strength at
        // the release, so that what was shown is what strikes.
        if (! c.wasClick && c.value > 0.0f)
        {
            ASSERT_FALSE (pulls.empty()) << c.what;
            EXPECT_NEAR (pulls.back(), c.value, 1e-5f) << c.what;
        }
        // No case moves back up, so the reports may not fall, also not when Shift changes the
        // scale. An empty list counts as sorted.
        EXPECT_TRUE (std::is_sorted (pulls.begin(), pulls.end())) << c.what;
    }
}

TEST (KickPad, TheLevelLightsTheRingByFifths)
{
    Momentary pad ("Kick", "strike");
    // The level times five, rounded down and held to 0..5: 0.39 gives 1.95 and lights one, 3.0
    // lights five. NaN has to be caught apart, because converting it to an integer is undefined in
    // C++.
    const std::pair<float, int> cases[] = { { 0.0f, 0 }, { 0.19f, 0 }, { 0.2f, 1 }, { 0.39f, 1 }, { 0.4f, 2 },
                                            { 0.6f, 3 }, { 0.8f, 4 }, { 1.0f, 5 }, { 3.0f, 5 }, { -1.0f, 0 },
                                            { std::numeric_limits<float>::quiet_NaN(), 0 } };
    for (const auto& [level, lit] : cases)
    {
        pad.setLevel (level);
        EXPECT_EQ (pad.getLevel(), lit) << level;
    }
}

TEST_F (StripTest, TheKickPadDrivesTheKickControllerInOneGesture)
{
    // The wiring the tank view does for the pad: arm on the press, strike on the release.
    GestureLog log (*processor);
    auto& kick = processor->getKickControl();
    Momentary pad ("Kick", "strike");
    pad.setBounds (0, 0, 72, 88);
    // Arming opens the parameter's gesture without setting a strength, which is not known until
    // the release.
    pad.onPress = [&] { kick.arm(); };
    pad.onRelease = [&] (float strength, bool) { kick.strike (verdell::VerdellProcessor::clockSeconds(), strength); };

    const juce::Point<float> start (36.0f, 44.0f);
    press (pad, start);
    dragTo (pad, start, start.translated (0.0f, 85.0f));
    // The pull itself must not touch the parameter: one event after the press and the drag
    // together.
    EXPECT_EQ (log.events, (Events { "param+ kick" }));
    release (pad, start, start.translated (0.0f, 85.0f));
    EXPECT_NEAR (value ("kick"), 0.5f, 1e-5f);
    // The strike sets the value but holds it, so the gesture is still open. It closes when the
    // controller lets go and the value is back at 0, which here is done by hand.
    EXPECT_TRUE (kick.isHeld());
    kick.release();
    EXPECT_EQ (value ("kick"), 0.0f);
    EXPECT_EQ (log.events, (Events { "param+ kick", "param- kick" }));
}

// The picker only reports. What it shows changes through setState alone, so a choice its owner
// turns down never appears as selected.
TEST (TankPicker, ClicksReportEnabledItemsAndChangeNothing)
{
    LookPicker picker;
    picker.setBounds (0, 0, 122, 88);
    std::vector<std::string> picks;
    picker.onModel = [&] (int m) { picks.push_back ("model " + std::to_string (m)); };
    picker.onLook = [&] (int l) { picks.push_back ("look " + std::to_string (l)); };
    const auto centre = [&picker] (int row, int item) { return picker.itemBounds (row, item).getCentre(); };

    EXPECT_EQ (picker.getModel(), 1);
    EXPECT_EQ (picker.getLook(), 0);
    // One bit for each model: 0x0001 for model 0 and 0x0100 for model 1. Clearing the lower one
    // below disables model 0 only.
    EXPECT_EQ (picker.getEnabledModels(), 0x0101);

    click (picker, centre (0, 0));
    click (picker, centre (1, 2));
    click (picker, { 61.0f, 5.0f }); // the title: no item
    EXPECT_EQ (picks, (std::vector<std::string> { "model 0", "look 2" }));
    EXPECT_EQ (picker.getModel(), 1); // the editor answers with setState
    EXPECT_EQ (picker.getLook(), 0);

    picks.clear();
    picker.setState (1, 2, 0x0100); // model 0 disabled
    EXPECT_FALSE (picker.isModelEnabled (0));
    EXPECT_TRUE (picker.isModelEnabled (1));
    click (picker, centre (0, 0));
    EXPECT_TRUE (picks.empty());
    // Model 1 is already the selected one and is reported all the same. Ignoring a repeated choice
    // is left to the receiver, as the editor's chooseModel does.
    click (picker, centre (0, 1));
    EXPECT_EQ (picks, (std::vector<std::string> { "model 1" }));

    // A drag that comes back to the item it started on picks nothing.
    picks.clear();
    const auto start = centre (1, 1);
    press (picker, start);
    // Sent directly, so that the event can say the mouse was dragged although it ends exactly
    // where it began.
    picker.mouseUp (mouseEvent (picker, start, start, {}, true));
    EXPECT_TRUE (picks.empty());
}

// Both rows fill the width of 122 with gaps of 4: 2 × 59 + 4 and 3 × 38 + 2 × 4. The rows take 28
// + 6 + 28 = 62 px, from 21.5 to 83.5, so they meet at 52.5.
TEST (TankPicker, ItemsAndTheirHitAreas)
{
    LookPicker picker;
    picker.setBounds (0, 0, 122, 88);
    // Models 59 wide, looks 38 wide, both rows 28 high, 6 apart, around the band's middle.
    EXPECT_EQ (picker.itemBounds (0, 1), juce::Rectangle<float> (63.0f, 21.5f, 59.0f, 28.0f));
    EXPECT_EQ (picker.itemBounds (1, 2), juce::Rectangle<float> (84.0f, 55.5f, 38.0f, 28.0f));
    using Item = LookPicker::Item;
    // An Item made with {} stands for no item, both for a miss here and for the hover after the
    // mouse has left.
    const std::pair<juce::Point<float>, Item> cases[] = {
        { { 30.0f, 35.0f }, { 0, 0 } }, { { 90.0f, 35.0f }, { 0, 1 } }, { { 30.0f, 70.0f }, { 1, 0 } },
        { { 61.0f, 70.0f }, { 1, 1 } }, { { 61.0f, 35.0f }, { 0, 1 } }, // the gap goes to the item on its right
        // Hit areas reach 3 px above and below each item: row 0 spans 18.5..52.5, row 1 from there.
        { { 30.0f, 18.6f }, { 0, 0 } }, { { 30.0f, 18.4f }, {} },
        { { 30.0f, 52.4f }, { 0, 0 } }, { { 30.0f, 52.6f }, { 1, 0 } },
    };
    for (const auto& [at, expected] : cases)
        EXPECT_EQ (picker.itemAt (at), expected) << at.toString();

    picker.mouseMove (mouseEvent (picker, { 90.0f, 35.0f }, { 90.0f, 35.0f }, {}));
    EXPECT_EQ (picker.getHovered(), (Item { 0, 1 }));
    picker.mouseExit (mouseEvent (picker, { 90.0f, 35.0f }, { 90.0f, 35.0f }, {}));
    EXPECT_EQ (picker.getHovered(), Item {});
}
