#pragma once

#include <juce_core/juce_core.h>

namespace verdell
{
/** What the build knows of itself, taken from the checkout when the build was configured. */
struct BuildFacts
{
    /** The full version text: the project version and, in a checkout, "-g" and the commit
        ("1.0.0-g1a2b3c4", with "-dirty" after uncommitted changes); the bare version outside one. */
    [[nodiscard]] static juce::String versionText();

    /** The short commit hash, or empty outside a checkout. */
    [[nodiscard]] static juce::String commit();

    /** The build time whose 14 decimal digits read YYYYMMDDhhmmss in UTC. */
    [[nodiscard]] static juce::int64 buildStamp() noexcept;
};
} // namespace verdell
