#pragma once

#include "appkit/chrome/LoadSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace brisquel::appkit
{
/** The DSP-load report: a 12-second bar graph of block loads, one row per stage and a total
    row (mean and worst with a bar), the overrun count, and two buttons: RESET clears the
    worst values, the overruns and the history; COPY puts a plain-text report on the
    clipboard. Refreshes at 15 Hz. Message thread only. */
class LoadPanel : public juce::Component, private juce::Timer
{
public:
    /** Colour roles of `Config::colours`. */
    enum ColourIndex
    {
        brightText = 0,
        dimText,
        faintText,
        graphBackground,
        controlBody,
        separator,
        topLine,
        accent,
        accentLight,
        orange,
        colourCount
    };

    /** What the owning product hands the panel. */
    struct Config
    {
        juce::String product;       ///< named in the report's first line
        juce::StringArray stageNames; ///< label of each stage row
        juce::String title;
        juce::String columnsHeading;
        juce::String totalLabel;
        std::array<juce::Colour, colourCount> colours {
            juce::Colour (0xffdedde8), juce::Colour (0x99ffffff), juce::Colour (0x5cffffff),
            juce::Colour (0xff08080d), juce::Colour (0xff191926), juce::Colour (0xff9778ff).withAlpha (0.12f),
            juce::Colour (0xff9778ff).withAlpha (0.24f), juce::Colour (0xff9778ff), juce::Colour (0xffb9a6ff),
            juce::Colour (0xffff8a3d)
        };
    };

    /** Where everything goes for the current size and stage count. */
    struct Layout
    {
        juce::Rectangle<float> title;
        juce::Rectangle<float> graph;
        std::array<juce::Rectangle<float>, LoadSnapshot::maxEntries> rows {}; ///< 0..stageCount
        float labelWidth = 0, meanX = 0, meanWidth = 0, worstX = 0, worstWidth = 0, barX = 0, barWidth = 0;
        juce::Rectangle<float> overruns;
        juce::Rectangle<float> resetButton;
        juce::Rectangle<float> copyButton;
    };

    /** Ticks "COPIED" stays after a copy: 1.6 s at 15 Hz. */
    static constexpr int copiedTicksAfterCopy = 24;

    /** Reads `source` (owned); 340 px wide and 24 × stages + 192 px high, for the stage count
        it reads now. Starts the 15 Hz refresh. */
    LoadPanel (std::unique_ptr<LoadSource> source, const Config& config);
    ~LoadPanel() override;

    /** The plain-text report of the source's current figures. */
    [[nodiscard]] juce::String report() const;
    /** The plain-text report of `snapshot`. */
    [[nodiscard]] static juce::String report (const LoadSnapshot& snapshot, const Config& config);

    /** The layout for the current bounds and `stages` stage rows. */
    [[nodiscard]] Layout layout (int stages) const;
    /** Ticks left in which the copy button reads "COPIED". */
    [[nodiscard]] int copiedTicks() const noexcept { return copied; }

    /** One refresh: counts the "COPIED" time down and repaints. */
    void timerCallback() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    [[nodiscard]] LoadSnapshot reading() const;

    std::unique_ptr<LoadSource> meter;
    Config settings;
    int copied = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadPanel)
};
} // namespace brisquel::appkit
