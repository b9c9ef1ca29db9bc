#pragma once

#include "appkit/chrome/ChromeTheme.h"
#include "appkit/chrome/FlatItem.h"
#include "appkit/chrome/PresetMenu.h"
#include "appkit/chrome/StepArrow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace brisquel::appkit::chrome
{
/** The header's preset part: a previous and a next arrow, the current preset's name as a
    flat button that opens the preset menu, and a dot while the settings differ from the
    preset. It measures the factory presets' names so that the header can give it a width
    that fits the longest one. Message thread only. */
class PresetSlotCell : public juce::Component
{
public:
    explicit PresetSlotCell (const ChromeTheme& theme);

    /** Asks the owner to open the preset menu at `anchor` (the name item). */
    std::function<void (juce::Component& anchor)> onOpen;
    /** Asks the owner to load a preset the arrows stepped to. */
    std::function<void (const presetmenu::Pick&)> onPick;

    /** Shows `state`; true when the natural width changed, so that the owner lays out again.
        The names are measured again only when the factory list or the default name changed. */
    bool setState (const presetmenu::State& state);

    /** The last state handed in. */
    [[nodiscard]] const presetmenu::State& state() const noexcept { return current; }
    /** The widest of the default's and the factory presets' names, + 4. */
    [[nodiscard]] int naturalWidth() const noexcept { return natural; }
    /** The current name's width + 4. */
    [[nodiscard]] int contentWidth() const noexcept { return content; }
    /** The width the header gives the name (48 at first). */
    [[nodiscard]] int slotWidth() const noexcept { return slot; }
    /** Stores the name's width and lays the cell out again. */
    void setSlotWidth (int width);
    /** Where the modified dot is drawn. */
    [[nodiscard]] int dotX() const noexcept { return dot; }
    /** The dot's top edge, centred on the name's capitals. */
    [[nodiscard]] float dotY() const;

    /** The pick a step in `direction` (+1 next, −1 previous) leads to from `state`: through
        the default, the factory presets group by group, then the user presets, wrapping at
        both ends; the default when the current preset is not in the list. */
    [[nodiscard]] static presetmenu::Pick stepFrom (const presetmenu::State& state, int direction);

    /** Steps and asks the owner to load the result. */
    void step (int direction);

    [[nodiscard]] StepArrow& previousArrow() noexcept { return prevArrow; }
    [[nodiscard]] StepArrow& nextArrow() noexcept { return nextArrowButton; }
    [[nodiscard]] FlatItem& nameButton() noexcept { return nameItem; }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    [[nodiscard]] int measure (const juce::String& name) const;

    ChromeTheme theme;
    StepArrow prevArrow;
    StepArrow nextArrowButton;
    FlatItem nameItem;
    presetmenu::State current;
    bool measured = false;
    int natural = 0;
    int content = 4;
    int slot = 48;
    int dot = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSlotCell)
};
} // namespace brisquel::appkit::chrome
