#include "verdell/VerdellProcessor.h"

namespace verdell
{
VerdellProcessor::VerdellProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

VerdellProcessor::~VerdellProcessor() = default;

bool VerdellProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void VerdellProcessor::prepareToPlay (double, int) {}

void VerdellProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // Pass-through: the input channels are already the output channels.
}

juce::AudioProcessorEditor* VerdellProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
} // namespace verdell
