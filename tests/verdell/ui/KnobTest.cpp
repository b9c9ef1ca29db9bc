// The knob: drags (coarse, fine, Shift changing half way), the wheel, the double-click,
// the inline editor, and gestures that stay balanced whatever ends the interaction.

#include "tests/support/StubProcessor.h"

#include "tests/support/MessageLoop.h"
#include "tests/support/Screenshot.h"
#include "tests/verdell/ui/StripFixture.h"
#include "verdell/ui/Knob.h"

#include <limits>

using namespace verdell::test;
using verdell::ui::Knob;
using Events = std::vector<std::string>;

namespace
{
/** A knob at the strip's size: 75 × 88, its dial in the middle, its value strip at 69..88. */
class KnobTest : public StripTest
{
protected:
    // The knob is not refreshed here, so a test that reads what it shows before any input finds
    // the starting state.
    void SetUp() override
    {
        knob = std::make_unique<Knob> (tree, "tension", "Tension");
        knob->setBounds (0, 0, 75, 88);
        knob->getBinding().onGesture = log.gestureHook();
    }

    /** Drags the dial from its centre through `steps` (dy, Shift) and releases at the last. */
    void dragThrough (std::initializer_list<std::pair<float, bool>> steps)
    {
        // Inside the dial and clear of the value strip, where a left press would open the inline
        // editor instead.
        const juce::Point<float> start (37.0f, 40.0f);
        // The press already carries the first step's Shift, so a fine drag is fine from its first
        // pixel. The list must not be empty, since its first element is read here.
        press (*knob, start, steps.begin()->second ? shiftDrag : juce::ModifierKeys::leftButtonModifier);
        auto at = start;
        for (const auto& [dy, shift] : steps)
        {
            at = start.translated (0.0f, dy);
            dragTo (*knob, start, at, shift ? shiftDrag : juce::ModifierKeys::leftButtonModifier);
        }
        release (*knob, start, at);
    }

    /** Opens the inline editor, types `text`, presses `key` and waits for the editor to close. */
    void typeIntoEditor (const juce::String& text, int key)
    {
        // At y 80 the press falls in the value strip.
        press (*knob, { 37.0f, 80.0f });
        auto* editor = knob->getInlineEditor();
        // A failed ASSERT leaves only this helper, not the test that called it. The rest of the
        // test still runs.
        ASSERT_NE (editor, nullptr);
        editor->setText (text);
        // The key goes straight to the editor, so the window does not need the keyboard focus.
        editor->keyPressed (juce::KeyPress (key));
        // The editor closes from the message loop and not within the key press, so the value may
        // be checked only after this wait.
        ASSERT_TRUE (pumpUntil ([this] { return knob->getInlineEditor() == nullptr; }, 2000));
    }

    // Declared before the knob and so destroyed after it. A knob that goes in mid drag still ends
    // its gesture through this log.
    GestureLog log { *processor };
    std::unique_ptr<Knob> knob;
};

const juce::Point<float> dialCentre (37.0f, 40.0f);
} // namespace

// From 0.2, 85 px up adds 85 / 170 = 0.5 and gives 0.7; with Shift it adds 85 / 1700 = 0.05 and
// gives 0.25.
TEST_F (KnobTest, DragsSweepTheRangeIn170PixelsOr1700WithShift)
{
    struct Case
    {
        const char* what;
        std::initializer_list<std::pair<float, bool>> steps;
        float expected;
    };
    // "Past the top and back" goes far beyond 1.0 and returns to 85 px. The result is 0.7 again,
    // so the overshoot is not lost: the clamp applies to the value and not to the distance
    // dragged.
    const Case cases[] = {
        { "85 px up", { { -40.0f, false }, { -85.0f, false } }, 0.7f },
        { "85 px up with Shift", { { -40.0f, true }, { -85.0f, true } }, 0.25f },
        { "85 px down", { { 85.0f, false } }, 0.0f },   // clamped
        { "past the top and back", { { -400.0f, false }, { -85.0f, false } }, 0.7f },
        // Shift pressed at 40 px continues from 0.2 + 40/170 without a jump, then 45 px fine.
        { "Shift from 40 px", { { -40.0f, false }, { -40.0f, true }, { -85.0f, true } }, 0.2f + 40.0f / 170.0f + 45.0f / 1700.0f },
        // Shift let go at 40 px continues coarse from 0.2 + 40/1700.
        { "Shift until 40 px", { { -40.0f, true }, { -40.0f, false }, { -85.0f, false } }, 0.2f + 40.0f / 1700.0f + 45.0f / 170.0f },
    };
    for (const auto& c : cases)
    {
        setValue ("tension", 0.2f);
        dragThrough (c.steps);
        EXPECT_NEAR (value ("tension"), c.expected, 1e-5f) << c.what;
        EXPECT_FALSE (knob->isDragging());
    }
    // One gesture for each case, however many steps it has.
    EXPECT_EQ (log.count ("hook+ Tension"), 6);
    EXPECT_TRUE (log.balanced());
}

// The scale changes tenfold with Shift. If the whole distance were measured anew, 40 px would fall
// from 0.235 to 0.024, so the drag has to start afresh from the value it has reached.
TEST_F (KnobTest, PressingOrReleasingShiftMidDragNeverJumps)
{
    setValue ("tension", 0.2f);
    press (*knob, dialCentre);
    dragTo (*knob, dialCentre, dialCentre.translated (0.0f, -40.0f));
    const auto reached = value ("tension");
    // The same position with only Shift changed, so any difference in the value would be a jump.
    dragTo (*knob, dialCentre, dialCentre.translated (0.0f, -40.0f), shiftDrag);
    EXPECT_FLOAT_EQ (value ("tension"), reached);
    dragTo (*knob, dialCentre, dialCentre.translated (0.0f, -60.0f), shiftDrag);
    const auto fineReached = value ("tension");
    // Only the 20 px moved since Shift went down count as fine: 20 / 1700 is about 0.012.
    EXPECT_NEAR (fineReached, reached + 20.0f / 1700.0f, 1e-5f);
    dragTo (*knob, dialCentre, dialCentre.translated (0.0f, -60.0f));
    EXPECT_FLOAT_EQ (value ("tension"), fineReached);
    release (*knob, dialCentre, dialCentre.translated (0.0f, -60.0f));
}

// A notch is worth 0.02, or 0.002 with Shift. Only the sign of the delta counts, so -0.7 moves no
// further than -0.1 would, and the reversed flag turns the direction round.
TEST_F (KnobTest, TheWheelStepsAndClamps)
{
    struct Case
    {
        float start, deltaY;
        bool reversed, shift;
        float expected;
    };
    const Case cases[] = {
        { 0.5f, 0.1f, false, false, 0.52f }, { 0.5f, -0.7f, false, false, 0.48f },
        { 0.5f, 0.1f, false, true, 0.502f }, { 0.99f, 0.1f, false, false, 1.0f },
        { 0.01f, -0.1f, false, false, 0.0f }, { 0.5f, 0.1f, true, false, 0.48f },
        { 0.5f, -0.1f, true, false, 0.52f }, { 0.5f, 0.0f, false, false, 0.5f },
    };
    knob->getBinding().onWheelGesture = log.wheelHook();
    for (const auto& c : cases)
    {
        setValue ("tension", c.start);
        wheel (*knob, dialCentre, c.deltaY, c.reversed, c.shift ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys());
        EXPECT_NEAR (value ("tension"), c.expected, 1e-5f) << c.start << " " << c.deltaY << " " << c.reversed;
    }
    // Seven notches, each in the workspace's wheel gesture, none through the undo hook.
    EXPECT_EQ (log.count ("wheel Tension"), 7);
    EXPECT_EQ (log.count ("hook+"), 0);
    EXPECT_TRUE (log.balanced());
}

TEST_F (KnobTest, AWheelNotchDuringADragIsPartOfTheDrag)
{
    knob->getBinding().onWheelGesture = log.wheelHook();
    setValue ("tension", 0.5f);
    press (*knob, dialCentre);
    wheel (*knob, dialCentre, 0.1f);
    EXPECT_NEAR (value ("tension"), 0.52f, 1e-5f);
    release (*knob, dialCentre, dialCentre);
    // No wheel event is in the list although the wheel hook is set: the notch joined the gesture
    // that the drag had open, because a second one inside it would split the undo step.
    EXPECT_EQ (log.events, (Events { "hook+ Tension", "param+ tension", "param- tension", "hook-" }));
}

TEST_F (KnobTest, DoubleClickRestoresTheDefaultInOneGesture)
{
    setValue ("tension", 0.9f);
    knob->mouseDoubleClick (mouseEvent (*knob, dialCentre, dialCentre));
    EXPECT_NEAR (value ("tension"), 0.5f, 1e-6f); // 50 %
    EXPECT_EQ (log.events, (Events { "hook+ Tension", "param+ tension", "param- tension", "hook-" }));
    // Nothing called refresh, so the knob updates its own text when it changes the value.
    EXPECT_EQ (knob->getShownText(), "50 %");
}

// A gesture left open would leave the host waiting for its end, so the destructor has to close
// both the parameter's gesture and the hook around it.
TEST_F (KnobTest, DestroyedMidDragItStillEndsItsGesture)
{
    press (*knob, dialCentre);
    dragTo (*knob, dialCentre, dialCentre.translated (0.0f, -30.0f));
    EXPECT_TRUE (knob->isDragging());
    EXPECT_EQ (knob->getBinding().gestureDepth(), 1);
    knob.reset();
    EXPECT_EQ (log.events, (Events { "hook+ Tension", "param+ tension", "param- tension", "hook-" }));
}

TEST_F (KnobTest, RefreshTakesTheValueAndItsText)
{
    // -1 lies outside the normalised range and means that no value has been taken yet.
    EXPECT_EQ (knob->getShownValue(), -1.0f);
    setValue ("tension", 0.25f);
    knob->refresh();
    EXPECT_FLOAT_EQ (knob->getShownValue(), 0.25f);
    EXPECT_EQ (knob->getShownText(), "25 %");
}

TEST_F (KnobTest, TheInlineEditorOpensOnTheValueTextWithItSelected)
{
    setValue ("tension", 0.25f);
    // Only a left press opens the editor, even on the value strip.
    press (*knob, { 37.0f, 80.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (knob->getInlineEditor(), nullptr); // a right press drags instead
    EXPECT_TRUE (knob->isDragging());
    release (*knob, { 37.0f, 80.0f }, { 37.0f, 80.0f });

    press (*knob, { 37.0f, 80.0f });
    auto* editor = knob->getInlineEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_FALSE (knob->isDragging());
    EXPECT_EQ (editor->getText(), "25 %");
    // All of the text is selected, so that typing replaces it.
    EXPECT_EQ (editor->getHighlightedText(), "25 %");
    // The value strip, 69 to 88 and 75 wide, less 2 px at each side and 1 px above and below.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (2, 70, 71, 17));
    EXPECT_TRUE (editor->isVisible());
    EXPECT_EQ (editor->getParentComponent(), knob.get());

    // No double-click reset while it is open.
    setValue ("tension", 0.9f);
    // A double-click on the dial would otherwise change the value behind the text being edited.
    knob->mouseDoubleClick (mouseEvent (*knob, dialCentre, dialCentre));
    EXPECT_NEAR (value ("tension"), 0.9f, 1e-6f);

    // A second press replaces it.
    press (*knob, { 37.0f, 80.0f });
    EXPECT_NE (knob->getInlineEditor(), nullptr);
    // The replaced editor is deleted later from the message loop, so there may be two children for
    // a moment. Only the new one may remain.
    ASSERT_TRUE (pumpUntil ([this] { return knob->getNumChildComponents() == 1; }, 2000));
}

// Typed numbers are percentages, with or without the sign and with spaces around them. Blank text
// is refused rather than read as 0, and Escape drops what was typed.
TEST_F (KnobTest, ReturnSetsWhatWasTypedAndBlankTextIsRefused)
{
    struct Case
    {
        const char* text;
        int key;
        float expected;
    };
    const Case cases[] = {
        { "40", juce::KeyPress::returnKey, 0.4f },
        { " 65 % ", juce::KeyPress::returnKey, 0.65f },
        { "", juce::KeyPress::returnKey, 0.2f },
        { "   ", juce::KeyPress::returnKey, 0.2f },
        { "90", juce::KeyPress::escapeKey, 0.2f },
    };
    for (const auto& c : cases)
    {
        setValue ("tension", 0.2f);
        // Starts each case with an empty log, so the count below belongs to this case alone.
        log.events.clear();
        typeIntoEditor (c.text, c.key);
        EXPECT_NEAR (value ("tension"), c.expected, 1e-6f) << '"' << c.text << '"';
        // A refused or cancelled entry must not open a gesture, or it would leave an undo step
        // that changes nothing. Comparing floats exactly is fine here, as both come from the same
        // literal.
        EXPECT_EQ (log.count ("hook+"), c.expected != 0.2f ? 1 : 0) << c.text;
        EXPECT_TRUE (log.balanced());
    }
    // Every closed editor is gone once its deferred deletion has run.
    EXPECT_TRUE (pumpUntil ([this] { return knob->getNumChildComponents() == 0; }, 2000));
}

TEST_F (KnobTest, AKnobDestroyedBeforeItsClosedEditorIsDeletedLeavesNothingBehind)
{
    press (*knob, { 37.0f, 80.0f });
    knob->getInlineEditor()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // The knob has let go of the editor at this point, but the deletion of the component itself
    // may still be queued.
    ASSERT_TRUE (pumpUntil ([this] { return knob->getInlineEditor() == nullptr; }, 2000));
    knob.reset(); // the deferred deletion still queued finds the knob gone
    // Runs the queued deletion. There is no value to check: the test passes if it does not touch
    // the knob that has gone.
    pumpMessages (50);
}

namespace
{
/** A float parameter whose text reading can fail with a non-finite value. */
class UnreadableParameter final : public juce::AudioParameterFloat
{
public:
    UnreadableParameter() : juce::AudioParameterFloat (juce::ParameterID { "odd", 1 }, "Odd", 0.0f, 1.0f, 0.3f) {}
    // The range is 0 to 1, so the number read from the text is the normalised value as well. Only
    // the text "nan" gives the value that the knob must refuse.
    float getValueForText (const juce::String& text) const override
    {
        return text == "nan" ? std::numeric_limits<float>::quiet_NaN() : text.getFloatValue();
    }
};

// A processor with this one parameter, so the knob can be tested on text that the real parameters
// would not turn into NaN.
class OneParameterProcessor final : public verdell::test::StubProcessor
{
public:
    OneParameterProcessor() : tree (*this, nullptr, "T", layout()) {}
    const juce::String getName() const override { return "one"; }

    juce::AudioProcessorValueTreeState tree;

private:
    // Static, because it is called while `tree` is still being built and must not use the object.
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout parameters;
        parameters.add (std::make_unique<UnreadableParameter>());
        return parameters;
    }
};
} // namespace

TEST (KnobText, TextTheParameterCannotReadLeavesTheValue)
{
    OneParameterProcessor one;
    Knob knob (one.tree, "odd", "Odd");
    knob.setBounds (0, 0, 75, 88);
    for (const auto* text : { "nan", "0.8" })
    {
        press (knob, { 37.0f, 80.0f });
        knob.getInlineEditor()->setText (text);
        knob.getInlineEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (pumpUntil ([&knob] { return knob.getInlineEditor() == nullptr; }, 2000));
    }
    EXPECT_NEAR (one.tree.getParameter ("odd")->getValue(), 0.8f, 1e-6f); // nan refused, 0.8 taken
}

TEST (KnobText, WithoutItsParameterAKnobIgnoresTheMouseAndPaintsNothing)
{
    OneParameterProcessor one;
    // The tree knows only "odd", so this knob has no parameter behind it. Each kind of input is
    // then tried in turn and has to be ignored without a crash.
    Knob knob (one.tree, "decay", "Decay");
    knob.setBounds (0, 0, 75, 88);
    press (knob, dialCentre);
    EXPECT_FALSE (knob.isDragging());
    press (knob, { 37.0f, 80.0f });
    EXPECT_EQ (knob.getInlineEditor(), nullptr);
    wheel (knob, dialCentre, 0.1f);
    knob.mouseDoubleClick (mouseEvent (knob, dialCentre, dialCentre));
    knob.refresh();
    // refresh had nothing to read, so the starting value is still there.
    EXPECT_EQ (knob.getShownValue(), -1.0f);
    EXPECT_TRUE (isBlank (knob.createComponentSnapshot (knob.getLocalBounds())));
    // A blank picture could still be filled with one colour. The alpha of 0 in the middle of the
    // dial shows that nothing was painted.
    EXPECT_EQ (knob.createComponentSnapshot (knob.getLocalBounds()).getPixelAt (37, 40).getAlpha(), 0);
}
