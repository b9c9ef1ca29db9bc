/*
 * Builds a stereo processor with three parameters and a fixed latency, whose output and tail
 * length depend directly on parameter values. The constructor gives the parameters to the base
 * class and keeps plain pointers, through which processing, tail and state code read them. Saving
 * and loading share one XML layout, so their attribute names must stay in step. An edit by ID goes
 * through the host-notifying path, while a loaded state is assigned to the parameters directly.
 */
#include "tests/clap/FixtureProcessor.h"

#include <limits>
#include <new>
#include <utility>

namespace verdell::test
{
namespace
{
constexpr int stateVersion = 2;
constexpr int firstNewerVersion = 3;
} // namespace

FixtureProcessor::FixtureProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    auto gainParameter = std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "gain", 1 }, "Gain", juce::NormalisableRange<float> (-60.0f, 12.0f), -6.0f,
        juce::AudioParameterFloatAttributes()
            .withLabel ("dB")
            .withStringFromValueFunction ([] (float v, int) { return juce::String (v, 1) + " dB"; })
            .withValueFromStringFunction ([] (const juce::String& t) { return t.getFloatValue(); }));
    auto modeParameter = std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { "mode", 1 }, "Mode", juce::StringArray { "Short", "Long", "Endless" }, 0);
    auto trimParameter = std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "trim", 1 }, "Trim", juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f,
        juce::AudioParameterFloatAttributes().withAutomatable (false));

    // The pointers are taken before release() empties the owners. The order of the addParameter
    // calls sets the parameter indices.
    gain = gainParameter.get();
    mode = modeParameter.get();
    trim = trimParameter.get();
    addParameter (gainParameter.release());
    addParameter (modeParameter.release());
    addParameter (trimParameter.release());
    setLatencySamples (latency);
}

void FixtureProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto level = gain->get();
    // Input is overwritten, and the dB number itself is the sample: the default gain gives samples
    // of -6.0, not about 0.5.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), level, buffer.getNumSamples());
}

double FixtureProcessor::getTailLengthSeconds() const
{
    constexpr double shortTail = 0.5, longTail = 2.0;
    switch (mode->getIndex())
    {
        case 0: return shortTail;
        case 1: return longTail;
        default: return std::numeric_limits<double>::infinity();
    }
}

void FixtureProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // The exchange clears the flag before throwing, so one request fails one save, and destination
    // is still untouched.
    if (std::exchange (saveFails, false))
        throw std::bad_alloc();
    juce::XmlElement root ("Verdell");
    root.setAttribute ("version", stateVersion);
    root.setAttribute ("gain", gain->get());
    root.setAttribute ("mode", mode->getIndex());
    root.setAttribute ("trim", trim->get());
    copyXmlToBinary (root, destination);
}

void FixtureProcessor::setStateInformation (const void* data, int size)
{
    const auto xml = getXmlFromBinary (data, size);
    // A missing version reads as 0 and is accepted; version 3 or above leaves the parameters as
    // they were.
    if (xml == nullptr || ! xml->hasTagName ("Verdell") || xml->getIntAttribute ("version") >= firstNewerVersion)
        return;
    *gain = static_cast<float> (xml->getDoubleAttribute ("gain", gain->get()));
    *mode = xml->getIntAttribute ("mode", mode->getIndex());
    *trim = static_cast<float> (xml->getDoubleAttribute ("trim", trim->get()));
}

void FixtureProcessor::editAsUser (const juce::String& parameterId, float normalised)
{
    // An unknown ID changes nothing. The value is normalised: 0.75 for gain means -60 + 0.75 * 72
    // = -6 dB.
    for (auto* parameter : getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        if (withId == nullptr || withId->getParameterID() != parameterId)
            continue;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalised);
        parameter->endChangeGesture();
    }
}
} // namespace verdell::test
