// The binding of a control to its parameter: nested gestures open and close the editor's
// hook and the parameter's change gesture once, in that order, and a binding that goes
// away closes what it left open.

#include "tests/verdell/ui/StripFixture.h"
#include "verdell/ui/ParamBinding.h"

#include <limits>

using verdell::test::GestureLog;
using verdell::test::StripTest;
using verdell::ui::ParamBinding;
using Events = std::vector<std::string>;

TEST_F (StripTest, BindingFindsItsParameterByIdOrStaysEmpty)
{
    ParamBinding decay (tree, "decay");
    ASSERT_TRUE (decay.isBound());
    EXPECT_EQ (decay.parameter(), tree.getParameter ("decay"));
    EXPECT_EQ (decay.gestureName(), "Decay");
    EXPECT_EQ (decay.gestureDepth(), 0);

    GestureLog log (*processor);
    // An unknown id gives a binding that reads 0 and ignores writes. Its wheel step opens no
    // gesture either, although onGesture is set; the log below holds only the pair from the
    // explicit begin and end, with an empty name after "hook+".
    ParamBinding missing (tree, "nonesuch");
    missing.onGesture = log.gestureHook();
    EXPECT_FALSE (missing.isBound());
    EXPECT_EQ (missing.value(), 0.0f);
    missing.setValue (0.5f);
    missing.wheelStep (0.5f);
    missing.beginGesture();
    missing.endGesture();
    // Gestures still pair up for the editor's undo grouping; no parameter is touched.
    EXPECT_EQ (log.events, (Events { "hook+ ", "hook-" }));
}

// The binding counts its depth and acts only on the steps from 0 to 1 and from 1 to 0. An extra
// end leaves the depth at 0, so a later begin would still open properly.
TEST_F (StripTest, NestedGesturesOpenAndCloseOnceInOrder)
{
    GestureLog log (*processor);
    ParamBinding binding (tree, "tone");
    binding.onGesture = log.gestureHook();

    binding.beginGesture();
    binding.beginGesture();
    EXPECT_EQ (binding.gestureDepth(), 2);
    binding.endGesture();
    EXPECT_EQ (log.events, (Events { "hook+ Tone", "param+ tone" }));
    binding.endGesture();
    binding.endGesture(); // one too many: nothing
    EXPECT_EQ (binding.gestureDepth(), 0);
    EXPECT_EQ (log.events, (Events { "hook+ Tone", "param+ tone", "param- tone", "hook-" }));
}

// Three gestures are open at destruction, yet one closing pair is logged, the same as if the depth
// had been counted down to 0.
TEST_F (StripTest, ABindingDestroyedWithGesturesOpenClosesThem)
{
    GestureLog log (*processor);
    {
        ParamBinding binding (tree, "mix");
        binding.onGesture = log.gestureHook();
        binding.beginGesture();
        binding.beginGesture();
        binding.beginGesture();
    }
    EXPECT_EQ (log.events, (Events { "hook+ Mix", "param+ mix", "param- mix", "hook-" }));
}

TEST_F (StripTest, ValuesAreClampedAndNonFiniteValuesRefused)
{
    ParamBinding binding (tree, "tension");
    // The order matters, since each case starts from the value the one before left. After 7.0 is
    // clamped to 1.0, NaN and minus infinity must leave that 1.0 in place; clamping minus infinity
    // would give 0. The last 0.5 shows that the binding still accepts values afterwards.
    const std::pair<float, float> cases[] = { { 0.25f, 0.25f }, { -3.0f, 0.0f }, { 7.0f, 1.0f },
                                              { std::numeric_limits<float>::quiet_NaN(), 1.0f },
                                              { -std::numeric_limits<float>::infinity(), 1.0f }, { 0.5f, 0.5f } };
    for (const auto& [set, expected] : cases)
    {
        binding.setValue (set);
        EXPECT_NEAR (value ("tension"), expected, 1e-6f) << set;
    }
}

// An open gesture takes precedence, then the wheel hook if one is set, and otherwise the step
// wraps itself in an ordinary gesture. The parameter's own change gesture is opened in each case.
TEST_F (StripTest, AWheelStepOpensTheWheelGestureOrAGestureOfItsOwnOrNone)
{
    struct Case
    {
        bool wheelHook;
        bool insideDrag;
        Events expected;
    };
    const Case cases[] = {
        { true, false, { "wheel Dwell", "param+ dwell", "param- dwell" } },
        { false, false, { "hook+ Dwell", "param+ dwell", "param- dwell", "hook-" } },
        { true, true, { "hook+ Dwell", "param+ dwell" } }, // the drag's gesture carries the step
    };
    for (const auto& c : cases)
    {
        // Declared before the binding so that it is destroyed after it: in the drag case the
        // gesture is still open at the end of the loop body, and the binding's destructor closes
        // it through this log.
        GestureLog log (*processor);
        ParamBinding binding (tree, "dwell");
        binding.onGesture = log.gestureHook();
        if (c.wheelHook)
            binding.onWheelGesture = log.wheelHook();
        if (c.insideDrag)
            binding.beginGesture();
        binding.wheelStep (0.3f);
        EXPECT_NEAR (value ("dwell"), 0.3f, 1e-6f);
        EXPECT_EQ (log.events, c.expected) << c.wheelHook << c.insideDrag;
        // Back to 0, so that the next case's step has to move the parameter to reach 0.3. The
        // events have been compared by now.
        binding.setValue (0.0f);
    }
}
