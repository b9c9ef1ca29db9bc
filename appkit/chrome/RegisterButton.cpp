/*
 * Handles the presses, drags and drops of one compare register and paints it. A left press goes to
 * the framework button until the pointer has moved far enough; then mouseDrag() starts a drag
 * whose description is the prefix plus this register's index. The target register reads the index
 * back with draggedRegister() and reports the pair through onDrop. The dragging flag is set when
 * the drag starts and cleared by mouseUp(), and in between the framework button sees no mouse
 * events.
 */
#include "appkit/chrome/RegisterButton.h"

#include "appkit/chrome/TrackedText.h"

namespace brisquel::appkit::chrome
{
namespace
{
constexpr float fontHeight = 12.5f;
constexpr int dragThreshold = 6; // px the pointer moves before a press becomes a drag

/** The register a drag description names, or −1 when it is not a register drag. */
int draggedRegister (const juce::var& description)
{
    // A description of another kind simply fails the prefix test. For register 2 the prefix is
    // followed by "2", and the result is 2.
    const auto text = description.toString();
    if (! text.startsWith (RegisterButton::dragPrefix))
        return -1;
    return text.substring ((int) std::char_traits<char>::length (RegisterButton::dragPrefix)).getIntValue();
}
} // namespace

RegisterButton::RegisterButton (int index, const ChromeTheme& chromeTheme)
    : juce::TextButton (juce::String::charToString ((juce::juce_wchar) ('A' + index))),
      theme (chromeTheme), registerIndex (index)
{
    setWantsKeyboardFocus (false);
}

void RegisterButton::setHasContent (bool hasContent)
{
    if (hasContent == content)
        return;
    content = hasContent;
    repaint();
}

void RegisterButton::setDragOver (bool over)
{
    if (over == dragOver)
        return;
    dragOver = over;
    repaint();
}

void RegisterButton::mouseDown (const juce::MouseEvent& e)
{
    // The menu is asked for on the press, not the release, and the button never enters its pressed
    // state.
    if (e.mods.isRightButtonDown())
    {
        if (onRightClick)
            onRightClick();
        return;
    }
    juce::TextButton::mouseDown (e);
}

void RegisterButton::mouseDrag (const juce::MouseEvent& e)
{
    // While our own drag runs the button stays unpressed: the framework button would press
    // it again whenever the pointer passes back over it.
    if (dragging)
        return;

    // A move of exactly 6 px is still a press. Without a drag container, or while another drag
    // runs, the event falls through to the normal button handling.
    if (! e.mods.isRightButtonDown() && e.getDistanceFromDragStart() > dragThreshold)
    {
        if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
            container != nullptr && ! container->isDragAndDropActive())
        {
            dragging = true;
            // Done before the drag starts, because the empty image makes the framework take a
            // snapshot of this button as the drag image, and that should show it unpressed. The
            // final false keeps the drag inside the window.
            setState (juce::Button::buttonNormal);
            container->startDragging (juce::String (dragPrefix) + juce::String (registerIndex), this,
                                      juce::ScaledImage (juce::Image(), 1.0), false);
            return;
        }
    }
    juce::TextButton::mouseDrag (e);
}

void RegisterButton::mouseUp (const juce::MouseEvent& e)
{
    if (dragging)
    {
        dragging = false; // a drag is never a click
        return;
    }
    if (! e.mods.isRightButtonDown())
        juce::TextButton::mouseUp (e);
}

bool RegisterButton::isInterestedInDragSource (const SourceDetails& details)
{
    // Refusing its own index means a register dropped back on itself gets neither the hover ring
    // nor a drop.
    const auto from = draggedRegister (details.description);
    return from >= 0 && from != registerIndex;
}

void RegisterButton::itemDragEnter (const SourceDetails&)
{
    setDragOver (true);
}

void RegisterButton::itemDragExit (const SourceDetails&)
{
    setDragOver (false);
}

void RegisterButton::itemDropped (const SourceDetails& details)
{
    // A drop ends the hover without a drag exit, so the ring is cleared here, before the callback
    // runs. The index is valid to parse because only accepted drags arrive.
    setDragOver (false);
    if (onDrop)
        onDrop (draggedRegister (details.description), registerIndex);
}

void RegisterButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    const bool active = getToggleState();

    // The selected register shows an outline and no hover fill; the fill belongs to the unselected
    // ones and doubles in strength while pressed.
    if (active)
    {
        g.setColour (theme.accent.withAlpha (down ? 0.7f : 1.0f));
        g.drawRoundedRectangle (bounds.reduced (1.5f), 4.0f, 1.5f);
    }
    else if (highlighted || down)
    {
        g.setColour (theme.text.withAlpha (down ? 0.16f : 0.08f));
        g.fillRoundedRectangle (bounds.reduced (1.0f), 4.0f);
    }

    g.setColour (active ? theme.textBright : (highlighted ? theme.text : theme.textDim));
    const auto font = theme.typeface != nullptr ? juce::Font (theme.typeface).withHeight (fontHeight)
                                                : juce::Font (fontHeight, juce::Font::bold);
    drawTrackedText (g, getButtonText(), bounds, font, 0.0f, juce::Justification::centred);

    if (content)
    {
        g.setColour (theme.accentAlt.withAlpha (isEnabled() ? 0.95f : 0.4f));
        // A 4 px dot, 3 px in from the right and top edges: in a button 26 px wide it spans x = 19
        // to 23.
        g.fillEllipse (bounds.getX() + bounds.getWidth() - 7.0f, bounds.getY() + 3.0f, 4.0f, 4.0f);
    }
    // Painted last, so the drop ring lies over the selection outline.
    if (dragOver)
    {
        g.setColour (theme.accentAlt.withAlpha (0.9f));
        g.drawRoundedRectangle (bounds.reduced (1.0f), 4.0f, 2.0f);
    }
}
} // namespace brisquel::appkit::chrome
