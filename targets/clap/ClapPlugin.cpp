/*
 * Runs one framework processor as a CLAP plug-in instance. init brings up the framework, the
 * shared event loop, the processor and the parameter table; activate prepares the buffers for
 * process, and releaseFramework takes everything down again. Host parameter events go through
 * applyEvent into the processor, while the processor's own changes reach the listener methods,
 * wait in the change queue and leave through deliverChanges during process or flush. Two
 * thread-local markers keep these directions apart. Latency, state and parameter-info reports set
 * atomic flags that onMainThread later turns into host calls.
 */
#include "targets/clap/ClapPlugin.h"

#include "targets/clap/ClapEventLoop.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace verdell::clap
{
namespace
{
// The instance whose host-made parameter changes are being applied on this thread:
// its listener must not send them back to the host as the plug-in's own.
thread_local const ClapPlugin* applyingHostChangesFor = nullptr;

// The instance inside process or flush on this thread: changes posted from there are
// collected at the end of the call, so the host need not be asked for a flush.
thread_local const ClapPlugin* insideAudioCallOf = nullptr;

// How often the host's timer serves the framework's messages. Ready descriptors are
// served at once through fd support; the timer covers hosts without it and events
// that arrive without descriptor activity.
constexpr uint32_t mainThreadTickMs = 16;

template <typename Extension>
const Extension* hostExtension (const clap_host_t* host, const char* id)
{
    if (host == nullptr || host->get_extension == nullptr)
        return nullptr;
    return static_cast<const Extension*> (host->get_extension (host, id));
}
} // namespace

// Marks this thread as applying the host's changes for one instance while the scope lives. The
// framework calls the listener on the same thread before the setter returns, so comparing the
// marker with this tells an echo from a real edit. The previous marker is put back at the end, so
// scopes may nest, also across instances.
class ClapPlugin::HostChangeScope
{
public:
    explicit HostChangeScope (const ClapPlugin& owner) : previous (applyingHostChangesFor) { applyingHostChangesFor = &owner; }
    ~HostChangeScope() { applyingHostChangesFor = previous; }
    HostChangeScope (const HostChangeScope&) = delete;
    HostChangeScope& operator= (const HostChangeScope&) = delete;

private:
    const ClapPlugin* previous;
};

// Works like HostChangeScope for process and flush: requestFlush stays quiet while the marker
// names this instance, as deliverChanges runs before the scope ends.
class ClapPlugin::AudioCallScope
{
public:
    explicit AudioCallScope (const ClapPlugin& owner) : previous (insideAudioCallOf) { insideAudioCallOf = &owner; }
    ~AudioCallScope() { insideAudioCallOf = previous; }
    AudioCallScope (const AudioCallScope&) = delete;
    AudioCallScope& operator= (const AudioCallScope&) = delete;

private:
    const ClapPlugin* previous;
};

ClapPlugin::ClapPlugin (const clap_host_t* hostToUse, const clap_plugin_descriptor_t* descriptor, const ClapBundle& bundleToUse)
    : host (hostToUse), bundle (bundleToUse), threadCheck (hostToUse), state (bundleToUse.stateRootTag, bundleToUse.restoreState)
{
    bindCalls (plugin);
    plugin.desc = descriptor;
    // The host hands back only the clap_plugin_t, and from reads this pointer to find the
    // instance, so the object must stay at its address.
    plugin.plugin_data = this;
}

ClapPlugin::~ClapPlugin()
{
    releaseFramework();
}

ClapPlugin* ClapPlugin::from (const clap_plugin_t* p) noexcept
{
    return p != nullptr ? static_cast<ClapPlugin*> (p->plugin_data) : nullptr;
}

// A repeated call does not initialise again; it only reports whether the first one left a
// processor. After a failure the framework and the event loop stay up until releaseFramework.
bool ClapPlugin::init()
{
    if (framework.has_value())
        return processor != nullptr;

    framework.emplace();
    ClapEventLoop::join (&plugin, host);
    joinedEventLoop = true;

    // The extensions are fetched here and not in the constructor, since CLAP forbids asking the
    // host for them before init.
    hostParams = hostExtension<clap_host_params_t> (host, CLAP_EXT_PARAMS);
    hostLatency = hostExtension<clap_host_latency_t> (host, CLAP_EXT_LATENCY);
    hostState = hostExtension<clap_host_state_t> (host, CLAP_EXT_STATE);
    hostGui = hostExtension<clap_host_gui_t> (host, CLAP_EXT_GUI);
    hostTimers = hostExtension<clap_host_timer_support_t> (host, CLAP_EXT_TIMER_SUPPORT);
    // A refused timer leaves the id invalid, so releaseFramework does not try to unregister it.
    if (hostTimers != nullptr && hostTimers->register_timer != nullptr
        && ! hostTimers->register_timer (host, mainThreadTickMs, &timerId))
        timerId = CLAP_INVALID_ID;

    processor = bundle.createProcessor != nullptr ? bundle.createProcessor() : nullptr;
    if (processor == nullptr)
    {
        lastError = "the processor could not be made";
        return false;
    }
    if (! parameters.build (*processor, lastError))
    {
        processor.reset();
        return false;
    }
    // The queue gets its size before the listener is added, since changes may be posted as soon as
    // the processor knows this object.
    changes.prepare (static_cast<int> (parameters.count()));
    processor->addListener (this);
    return true;
}

// The order matters. The editor works on the processor and goes first; the processor is
// deactivated and loses its listener before it is deleted; the event loop is left while the
// framework, whose descriptors it handles, still exists.
void ClapPlugin::releaseFramework()
{
    editor.reset();
    if (processor != nullptr)
    {
        if (active)
            deactivate();
        processor->removeListener (this);
        processor.reset();
    }
    if (timerId != CLAP_INVALID_ID && hostTimers != nullptr && hostTimers->unregister_timer != nullptr)
        hostTimers->unregister_timer (host, timerId);
    timerId = CLAP_INVALID_ID;
    if (joinedEventLoop)
        ClapEventLoop::leave (&plugin);
    joinedEventLoop = false;
    framework.reset();
}

bool ClapPlugin::activate (double sampleRate, uint32_t /*minFrames*/, uint32_t maxFrames)
{
    if (processor == nullptr || active || sampleRate <= 0.0 || maxFrames == 0
        || maxFrames > static_cast<uint32_t> (std::numeric_limits<int>::max()))
        return false;

    const auto blockSize = static_cast<int> (maxFrames);
    processor->setProcessingPrecision (juce::AudioProcessor::singlePrecision);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    bufferChannels = juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
    // Sized for the largest block here, so that process can borrow channels without allocating on
    // the audio thread.
    scratch.setSize (bufferChannels, blockSize, false, true, false);
    noMidi.ensureSize (0);
    activeRate = sampleRate;
    activeMaxFrames = maxFrames;
    // Kept for onMainThread, which asks for a restart only when the latency differs from this
    // value.
    latencyAtActivation = processor->getLatencySamples();
    active = true;
    return true;
}

void ClapPlugin::deactivate()
{
    if (! active)
        return;
    processor->releaseResources();
    active = false;
}

void ClapPlugin::reset()
{
    if (processor != nullptr)
        processor->reset();
}

void ClapPlugin::applyEvent (const clap_event_header_t& header)
{
    // The size check makes sure that the cast below reads inside the event the host supplied;
    // other kinds of event are ignored.
    if (header.space_id != CLAP_CORE_EVENT_SPACE_ID || header.type != CLAP_EVENT_PARAM_VALUE
        || header.size < sizeof (clap_event_param_value_t))
        return;

    const auto& event = reinterpret_cast<const clap_event_param_value_t&> (header);
    if (! std::isfinite (event.value))
        return;
    if (const auto* entry = parameters.find (event.param_id, event.cookie))
    {
        const HostChangeScope fromHost (*this);
        entry->parameter->setValueNotifyingHost (ClapParameters::toNormalised (*entry, event.value));
    }
}

// Points slice at part of the channels without copying samples: start 100 and length 156 make
// frame 100 the slice's sample 0.
void ClapPlugin::processSlice (float* const* channels, int numChannels, uint32_t start, uint32_t length)
{
    if (length == 0)
        return;
    slice.setDataToReferTo (const_cast<float**> (channels), numChannels, static_cast<int> (start), static_cast<int> (length));
    // The processor may leave MIDI in the buffer, which the next slice would otherwise receive as
    // input.
    noMidi.clear();
    processor->processBlock (slice, noMidi);
}

clap_process_status ClapPlugin::process (const clap_process_t& data)
{
    // The scratch channels hold activeMaxFrames samples, so a longer block would run past their
    // end.
    if (! active || data.frames_count > activeMaxFrames)
        return CLAP_PROCESS_ERROR;

    const AudioCallScope audioCall (*this);
    const juce::ScopedNoDenormals noDenormals;
    const auto frames = data.frames_count;

    // The processor works in place on one set of channels: the host's outputs, with
    // scratch channels for any the host does not provide. The inputs are copied in.
    constexpr int maximumChannels = 64;
    float* channels[maximumChannels] {};
    const int numChannels = juce::jmin (bufferChannels, maximumChannels);
    const auto* output = data.audio_outputs_count > 0 ? &data.audio_outputs[0] : nullptr;
    const auto* input = data.audio_inputs_count > 0 ? &data.audio_inputs[0] : nullptr;
    // A port without 32-bit data counts as having no channels: scratch then stands in for its
    // outputs and silence for its inputs.
    const int outChannels = output != nullptr && output->data32 != nullptr ? static_cast<int> (output->channel_count) : 0;
    const int inChannels = input != nullptr && input->data32 != nullptr ? static_cast<int> (input->channel_count) : 0;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        channels[ch] = ch < outChannels && output->data32[ch] != nullptr ? output->data32[ch] : scratch.getWritePointer (ch);
        // Where the host passes the same pointer for input and output, the samples are already in
        // place and nothing is copied.
        const float* source = ch < inChannels ? input->data32[ch] : nullptr;
        if (source == nullptr)
            juce::FloatVectorOperations::clear (channels[ch], static_cast<int> (frames));
        else if (source != channels[ch])
            juce::FloatVectorOperations::copy (channels[ch], source, static_cast<int> (frames));
    }

    // The audio thread must not wait, so the block is silent if another thread holds the callback
    // lock. Events are still applied below, so the host's automation is not lost with the sound.
    const juce::ScopedTryLock processorLock (processor->getCallbackLock());
    const bool canRun = processorLock.isLocked() && ! processor->isSuspended() && numChannels > 0;

    // Split the block at every event's frame, so a change lands on its own sample; the
    // processor hears that the slices are one host block.
    if (canRun && bundle.beginHostBlock != nullptr)
        bundle.beginHostBlock (*processor);
    uint32_t done = 0;
    const auto numEvents = data.in_events != nullptr && data.in_events->size != nullptr ? data.in_events->size (data.in_events) : 0u;
    // With 256 frames and value events at 0, 100, 100 and 300, the first applies at once; the
    // second runs frames 0 to 99 and then applies; the third applies without a slice; the fourth
    // is clamped to 256, runs frames 100 to 255 and applies after them. The closing slice then has
    // length 0 and is skipped.
    for (uint32_t i = 0; i < numEvents; ++i)
    {
        const auto* header = data.in_events->get (data.in_events, i);
        if (header == nullptr)
            continue;
        const auto at = juce::jmin (header->time, frames);
        if (at > done && header->type == CLAP_EVENT_PARAM_VALUE)
        {
            if (canRun)
                processSlice (channels, numChannels, done, at - done);
            done = at;
        }
        applyEvent (*header);
    }
    if (canRun)
    {
        processSlice (channels, numChannels, done, frames - done);
        if (bundle.endHostBlock != nullptr)
            bundle.endHostBlock (*processor);
    }

    // Silence where the processor did not run, and on host channels beyond its own.
    for (int ch = canRun ? numChannels : 0; ch < outChannels; ++ch)
        if (output->data32[ch] != nullptr)
            juce::FloatVectorOperations::clear (output->data32[ch], static_cast<int> (frames));

    // A bit left set would tell the host that a channel holds one constant value through the whole
    // block.
    if (output != nullptr)
        data.audio_outputs[0].constant_mask = 0;

    deliverChanges (data.out_events);
    return CLAP_PROCESS_CONTINUE;
}

void ClapPlugin::flush (const clap_input_events_t* in, const clap_output_events_t* out)
{
    if (processor == nullptr)
        return;
    const AudioCallScope audioCall (*this);
    const auto numEvents = in != nullptr && in->size != nullptr ? in->size (in) : 0u;
    for (uint32_t i = 0; i < numEvents; ++i)
        if (const auto* header = in->get (in, i))
            applyEvent (*header);
    deliverChanges (out);
}

void ClapPlugin::deliverChanges (const clap_output_events_t* out)
{
    // Returning early leaves the pending changes in the queue for a later call with a usable list.
    if (out == nullptr || out->try_push == nullptr || ! changes.hasPending())
        return;

    // One call may carry several bits for a parameter. They are sent as begin, value, end, so the
    // host sees the value inside its gesture. Returning false tells the queue that the host's list
    // refused an event.
    changes.collect ([&] (int index, uint32_t bits, float normalised)
    {
        const auto* entry = parameters.atIndex (static_cast<uint32_t> (index));
        if (entry == nullptr)
            return true;

        clap_event_param_gesture_t gesture {};
        gesture.header.size = sizeof (gesture);
        gesture.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
        gesture.param_id = entry->id;

        if ((bits & ClapChangeQueue::gestureBegin) != 0)
        {
            gesture.header.type = CLAP_EVENT_PARAM_GESTURE_BEGIN;
            if (! out->try_push (out, &gesture.header))
                return false;
        }
        if ((bits & ClapChangeQueue::value) != 0)
        {
            clap_event_param_value_t value {};
            value.header.size = sizeof (value);
            value.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
            value.header.type = CLAP_EVENT_PARAM_VALUE;
            value.param_id = entry->id;
            value.cookie = const_cast<ClapParameters::Entry*> (entry);
            // In CLAP, -1 is a wildcard, so the value holds for the whole parameter and not for
            // one note or channel.
            value.note_id = -1;
            value.port_index = -1;
            value.channel = -1;
            value.key = -1;
            value.value = ClapParameters::toPlain (*entry, normalised);
            if (! out->try_push (out, &value.header))
                return false;
        }
        if ((bits & ClapChangeQueue::gestureEnd) != 0)
        {
            gesture.header.type = CLAP_EVENT_PARAM_GESTURE_END;
            if (! out->try_push (out, &gesture.header))
                return false;
        }
        return true;
    });
}

void ClapPlugin::requestFlush()
{
    // CLAP does not allow request_flush on the audio thread, and a change posted inside process or
    // flush is delivered at the end of that call.
    if (insideAudioCallOf == this || hostParams == nullptr || hostParams->request_flush == nullptr)
        return;
    hostParams->request_flush (host);
}

void ClapPlugin::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    if (applyingHostChangesFor == this)
        return;
    if (changes.postValue (index, newValue))
        requestFlush();
}

void ClapPlugin::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (applyingHostChangesFor == this)
        return;
    if (changes.postGestureBegin (index))
        requestFlush();
}

void ClapPlugin::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (applyingHostChangesFor == this)
        return;
    if (changes.postGestureEnd (index))
        requestFlush();
}

void ClapPlugin::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    // Any thread may report this; the host hears of it on its main thread.
    bool any = false;
    // The exchange stands to the left of the or, so it runs whatever any holds. any turns true
    // only when a flag was clear before, so ten latency reports ahead of the next callback ask for
    // it once.
    if (details.latencyChanged)
        any = ! latencyChanged.exchange (true) || any;
    if (details.nonParameterStateChanged)
        any = ! stateDirty.exchange (true) || any;
    if (details.parameterInfoChanged || details.programChanged)
        any = ! parameterInfoChanged.exchange (true) || any;
    if (any && host != nullptr && host->request_callback != nullptr)
        host->request_callback (host);
}

void ClapPlugin::onMainThread()
{
    threadCheck.report();
    if (processor == nullptr)
        return;
    // Each flag is cleared before its work is done, so a report arriving meanwhile sets it again
    // and asks for a new callback.
    if (latencyChanged.exchange (false))
    {
        // An inactive instance tells the host directly. An active one with 64 samples at
        // activation and 128 now asks for a restart; if the latency has returned to 64, nothing is
        // sent.
        if (! active)
        {
            if (hostLatency != nullptr && hostLatency->changed != nullptr)
                hostLatency->changed (host);
        }
        else if (processor->getLatencySamples() != latencyAtActivation && host->request_restart != nullptr)
        {
            host->request_restart (host); // latency may only change while deactivated
        }
    }
    if (stateDirty.exchange (false) && hostState != nullptr && hostState->mark_dirty != nullptr)
        hostState->mark_dirty (host);
    if (parameterInfoChanged.exchange (false) && hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (host, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT | CLAP_PARAM_RESCAN_INFO);
}

uint32_t ClapPlugin::audioPortCount (bool isInput) const
{
    if (processor == nullptr)
        return 0;
    // Only the first bus in each direction is offered, and one with no channels counts as absent.
    return processor->getBusCount (isInput) > 0 && processor->getChannelCountOfBus (isInput, 0) > 0 ? 1u : 0u;
}

bool ClapPlugin::audioPortInfo (uint32_t index, bool isInput, clap_audio_port_info_t& info) const
{
    if (index >= audioPortCount (isInput))
        return false;
    const auto* bus = processor->getBus (isInput, 0);
    const auto numChannels = processor->getChannelCountOfBus (isInput, 0);

    info = {};
    info.id = 0;
    bus->getName().copyToUTF8 (info.name, sizeof (info.name));
    info.flags = CLAP_AUDIO_PORT_IS_MAIN;
    info.channel_count = static_cast<uint32_t> (numChannels);
    info.port_type = numChannels == 2 ? CLAP_PORT_STEREO : numChannels == 1 ? CLAP_PORT_MONO : nullptr;
    // 0 is the id of the main port in the other direction. Sharing buffers works because process
    // runs in place on the output channels.
    info.in_place_pair = audioPortCount (! isInput) > 0 ? 0 : CLAP_INVALID_ID;
    return true;
}

bool ClapPlugin::parameterValue (clap_id id, double& value) const
{
    const auto* entry = parameters.find (id);
    if (entry == nullptr)
        return false;
    value = ClapParameters::currentPlain (*entry);
    return true;
}

bool ClapPlugin::parameterValueToText (clap_id id, double value, char* display, uint32_t size) const
{
    const auto* entry = parameters.find (id);
    return entry != nullptr && std::isfinite (value) && ClapParameters::valueToText (*entry, value, display, size);
}

bool ClapPlugin::parameterTextToValue (clap_id id, const char* display, double& value) const
{
    const auto* entry = parameters.find (id);
    if (entry == nullptr || display == nullptr)
        return false;
    value = ClapParameters::textToValue (*entry, display);
    return std::isfinite (value);
}

bool ClapPlugin::saveState (const clap_ostream_t* stream)
{
    if (processor == nullptr)
        return false;
    const auto result = state.save (*processor, stream);
    lastError = result.error;
    return result.ok;
}

bool ClapPlugin::loadState (const clap_istream_t* stream)
{
    if (processor == nullptr)
        return false;
    ClapState::Result result;
    {
        // The host asked for these values; it reads them back through a rescan
        // rather than as the plug-in's own edits.
        const HostChangeScope fromHost (*this);
        result = state.load (*processor, stream);
    }
    lastError = result.error;
    if (result.ok && hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (host, CLAP_PARAM_RESCAN_VALUES);
    return result.ok;
}

uint32_t ClapPlugin::latencySamples() const
{
    return processor != nullptr ? static_cast<uint32_t> (juce::jmax (0, processor->getLatencySamples())) : 0u;
}

uint32_t ClapPlugin::tailSamples() const
{
    if (processor == nullptr)
        return 0;
    const auto rate = active ? activeRate : processor->getSampleRate();
    const auto seconds = processor->getTailLengthSeconds();
    if (std::isnan (seconds) || seconds <= 0.0 || rate <= 0.0)
        return 0;
    // Two seconds at 48000 Hz give 96000 samples. An infinite tail, or one of 2147483647 samples
    // or more, returns that limit, which CLAP reads as endless; comparing first also keeps the
    // rounding within range.
    const auto samples = seconds * rate;
    constexpr auto endless = static_cast<uint32_t> (std::numeric_limits<int32_t>::max());
    return samples >= static_cast<double> (endless) ? endless : static_cast<uint32_t> (std::lround (samples));
}

// Only embedded X11 windows are accepted. guiCreate relies on this check for a processor that
// exists and has an editor.
bool ClapPlugin::guiIsApiSupported (const char* api, bool isFloating) const
{
    return ! isFloating && api != nullptr && std::strcmp (api, CLAP_WINDOW_API_X11) == 0
        && processor != nullptr && processor->hasEditor();
}

bool ClapPlugin::guiCreate (const char* api, bool isFloating)
{
    if (! guiIsApiSupported (api, isFloating) || editor != nullptr)
        return false;
    // No X server, no window to embed: refuse before the framework tries to open one.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        lastError = "no display";
        return false;
    }
    // The callback keeps this, so the editor must not outlive the instance; releaseFramework
    // deletes it first. It reports false when the host cannot resize.
    editor = std::make_unique<ClapEditor> (*processor, [this] (uint32_t width, uint32_t height)
    {
        return hostGui != nullptr && hostGui->request_resize != nullptr && hostGui->request_resize (host, width, height);
    });
    if (! editor->isValid())
    {
        editor.reset();
        return false;
    }
    return true;
}

void ClapPlugin::guiDestroy()
{
    editor.reset();
}

void ClapPlugin::onTimer (clap_id id)
{
    if (id != timerId)
        return;
    threadCheck.report();
    ClapEventLoop::serveTimer();
}

void ClapPlugin::onFd (int fd, clap_posix_fd_flags_t)
{
    // The descriptors belong to the whole library, so the report goes to the shared loop and can
    // serve messages of other instances too.
    ClapEventLoop::serveFd (fd);
}
} // namespace verdell::clap
