// The fixture bundle: the CLAP wrapper around FixtureProcessor, with one extra export
// that lets a test make an edit the way the plug-in's own editor would.

#include "targets/clap/ClapPlugin.h"
#include "tests/clap/FixtureProcessor.h"

namespace verdell::clap
{
namespace
{
const char* const features[] = { "audio-effect", nullptr };
} // namespace

const ClapBundle& thisBundle()
{
    static const ClapBundle bundle {
        "com.quorvane.verdell.fixture",
        "Verdell fixture",
        "Quorvane",
        "",
        "0.0.1",
        "Test fixture of the CLAP wrapper",
        features,
        "Verdell",
        [] () -> std::unique_ptr<juce::AudioProcessor> { return std::make_unique<verdell::test::FixtureProcessor>(); },
        nullptr, // the fixture's setStateInformation is trusted
    };
    return bundle;
}
} // namespace verdell::clap

/** Edits a parameter of a fixture instance as its editor would (main thread). */
extern "C" __attribute__ ((visibility ("default"))) void verdell_fixture_edit (const clap_plugin_t* plugin,
                                                                               const char* parameterId,
                                                                               float normalised)
{
    auto* instance = verdell::clap::ClapPlugin::from (plugin);
    if (instance == nullptr)
        return;
    if (auto* fixture = dynamic_cast<verdell::test::FixtureProcessor*> (instance->getProcessor()))
        fixture->editAsUser (parameterId, normalised);
}

/** Makes the next state save of a fixture instance throw. */
extern "C" __attribute__ ((visibility ("default"))) void verdell_fixture_fail_next_save (const clap_plugin_t* plugin)
{
    auto* instance = verdell::clap::ClapPlugin::from (plugin);
    if (instance == nullptr)
        return;
    if (auto* fixture = dynamic_cast<verdell::test::FixtureProcessor*> (instance->getProcessor()))
        fixture->failNextSave();
}
