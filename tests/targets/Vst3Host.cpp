#include "tests/targets/Vst3Host.h"

namespace verdell::test
{
juce::File builtVst3Bundle()
{
    // <bundle>.vst3/Contents/x86_64-linux/<name>.so
    return juce::File (VERDELL_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}

std::unique_ptr<juce::AudioPluginInstance> loadVst3 (const juce::File& bundle, double sampleRate,
                                                     int blockSize, juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    if (found.isEmpty())
    {
        error = "no plug-in found in " + bundle.getFullPathName();
        return nullptr;
    }
    return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
}
} // namespace verdell::test
