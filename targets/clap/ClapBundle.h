#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace verdell::clap
{
/** What one .clap bundle offers: its single plug-in's descriptor texts, the root tag of
    the processor's state and how to make the processor. */
struct ClapBundle
{
    const char* id = "";
    const char* name = "";
    const char* vendor = "";
    const char* url = "";
    const char* version = "";
    const char* description = "";
    /** Null-terminated list of feature keywords. */
    const char* const* features = nullptr;
    /** Root element tag of the processor's binary XML state. */
    const char* stateRootTag = "";
    /** Makes a new processor; called on the host's main thread with the framework running. */
    std::unique_ptr<juce::AudioProcessor> (*createProcessor)() = nullptr;
    /** Hands a state to the processor and says whether it took it. Null: the framework's
        setStateInformation, which cannot say, is trusted. */
    bool (*restoreState) (juce::AudioProcessor&, const void* data, int size) = nullptr;
    /** Told before and after the slices of one host block (the wrapper cuts a block at its
        parameter events), so that the processor can count host blocks rather than slices.
        Null: the slices are blocks of their own. Audio thread. */
    void (*beginHostBlock) (juce::AudioProcessor&) = nullptr;
    void (*endHostBlock) (juce::AudioProcessor&) = nullptr;
};

/** The bundle this library is: defined once by each bundle's own source. */
const ClapBundle& thisBundle();
} // namespace verdell::clap
