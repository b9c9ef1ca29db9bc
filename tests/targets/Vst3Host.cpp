/*
 * Finds the built VST3 bundle, loads it through JUCE's hosting and reads its program names
 * straight from the VST3 interfaces. The tests call loadVst3 first and pass the instance it
 * returns to vst3ProgramList.
 */
#include "tests/targets/Vst3Host.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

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

juce::StringArray vst3ProgramList (juce::AudioPluginInstance& plugin)
{
    // JUCE calls this back only for a VST3 instance. For another format the pointer stays null and
    // the result is an empty list.
    struct Visitor final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    plugin.getExtensions (visitor);

    juce::StringArray result;
    if (visitor.component == nullptr)
        return result;
    // Asks the component for its unit interface; the pointer is null if the component does not
    // offer one.
    Steinberg::FUnknownPtr<Steinberg::Vst::IUnitInfo> units (visitor.component);
    Steinberg::Vst::ProgramListInfo list {};
    if (units == nullptr || units->getProgramListCount() < 1 || units->getProgramListInfo (0, list) != Steinberg::kResultOk)
        return result;

    const auto text = [] (const Steinberg::Vst::String128 s)
    {
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (s)));
    };
    result.add (text (list.name));
    for (Steinberg::int32 i = 0; i < list.programCount; ++i)
    {
        Steinberg::Vst::String128 name {};
        // A refused name still takes its place, so program i is always at index i + 1, after the
        // list's name.
        result.add (units->getProgramName (list.id, i, name) == Steinberg::kResultOk ? text (name) : juce::String ("(refused)"));
    }
    return result;
}
} // namespace verdell::test
