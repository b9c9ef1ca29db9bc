#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace verdell::test
{
/** A processor that makes the wrapper's work visible from outside: every output sample
    is the current "gain" value in dB, so a host sees on which frame a change landed.
    It has a stepped choice ("mode", which also picks the tail: short, long, endless),
    a parameter hosts may not automate ("trim"), a fixed latency, and a binary XML state
    of the same root tag as the product's. */
class FixtureProcessor final : public juce::AudioProcessor
{
public:
    /** The fixed latency it reports. */
    static constexpr int latency = 64;

    FixtureProcessor();

    const juce::String getName() const override { return "Fixture"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;

    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int size) override;

    /** A user's edit of one parameter, as an editor makes it: gesture, value, gesture end. */
    void editAsUser (const juce::String& parameterId, float normalised);

    /** Makes the next state save throw, as a processor that runs out of memory would. */
    void failNextSave() noexcept { saveFails = true; }

private:
    bool saveFails = false;
    juce::AudioParameterFloat* gain;
    juce::AudioParameterChoice* mode;
    juce::AudioParameterFloat* trim;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FixtureProcessor)
};
} // namespace verdell::test
