#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace verdell::test
{
/** The VST3 bundle this build made: the .so path given by the build, three folders up. */
juce::File builtVst3Bundle();

/** Loads the VST3 bundle at `bundle` with JUCE's own VST3 hosting and instantiates its
    first effect at the given rate and block size. Returns null and sets `error` on failure. */
std::unique_ptr<juce::AudioPluginInstance> loadVst3 (const juce::File& bundle, double sampleRate,
                                                     int blockSize, juce::String& error);
/** The programs a VST3 plug-in lists through its unit information (what hosts show in their
    program menus): the first program list's name, then each program's name. Empty when the
    plug-in has no program list. */
juce::StringArray vst3ProgramList (juce::AudioPluginInstance& plugin);
} // namespace verdell::test
