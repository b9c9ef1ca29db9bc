#pragma once
// The grid of an interface's inputs with live level meters, shown inside a popup menu.

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace brisquel::appkit
{
/** Colours, meter range and text drawing of the input list. */
struct InputListStyle
{
    juce::Colour background { 0xff111119 };   ///< the list's fill
    juce::Colour titleText { 0xff6f6b86 };    ///< the device name
    juce::Colour cellText { 0xffa6a2bd };     ///< "IN n" of an input not chosen
    juce::Colour selected { 0xffff8a3d };     ///< outline and text of a chosen input
    juce::Colour selectedFill { 0xff15151f }; ///< fill of a chosen input's cell
    juce::Colour meterTrack { 0xff050509 };   ///< the meter's empty track
    juce::Colour meterFill { 0xff9778ff };    ///< the meter's bar
    juce::Colour meterHot { 0xffff8a3d };     ///< the bar at or above `hotDb`
    float minDb = -60.0f;                     ///< the level at the track's left end
    float hotDb = -3.0f;                      ///< from this level the bar is hot
    float fontHeight = 13.0f;                 ///< the height of every text

    /** The font at a height; the default font unless the owner gives its own. */
    std::function<juce::Font (float)> makeFont = [] (float height) { return juce::Font (height); };
    /** Draws a text in one line in an area, without ellipsis. */
    std::function<void (juce::Graphics&, const juce::String&, juce::Rectangle<int>, const juce::Font&,
                        juce::Justification)>
        drawText = [] (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                       const juce::Font& font, juce::Justification justification) {
            g.setFont (font);
            g.drawText (text, area, justification, false);
        };
    /** The width of a text laid out in one line. */
    std::function<float (const juce::String&, const juce::Font&)> textWidth =
        [] (const juce::String& text, const juce::Font& font) { return font.getStringWidthFloat (text); };
};

/** The inputs of one interface in columns of up to eight cells, each with "IN n", a label
    and a level meter; a click reports the input with the click's modifiers. Repaints at
    30 Hz while it exists, so the meters move while the menu is open. */
class InputList final : public juce::Component,
                        private juce::Timer
{
public:
    /** What the list asks its owner. */
    struct Callbacks
    {
        std::function<bool (int)> isSelected;                       ///< whether an input is chosen
        std::function<juce::String (int)> label;                    ///< "L", "R", "LR", "+" or nothing
        std::function<float (int)> level;                           ///< an input's meter value (linear)
        std::function<void (int, juce::ModifierKeys)> onClick;      ///< a click on an input's cell
    };

    /** A list titled `title` of `channels` inputs (clamped to 1..64), sized to its grid. */
    InputList (juce::String title, int channels, InputListStyle style, Callbacks callbacks);
    ~InputList() override;

    /** The number of inputs shown. */
    [[nodiscard]] int channelCount() const noexcept { return channels; }
    /** Columns and rows of the grid. */
    [[nodiscard]] int columns() const noexcept { return gridColumns; }
    [[nodiscard]] int rows() const noexcept { return gridRows; }
    /** The area of input `input`'s cell. */
    [[nodiscard]] juce::Rectangle<int> cellBounds (int input) const noexcept;
    /** The input under a point, or −1. */
    [[nodiscard]] int inputAt (juce::Point<int> position) const noexcept;

    /** Cell size of the grid. */
    static constexpr int cellWidth = 156;
    static constexpr int cellHeight = 28;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    void timerCallback() override { repaint(); }
    void paintCell (juce::Graphics& g, int input, const juce::Font& font) const;

    juce::String title;
    int channels = 1;
    InputListStyle style;
    Callbacks callbacks;
    int gridColumns = 1;
    int gridRows = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputList)
};
} // namespace brisquel::appkit
