// The compare cell: how many registers it makes and where, what its state shows, the
// tooltips of its arrows, and its gestures (click, right-click, drag onto another register)
// driven by a pointer on a real window.

#include "appkit/chrome/CompareCell.h"
#include "tests/appkit/chrome/ScreenMouse.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/Screenshot.h"

#include <gtest/gtest.h>

#include <vector>

namespace chrome = brisquel::appkit::chrome;
using chrome::CompareCell;
using chrome::RegisterButton;

namespace
{
// Taken at scale 1 from the cell's own origin, so a pixel of the image has the same coordinates as
// a point in the cell. The pixel positions in the paint test depend on that.
juce::Image painted (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// The description a register accepts as a drop: the shared prefix followed directly by the
// source's zero-based index, so 1 stands for register B.
juce::var registerDrag (int index)
{
    return juce::String (RegisterButton::dragPrefix) + juce::String (index);
}

/** Everything the cell reported, in order. */
struct Recorder
{
    // The callbacks hold `this`, so a recorder must stay where it was made for as long as the cell
    // can call it; a copy would not receive anything.
    explicit Recorder (CompareCell& cell)
    {
        cell.onSelect = [this] (int i) { calls.push_back ("select " + juce::String (i)); };
        cell.onCopy = [this] (int from, int to) { calls.push_back ("copy " + juce::String (from) + " " + juce::String (to)); };
        cell.onUndo = [this] { calls.push_back ("undo"); };
        cell.onRedo = [this] { calls.push_back ("redo"); };
        cell.onRegisterMenu = [this] (int i) { calls.push_back ("menu " + juce::String (i)); };
    }
    // One list for all callbacks, so a comparison checks the order across them and also catches a
    // call nobody expected.
    std::vector<juce::String> calls;
};
} // namespace

TEST (CompareCell, CountIsClampedAndLaysOutOneButtonPerRegister)
{
    // The count is held between 1 and 8. The pairs sit on both sides of each end: 0 becomes 1 and
    // 1 stays, 8 stays and 9 becomes 8.
    const std::pair<int, int> cases[] = { { -3, 1 }, { 0, 1 }, { 1, 1 }, { 4, 4 }, { 8, 8 }, { 9, 8 }, { 100, 8 } };
    for (const auto& [asked, made] : cases)
    {
        CompareCell cell (asked, {});
        EXPECT_EQ (cell.registerCount(), made) << asked;
        // 56 px come before the first register: two arrows of 22 px and a gap of 12. Each register
        // adds 26, so four of them need 160.
        EXPECT_EQ (cell.idealWidth(), 56 + 26 * made);
        // The two arrows plus the registers. The exact number shows that a clamped request leaves
        // no surplus buttons behind.
        EXPECT_EQ (cell.getNumChildComponents(), 2 + made);
    }

    CompareCell cell (4, {});
    // The controls are 20 px high and centred, so a height of 30 puts them at y = 5.
    cell.setSize (cell.idealWidth(), 30);
    EXPECT_EQ (cell.undoArrow().getBounds(), juce::Rectangle<int> (0, 5, 22, 20));
    EXPECT_EQ (cell.redoArrow().getBounds(), juce::Rectangle<int> (22, 5, 22, 20));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (cell.registerButton (i).getBounds(), juce::Rectangle<int> (56 + 26 * i, 5, 26, 20));
        EXPECT_EQ (cell.registerButton (i).getButtonText(), juce::String::charToString ((juce::juce_wchar) ('A' + i)));
    }
    EXPECT_EQ (cell.undoArrow().direction(), chrome::detail::HistoryArrowButton::Direction::undo);
}

TEST (CompareCell, StateShowsTheActiveRegisterTheDotsAndTheArrows)
{
    CompareCell cell (4, {});
    CompareCell::State state;
    // Register C is active and filled, A is filled but not active, so the loop below can tell the
    // toggle state from the content dot.
    state.active = 2;
    state.filled = { true, false, true, false, true, true, true, true }; // beyond the count: ignored
    state.canUndo = true;
    cell.setState (state);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (cell.registerButton (i).getToggleState(), i == 2) << i;
        EXPECT_EQ (cell.registerButton (i).hasContent(), i == 0 || i == 2) << i;
    }
    EXPECT_TRUE (cell.undoArrow().isEnabled());
    EXPECT_FALSE (cell.redoArrow().isEnabled());

    // Minus one means that no register is active. The state is applied as a whole, so the toggle
    // that was on for C has to go off as well.
    state.active = -1;
    cell.setState (state);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (cell.registerButton (i).getToggleState()) << i;
    EXPECT_EQ (cell.state().active, -1);
}

TEST (CompareCell, ArrowTooltipsNameTheStepAndTheShortcut)
{
    // The expected texts come from the framework's own description of the key, because the name of
    // the command key differs between platforms.
    const auto undoKeys = juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0).getTextDescription();
    const auto redoKeys = juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)
                              .getTextDescription();
    // Checked first, since an empty description would turn every expected tooltip below into "Undo
    // ()" and hide a missing shortcut.
    ASSERT_TRUE (undoKeys.containsIgnoreCase ("z"));
    ASSERT_TRUE (redoKeys.containsIgnoreCase ("shift"));

    struct Case
    {
        bool canUndo, canRedo;
        const char* undoText;
        const char* redoText;
        juce::String undoTip, redoTip;
    };
    // The step's text appears only if the step can be taken and the text is not empty; otherwise
    // the plain word stands before the shortcut, with a single space.
    const Case cases[] = {
        { false, false, "", "", "Undo (" + undoKeys + ")", "Redo (" + redoKeys + ")" },
        // Texts of a step that cannot be taken are not shown.
        { false, false, "Decay", "Mix", "Undo (" + undoKeys + ")", "Redo (" + redoKeys + ")" },
        { true, false, "Decay", "Mix", "Undo Decay (" + undoKeys + ")", "Redo (" + redoKeys + ")" },
        { true, true, "", "Load Default", "Undo (" + undoKeys + ")", "Redo Load Default (" + redoKeys + ")" },
    };
    // One cell goes through all the cases, so each state must also wipe what the one before it
    // left: "Undo Decay" in the third row is back to "Undo" in the fourth.
    CompareCell cell (4, {});
    EXPECT_EQ (cell.undoArrow().getTooltip(), "Undo (" + undoKeys + ")"); // before any state
    for (const auto& c : cases)
    {
        CompareCell::State state;
        state.canUndo = c.canUndo;
        state.canRedo = c.canRedo;
        state.undoText = c.undoText;
        state.redoText = c.redoText;
        cell.setState (state);
        EXPECT_EQ (cell.undoArrow().getTooltip(), c.undoTip);
        EXPECT_EQ (cell.redoArrow().getTooltip(), c.redoTip);
        EXPECT_EQ (cell.undoArrow().isEnabled(), c.canUndo);
    }
}

TEST (CompareCell, RegistersTakeOnlyOtherRegistersDrops)
{
    CompareCell cell (4, {});
    Recorder recorder (cell);
    auto& d = cell.registerButton (3);

    struct Case
    {
        juce::var description;
        bool interested;
    };
    // Beyond the register itself, the refused rows cover a prefix that differs by one letter, a
    // foreign description, a number in place of a string and an empty value.
    const Case cases[] = {
        { registerDrag (1), true },
        { registerDrag (0), true },
        { registerDrag (3), false }, // itself
        { juce::String ("brisquel.appkit.chrome/registers:1"), false },
        { juce::String ("some/other:1"), false },
        { juce::var (1), false },
        { juce::var(), false },
    };
    for (const auto& c : cases)
    {
        // No source component is given, so the answer has to come from the description alone.
        const RegisterButton::SourceDetails details (c.description, nullptr, {});
        EXPECT_EQ (d.isInterestedInDragSource (details), c.interested) << c.description.toString();
    }

    const RegisterButton::SourceDetails fromB (registerDrag (1), &cell.registerButton (1), {});
    d.itemDragEnter (fromB);
    EXPECT_TRUE (d.isDragOver());
    d.itemDragExit (fromB);
    EXPECT_FALSE (d.isDragOver());
    d.itemDragEnter (fromB);
    // The framework may deliver a drop without a drag exit after it, so the drop itself has to
    // clear the highlight. The earlier enter and exit pair must not have copied anything.
    d.itemDropped (fromB);
    EXPECT_FALSE (d.isDragOver());
    EXPECT_EQ (recorder.calls, std::vector<juce::String> ({ "copy 1 3" }));
}

TEST (CompareCell, GesturesOnAWindow)
{
    CompareCell cell (4, {});
    Recorder recorder (cell);
    CompareCell::State state;
    // Disabled arrows would swallow the clicks below, so both steps are made available first.
    state.canUndo = state.canRedo = true;
    cell.setState (state);
    // Far from where the other drawing tests, which may share the display, put their windows.
    cell.setAlwaysOnTop (true);
    verdell::test::showOnDesktop (cell, { 1300, 800, cell.idealWidth(), 30 });
    // The window is shown through the message loop; without this wait the pointer could act before
    // it is on the screen.
    verdell::test::pumpMessages (100);
    ASSERT_TRUE (verdell::test::ScreenMouse::available()) << "no XTest on this display";
    verdell::test::ScreenMouse mouse (cell);
    // The mouse works in the cell's coordinates, so the centre of a child has to be converted from
    // the child's own space.
    const auto centreOf = [&cell] (juce::Component& c) { return cell.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat(); };

    // A click selects; a right-click asks for the register menu and never selects.
    mouse.click (centreOf (cell.registerButton (2)));
    // The second argument asks for the right button. Register B reports a menu and no "select 1",
    // as the exact list below confirms.
    mouse.click (centreOf (cell.registerButton (1)), true);
    mouse.click (centreOf (cell.undoArrow()));
    mouse.click (centreOf (cell.redoArrow()));
    EXPECT_EQ (recorder.calls, std::vector<juce::String> ({ "select 2", "menu 1", "undo", "redo" }));
    recorder.calls.clear();

    // Register B dragged onto D asks to copy B into D, and the release selects nothing.
    const auto b = centreOf (cell.registerButton (1));
    const auto dCentre = centreOf (cell.registerButton (3));
    mouse.down (b);
    // The pointer travels 52 px, from B's centre at x = 95 to D's at 147, far enough to turn the
    // press into a drag.
    mouse.drag (b, dCentre, 8);
    EXPECT_TRUE (cell.registerButton (1).isDragging());
    EXPECT_TRUE (cell.isDragAndDropActive());
    // The target learns of the drag through the message loop, so the state is awaited and not read
    // at once.
    EXPECT_TRUE (verdell::test::pumpUntil ([&] { return cell.registerButton (3).isDragOver(); }, 1000));
    mouse.up (dCentre);
    // Lets the drop and the end of the drag arrive before the results are read.
    verdell::test::pumpMessages (50);
    EXPECT_FALSE (cell.registerButton (1).isDragging());
    EXPECT_FALSE (cell.registerButton (3).isDragOver());
    EXPECT_EQ (recorder.calls, std::vector<juce::String> ({ "copy 1 3" }));
    recorder.calls.clear();

    // A drag that comes back and ends on its own register still selects nothing.
    mouse.down (b);
    // 12 px down from the centre at y = 15 is 27, below the button's edge at 25 but still inside
    // the cell. Once a press has become a drag it stays one, even when the release is back at the
    // starting point.
    mouse.drag (b, b + juce::Point<float> (0.0f, 12.0f), 4);
    mouse.drag (b + juce::Point<float> (0.0f, 12.0f), b, 4);
    mouse.up (b);
    verdell::test::pumpMessages (50);
    // `front()` on an empty list would be invalid, but the message is evaluated only when the
    // check fails, and then there is at least one call.
    EXPECT_TRUE (recorder.calls.empty()) << recorder.calls.front();

    // A small wobble under the threshold is still a click.
    mouse.down (b);
    // About 3.6 px in all, so the press never becomes a drag and the release selects.
    mouse.drag (b, b + juce::Point<float> (3.0f, 2.0f), 2);
    mouse.up (b + juce::Point<float> (3.0f, 2.0f));
    verdell::test::pumpMessages (30);
    EXPECT_EQ (recorder.calls, std::vector<juce::String> ({ "select 1" }));
    // Takes the window, which stays on top, off the shared display before other tests use it.
    cell.removeFromDesktop();
}

TEST (CompareCell, RegisterPaintShowsActiveContentAndDragOver)
{
    chrome::ChromeTheme theme;
    CompareCell cell (4, theme);
    cell.setSize (cell.idealWidth(), 30);
    CompareCell::State state;
    // A is active without content and B has content without being active, so outline and dot can
    // be checked apart from each other.
    state.active = 0;
    state.filled[1] = true;
    cell.setState (state);
    const RegisterButton::SourceDetails fromA (registerDrag (0), nullptr, {});
    cell.registerButton (2).itemDragEnter (fromA);

    const auto image = painted (cell);
    // Turns a point inside a register into a pixel of the whole image: (21, 5) in B becomes x = 56
    // + 26 + 21 = 103 and y = 10.
    const auto at = [&] (int reg, int x, int y) { return image.getPixelAt (56 + 26 * reg + x, 5 + y); };
    // A's accent outline on its left edge (inset 1.5, 1.5 wide), none on B.
    EXPECT_GT (at (0, 1, 10).getAlpha(), 150);
    // Hue is compared and not the full colour, because a partly covered edge pixel changes in
    // alpha but keeps its hue.
    EXPECT_NEAR (at (0, 1, 10).getHue(), theme.accent.getHue(), 0.03f);
    EXPECT_EQ (at (1, 1, 10).getAlpha(), 0);
    // B's content dot at (w − 7, 3), 4 px wide, in the second accent.
    const auto dot = at (1, 26 - 5, 5);
    EXPECT_GT (dot.getAlpha(), 150);
    EXPECT_NEAR (dot.getHue(), theme.accentAlt.getHue(), 0.03f);
    EXPECT_EQ (at (0, 26 - 5, 5).getAlpha(), 0);
    // C's drag-over frame, 2 px wide at inset 1.
    EXPECT_GT (at (2, 1, 10).getAlpha(), 150);
    EXPECT_NEAR (at (2, 1, 10).getHue(), theme.accentAlt.getHue(), 0.03f);
    // The letters: brightest on the active register.
    const auto brightest = [&] (int reg) {
        // The box covers x 8 to 17 and y 4 to 15, which keeps the outline on the left and the dot
        // from x = 19 out of the measurement. Brightness is multiplied by alpha, so an empty pixel
        // counts as 0.
        int best = 0;
        for (int y = 4; y < 16; ++y)
            for (int x = 8; x < 18; ++x)
                best = std::max (best, (int) (at (reg, x, y).getBrightness() * (float) at (reg, x, y).getAlpha()));
        return best;
    };
    EXPECT_GT (brightest (0), brightest (3));
    // Shows that D's letter is drawn at all; without it the comparison above would also hold for a
    // blank register.
    EXPECT_GT (brightest (3), 0);
}
