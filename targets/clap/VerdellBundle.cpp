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

bool restoreVerdell (juce::AudioProcessor& processor, const void* data, int size)
{
    return static_cast<VerdellProcessor&> (processor).restoreState (data, size);
}

void beginHostBlock (juce::AudioProcessor& processor)
{
    static_cast<VerdellProcessor&> (processor).beginHostBlock();
}

void endHostBlock (juce::AudioProcessor& processor)
{
    static_cast<VerdellProcessor&> (processor).endHostBlock();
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
        restoreVerdell,
        beginHostBlock,
        endHostBlock,
    };
    return bundle;
}
} // namespace verdell::clap
