// The preset slot: where the arrows step to, how names are measured and elided, its layout,
// its modified dot and its callbacks.

#include "appkit/chrome/Fonts.h"
#include "appkit/chrome/PresetSlotCell.h"
#include "appkit/chrome/TrackedText.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/Screenshot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace chrome = brisquel::appkit::chrome;
namespace presetmenu = brisquel::appkit::presetmenu;
using chrome::PresetSlotCell;
using presetmenu::Pick;

namespace
{
// Short forms keep the step table readable: { F, 3 } is the factory preset at place 3 of the
// factory list.
constexpr int D = presetmenu::defaultKind;
constexpr int F = presetmenu::factoryKind;
constexpr int U = presetmenu::userKind;

/** Groups "Guitar" then "Drums"; factory order mixes them, so that step order differs. */
presetmenu::State stateWith (juce::StringArray user)
{
    presetmenu::State s;
    s.groups = { "Guitar", "Drums" };
    // Stepping goes group by group: Amp (1), Surf (3), then Snare (0), Kit (2). Walking the list
    // in plain order would give 0, 1, 2, 3, so the two orders can't be confused.
    s.factory = { { 1, "Snare" }, { 0, "Amp" }, { 1, "Kit" }, { 0, "Surf" } };
    s.user = std::move (user);
    return s;
}

// Works on its own copy of the state, so one base state can serve many table rows. An index of -1
// goes with the kinds that are not looked up by index.
presetmenu::State current (presetmenu::State s, int kind, int index, const juce::String& name)
{
    s.kind = kind;
    s.index = index;
    s.name = name;
    return s;
}

chrome::ChromeTheme brandTheme()
{
    // Sets a fixed typeface and tracking, as the width checks must measure with the same values as
    // the cell.
    chrome::ChromeTheme theme;
    theme.typeface = chrome::brandTypeface();
    theme.tracking = 0.06f;
    return theme;
}
} // namespace

TEST (PresetSlotCell, StepsThroughDefaultFactoryByGroupThenUserAndWraps)
{
    // The ring with users has seven stops: the default, factory 1, 3, 0, 2, then Alpha and Beta.
    // Without users it ends at factory 2.
    const auto withUsers = stateWith ({ "Alpha", "Beta" });
    const auto noUsers = stateWith ({});
    struct Case
    {
        const char* what;
        presetmenu::State state;
        int direction;
        Pick expected;
    };
    // The expected index is a place in the factory or user list, never a place in the step order.
    // A current preset that can't be found steps to the default in either direction, instead of to
    // a neighbour of a guessed position.
    const Case cases[] = {
        { "default, next: first factory preset of the first group", current (withUsers, D, -1, "Default"), 1, { F, 1 } },
        { "through a group", current (withUsers, F, 1, "Amp"), 1, { F, 3 } },
        { "into the next group", current (withUsers, F, 3, "Surf"), 1, { F, 0 } },
        { "last factory preset, next: first user preset", current (withUsers, F, 2, "Kit"), 1, { U, 0 } },
        { "back across groups", current (withUsers, F, 0, "Snare"), -1, { F, 3 } },
        { "last user preset, next: the default", current (withUsers, U, -1, "Beta"), 1, { D, -1 } },
        { "default, back: the last user preset", current (withUsers, D, -1, "Default"), -1, { U, 1 } },
        { "default, back without user presets: the last factory preset", current (noUsers, D, -1, "Default"), -1, { F, 2 } },
        { "first user preset, back: the last factory preset", current (withUsers, U, -1, "Alpha"), -1, { F, 2 } },
        { "unknown preset, next: the default", current (withUsers, presetmenu::none, -1, "Lost"), 1, { D, -1 } },
        { "unknown preset, back: the default", current (withUsers, presetmenu::none, -1, "Lost"), -1, { D, -1 } },
        { "a user name no longer listed", current (withUsers, U, -1, "Gone"), -1, { D, -1 } },
        { "a factory index out of the list", current (withUsers, F, 17, "?"), 1, { D, -1 } },
    };
    for (const auto& c : cases)
    {
        const auto pick = PresetSlotCell::stepFrom (c.state, c.direction);
        // The pick is printed by hand so that a failure shows both of its numbers beside the case.
        EXPECT_EQ (pick, c.expected) << c.what << ": got " << pick.kind << " " << pick.index;
    }

    // Only the default: both directions stay on it.
    presetmenu::State alone;
    // A ring with one stop wraps onto itself, so a step still yields a valid pick rather than
    // none.
    alone.kind = D;
    EXPECT_EQ (PresetSlotCell::stepFrom (alone, 1), (Pick { D, -1 }));
    EXPECT_EQ (PresetSlotCell::stepFrom (alone, -1), (Pick { D, -1 }));
}

TEST (PresetSlotCell, ArrowsAndNameReportToTheOwner)
{
    PresetSlotCell cell (brandTheme());
    cell.setSize (200, 30);
    // Alpha is the last stop of the ring and is found by name, as the index is -1.
    cell.setState (current (stateWith ({ "Alpha" }), U, -1, "Alpha"));
    std::vector<Pick> picks;
    juce::Component* anchor = nullptr;
    // The callback records the pick and doesn't put it back into the cell, so both arrows step
    // from Alpha.
    cell.onPick = [&] (const Pick& p) { picks.push_back (p); };
    cell.onOpen = [&] (juce::Component& a) { anchor = &a; };

    // triggerClick() posts a message instead of calling back at once, so nothing has been recorded
    // when these three calls return.
    cell.nextArrow().triggerClick();
    cell.previousArrow().triggerClick();
    cell.nameButton().triggerClick();
    // Runs the message loop until both picks and the anchor have arrived. The limit keeps a
    // missing callback from hanging the test.
    EXPECT_TRUE (verdell::test::pumpUntil ([&] { return picks.size() == 2 && anchor != nullptr; }, 2000));
    // Stops before the indexing below if a pick is missing.
    ASSERT_EQ (picks.size(), 2u);
    EXPECT_EQ (picks[0], (Pick { D, -1 }));
    // Stepping back from Alpha gives Kit, factory 2. Had the first click moved the cell to the
    // default, this would be { U, 0 }.
    EXPECT_EQ (picks[1], (Pick { F, 2 }));
    EXPECT_EQ (anchor, &cell.nameButton());

    EXPECT_EQ (cell.nextArrow().getName(), "Next preset");
    EXPECT_EQ (cell.previousArrow().getName(), "Previous preset");
    // The items don't want the keyboard focus, so clicking one doesn't give it the focus.
    EXPECT_FALSE (cell.nextArrow().getWantsKeyboardFocus());
    EXPECT_FALSE (cell.nameButton().getWantsKeyboardFocus());
    EXPECT_EQ (cell.nextArrow().getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST (PresetSlotCell, MeasuresFactoryNamesOnceAndReportsWidthChanges)
{
    const auto theme = brandTheme();
    PresetSlotCell cell (theme);
    // Has to match the height at which the cell draws names, or the expected widths below would be
    // off.
    const auto font = juce::Font (theme.typeface).withHeight (12.0f);
    // Repeats the cell's rule: the tracked width rounded to a whole pixel, plus 4. A name 61.6
    // wide gives 62 and then 66; nothing to measure gives 4.
    const auto measure = [&] (const juce::String& s) {
        const auto w = (int) std::lround (chrome::trackedTextWidth (s, font, theme.tracking));
        return w <= 0 ? 4 : w + 4;
    };

    // The long user name is there to show that user presets have no say in the natural width.
    auto s = current (stateWith ({ "A user preset with a much longer name than any factory one" }), D, -1, "Default");
    // The result tells the owner whether the natural width changed and a new layout is due.
    EXPECT_TRUE (cell.setState (s)); // first measuring
    // The default's name competes with the factory names for the widest.
    const auto natural = std::max ({ measure ("Default"), measure ("Snare"), measure ("Amp"), measure ("Kit"), measure ("Surf") });
    EXPECT_EQ (cell.naturalWidth(), natural);
    EXPECT_EQ (cell.contentWidth(), measure ("Default"));

    // The same factory list: no new measuring, even with another current preset or user list.
    s = current (s, U, -1, s.user[0]);
    s.user.add ("More");
    // The width of the current name changes here, but the result reports just the natural width,
    // so it is false.
    EXPECT_FALSE (cell.setState (s));
    EXPECT_EQ (cell.naturalWidth(), natural);
    EXPECT_EQ (cell.contentWidth(), measure (s.user[0]));
    EXPECT_FALSE (cell.setState (s));

    // A longer factory name widens the slot; a change that keeps the widest name does not.
    s.factory.push_back ({ 0, "Cathedral Of Springs" });
    EXPECT_TRUE (cell.setState (s));
    EXPECT_EQ (cell.naturalWidth(), measure ("Cathedral Of Springs"));
    s.factory.push_back ({ 1, "Ok" });
    // The factory list did change, so this tells a changed list apart from a changed width: "Ok"
    // is narrower than the widest name.
    EXPECT_FALSE (cell.setState (s));
    // The default's displayed name can be replaced, and the new one counts in the natural width
    // even while a user preset is current.
    s.defaultName = "The Default Settings Of This Instrument";
    EXPECT_TRUE (cell.setState (s));
    EXPECT_EQ (cell.naturalWidth(), measure (s.defaultName));

    // An empty name measures 4.
    s = current (s, presetmenu::none, -1, {});
    cell.setState (s);
    EXPECT_EQ (cell.contentWidth(), 4);
}

TEST (PresetSlotCell, LayoutFollowsTheSlotWidth)
{
    PresetSlotCell cell (brandTheme());
    cell.setSize (300, 30);
    cell.setState (current (stateWith ({}), F, 1, "Amp"));
    const auto content = cell.contentWidth();
    // The slot width before an owner has set one.
    EXPECT_EQ (cell.slotWidth(), 48);

    struct Case
    {
        int slot, textWidth;
    };
    // The name gets the slot width, held between 0 and its content width: 200 gives the content
    // width, 10 gives 10, and -5 gives 0.
    const Case cases[] = { { 200, content }, { 10, 10 }, { 0, 0 }, { -5, 0 }, { content, content } };
    for (const auto& c : cases)
    {
        cell.setSlotWidth (c.slot);
        EXPECT_EQ (cell.previousArrow().getBounds(), juce::Rectangle<int> (0, 0, 18, 30));
        EXPECT_EQ (cell.nextArrow().getBounds(), juce::Rectangle<int> (18, 0, 18, 30));
        // The two 18-wide arrows end at x = 36, and 4 more pixels put the name at 40. It keeps 4
        // pixels above and below in the height of 30.
        EXPECT_EQ (cell.nameButton().getBounds(), juce::Rectangle<int> (40, 4, c.textWidth, 22)) << c.slot;
        // The dot starts one pixel after the name's right edge, so it follows a shortened name: a
        // text width of 10 puts it at 51.
        EXPECT_EQ (cell.dotX(), c.textWidth + 41);
    }
}

TEST (PresetSlotCell, LongNamesAreElided)
{
    const auto theme = brandTheme();
    chrome::FlatItem item (theme, 12.0f, true);
    // Taken from the item itself, so the test measures with the font that the eliding uses.
    const auto font = item.font();
    const auto width = [&] (const juce::String& s) { return chrome::trackedTextWidth (s, font, theme.tracking); };
    const juce::String name ("Sunday Morning Spring");

    EXPECT_EQ (item.elided (name, width (name)), name); // fits exactly
    // At 60 % of its width the name can't fit, which forces the dots.
    const auto shown = item.elided (name, width (name) * 0.6f);
    EXPECT_TRUE (shown.endsWith ("...")) << shown;
    EXPECT_TRUE (name.startsWith (shown.dropLastCharacters (3))) << shown;
    EXPECT_LE (width (shown), width (name) * 0.6f);
    // One more character would not fit, and no whitespace is left before the dots.
    const auto kept = shown.dropLastCharacters (3);
    // Finds the next prefix that really shows more. If "Sunday" was kept, the prefix "Sunday "
    // trims back to it, so the search goes on to "Sunday M".
    auto longer = kept.length() + 1;
    while (name.substring (0, longer).trimEnd() == kept)
        ++longer;
    EXPECT_GT (width (name.substring (0, longer).trimEnd() + "..."), width (name) * 0.6f);
    EXPECT_FALSE (kept.endsWithChar (' '));
    // Even a width too small for the dots themselves yields the dots, not an empty text.
    EXPECT_EQ (item.elided (name, 1.0f), "...");
    // There is room for the space before the dots, but it is trimmed all the same.
    EXPECT_EQ (item.elided ("Sunday Morning", width ("Sunday ...") + 0.5f), "Sunday...");

    // Through the slot: the name item is as wide as the slot allows and its text is elided.
    PresetSlotCell cell (theme);
    cell.setSize (200, 30);
    cell.setState (current (stateWith ({ name }), U, -1, name));
    cell.setSlotWidth (60);
    // The name is wider than 60, so the slot width is the limit that applies.
    EXPECT_EQ (cell.nameButton().getWidth(), 60);
    EXPECT_TRUE (cell.nameButton().elided (name, 60.0f).endsWith ("..."));
}

TEST (PresetSlotCell, ModifiedDotShowsOnlyWhileModified)
{
    chrome::ChromeTheme theme = brandTheme();
    PresetSlotCell cell (theme);
    cell.setSize (200, 30);
    auto s = current (stateWith ({}), F, 1, "Amp");
    s.modified = true;
    cell.setState (s);
    // The dot's place depends on the name's width, so the slot is laid out before dotX() is read
    // below.
    cell.setSlotWidth (100);

    // One extra pixel on each side of the 4 by 4 dot takes in its soft edges.
    const auto dotArea = juce::Rectangle<float> ((float) cell.dotX(), cell.dotY(), 4.0f, 4.0f).expanded (1.0f).toNearestInt();
    // Captures the cell by reference and draws it anew at scale 1, so image pixels match the
    // cell's coordinates.
    const auto snapshot = [&cell] { return cell.createComponentSnapshot (cell.getLocalBounds(), false, 1.0f); };
    auto image = snapshot();
    const auto centre = image.getPixelAt (cell.dotX() + 2, (int) std::floor (cell.dotY() + 2.0f));
    EXPECT_GT (centre.getAlpha(), 200);
    EXPECT_NEAR (centre.getHue(), theme.accentAlt.getHue(), 0.03f);
    // Centred on the name: its middle lies in the upper half of the 22-px name box.
    EXPECT_GT (cell.dotY(), 4.0f);
    // The name box runs from y = 4 to 26 and its middle is 15; the dot's centre has to lie above
    // that.
    EXPECT_LT (cell.dotY() + 2.0f, 15.0f);

    s.modified = false;
    cell.setState (s);
    image = snapshot();
    // The name and the slot width are unchanged, so the area measured before is still where a dot
    // would appear.
    EXPECT_EQ (verdell::test::pixelsDiffering (image, dotArea, juce::Colours::transparentBlack, 8), 0);

    // Hidden name item: no dot either.
    s.modified = true;
    // Turns the dot back on first, so that its absence below comes from the hidden name alone.
    cell.setState (s);
    cell.nameButton().setVisible (false);
    EXPECT_EQ (verdell::test::pixelsDiffering (snapshot(), dotArea, juce::Colours::transparentBlack, 8), 0);
}
