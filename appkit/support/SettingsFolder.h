#pragma once

// Where a product of the kit keeps its settings files, shared by everything that reads or
// writes one, so that one override moves them all.

#include <juce_core/juce_core.h>

namespace brisquel::appkit::support
{
/** The settings folder: `folderOverride` when it is not empty; else the folder the
    environment variable "BRISQUEL_GL_DIR" names, when that is an absolute path; else the
    user's application data folder / `company` / `product`. The folder may not exist. */
[[nodiscard]] juce::File settingsFolder (const juce::String& company, const juce::String& product,
                                         const juce::File& folderOverride = {});
} // namespace brisquel::appkit::support
