// The readout beside the pointer: a control's name and value.

#include "verdell/view/TankView.h"

#include <cmath>

namespace verdell::view
{
TankView::Readout::Readout()
{
    // The box is drawn beside the pointer over the view, so it lets clicks through to whatever
    // lies below it.
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

void TankView::Readout::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

// updateReadout() measures with this same font that paint() draws with; if the two differed, the
// box would no longer fit its text.
juce::Font TankView::Readout::font()
{
    return juce::Font (13.0f, juce::Font::bold);
}

void TankView::Readout::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xd0101019));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    g.setColour (juce::Colours::white);
    g.setFont (font());
    g.drawText (text, juce::Rectangle<int> (8, 0, std::max (0, getWidth() - 16), getHeight()),
                juce::Justification::centredLeft, true);
}

void TankView::updateReadout (int id, juce::Point<float> point)
{
    if (id < 0)
    {
        readout.setVisible (false);
        return;
    }
    juce::String value;
    if (id == kickControl)
        value = "strike";
    else if (id == lockControl)
        value = controlValue (id) >= 0.5f ? "caged" : "free";
    else if (const auto* parameter = controlParameter (id))
        value = parameter->getCurrentValueAsText();
    // The label is passed with its length, so it need not end in a null character.
    const auto label = controlRow (id).label;
    const auto text = juce::String (label.data(), label.size()) + "  " + value;

    // The 16 pixels are the 8 that paint() leaves on each side. A text 80.2 wide gives 81 + 16 =
    // 97.
    const int boxWidth = (int) std::ceil (Readout::font().getStringWidthFloat (text)) + 16;
    constexpr int boxHeight = 22;
    // Keeps the box inside the view: with a view 300 wide and a box of 97, a pointer at 250 asks
    // for 266 and gets 203. The inner max keeps the upper limit from falling below 0 when the box
    // is wider than the view.
    const int x = juce::jlimit (0, std::max (0, getWidth() - boxWidth), juce::roundToInt (point.x + 16.0f));
    const int y = juce::jlimit (0, std::max (0, getHeight() - boxHeight), juce::roundToInt (point.y + 14.0f));
    readout.setBounds (x, y, std::min (boxWidth, getWidth()), std::min (boxHeight, getHeight()));
    readout.setText (text);
    readout.setVisible (true);
}
} // namespace verdell::view
