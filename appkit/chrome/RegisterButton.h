#pragma once

#include "appkit/chrome/ChromeTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brisquel::appkit::chrome
{
/** One lettered compare register of the compare cell. A click selects it, a right-click asks
    for its menu, and dragging it onto another register asks to copy it there; it is itself
    a drop target for the other registers. */
class RegisterButton : public juce::TextButton, public juce::DragAndDropTarget
{
public:
    /** What a register drag carries before the dragged register's index. */
    static constexpr const char* dragPrefix = "brisquel.appkit.chrome/register:";

    /** Register `index`, labelled 'A' + index. */
    RegisterButton (int index, const ChromeTheme& theme);

    /** Called by a right-button press (the framework button never sees it). */
    std::function<void()> onRightClick;
    /** Called when another register is dropped here: (dragged register, this register). */
    std::function<void (int from, int to)> onDrop;

    /** This register's index. */
    [[nodiscard]] int index() const noexcept { return registerIndex; }

    /** Shows or hides the has-content dot; repaints on change. */
    void setHasContent (bool hasContent);
    /** Whether the has-content dot shows. */
    [[nodiscard]] bool hasContent() const noexcept { return content; }
    /** True while a register drag hovers over this one. */
    [[nodiscard]] bool isDragOver() const noexcept { return dragOver; }
    /** True while a drag started from this register runs. */
    [[nodiscard]] bool isDragging() const noexcept { return dragging; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    void setDragOver (bool over);

    ChromeTheme theme;
    int registerIndex;
    bool dragging = false;
    bool content = false;
    bool dragOver = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RegisterButton)
};
} // namespace brisquel::appkit::chrome
