#pragma once

#include "verdell/ui/ParamBinding.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace verdell::ui
{
/** A rotary knob of the control strip, bound to one parameter: a 270° dial with its value
    arc, dragged up and down (Shift for fine steps), stepped by the wheel, reset by a
    double-click, and typed into through an inline editor opened on its value text.
    Without its parameter it paints nothing and ignores the mouse. Message thread only. */
class Knob final : public juce::Component,
                   public juce::SettableTooltipClient,
                   public juce::TextEditor::Listener
{
public:
    /** A knob for `parameterId` of `tree`, titled `label`. */
    Knob (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& label);
    ~Knob() override;

    /** The binding, for the editor's gesture hooks. */
    [[nodiscard]] ParamBinding& getBinding() noexcept { return binding; }
    /** The title. */
    [[nodiscard]] const juce::String& getLabel() const noexcept { return label; }
    /** The value the knob last showed (−1 before the first refresh). */
    [[nodiscard]] float getShownValue() const noexcept { return shownValue; }
    /** The value text the knob last showed. */
    [[nodiscard]] const juce::String& getShownText() const noexcept { return shownText; }
    /** Whether a drag is under way. */
    [[nodiscard]] bool isDragging() const noexcept { return dragging; }
    /** The inline editor while it is open, else null. */
    [[nodiscard]] juce::TextEditor* getInlineEditor() const noexcept { return editor.get(); }

    /** Reads the value and its text, and repaints when either changed since last shown. */
    void refresh();

    /** The dial's square in local coordinates. */
    [[nodiscard]] juce::Rectangle<float> dialBounds() const noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    void textEditorReturnKeyPressed (juce::TextEditor& e) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& e) override;
    void textEditorFocusLost (juce::TextEditor& e) override;

private:
    void openEditor();
    void closeEditor();

    ParamBinding binding;
    juce::String label;
    float shownValue = -1.0f;
    juce::String shownText;
    float dragStartValue = 0.0f;
    float dragAnchorY = 0.0f;
    bool hovered = false;
    bool dragging = false;
    bool fine = false;
    std::unique_ptr<juce::TextEditor> editor;
    // Closed editors wait here for their deferred deletion: an editor closes from inside
    // its own callbacks, where deleting it at once would pull it from under itself.
    juce::OwnedArray<juce::TextEditor> closedEditors;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace verdell::ui
