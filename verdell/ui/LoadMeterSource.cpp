/*
 * Copies the load meter's figures into a snapshot for the load report, passes its peak reset back
 * to the meter, and supplies the report's captions and colours.
 */
#include "verdell/ui/LoadMeterSource.h"

#include "verdell/ui/Palette.h"

#include <algorithm>

namespace verdell::ui
{
// `read` indexes the snapshot's arrays with the meter's limits, so differing sizes must stop the
// build rather than overrun an array.
static_assert (LoadMeter::maxEntries == brisquel::appkit::LoadSnapshot::maxEntries);
static_assert (LoadMeter::historyLength == brisquel::appkit::LoadSnapshot::historyLength);

brisquel::appkit::LoadSnapshot LoadMeterSource::read() const
{
    brisquel::appkit::LoadSnapshot s;
    // Capped one below the array size, so at least one entry remains beyond the stages. The loop
    // still copies all entries, whatever the count.
    s.stageCount = std::clamp (loadMeter.stageCount(), 0, LoadMeter::maxEntries - 1);
    for (int i = 0; i < LoadMeter::maxEntries; ++i)
    {
        s.mean[(std::size_t) i] = loadMeter.mean (i);
        s.worst[(std::size_t) i] = loadMeter.worst (i);
    }
    s.overruns = loadMeter.overruns();
    for (int i = 0; i < LoadMeter::historyLength; ++i)
        s.history[(std::size_t) i] = loadMeter.history (i);
    s.historyIndex = loadMeter.historyIndex();
    s.sampleRate = loadMeter.sampleRate();
    s.blockSize = loadMeter.blockSize();
    return s;
}

void LoadMeterSource::resetPeaks()
{
    loadMeter.resetPeaks();
}

brisquel::appkit::LoadPanel::Config loadPanelConfig()
{
    brisquel::appkit::LoadPanel::Config config;
    config.product = "Verdell";
    config.stageNames = { "TANK", "OTHER" };
    config.title = "DSP LOAD";
    config.columnsHeading = "MEAN / WORST";
    config.totalLabel = "TOTAL";
    // The colours are matched by position, so their order must stay as it is.
    config.colours = { palette::textBright, palette::textDim, palette::textFaint, juce::Colour (0xff08080d),
                       palette::control, palette::separator, palette::topLine, palette::accent,
                       palette::accentLight, palette::orange };
    return config;
}
} // namespace verdell::ui
