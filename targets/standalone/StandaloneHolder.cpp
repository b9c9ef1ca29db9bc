/*
 * Wires a processor, a device manager and a player together and keeps their state in one settings
 * file. Construction makes the processor and restores its state; `startAudio` then opens a device
 * and registers for audio and change callbacks. Each block goes through the input picker's buffer
 * when a picker is hooked in and the block fits, otherwise straight to the player, which runs the
 * processor. Device changes are saved as they are reported, the processor's state on destruction.
 */
#include "targets/standalone/StandaloneHolder.h"

#include "appkit/support/SettingsFolder.h"
#include "appkit/support/ThreadRules.h"

#include <limits>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace verdell::standalone
{
namespace
{
constexpr double startRate = 44100.0;
constexpr int startBlock = 512;

std::unique_ptr<juce::AudioProcessor> makeStandaloneProcessor()
{
    // The processor takes its wrapper type from the framework while it is constructed.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    std::unique_ptr<juce::AudioProcessor> made (createPluginFilter());
    // Back to undefined, so that a processor made later doesn't pass for a standalone one.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return made;
}

std::unique_ptr<juce::PropertiesFile> openSettings (const juce::File& file)
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1; // saved when something asks, not on a timer
    options.commonToAllUsers = false;
    return std::make_unique<juce::PropertiesFile> (file, options);
}

// Bus 0 is the main one; a processor without it, such as a synth with no input, counts 0 channels.
int mainBusChannels (const juce::AudioProcessor& processor, bool isInput)
{
    if (auto* bus = processor.getBus (isInput, 0))
        return bus->getNumberOfChannels();
    return 0;
}
} // namespace

StandaloneHolder::StandaloneHolder (Options options)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    const auto file = options.settingsFile != juce::File() ? options.settingsFile : defaultSettingsFile();
    file.getParentDirectory().createDirectory();
    settingsFile = openSettings (file);

    plugin = options.makeProcessor ? options.makeProcessor() : makeStandaloneProcessor();
    jassert (plugin != nullptr);

    // The holder plays the main buses only.
    for (const bool isInput : { true, false })
        for (int i = 1; i < plugin->getBusCount (isInput); ++i)
            plugin->getBus (isInput, i)->enable (false);
    plugin->setRateAndBufferSizeDetails (startRate, startBlock);
    // Taken once the extra buses are off and before the state is restored;
    // `audioDeviceAboutToStart` goes back to this layout when a picker is set.
    savedLayout = plugin->getBusesLayout();
    restoreProcessorState();

    if (options.addDeviceTypes)
        options.addDeviceTypes (devices);
    player.setProcessor (plugin.get());
    setCurrent (this);
}

StandaloneHolder::~StandaloneHolder()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    // Both saves come before the teardown: the state is read from the live processor, and
    // `deviceState` may need the device still open.
    saveProcessorState();
    if (audioStarted)
        saveDeviceState();
    devices.removeChangeListener (this);

    // The picker unregisters itself under the device manager's lock, so it goes while the
    // manager still exists.
    picker.reset();
    setCurrent (nullptr);

    // With the callback removed no block can enter the holder, so the player can let go of its
    // plain pointer to the processor before the processor is deleted.
    devices.removeAudioCallback (this);
    devices.closeAudioDevice();
    player.setProcessor (nullptr);
    plugin.reset();
}

juce::File StandaloneHolder::defaultSettingsFile()
{
    return brisquel::appkit::support::settingsFolder ("Quorvane", "Verdell").getChildFile ("Standalone.settings");
}

bool StandaloneHolder::startAudio()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    // A repeat call opens nothing, even after a failed start, and adds no second callback or
    // listener.
    if (audioStarted)
        return devices.getCurrentAudioDevice() != nullptr;
    const auto saved = settingsFile->getXmlValue (deviceStateKey);
    // Asks for the main buses' channel counts, 2 in and 2 out for a stereo effect; the final
    // `true` lets the manager fall back to a default device when the saved one doesn't open.
    error = devices.initialise (mainBusChannels (*plugin, true), mainBusChannels (*plugin, false), saved.get(), true);
    devices.addAudioCallback (this);
    devices.addChangeListener (this);
    audioStarted = true;
    // The manager can report no error and still have no device, as on a machine without any; that
    // has to count as a failure too.
    if (error.isEmpty() && devices.getCurrentAudioDevice() == nullptr)
        error = "No audio device is open";
    return error.isEmpty();
}

std::unique_ptr<juce::XmlElement> StandaloneHolder::deviceState() const
{
    if (auto chosen = devices.createStateXml())
        return chosen;

    // Nothing chosen yet: keep the device that opened by default, so the next start opens it.
    auto* device = devices.getCurrentAudioDevice();
    if (device == nullptr)
        return nullptr;
    const auto setup = devices.getAudioDeviceSetup();
    // The tag and attribute names are those the device manager reads back in `initialise`, so they
    // can't be changed freely.
    auto xml = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    xml->setAttribute ("deviceType", devices.getCurrentAudioDeviceType());
    xml->setAttribute ("audioOutputDeviceName", setup.outputDeviceName);
    xml->setAttribute ("audioInputDeviceName", setup.inputDeviceName);
    xml->setAttribute ("audioDeviceRate", device->getCurrentSampleRate());
    // The same form the manager writes for a chosen device: a default block size is left out.
    if (device->getDefaultBufferSize() != device->getCurrentBufferSizeSamples())
        xml->setAttribute ("audioDeviceBufferSize", device->getCurrentBufferSizeSamples());
    // Channel masks are written as binary digits with channel 0 last: channels 0 and 1 give "11",
    // channel 2 alone "100".
    if (! setup.useDefaultInputChannels)
        xml->setAttribute ("audioDeviceInChans", setup.inputChannels.toString (2));
    if (! setup.useDefaultOutputChannels)
        xml->setAttribute ("audioDeviceOutChans", setup.outputChannels.toString (2));
    return xml;
}

void StandaloneHolder::saveDeviceState()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    // With nothing to describe, the stored setup stays as it is rather than being erased.
    if (auto xml = deviceState())
    {
        settingsFile->setValue (deviceStateKey, xml.get());
        settingsFile->saveIfNeeded();
    }
}

void StandaloneHolder::adoptInputPicker (std::unique_ptr<brisquel::appkit::standalone_inputs_held::InputPicker> owned)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    picker = std::move (owned);
}

juce::Result StandaloneHolder::saveStateTo (const juce::File& file)
{
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    // JUCE writes a temporary file first and then swaps it in, so a failed write leaves an
    // existing file as it was.
    if (! file.replaceWithData (state.getData(), state.getSize()))
        return juce::Result::fail ("Could not write " + file.getFullPathName());
    return juce::Result::ok();
}

juce::Result StandaloneHolder::loadStateFrom (const juce::File& file)
{
    juce::MemoryBlock state;
    if (! file.existsAsFile() || ! file.loadFileAsData (state))
        return juce::Result::fail ("Could not read " + file.getFullPathName());
    // `setStateInformation` takes an int, so a size above 2147483647 wouldn't survive the cast.
    // The processor is touched only after these checks.
    if (state.getSize() == 0 || state.getSize() > (size_t) std::numeric_limits<int>::max())
        return juce::Result::fail (file.getFileName() + " holds no state");
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    return juce::Result::ok();
}

void StandaloneHolder::saveProcessorState()
{
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    // JUCE's own text form with the byte count in front, not standard Base64; `fromBase64Encoding`
    // is its counterpart.
    settingsFile->setValue (processorStateKey, state.toBase64Encoding());
    settingsFile->saveIfNeeded();
}

void StandaloneHolder::restoreProcessorState()
{
    const auto text = settingsFile->getValue (processorStateKey);
    juce::MemoryBlock state;
    // On a first run the text is empty, and damaged text may not decode; the processor then keeps
    // the state it was made with.
    if (text.isNotEmpty() && state.fromBase64Encoding (text) && state.getSize() > 0
        && state.getSize() <= (size_t) std::numeric_limits<int>::max())
        plugin->setStateInformation (state.getData(), (int) state.getSize());
}

//==============================================================================
void StandaloneHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (inputPicker != nullptr)
    {
        inputPicker->deviceAboutToStart (device);
        if (plugin != nullptr)
            plugin->setBusesLayout (savedLayout);
    }
    player.audioDeviceAboutToStart (device);

    const int channels = plugin != nullptr ? plugin->getTotalNumInputChannels() : 0;
    const int samples = device != nullptr ? device->getCurrentBufferSizeSamples() : 0;
    // The picking buffer is sized here so that the audio callback needn't allocate it: a stereo
    // processor on a device with 256-sample blocks gets 2 by 256.
    if (channels != pickedBuffer.getNumChannels() || samples != pickedBuffer.getNumSamples())
        pickedBuffer.setSize (channels, samples);
    pickedBuffer.clear();
}

void StandaloneHolder::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                         float* const* outputs, int numOutputs, int numSamples,
                                                         const juce::AudioIODeviceCallbackContext& context)
{
    // If the device announced 512 samples and a block of 600 arrives, it goes to the player
    // unpicked instead of running past the buffer's end.
    if (inputPicker != nullptr && pickedBuffer.getNumSamples() >= numSamples)
    {
        const int picked = pickedBuffer.getNumChannels();
        inputPicker->pickInputs (inputs, numInputs, pickedBuffer.getArrayOfWritePointers(), picked, numSamples);
        pickedBuffer.setNotClear();
        player.audioDeviceIOCallbackWithContext (pickedBuffer.getArrayOfReadPointers(), picked, outputs, numOutputs,
                                                 numSamples, context);
        return;
    }
    player.audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
}

void StandaloneHolder::audioDeviceStopped()
{
    player.audioDeviceStopped();
    // At zero samples the size test in the callback turns away any non-empty block until the next
    // start sizes the buffer again.
    pickedBuffer.setSize (0, 0);
}

void StandaloneHolder::audioDeviceError (const juce::String& message)
{
    player.audioDeviceError (message);
}

void StandaloneHolder::changeListenerCallback (juce::ChangeBroadcaster*)
{
    saveDeviceState();
}
} // namespace verdell::standalone
