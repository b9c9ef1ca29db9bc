#pragma once

#include "appkit/updates/VersionBadge.h"

namespace verdell
{
/** The about configuration this product hands its version badge: its identity and page,
    the build facts, this platform, the component rows, the icon and the palette colours. */
[[nodiscard]] brisquel::appkit::VersionBadge::Config aboutConfig();

/** Draws the product icon so that its 824-pixel artwork spans `size` around the centre. */
void drawProductIcon (juce::Graphics& g, float centreX, float centreY, float size);
} // namespace verdell
