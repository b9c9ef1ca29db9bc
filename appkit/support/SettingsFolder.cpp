#include "appkit/support/SettingsFolder.h"

#include "appkit/support/Paths.h"

#include <cstdlib>

namespace brisquel::appkit::support
{
juce::File settingsFolder (const juce::String& company, const juce::String& product, const juce::File& folderOverride)
{
    if (folderOverride != juce::File())
        return folderOverride;

    // A relative or empty value is ignored: it would name a folder that moves with the
    // host's working directory.
    const char* named = std::getenv ("BRISQUEL_GL_DIR");
    const juce::String folder = named != nullptr ? juce::String (juce::CharPointer_UTF8 (named)) : juce::String();
    if (isAbsolutePath (folder))
        return juce::File (folder);

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (company)
        .getChildFile (product);
}
} // namespace brisquel::appkit::support
