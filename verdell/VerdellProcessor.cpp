/*
 * Turns a stereo or mono input into a spring-reverberated stereo mix and connects that path to the
 * host, the saved state and the editor. Each block flows from the input, through a loop that may
 * be playing, into the engine, and then through per-sample dry and wet ramps back into the same
 * buffer. Parameter callbacks turn a kick into a request, which the next processed block takes and
 * passes to the engine as a strike. prepareToPlay has to run first: until it has, processBlock
 * puts out silence. A wrapper that slices host blocks brackets the slices with beginHostBlock and
 * endHostBlock, so that timing and kick deferral see one block.
 */
#include "verdell/VerdellProcessor.h"

#include "verdell/BuildFacts.h"
#include "verdell/Diagnostics.h"
#include "verdell/VerdellEditor.h"

#include "appkit/support/ThreadRules.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace verdell
{
namespace
{
    using Clock = std::chrono::steady_clock;
    using Spring = brisquel::space::engines::Spring;

    // Shared by every instance in the process, because it is set before the processor it describes
    // exists.
    std::atomic<bool> clapWrapper { false };

    double secondsBetween (Clock::time_point from, Clock::time_point to) noexcept
    {
        return std::chrono::duration<double> (to - from).count();
    }

    /** The rate the engine runs at, as the mix ramps must see it (never 0, NaN or negative). */
    double usableRate (double rate) noexcept
    {
        // Used when the rate can't be divided by; a zero or NaN rate would spoil the ramp
        // coefficient and, through it, every output sample.
        constexpr double fallbackRate = 48000.0;
        return std::isfinite (rate) && rate > 0.0 ? rate : fallbackRate;
    }

    struct MixTargets
    {
        double dry, wet;
    };

    /** Up to half way the wet signal fades in over a full dry one; past it the dry fades out. */
    MixTargets mixTargets (float mixPercent) noexcept
    {
        // The share is clamped first, so neither division below can meet a zero divisor. At 25 %
        // the gains are dry 1 and wet 0.25 / 0.75 = 0.33; at 75 % they are dry 0.33 and wet 1; at
        // 50 % both are 1, so the two halves meet without a jump.
        const double m = juce::jlimit (0.0, 1.0, (double) mixPercent / 100.0);
        if (m <= 0.5)
            return { 1.0, m / (1.0 - m) };
        return { (1.0 - m) / m, 1.0 };
    }

} // namespace

double VerdellProcessor::strikeGain (float strength) noexcept
{
    constexpr double rangeDb = -30.0;
    constexpr double rangeSpan = 0.8;
    if (strength >= 1.0f)
        return 1.0;
    // Linear in decibels: a strength of 0.6 gives 0.4 * -30 / 0.8 = -15 dB, a gain of about 0.18.
    return std::pow (10.0, (1.0 - strength) * rangeDb / rangeSpan / 20.0);
}

VerdellProcessor::VerdellProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "Verdell", params::layout()),
      kickParameter (parameters.getParameter ("kick")),
      workspace (parameters),
      kick (*parameters.getParameter ("kick"))
{
    // Gives the engine and the published rate a usable value before the host names one. The
    // prepared flag stays false, so this alone does not let processBlock run the engine.
    constexpr double constructionRate = 48000.0;

    raw.bind (parameters);

    engine.setProbeEnabled (true);
    engine.prepare (constructionRate);
    activity.sampleRate.store (constructionRate);
    activity.probe = engine.probe();

    // A user's edit makes the kept state bytes outdated; handing them back to the host afterwards
    // would lose the edit.
    workspace.onUserChange = [this]
    {
        if (state.isKept())
            dropKeptSession();
    };
    workspace.onRestoredKick = [this] (float value) { applyRestoredKick (value); };

    // One listener serves two jobs: value changes matter for the kick alone, while gesture starts
    // on the other parameters drop a kept session.
    for (auto* p : getParameters())
        p->addListener (this);

    if (wrapperType == wrapperType_Standalone)
        loopFiles = loopFolderFiles (defaultLoopFolders());
}

VerdellProcessor::~VerdellProcessor()
{
    {
        // The base class's removeListener is called directly, since the override would lock this
        // mutex a second time and change the list during the loop. Detaching the listeners first
        // also means that the kick's release below no longer reaches them.
        const std::lock_guard<std::mutex> guard (listenersLock);
        for (auto* l : keptListeners)
            AudioProcessor::removeListener (l);
        keptListeners.clear();
    }
    stopTimer();
    // Lets go of a kick still held while the parameters and this object's own listener are still
    // in place.
    kick.release();
    for (auto* p : getParameters())
        p->removeListener (this);
}

//==============================================================================
juce::String VerdellProcessor::wrapperNameFor (WrapperType type)
{
    switch (type)
    {
        case wrapperType_Undefined:   return "CLAP";
        case wrapperType_VST3:        return "VST3";
        case wrapperType_AudioUnit:   return "AU";
        case wrapperType_AudioUnitv3: return "AUv3";
        case wrapperType_Standalone:  return "Standalone";
        case wrapperType_VST:
        case wrapperType_AAX:
        case wrapperType_Unity:
        case wrapperType_LV2:
        default:                      return getWrapperTypeDescription (type);
    }
}

juce::String VerdellProcessor::wrapperName() const
{
    // The flag wins over the framework's type; without it, an undefined type still reads as CLAP.
    return clapWrapper.load() ? juce::String ("CLAP") : wrapperNameFor (wrapperType);
}

void VerdellProcessor::setClapWrapper (bool isClap) noexcept
{
    clapWrapper.store (isClap);
}

bool VerdellProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    // The output must be stereo; a mono input is accepted because processBlock copies it to the
    // right channel.
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
        && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

double VerdellProcessor::getTailLengthSeconds() const
{
    constexpr double ringOut = 0.1;
    // Follows the decay setting as it stands at the call: a decay of 3 reports 6.1 seconds.
    return 2.0 * (double) raw.snapshot().decay + ringOut;
}

brisquel::appkit::UpdateChecker& VerdellProcessor::updateChecker()
{
    return updatesHolder().checker();
}

void VerdellProcessor::checkForUpdatesDaily()
{
    updatesHolder().checkDaily();
}

Updates& VerdellProcessor::updatesHolder()
{
    // The slot has no lock, so creating it on first use relies on a single thread.
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    // Built whole before it takes the slot, so a failure half-way leaves the slot empty.
    if (updates == nullptr)
        updates = std::make_unique<Updates> (BuildFacts::versionText());
    return *updates;
}

juce::AudioProcessorEditor* VerdellProcessor::createEditor()
{
    // The caller takes ownership of the editor, as the framework expects.
    return new VerdellEditor (*this);
}

//==============================================================================
void VerdellProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // Counts calls over all instances in the process, so log lines from several processors share
    // one sequence.
    static std::atomic<int> prepareCalls { 0 };
    const int call = ++prepareCalls;

    largestBlock = std::max (maximumBlockSize, 0);
    if (diagEnabled())
        diagLog ("prepareToPlay #" + juce::String (call) + " at " + juce::String (sampleRate) + " Hz, "
                 + juce::String (maximumBlockSize) + " samples, " + juce::String (getTotalNumInputChannels()) + " in");

    // At least 1, or the slice loop in processBlock would never advance. It is also the length of
    // the wet buffers, so no engine call may ask for more samples than this.
    chunk = std::max (maximumBlockSize, 1);
    engine.prepare (sampleRate);
    loop.prepare (sampleRate);
    load.prepare (std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 0.0, chunk);
    // The engine holds an unusable host rate to one it can run at; everything that times
    // the engine's output follows that same rate.
    const double rate = usableRate (engine.sampleRate());
    activity.sampleRate.store (rate);
    wetL.resize ((size_t) chunk, 0.0f);
    wetR.resize ((size_t) chunk, 0.0f);
    // A kick requested before the restart must not fire into the newly prepared engine.
    kickRequest.clear (activity);
    hostBlock = HostBlock {};

    constexpr double rampSeconds = 0.02;
    // One-pole smoothing with a 20 ms time constant: at 48000 Hz that is 960 samples, a
    // coefficient of about 0.00104, and each gain covers some 63 % of its way in that time.
    rampCoefficient = 1.0 - std::exp (-1.0 / (rate * rampSeconds));
    rampsStarted = false;
    prepared = true;
}

void VerdellProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // A decaying spring tail sinks towards denormal values, which can be very slow to compute.
    const juce::ScopedNoDenormals noDenormals;
    const auto start = Clock::now();
    // Marks the end of any bypassed stretch, so the next bypassed block resets the engine again.
    bypassRun = false;
    const int n = buffer.getNumSamples();

    if (! prepared || getTotalNumOutputChannels() == 0 || buffer.getNumChannels() < 2)
    {
        // Without a prepared engine or two channels there is nothing valid to play, so the buffer
        // goes out silent and no load is measured.
        if (! buffer.hasBeenCleared())
            buffer.clear();
        return;
    }

    const int inputs = getTotalNumInputChannels();
    // With no input the buffer may hold leftovers, which would otherwise be fed to the springs.
    if (inputs == 0)
        buffer.clear();
    else if (inputs == 1 && n > 0 && ! buffer.hasBeenCleared())
        buffer.copyFrom (1, 0, buffer, 0, 0, n);

    // Runs ahead of the engine, so the loop is heard through the springs and the mix like the
    // input.
    if (loop.isPlaying())
        loop.render (buffer.getArrayOfWritePointers(), 2, n);

    // One snapshot serves the whole block, so a parameter moved meanwhile takes effect from the
    // next one.
    const auto v = raw.snapshot();
    Spring::Settings settings;
    settings.preDelayMs = v.predelay;
    settings.lowCutHz = v.lowcut;
    settings.toneHz = v.tone;
    settings.lowCutSlope = 12;
    Spring::TankSettings tank;
    tank.tension = v.tension / 100.0;
    tank.dwell = v.dwell / 100.0;
    tank.springs = v.springs;
    tank.lock = v.lock;

    // Slices after the first of a host block are no new block for the kick's deferral.
    const bool blockStart = ! (hostBlock.open && hostBlock.sliced);
    // Set only after blockStart is worked out: the first slice sees false and counts as a new
    // block, later slices see true and do not.
    hostBlock.sliced = hostBlock.open;
    const float strength = kickRequest.take (activity, blockStart);

    // A host may send more samples than it announced, and the kick's hold must cover the blocks
    // that really arrive. With 512 samples at 48000 Hz the hold is about 21 ms.
    largestBlock = std::max (largestBlock, n);
    const double hostRate = getSampleRate();
    kick.setHoldSeconds (hostRate > 0.0 ? 2.0 * largestBlock / hostRate : 0.0);

    engine.setParameters (settings, v.decay, tank);

    if (strength > 0.0f)
    {
        const double gain = strikeGain (strength);
        if (std::isfinite (gain) && engine.canStrike())
            engine.startStrike (gain);
    }

    const auto target = mixTargets (v.mix);
    // The first block after a prepare, reset or bypass starts right at its gains instead of
    // gliding from old ones.
    if (! rampsStarted)
    {
        dryGain = target.dry;
        wetGain = target.wet;
        rampsStarted = true;
    }

    // The samples are written through raw pointers below, so the buffer must stop counting as
    // cleared, or later buffer operations could skip it.
    buffer.setNotClear();
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    double dspSeconds = 0.0;

    // A block longer than the wet buffers is cut up: 1200 samples with a chunk of 512 run as 512,
    // 512 and 176.
    for (int offset = 0; offset < n; offset += chunk)
    {
        const int k = std::min (chunk, n - offset);
        float* l = left + offset;
        float* r = right + offset;

        const auto before = Clock::now();
        engine.process (l, r, wetL.data(), wetR.data(), k);
        dspSeconds += secondsBetween (before, Clock::now());

        for (int i = 0; i < k; ++i)
        {
            // The gains move once per sample and carry over between slices and blocks, so a mix
            // change makes no step.
            dryGain += (target.dry - dryGain) * rampCoefficient;
            wetGain += (target.wet - wetGain) * rampCoefficient;
            l[i] = (float) ((double) wetL[(size_t) i] * wetGain + (double) l[i] * dryGain);
            r[i] = (float) ((double) wetR[(size_t) i] * wetGain + (double) r[i] * dryGain);
        }
    }

    measure (dspSeconds, secondsBetween (start, Clock::now()), n);
}

void VerdellProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto start = Clock::now();
    // Kicks that arrive during bypass are discarded, not saved up to strike when it ends.
    kickRequest.clear (activity);

    // Only the first bypassed block resets the engine, so that old ringing does not return when
    // processing resumes.
    if (! bypassRun)
    {
        bypassRun = true;
        if (prepared)
        {
            engine.reset();
            rampsStarted = false;
        }
    }

    const int n = buffer.getNumSamples();
    const int inputs = getTotalNumInputChannels();
    if (inputs > 0)
    {
        const int outputs = std::min (buffer.getNumChannels(), getTotalNumOutputChannels());
        // Channels that have an input already hold their signal; the others take a copy, so a mono
        // input fills the right side from channel 0.
        for (int ch = inputs; ch < outputs; ++ch)
            buffer.copyFrom (ch, 0, buffer, ch % inputs, 0, n);
    }
    else
    {
        buffer.clear();
    }

    if (prepared)
        measure (0.0, secondsBetween (start, Clock::now()), n);
}

void VerdellProcessor::measure (double dspSeconds, double wallSeconds, int numSamples) noexcept
{
    if (hostBlock.open)
    {
        // A slice adds only engine time and samples; its wall time is left out because
        // endHostBlock measures the whole span.
        hostBlock.dspSeconds += dspSeconds;
        hostBlock.samples += std::max (numSamples, 0);
        return;
    }
    // Splits the time into the engine's share and the rest: 0.3 ms of 0.5 ms gives 0.3 and 0.2.
    // The floor at 0 keeps the rest from turning negative.
    const double stages[] { dspSeconds, std::max (wallSeconds - dspSeconds, 0.0) };
    load.push (stages, wallSeconds, numSamples);
}

void VerdellProcessor::beginHostBlock() noexcept
{
    // Sums of a block that was never ended are thrown away here.
    hostBlock = HostBlock {};
    hostBlock.open = true;
    hostBlock.start = Clock::now();
}

void VerdellProcessor::endHostBlock() noexcept
{
    if (! hostBlock.open)
        return;
    // The whole host block's time, the wrapper's work between the slices included: that is
    // what the host's budget pays for.
    const double wall = secondsBetween (hostBlock.start, Clock::now());
    const double dsp = hostBlock.dspSeconds;
    const int samples = hostBlock.samples;
    // Closed before measure is called; were it still open, measure would add to it and the load
    // meter would get no push.
    hostBlock = HostBlock {};
    measure (dsp, wall, samples);
}

void VerdellProcessor::reset()
{
    kickRequest.clear (activity);
    if (prepared)
    {
        engine.reset();
        rampsStarted = false;
    }
}

//==============================================================================
void VerdellProcessor::addListener (juce::AudioProcessorListener* listener)
{
    AudioProcessor::addListener (listener);
    const std::lock_guard<std::mutex> guard (listenersLock);
    // Holds each listener once, as the destructor's list of what to detach.
    if (std::find (keptListeners.begin(), keptListeners.end(), listener) == keptListeners.end())
        keptListeners.push_back (listener);
}

void VerdellProcessor::removeListener (juce::AudioProcessorListener* listener)
{
    AudioProcessor::removeListener (listener);
    const std::lock_guard<std::mutex> guard (listenersLock);
    keptListeners.erase (std::remove (keptListeners.begin(), keptListeners.end(), listener), keptListeners.end());
}

//==============================================================================
void VerdellProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    state.save (workspace, destData);
}

void VerdellProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A state that cannot be read is ignored: the host's API has no way to hear of it.
    (void) restoreState (data, sizeInBytes);
}

bool VerdellProcessor::restoreState (const void* data, int sizeInBytes)
{
    return state.restore (workspace, data, sizeInBytes);
}

void VerdellProcessor::dropKeptSession()
{
    state.dropKeptSession();
}

juce::String VerdellProcessor::sessionNote()
{
    return state.sessionNote();
}

DeviceAndView VerdellProcessor::getDeviceAndView()
{
    return state.getDeviceAndView();
}

void VerdellProcessor::setDeviceAndView (int device, int view)
{
    state.setDeviceAndView (device, view);
}

void VerdellProcessor::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    // A kick is a momentary strike, not an edit of the sound, so its gesture leaves the kept
    // session alone.
    if (gestureIsStarting && parameterIndex != kickParameter->getParameterIndex() && state.isKept())
        dropKeptSession();
}

//==============================================================================
void VerdellProcessor::parameterValueChanged (int parameterIndex, float newValue)
{
    if (kickParameter == nullptr || parameterIndex != kickParameter->getParameterIndex())
        return;
    // The callback delivers the normalised 0 to 1 value; the request works in the parameter's own
    // range.
    kickRequest.kickChanged (kickParameter->convertFrom0to1 (newValue), kick);
}

void VerdellProcessor::applyRestoredKick (float value)
{
    // A host's restore thread sets it at once and the message thread again when it applies
    // the rest (then finding it in place); a kick the controller holds stays held.
    if (! kick.isHeld())
        kickRequest.applyRestored (*kickParameter, value);
}

double VerdellProcessor::clockSeconds() noexcept
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

void VerdellProcessor::kickToTimer (double viewNow)
{
    if (! kick.isHeld())
        return;
    // Moves the press time from the view's clock to this one, keeping its age: pressed at 4.9 with
    // the view at 5.0 and this clock at 105.0, it becomes 104.9.
    kick.shiftPressTime (clockSeconds() - viewNow);
    constexpr int releaseCheckHz = 60;
    startTimerHz (releaseCheckHz);
}

void VerdellProcessor::kickToView (double viewNow)
{
    // A running timer is the sign that the press time is on the processor's clock; shifting it at
    // any other time would falsify its age.
    if (! isTimerRunning())
        return;
    stopTimer();
    kick.shiftPressTime (viewNow - clockSeconds());
}

void VerdellProcessor::timerCallback()
{
    // The audio side must have seen the press: at least two of the largest blocks.
    constexpr double shortestHold = 0.2;
    const double now = clockSeconds();
    // The longer limit wins: blocks of 512 at 48000 Hz need 21 ms, so 0.2 s applies, while blocks
    // of 8192 need 0.34 s.
    if (kick.isHeld() && now - kick.pressTime() >= std::max (kick.holdSeconds(), shortestHold))
        kick.release();
    // Also ends the polling when the kick was released elsewhere in the meantime.
    if (! kick.isHeld())
        stopTimer();
}
} // namespace verdell
