#pragma once

#include <array>

namespace brisquel::appkit
{
/** One reading of a DSP load meter, as the load report shows it. */
struct LoadSnapshot
{
    /** Room for stage entries plus the whole-block entry. */
    static constexpr int maxEntries = 9;
    /** Slots of the history ring, one per 0.1 s. */
    static constexpr int historyLength = 120;

    int stageCount = 0;                         ///< stage entries before the total (0..8)
    std::array<float, maxEntries> mean {};      ///< smoothed percent; entry stageCount is the total
    std::array<float, maxEntries> worst {};     ///< largest percent since the last clear
    int overruns = 0;                           ///< blocks over their budget since the last clear
    std::array<float, historyLength> history {}; ///< largest whole-block percent of each period
    int historyIndex = 0;                       ///< the history slot written last
    double sampleRate = 0.0;
    int blockSize = 0;
};

/** Where the load report reads its figures and sends its reset: the product's meter. The
    reads may run while the audio thread updates the meter; a reading may mix blocks. */
class LoadSource
{
public:
    virtual ~LoadSource() = default;

    /** The meter's current figures. */
    [[nodiscard]] virtual LoadSnapshot read() const = 0;

    /** Clears the worst values, the overruns and the history; the means stay. */
    virtual void resetPeaks() = 0;
};
} // namespace brisquel::appkit
