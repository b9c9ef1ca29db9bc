/*
 * Draws one parameter as a rotary dial and turns mouse and keyboard input into changes of it. Each
 * change goes through `binding` as a normalised 0..1 value, after which `refresh` compares the
 * parameter with what was last shown. A drag lives between `mouseDown`, which begins the gesture,
 * and `mouseUp`, which ends it. A press on the value text opens an inline editor instead: Return
 * commits its text, Escape or lost focus drops it, and all three leave through `closeEditor`.
 */
#include "verdell/ui/Knob.h"

#include "appkit/chrome/Fonts.h"
#include "verdell/ui/Palette.h"
#include "verdell/ui/StripDrawing.h"

#include <algorithm>
#include <cmath>

namespace verdell::ui
{
namespace
{
constexpr float sweepStart = -2.3561945f;  // −135°, clockwise from straight up
constexpr float sweep = 4.712389f;         // 270°
constexpr float dialShare = 0.94f;
// A full-range drag takes 170 pixels, so 17 pixels move the value by 0.1, or by 0.01 with Shift
// held.
constexpr float dragPixelsPerRange = 170.0f;
constexpr float fineFactor = 0.1f;
constexpr float wheelStep = 0.02f;
constexpr float fineWheelStep = 0.002f;
constexpr float editorFontHeight = 13.0f;

// Angle 0 is straight up and angles grow clockwise, as in `addCentredArc`, so the pointer line and
// the value arc agree: π/2 gives (cx + radius, cy).
juce::Point<float> onCircle (float cx, float cy, float radius, float angle) noexcept
{
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

/** An arc around (cx, cy) between two angles, for stroking. */
juce::Path arc (float cx, float cy, float radius, float from, float to)
{
    juce::Path path;
    path.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    return path;
}
} // namespace

Knob::Knob (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& title)
    : binding (tree, parameterId), label (title)
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

Knob::~Knob()
{
    // Unhooks the listener first, so the editor's own destruction cannot call back into a
    // half-destroyed knob.
    if (editor != nullptr)
        editor->removeListener (this);
}

void Knob::refresh()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* param = binding.parameter();
    if (param == nullptr)
        return;
    const auto value = param->getValue();
    const auto text = param->getCurrentValueAsText();
    // Exact comparison works because the stored value is a copy of an earlier reading; a change in
    // the text alone also repaints.
    if (value == shownValue && text == shownText)
        return;
    shownValue = value;
    shownText = text;
    repaint();
}

juce::Rectangle<float> Knob::dialBounds() const noexcept
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto t = strip::titleHeight (h);
    const auto b = strip::bandHeight (h);
    // The dial takes 94% of the smaller side and is centred in the band: with b = 100 and w = 75
    // it is 70.5 wide, 2.25 from the left and 14.75 below the title.
    const auto g = dialShare * std::min (b, w);
    return { (w - g) * 0.5f, t + (b - g) * 0.5f, g, g };
}

void Knob::paint (juce::Graphics& g)
{
    auto* param = binding.parameter();
    if (param == nullptr)
        return;

    const auto bounds = getLocalBounds().toFloat();
    const auto dial = dialBounds();
    const auto r = dial.getWidth() * 0.5f;
    const auto cx = dial.getCentreX();
    const auto cy = dial.getCentreY();
    const auto highlighted = hovered || dragging;
    // Maps 0..1 to −135°..135°, so 0.5 gives 0, straight up. The value is read live, not from
    // `shownValue`, which is still −1 before the first refresh.
    const auto angle = param->getValue() * sweep + sweepStart;

    strip::drawTitle (g, label, bounds, highlighted);

    const auto body = dial.reduced (0.2f * r);
    g.setColour (palette::control);
    g.fillEllipse (body);
    g.setColour (palette::separator);
    g.drawEllipse (body, 1.0f);

    const juce::PathStrokeType arcStroke (2.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (palette::textBright.withAlpha (0.08f));
    g.strokePath (arc (cx, cy, 0.92f * r, sweepStart, -sweepStart), arcStroke);
    g.setColour (highlighted ? palette::accentLight : palette::accent);
    g.strokePath (arc (cx, cy, 0.92f * r, sweepStart, angle), arcStroke);

    g.setColour (palette::textBright);
    g.drawLine (juce::Line<float> (onCircle (cx, cy, 0.28f * r, angle), onCircle (cx, cy, 0.64f * r, angle)), 2.0f);

    // The open editor lies over the value text, so the text is left out meanwhile.
    if (editor == nullptr)
        strip::drawValue (g, param->getCurrentValueAsText(), bounds, highlighted);
}

void Knob::resized()
{
    if (editor == nullptr)
        return;
    // At a size of 75 × 100 the editor gets x 2, y 82, width 71 and height 17; the lower bounds of
    // 0 keep a tiny knob from giving it a negative size.
    const auto v = std::min (getHeight(), 19);
    editor->setBounds (2, getHeight() - v + 1, std::max (0, getWidth() - 4), std::max (0, v - 2));
}

void Knob::mouseDown (const juce::MouseEvent& e)
{
    if (! binding.isBound())
        return;
    // Returning before `dragging` is set makes the rest of this press inert: `mouseDrag` and
    // `mouseUp` both return early, so no gesture ends that was not begun.
    if (strip::valueStrip (getLocalBounds().toFloat()).contains (e.position) && ! e.mods.isRightButtonDown())
    {
        openEditor();
        return;
    }
    dragging = true;
    dragStartValue = binding.value();
    dragAnchorY = 0.0f;
    fine = e.mods.isShiftDown();
    binding.beginGesture();
    e.source.enableUnboundedMouseMovement (true);
    repaint();
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    const auto dy = e.position.y - e.mouseDownPosition.y;
    // Re-anchoring where Shift changes keeps the value where it is.
    if (e.mods.isShiftDown() != fine)
    {
        fine = e.mods.isShiftDown();
        dragStartValue = binding.value();
        dragAnchorY = dy;
    }
    // Works from the anchor, not the previous event, so rounding does not build up. Screen y grows
    // downward, hence the minus: from 0.5, 34 pixels up gives 0.7, or 0.52 with Shift.
    binding.setValue (dragStartValue - (dy - dragAnchorY) / dragPixelsPerRange * (fine ? fineFactor : 1.0f));
    refresh();
}

void Knob::mouseUp (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    dragging = false;
    binding.endGesture();
    e.source.enableUnboundedMouseMovement (false);
    repaint();
}

void Knob::mouseDoubleClick (const juce::MouseEvent&)
{
    auto* param = binding.parameter();
    if (param == nullptr || editor != nullptr)
        return;
    // JUCE sends the double-click after the second release, so that press's drag gesture has
    // already ended and the two do not nest.
    binding.beginGesture();
    binding.setValue (param->getDefaultValue());
    binding.endGesture();
    refresh();
}

void Knob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! binding.isBound())
        return;
    // Only the direction counts, not the distance: each event moves the value by 0.02, or 0.002
    // with Shift. A purely horizontal scroll gives 0 and is dropped.
    auto d = wheel.deltaY > 0.0f ? 1.0f : (wheel.deltaY < 0.0f ? -1.0f : 0.0f);
    if (wheel.isReversed)
        d = -d;
    if (d == 0.0f)
        return;
    binding.wheelStep (binding.value() + d * (e.mods.isShiftDown() ? fineWheelStep : wheelStep));
    refresh();
}

void Knob::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void Knob::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

// Needs a bound parameter, which `mouseDown` checks. Font and text colour are set before `setText`
// because a JUCE editor applies them to text inserted afterwards.
void Knob::openEditor()
{
    closeEditor();
    editor = std::make_unique<juce::TextEditor>();
    editor->setFont (brisquel::appkit::chrome::uiFont (editorFontHeight));
    editor->setJustification (juce::Justification::centred);
    editor->setColour (juce::TextEditor::backgroundColourId, palette::ink);
    editor->setColour (juce::TextEditor::textColourId, palette::textBright);
    editor->setColour (juce::TextEditor::outlineColourId, palette::accent);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, palette::accent);
    // The framework's own selection and caret colours are a blue foreign to the palette.
    editor->setColour (juce::TextEditor::highlightColourId, palette::accent.withAlpha (0.35f));
    editor->setColour (juce::TextEditor::highlightedTextColourId, palette::textBright);
    editor->setColour (juce::CaretComponent::caretColourId, palette::textBright);
    editor->setText (binding.parameter()->getCurrentValueAsText(), false);
    editor->selectAll();
    editor->addListener (this);
    addAndMakeVisible (*editor);
    // Places the new editor, since the knob's own size has not changed and JUCE would not call
    // this.
    resized();
    if (isShowing())
        editor->grabKeyboardFocus();
    repaint();
}

void Knob::closeEditor()
{
    if (editor == nullptr)
        return;
    // Detached and released before it is hidden, so a focus loss caused by hiding cannot re-enter
    // this method.
    editor->removeListener (this);
    auto* closed = closedEditors.add (editor.release());
    closed->setVisible (false);
    repaint();
    // If the knob dies first, its array deletes the editor and the null SafePointer keeps the
    // stale `closed` pointer from being used.
    juce::MessageManager::callAsync ([knob = juce::Component::SafePointer<Knob> (this), closed] {
        if (knob != nullptr)
        {
            knob->closedEditors.removeObject (closed);
            knob->repaint();
        }
    });
}

void Knob::textEditorReturnKeyPressed (juce::TextEditor& e)
{
    if (&e != editor.get())
        return;
    // The text is copied before closing. Blank text or a non-finite result leaves the parameter
    // untouched and opens no gesture.
    const auto text = e.getText();
    closeEditor();
    if (auto* param = binding.parameter(); param != nullptr && text.trim().isNotEmpty())
    {
        const auto value = param->getValueForText (text);
        if (std::isfinite (value))
        {
            binding.beginGesture();
            binding.setValue (value);
            binding.endGesture();
        }
    }
    refresh();
}

void Knob::textEditorEscapeKeyPressed (juce::TextEditor& e)
{
    if (&e == editor.get())
        closeEditor();
}

void Knob::textEditorFocusLost (juce::TextEditor& e)
{
    if (&e == editor.get())
        closeEditor();
}
} // namespace verdell::ui
