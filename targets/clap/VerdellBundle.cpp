// The "Quorvane Verdell.clap" bundle: the product's processor behind the CLAP wrapper.

#include "targets/clap/ClapBundle.h"
#include "verdell/VerdellProcessor.h"

namespace verdell::clap
{
namespace
{
std::unique_ptr<juce::AudioProcessor> createVerdell()
{
    // A CLAP host leaves the framework's wrapper type undefined; the processor is told
    // outright that it runs as CLAP, so its wrapper name says so.
    VerdellProcessor::setClapWrapper (true);
    return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
}

const char* const features[] = { "audio-effect", "reverb", "stereo", nullptr };
} // namespace

const ClapBundle& thisBundle()
{
    static const ClapBundle bundle {
        "com.quorvane.verdell",
        "Quorvane Verdell",
        "Quorvane",
        "https://quorvane.com",
        "1.0.0",
        "Spring reverb",
        features,
        "Verdell",
        createVerdell,
    };
    return bundle;
}
} // namespace verdell::clap
