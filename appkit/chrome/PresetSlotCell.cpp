/*
 * Shows the current preset between stepping and menu opening, and passes each request to the owner
 * through onPick and onOpen without loading anything itself. setState stores the state, measures
 * the names and lays the cell out; the owner reads the natural width and answers with
 * setSlotWidth. The layout gives the name the smaller of slot and content width, and the modified
 * dot follows its right edge.
 */
#include "appkit/chrome/PresetSlotCell.h"

#include <algorithm>

namespace brisquel::appkit::chrome
{
namespace
{
constexpr float nameFontHeight = 12.0f;
constexpr int arrowWidth = 18;
constexpr int nameLeft = 40;
} // namespace

PresetSlotCell::PresetSlotCell (const ChromeTheme& chromeTheme)
    : theme (chromeTheme),
      prevArrow (StepArrow::Direction::previous, chromeTheme),
      nextArrowButton (StepArrow::Direction::next, chromeTheme),
      nameItem (chromeTheme, nameFontHeight, true)
{
    nameItem.onClick = [this] {
        if (onOpen)
            onOpen (nameItem);
    };
    prevArrow.onClick = [this] { step (-1); };
    nextArrowButton.onClick = [this] { step (+1); };
    addAndMakeVisible (prevArrow);
    addAndMakeVisible (nextArrowButton);
    addAndMakeVisible (nameItem);
}

int PresetSlotCell::measure (const juce::String& name) const
{
    const auto w = nameItem.textWidth (name);
    // The 4 px margin is also the minimum, used when the text has no width.
    return w <= 0 ? 4 : w + 4;
}

bool PresetSlotCell::setState (const presetmenu::State& state)
{
    // The comparison must run before `current` is overwritten. `measured` forces the first
    // measurement even if the first state equals the initial one.
    JUCE_ASSERT_MESSAGE_THREAD
    const bool sameNames = measured && state.factory == current.factory && state.defaultName == current.defaultName;
    const auto before = natural;

    current = state;
    nameItem.setButtonText (state.name);
    const auto w = nameItem.width (0);
    content = w <= 0 ? 4 : w + 4;

    if (! sameNames)
    {
        // User names do not count: the slot fits the names every user has.
        auto widest = measure (state.defaultName);
        for (const auto& preset : state.factory)
            widest = std::max (widest, measure (preset.name));
        natural = widest;
        measured = true;
    }

    // A new name changes the layout without changing the cell's bounds, so the framework would not
    // call this by itself.
    resized();
    repaint();
    return natural != before;
}

void PresetSlotCell::setSlotWidth (int width)
{
    slot = width;
    resized();
}

void PresetSlotCell::resized()
{
    const auto h = getHeight();
    // With a slot of 48 and a content of 60 the name gets 48 and the dot goes to x = 89; a content
    // of 30 puts it at 71.
    const auto textWidth = std::min (std::max (slot, 0), std::max (content, 0));
    prevArrow.setBounds (0, 0, arrowWidth, h);
    nextArrowButton.setBounds (arrowWidth, 0, arrowWidth, h);
    nameItem.setBounds (nameLeft, 4, textWidth, std::max (h - 8, 0));
    dot = textWidth + nameLeft + 1;
}

float PresetSlotCell::dotY() const
{
    return (float) nameItem.getY() + (float) nameItem.getHeight() * 0.5f - juce::Font (nameFontHeight).getAscent() * 0.5f - 1.0f;
}

void PresetSlotCell::paint (juce::Graphics& g)
{
    if (! current.modified || ! nameItem.isVisible())
        return;
    g.setColour (theme.accentAlt.withAlpha (0.95f));
    g.fillEllipse ((float) dot, dotY(), 4.0f, 4.0f);
}

presetmenu::Pick PresetSlotCell::stepFrom (const presetmenu::State& state, int direction)
{
    // Lists the presets in the menu's order. The default is always present, so the list is never
    // empty and both front() and the modulo below are valid.
    std::vector<presetmenu::Pick> picks { { presetmenu::defaultKind, -1 } };
    for (int g = 0; g < state.groups.size(); ++g)
        for (std::size_t i = 0; i < state.factory.size(); ++i)
            if (state.factory[i].group == g)
                picks.push_back ({ presetmenu::factoryKind, (int) i });
    for (int i = 0; i < state.user.size(); ++i)
        picks.push_back ({ presetmenu::userKind, i });

    const auto matches = [&state] (const presetmenu::Pick& p) {
        switch (p.kind)
        {
            case presetmenu::defaultKind: return state.kind == presetmenu::defaultKind;
            case presetmenu::factoryKind: return state.kind == presetmenu::factoryKind && state.index == p.index;
            // User presets are compared by name; if a name occurs twice, the first one counts as
            // current.
            default: return state.kind == presetmenu::userKind && state.user[p.index] == state.name;
        }
    };
    const auto found = std::find_if (picks.begin(), picks.end(), matches);
    if (found == picks.end())
        return picks.front();

    const auto n = (int) picks.size();
    const auto i = (int) (found - picks.begin());
    // The second modulo handles negative results: from position 0 of 5, a step of −1 gives (−1 +
    // 5) % 5 = 4, the last entry.
    return picks[(std::size_t) (((i + direction) % n + n) % n)];
}

void PresetSlotCell::step (int direction)
{
    // The shown state stays as it is until the owner calls setState, so a repeated step before
    // that yields the same pick.
    const auto pick = stepFrom (current, direction);
    if (onPick)
        onPick (pick);
}
} // namespace brisquel::appkit::chrome
