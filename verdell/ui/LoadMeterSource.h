#pragma once

#include "appkit/chrome/LoadPanel.h"
#include "appkit/chrome/LoadSource.h"
#include "verdell/LoadMeter.h"

namespace verdell::ui
{
/** The processor's load meter as the load report reads it. The meter is not owned: the
    report lives shorter than the processor. */
class LoadMeterSource final : public brisquel::appkit::LoadSource
{
public:
    explicit LoadMeterSource (LoadMeter& meter) noexcept : loadMeter (meter) {}

    [[nodiscard]] brisquel::appkit::LoadSnapshot read() const override;
    void resetPeaks() override;

private:
    LoadMeter& loadMeter;
};

/** The load report's texts and colours for this product. */
[[nodiscard]] brisquel::appkit::LoadPanel::Config loadPanelConfig();
} // namespace verdell::ui
