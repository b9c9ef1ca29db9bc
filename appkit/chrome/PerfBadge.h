#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace brisquel::appkit
{
/** A small right-aligned readout of latency and load, coloured by load; a click asks the
    owner to open the load report. Message thread only. */
class PerfBadge : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** What the owner hands the badge. */
    struct Config
    {
        juce::String tooltip; ///< the badge's tooltip
    };

    /** What the badge shows. */
    struct Stats
    {
        int latencySamples = 0;
        float latencyMs = 0.0f;
        float loadPercent = 0.0f;
    };

    explicit PerfBadge (const Config& config);

    /** Called by a click on the badge. */
    std::function<void()> onClick;

    /** Text colours below 50 %, from 50 % to below 80 %, and from 80 %. */
    std::array<juce::Colour, 3> levelColours { juce::Colour (0xff70707a), juce::Colour (0xffe0b020),
                                               juce::Colour (0xffe06060) };

    /** Stores `stats` and repaints. */
    void setStats (const Stats& stats);
    /** What the badge shows. */
    [[nodiscard]] const Stats& stats() const noexcept { return shown; }

    /** The text for `stats`: "512 smp  3.4%". */
    [[nodiscard]] static juce::String text (const Stats& stats);
    /** The text colour for the shown load. */
    [[nodiscard]] juce::Colour textColour() const;
    /** The font the badge draws with: the default face at height 11, bold. */
    [[nodiscard]] static juce::Font font();

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    Stats shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerfBadge)
};
} // namespace brisquel::appkit
