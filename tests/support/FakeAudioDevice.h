/*
 * Stands in for audio hardware, so that a test decides when each block runs. The type makes
 * devices from a fixed list; a device takes its channels, rate and block size in open, gets its
 * callback in start, and then passes blocks through it in runBlock, on the caller's own thread.
 * Before open no channel is active, and before start there is no callback to hear the input.
 * Nothing here is locked, so start, stop and runBlock must not overlap on different threads.
 */
#pragma once
// An audio device type for tests: its devices run no thread of their own; a test hands
// each block's inputs to `FakeAudioDevice::runBlock`, which calls the device manager's
// callback as a real device's audio thread would.

#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

namespace verdell::test
{
class FakeAudioDevice final : public juce::AudioIODevice
{
public:
    FakeAudioDevice (const juce::String& deviceName, int inputs, int outputs)
        : juce::AudioIODevice (deviceName, "Fake"), inputCount (inputs), outputCount (outputs)
    {
    }

    // A callback still attached is told of the stop before the device goes away.
    ~FakeAudioDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return names ("out ", outputCount); }
    juce::StringArray getInputChannelNames() override { return names ("in ", inputCount); }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0, 96000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 64, 128, 256, 512 }; }
    int getDefaultBufferSize() override { return 128; }

    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int block) override
    {
        activeIns = ins;
        // Drops requested channels the device lacks. With 2 inputs and bits 0 to 3 asked for, the
        // highest bit is 3, so 3 + 1 - 2 = 2 bits are cleared from bit 2 on. An empty request has
        // highest bit -1, and max keeps the count at zero.
        activeIns.setRange (inputCount, std::max (0, activeIns.getHighestBit() + 1 - inputCount), false);
        activeOuts = outs;
        activeOuts.setRange (outputCount, std::max (0, activeOuts.getHighestBit() + 1 - outputCount), false);
        // Zero or less means no preference; any other rate or block size is taken as given, even
        // one missing from the lists above.
        sampleRate = rate > 0 ? rate : 48000.0;
        blockSize = block > 0 ? block : getDefaultBufferSize();
        opened = true;
        // An empty string reports success.
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }

    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        // A second start while playing is ignored: the first callback stays until stop.
        if (newCallback != nullptr && callback == nullptr)
        {
            // The callback prepares itself before it is stored, so isPlaying is still false during
            // this call.
            newCallback->audioDeviceAboutToStart (this);
            callback = newCallback;
        }
    }

    void stop() override
    {
        if (auto* old = callback)
        {
            // Cleared before the notice, so a stop called from inside audioDeviceStopped does
            // nothing and the notice comes once.
            callback = nullptr;
            old->audioDeviceStopped();
        }
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOuts; }
    juce::BigInteger getActiveInputChannels() const override { return activeIns; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** Runs one block: device input i (counted over all inputs) carries `inputValue(i, s)`;
        returns the active outputs, each `getCurrentBufferSizeSamples` long. */
    template <typename Fill>
    std::vector<std::vector<float>> runBlock (Fill inputValue)
    {
        std::vector<std::vector<float>> ins, outs;
        // Active channels are packed without gaps: with inputs 0 and 2 active, the callback's
        // second buffer carries inputValue(2, s).
        for (int i = 0; i < inputCount; ++i)
            if (activeIns[i])
            {
                auto& channel = ins.emplace_back ((size_t) blockSize);
                for (int s = 0; s < blockSize; ++s)
                    channel[(size_t) s] = inputValue (i, s);
            }
        // Outputs start as zeros, so they come back silent if no callback is attached.
        for (int o = 0; o < outputCount; ++o)
            if (activeOuts[o])
                outs.emplace_back ((size_t) blockSize, 0.0f);

        std::vector<const float*> inPointers;
        std::vector<float*> outPointers;
        for (auto& c : ins) inPointers.push_back (c.data());
        for (auto& c : outs) outPointers.push_back (c.data());
        if (callback != nullptr)
            callback->audioDeviceIOCallbackWithContext (inPointers.data(), (int) inPointers.size(), outPointers.data(),
                                                        (int) outPointers.size(), blockSize, {});
        return outs;
    }

private:
    static juce::StringArray names (const juce::String& prefix, int count)
    {
        juce::StringArray result;
        // Names count from 1 while channel bits count from 0: "in 1" is bit 0.
        for (int i = 0; i < count; ++i)
            result.add (prefix + juce::String (i + 1));
        return result;
    }

    int inputCount = 0;
    int outputCount = 0;
    juce::BigInteger activeIns, activeOuts;
    double sampleRate = 48000.0;
    int blockSize = 128;
    bool opened = false;
    // Not owned; null means not playing.
    juce::AudioIODeviceCallback* callback = nullptr;
};

/** A device type with fixed devices: each name with its number of inputs, two outputs. */
class FakeAudioDeviceType final : public juce::AudioIODeviceType
{
public:
    struct Entry
    {
        juce::String name;
        int inputs = 2;
    };

    explicit FakeAudioDeviceType (std::vector<Entry> devices) : juce::AudioIODeviceType ("Fake"), entries (std::move (devices)) {}

    void scanForDevices() override {}

    juce::StringArray getDeviceNames (bool) const override
    {
        juce::StringArray result;
        for (const auto& e : entries)
            result.add (e.name);
        return result;
    }

    int getDefaultDeviceIndex (bool) const override { return 0; }
    // Matches by name, so of two entries with the same name the first one's index is returned; an
    // unknown name gives -1.
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override
    {
        return device != nullptr ? getDeviceNames (true).indexOf (device->getName()) : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return false; }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        // The output name wins, and the input name counts only when that is empty, since one
        // device serves both directions.
        const auto& name = outputName.isNotEmpty() ? outputName : inputName;
        // The caller owns the new device; a name not in the list gives null.
        for (const auto& e : entries)
            if (e.name == name)
                return new FakeAudioDevice (e.name, e.inputs, 2);
        return nullptr;
    }

private:
    std::vector<Entry> entries;
};
} // namespace verdell::test
