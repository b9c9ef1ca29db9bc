// The strip: what it holds, where it puts it in the 1000 × 100 frame, which hooks reach
// which control, and the refresh that brings it in line with the tree.

#include "tests/verdell/ui/StripFixture.h"
#include "verdell/ui/Palette.h"
#include "verdell/ui/Panel.h"

#include <cstdlib>

using namespace verdell::test;
using verdell::ui::Panel;

TEST_F (StripTest, TheStripHoldsElevenControlsInItsOrder)
{
    Panel panel (tree);
    EXPECT_TRUE (panel.isOpaque());
    ASSERT_EQ (panel.getNumChildComponents(), 11);
    const char* titles[] = { "Decay", "Tone", "Tension", "Dwell", "Pre-delay", "Low cut", "Mix" };
    const char* ids[] = { "decay", "tone", "tension", "dwell", "predelay", "lowcut", "mix" };
    // Child index and knob index must agree, because the other controls are looked up at the fixed
    // places 7 to 10. The parameter is compared by address, so each knob has to be bound to the
    // tree's own object.
    for (int i = 0; i < Panel::knobCount; ++i)
    {
        EXPECT_EQ (panel.getChildComponent (i), &panel.getKnob (i));
        EXPECT_EQ (panel.getKnob (i).getLabel(), titles[i]);
        EXPECT_EQ (panel.getKnob (i).getBinding().parameter(), tree.getParameter (ids[i]));
    }
    EXPECT_EQ (panel.getChildComponent (7), &panel.getSprings());
    EXPECT_EQ (panel.getChildComponent (8), &panel.getLock());
    EXPECT_EQ (panel.getChildComponent (9), &panel.getKickPad());
    EXPECT_EQ (panel.getChildComponent (10), &panel.getLookPicker());
    for (auto* child : panel.getChildren())
        EXPECT_TRUE (child->isVisible());

    // Built with the tree's values already shown.
    EXPECT_EQ (panel.getKnob (Panel::decayKnob).getShownText(), "2.6 s");
    EXPECT_EQ (panel.getSprings().getShownIndex(), 2);
    EXPECT_FALSE (panel.getLock().isShownOn());

    const auto pointing = juce::MouseCursor (juce::MouseCursor::PointingHandCursor);
    EXPECT_EQ (panel.getKnob (0).getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    // The four controls are of different types, so the list spells out their common base for one
    // loop to cover them.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &panel.getSprings(), &panel.getLock(),
                                                                        &panel.getKickPad(), &panel.getLookPicker() })
        EXPECT_EQ (c->getMouseCursor(), pointing);
}

// The picker ends at x0 + 959. The content sits at (width − 960) / 2 until that would leave less
// than 2 px before the reserved width: with 19 reserved, 20 + 959 = 979 against 981 still fits;
// with 20 it moves to 19, and with 30 to 9. The left edge stops at 4, even where the content is
// then too wide, as at width 900 or with 60 reserved.
TEST_F (StripTest, TheLayoutCentresTheContentClearOfTheReservedWidth)
{
    struct Case
    {
        int width, reserved, x0;
    };
    const Case cases[] = {
        { 1000, 0, 20 },  { 1000, 18, 20 }, { 1000, 19, 20 }, { 1000, 20, 19 },
        { 1000, 60, 4 },  { 1400, 18, 220 }, { 900, 0, 4 },  { 1000, 30, 9 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " reserving " + juce::String (c.reserved));
        EXPECT_EQ (Panel::contentLeft (c.width, c.reserved), c.x0);

        Panel panel (tree);
        panel.setBounds (0, 0, c.width, 100);
        // The bounds are already set and do not change again, so the new reserved width has to
        // move the controls by itself, without a resize.
        panel.setReservedRight (c.reserved);
        EXPECT_EQ (panel.getReservedRight(), c.reserved);
        // Seven knobs of 75 px end at x0 + 525. From there each separator has 8 px on both sides
        // (533, then springs at 541; 829, then the picker at 837), and springs, lock and pad stand
        // 8 px apart. The 88 px height leaves 6 px above and below in the 100 px strip.
        for (int i = 0; i < Panel::knobCount; ++i)
            EXPECT_EQ (panel.getKnob (i).getBounds(), juce::Rectangle<int> (c.x0 + 75 * i, 6, 75, 88)) << i;
        EXPECT_EQ (panel.getSprings().getBounds(), juce::Rectangle<int> (c.x0 + 541, 6, 120, 88));
        EXPECT_EQ (panel.getLock().getBounds(), juce::Rectangle<int> (c.x0 + 669, 6, 72, 88));
        EXPECT_EQ (panel.getKickPad().getBounds(), juce::Rectangle<int> (c.x0 + 749, 6, 72, 88));
        EXPECT_EQ (panel.getLookPicker().getBounds(), juce::Rectangle<int> (c.x0 + 837, 6, 122, 88));
        EXPECT_EQ (panel.getSeparatorX(), (std::array<int, 2> { c.x0 + 533, c.x0 + 829 }));
    }
}

TEST_F (StripTest, GestureHooksReachTheKnobsTheSpringsAndTheLock)
{
    Panel panel (tree);
    panel.setBounds (0, 0, 1000, 100);
    GestureLog log (*processor);
    panel.setGestureHooks (log.gestureHook(), log.wheelHook());

    // One call on the panel has to hand both hooks to every knob's binding; an empty hook converts
    // to false here.
    for (int i = 0; i < Panel::knobCount; ++i)
    {
        auto& binding = panel.getKnob (i).getBinding();
        EXPECT_TRUE (binding.onGesture && binding.onWheelGesture) << i;
    }
    EXPECT_TRUE (panel.getSprings().getBinding().onGesture && panel.getSprings().getBinding().onWheelGesture);
    EXPECT_TRUE (panel.getLock().getBinding().onGesture);
    EXPECT_FALSE (panel.getLock().getBinding().onWheelGesture); // the lock has no wheel

    // One drag on the pre-delay knob goes through the hooks by the parameter's name.
    auto& predelay = panel.getKnob (Panel::predelayKnob);
    const juce::Point<float> centre (37.0f, 40.0f);
    press (predelay, centre);
    dragTo (predelay, centre, centre.translated (0.0f, -17.0f));
    release (predelay, centre, centre.translated (0.0f, -17.0f));
    wheel (panel.getSprings(), panel.getSprings().segmentBounds (0).getCentre(), -0.1f);
    // The drag's hook encloses the parameter's gesture, opening before it and closing after it.
    // The wheel hook is a single call ahead of the parameter's gesture and has no closing event.
    // Hooks report the parameter's name, the parameter events its id.
    EXPECT_EQ (log.events, (std::vector<std::string> { "hook+ Pre-delay", "param+ predelay", "param- predelay", "hook-",
                                                       "wheel Springs", "param+ springs", "param- springs" }));
    EXPECT_NEAR (value ("predelay"), 0.1f, 1e-5f);
}

TEST_F (StripTest, RefreshShowsWhatTheHostChanged)
{
    Panel panel (tree);
    setValue ("tone", 0.0f);
    setValue ("springs", 0.5f);
    setValue ("lock", 1.0f);
    // A change in the tree does not reach the knob by itself: the old text stays until refresh()
    // reads the values again.
    EXPECT_EQ (panel.getKnob (Panel::toneKnob).getShownText(), "10 kHz");
    panel.refresh();
    EXPECT_EQ (panel.getKnob (Panel::toneKnob).getShownText(), "700 Hz");
    EXPECT_EQ (panel.getKnob (Panel::toneKnob).getShownValue(), 0.0f);
    // The tree takes normalised values, so 0.5 for the springs shows as index 1, the one below the
    // index 2 shown at the start.
    EXPECT_EQ (panel.getSprings().getShownIndex(), 1);
    EXPECT_TRUE (panel.getLock().isShownOn());
}

namespace
{
/** Whether two colours match within the rounding of the framework's blending. */
bool near (juce::Colour a, juce::Colour b)
{
    // Alpha must match exactly; only the colour channels get a tolerance of 2. The channel bytes
    // are promoted to int before the subtraction, so a negative difference is possible and abs is
    // needed.
    return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
        && std::abs (a.getBlue() - b.getBlue()) <= 2 && a.getAlpha() == b.getAlpha();
}
} // namespace

TEST_F (StripTest, TheStripPaintsItsBackgroundTopLineAndSeparators)
{
    Panel panel (tree);
    panel.setBounds (0, 0, 1000, 100);
    panel.setReservedRight (18);
    // The snapshot is taken at the default scale of 1, so image pixels and component coordinates
    // are the same.
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), false);
    namespace palette = verdell::ui::palette;
    // The separator colour is translucent, so the expected pixel is its blend over the panel: for
    // red, 17 + (151 − 17) × 31 / 255, about 33.
    const auto separator = palette::panel.overlaidWith (palette::separator);
    // x = 2 lies left of the first knob, which starts at 20, so nothing covers the background. Row
    // 0 holds the top line and row 1 is plain panel again, which makes the line one pixel high.
    EXPECT_EQ (image.getPixelAt (2, 50), palette::panel);
    EXPECT_TRUE (near (image.getPixelAt (2, 0), palette::panel.overlaidWith (palette::topLine)));
    EXPECT_TRUE (near (image.getPixelAt (999, 0), palette::panel.overlaidWith (palette::topLine)));
    EXPECT_EQ (image.getPixelAt (2, 1), palette::panel);
    // With 18 px reserved the content starts at 20, so the separators stand at 553 and 849, in the
    // gaps between controls. Each covers rows 20 to 79 and is one pixel wide.
    for (const auto x : panel.getSeparatorX())
    {
        EXPECT_TRUE (near (image.getPixelAt (x, 20), separator)) << x;
        EXPECT_TRUE (near (image.getPixelAt (x, 79), separator)) << x;
        EXPECT_EQ (image.getPixelAt (x, 19), palette::panel) << x;
        EXPECT_EQ (image.getPixelAt (x, 80), palette::panel) << x; // 20 + (100 − 40)
        EXPECT_EQ (image.getPixelAt (x + 1, 50), palette::panel) << x;
    }
}

TEST_F (StripTest, AStripTakenDownMidDragClosesEveryGesture)
{
    // Declared outside the inner scope because the panel's destruction still calls the hooks,
    // which write to this log.
    GestureLog log (*processor);
    {
        Panel panel (tree);
        panel.setBounds (0, 0, 1000, 100);
        panel.setGestureHooks (log.gestureHook(), log.wheelHook());
        const juce::Point<float> centre (37.0f, 40.0f);
        press (panel.getKnob (Panel::mixKnob), centre);
        dragTo (panel.getKnob (Panel::mixKnob), centre, centre.translated (0.0f, -20.0f));
        // A press without a drag already opens a gesture, so two controls now hold one each when
        // the scope ends.
        press (panel.getSprings(), panel.getSprings().segmentBounds (1).getCentre());
        EXPECT_EQ (log.count ("param+"), 2);
    }
    // Still two openings after the teardown: closing the gestures must not start new ones.
    EXPECT_EQ (log.count ("hook+"), 2);
    EXPECT_TRUE (log.balanced());
}
