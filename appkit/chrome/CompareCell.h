#pragma once

#include "appkit/chrome/ChromeTheme.h"
#include "appkit/chrome/HistoryArrowButton.h"
#include "appkit/chrome/RegisterButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace brisquel::appkit::chrome
{
/** The header's control for the compare registers: an undo arrow, a redo arrow and one
    lettered button per register. It shows the state it is given and reports gestures; the
    owner keeps the history and decides what each gesture does. Message thread only. */
class CompareCell : public juce::Component, public juce::DragAndDropContainer
{
public:
    /** The most registers a cell shows. */
    static constexpr int maxRegisters = 8;

    /** What the cell shows. */
    struct State
    {
        int active = -1;                          ///< the active register; −1 for none
        std::array<bool, maxRegisters> filled {}; ///< registers that hold entries
        bool canUndo = false;
        bool canRedo = false;
        juce::String undoText; ///< what an undo would undo
        juce::String redoText; ///< what a redo would redo
    };

    /** `count` registers, clamped to 1..8. */
    CompareCell (int count, const ChromeTheme& theme);

    std::function<void (int index)> onSelect;        ///< a register was clicked
    std::function<void (int from, int to)> onCopy;   ///< register `from` was dropped on register `to`
    std::function<void()> onUndo;                    ///< the undo arrow was clicked
    std::function<void()> onRedo;                    ///< the redo arrow was clicked
    std::function<void (int index)> onRegisterMenu;  ///< a register was right-clicked

    /** Shows `state`: the active register, the content dots, the arrows' enabled states and
        their tooltips. */
    void setState (const State& state);

    /** The last state shown. */
    [[nodiscard]] const State& state() const noexcept { return shown; }
    /** The number of registers. */
    [[nodiscard]] int registerCount() const noexcept { return (int) registers.size(); }
    /** The width the cell needs: 56 + 26 per register. */
    [[nodiscard]] int idealWidth() const noexcept { return 56 + 26 * registerCount(); }
    /** Register button `index` (0 ≤ index < registerCount()). */
    [[nodiscard]] RegisterButton& registerButton (int index) { return *registers[(std::size_t) index]; }
    /** The undo arrow. */
    [[nodiscard]] detail::HistoryArrowButton& undoArrow() noexcept { return undoButton; }
    /** The redo arrow. */
    [[nodiscard]] detail::HistoryArrowButton& redoArrow() noexcept { return redoButton; }

    /** The tooltip of an arrow: the verb, the action's text when it is enabled and has one,
        and the shortcut in parentheses. */
    [[nodiscard]] static juce::String arrowTooltip (bool redo, bool enabled, const juce::String& text);

    void resized() override;

private:
    ChromeTheme theme;
    detail::HistoryArrowButton undoButton;
    detail::HistoryArrowButton redoButton;
    std::vector<std::unique_ptr<RegisterButton>> registers;
    State shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompareCell)
};
} // namespace brisquel::appkit::chrome
