/*
 * Turns button gestures into callbacks and shows the state handed to setState, with no history of
 * its own. A gesture handler here calls out and changes nothing shown, so the owner must answer
 * with a new setState for the cell to follow.
 */
#include "appkit/chrome/CompareCell.h"

namespace brisquel::appkit::chrome
{
CompareCell::CompareCell (int count, const ChromeTheme& chromeTheme)
    : theme (chromeTheme),
      undoButton (detail::HistoryArrowButton::Direction::undo, chromeTheme),
      redoButton (detail::HistoryArrowButton::Direction::redo, chromeTheme)
{
    addAndMakeVisible (undoButton);
    addAndMakeVisible (redoButton);
    // The callback is looked up at click time, so it may be assigned after construction or left
    // empty.
    undoButton.onClick = [this] {
        if (onUndo)
            onUndo();
    };
    redoButton.onClick = [this] {
        if (onRedo)
            onRedo();
    };

    // The upper clamp also keeps setState's index inside the eight entries of `filled`; a count of
    // 0 gives one register, 12 gives eight.
    const auto n = juce::jlimit (1, maxRegisters, count);
    for (int i = 0; i < n; ++i)
    {
        auto button = std::make_unique<RegisterButton> (i, theme);
        button->onClick = [this, i] {
            if (onSelect)
                onSelect (i);
        };
        button->onRightClick = [this, i] {
            if (onRegisterMenu)
                onRegisterMenu (i);
        };
        button->onDrop = [this] (int from, int to) {
            if (onCopy)
                onCopy (from, to);
        };
        addAndMakeVisible (*button);
        registers.push_back (std::move (button));
    }
    setState (shown); // the arrows' first tooltips
}

juce::String CompareCell::arrowTooltip (bool redo, bool enabled, const juce::String& text)
{
    const auto mods = redo ? juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier
                           : juce::ModifierKeys::commandModifier;
    juce::String tip (redo ? "Redo" : "Undo");
    if (enabled && text.isNotEmpty())
        tip << " " << text;
    // The modifier is Command on macOS and Ctrl elsewhere, and the key's description follows it.
    tip << " (" << juce::KeyPress ('z', juce::ModifierKeys (mods), 0).getTextDescription() << ")";
    return tip;
}

void CompareCell::setState (const State& state)
{
    JUCE_ASSERT_MESSAGE_THREAD
    shown = state;
    for (std::size_t i = 0; i < registers.size(); ++i)
    {
        // No notification, so showing a state is not reported back as a click. With active at -1
        // no register is lit.
        registers[i]->setToggleState ((int) i == state.active, juce::dontSendNotification);
        registers[i]->setHasContent (state.filled[i]);
    }
    undoButton.setEnabled (state.canUndo);
    redoButton.setEnabled (state.canRedo);
    undoButton.setTooltip (arrowTooltip (false, state.canUndo, state.undoText));
    redoButton.setTooltip (arrowTooltip (true, state.canRedo, state.redoText));
}

void CompareCell::resized()
{
    const auto h = getHeight() - 10;
    // Arrows fill 0 to 44, then a 12 px gap, then 26 px per register: four end at 160. idealWidth
    // repeats the 56 and 26, so change them together.
    undoButton.setBounds (0, 5, 22, h);
    redoButton.setBounds (22, 5, 22, h);
    for (std::size_t i = 0; i < registers.size(); ++i)
        registers[i]->setBounds (56 + 26 * (int) i, 5, 26, h);
}
} // namespace brisquel::appkit::chrome
