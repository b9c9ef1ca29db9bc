/*
 * Judges a GL start by leaving a trial record on disk before it and clearing that record once the
 * start has succeeded or failed. The message thread calls `shouldStart`, then `watch`, and the
 * timer then runs `tick`. The GL thread only changes atomics and stores texts under a lock, which
 * `tick` turns into a healthy verdict or a fallback. A process that dies midway leaves its trial
 * keys behind, and a later `shouldStart` turns them into a fallback. Settings are edited as
 * reload, change, save, so a change must be saved before anything that reloads.
 */
#include "appkit/gl/GlGuard.h"

#include "appkit/gl/GlContext.h"
#include "appkit/gl/GlLog.h"
#include "appkit/gl/ProcessProbe.h"
#include "appkit/support/Numbers.h"
#include "appkit/support/SettingsFolder.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace brisquel::appkit
{
namespace
{
    constexpr int timerIntervalMs = 100;
    // A longer gap between ticks means the message thread was blocked, not that the GL
    // start was slow, so it does not count towards the confirm time-out.
    constexpr double longestCountedTickMs = 400.0;
    // The hold rereads its flag at least this often, even if no signal arrives.
    constexpr int holdSleepMs = 1000;

    // Removed as one set. `watch` writes the first three, and `tick` adds the renderer once the GL
    // thread has found its name.
    constexpr const char* trialKeys[] = { "trialPid", "trialTime", "trialVersion", "trialRenderer" };

    /** Guards of this process that watch a start, per settings folder. Message thread only. */
    std::map<juce::String, int>& watchersPerFolder()
    {
        static std::map<juce::String, int> counts;
        return counts;
    }

    juce::String environmentText (const char* name)
    {
        const char* value = std::getenv (name);
        return value != nullptr ? juce::String (juce::CharPointer_UTF8 (value)) : juce::String();
    }

    /** A stored process id: nothing when the text holds no number. The text comes from a
        file that other processes write, so it is read without wrapping around. */
    std::optional<long long> storedProcessId (const juce::String& text)
    {
        return support::parseIntegerStrict (text.toStdString());
    }

    // A relative folder option is resolved against the current working directory; an absolute one
    // is taken as it is.
    juce::File folderFor (const juce::String& company, const juce::String& product, const juce::String& folder)
    {
        const auto override = folder.isEmpty() ? juce::File()
                                               : juce::File::getCurrentWorkingDirectory().getChildFile (folder);
        return support::settingsFolder (company, product, override);
    }
} // namespace

// An empty clock is replaced here, so `watch` and `tick` can call it unchecked. The body needs
// `folder` already set, because the settings file's path is built from it.
GlGuard::GlGuard (const juce::String& company, const juce::String& productName, const juce::String& productVersion,
                  const juce::String& folderOption, int frames, int timeoutMs, Clock clockToUse)
    : product (productName),
      version (productVersion),
      framesToConfirm (frames),
      confirmTimeoutOption (timeoutMs),
      clock (clockToUse != nullptr ? std::move (clockToUse) : Clock { [] { return juce::Time::getMillisecondCounterHiRes(); } }),
      folder (folderFor (company, productName, folderOption))
{
    folder.createDirectory();
    reloadSettings();
}

GlGuard::~GlGuard()
{
    stopTimer();
    releaseHold();
    if (watching)
    {
        // `endTrial` edits only the copy in memory, so that copy is refreshed first; otherwise the
        // save would write back old values over those of other guards.
        reloadSettings();
        endTrial();
        settings->save();
    }
}

GlGuard::Mode GlGuard::parseMode (const juce::String& text)
{
    const auto mode = text.trim();
    if (mode.equalsIgnoreCase ("live"))
        return Mode::live;
    if (mode.equalsIgnoreCase ("off"))
        return Mode::off;
    return Mode::automatic;
}

bool GlGuard::isSoftwareRenderer (const juce::String& name)
{
    static constexpr std::array<const char*, 6> softwareRenderers {
        "llvmpipe", "softpipe", "swiftshader", "apple software renderer", "gdi generic", "microsoft basic render driver"
    };

    // Only A to Z fold: a folding of other letters could make a hardware name match. The
    // bytes of other characters in UTF-8 are all above 0x7f, so they never change.
    auto folded = name.toStdString();
    for (auto& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');

    for (const auto* software : softwareRenderers)
        if (folded.find (software) != std::string::npos)
            return true;
    return false;
}

juce::File GlGuard::getSettingsFolder() const
{
    return folder;
}

juce::File GlGuard::getSettingsFile() const
{
    return folder.getChildFile ("GL.settings");
}

juce::File GlGuard::getLogFile() const
{
    return folder.getChildFile ("GL.log");
}

bool GlGuard::shouldStart()
{
    JUCE_ASSERT_MESSAGE_THREAD
    reloadSettings();

    const auto pidText = settings->getValue ("trialPid").trim();
    if (pidText.isNotEmpty())
    {
        // An id that is not a single process's (none at all, 0 or less, too large) is never
        // probed: kill (-1, 0) would answer for every process. Such a start counts as gone.
        const auto pid = storedProcessId (pidText);
        const bool unset = pid.has_value() && *pid == 0;
        // Our own id means that a guard in this very process is in the middle of a start, which is
        // no sign of a crash.
        const bool ours = pid.has_value() && *pid == process::currentId();
        if (! unset && ! ours && ! (pid.has_value() && process::isRunning (*pid)))
        {
            // A record without a version is charged to the current one, so in automatic mode the
            // check further down refuses this start.
            auto trialVersion = settings->getValue ("trialVersion").trim();
            if (trialVersion.isEmpty())
                trialVersion = version;

            recordFallback ("the last start with GL did not finish (process " + pidText + ", "
                                + settings->getValue ("trialTime") + ")",
                            settings->getValue ("trialRenderer"), trialVersion);
            removeTrialKeys();
            // Must come before `readMode`, which loads a new object from the file: an unsaved
            // fallback would be missing from it. The new fallback and the removal of the trial
            // keys reach the file in the same save.
            settings->save();
        }
    }

    // Live and off return before the fallback is looked at, so a recorded fallback stays in the
    // file and applies again once the mode is automatic.
    switch (readMode())
    {
        case Mode::live: return true;
        case Mode::off: return false;
        case Mode::automatic: break;
    }

    if (settings->getValue ("fallback").trim().isEmpty())
        return true;

    // Only equality counts, not which version is newer. A fallback recorded by 1.2 blocks 1.2,
    // while 1.3 or 1.1 logs a line, clears the three keys and tries again.
    const auto fallbackVersion = settings->getValue ("fallbackVersion").trim();
    if (fallbackVersion == version)
        return false;

    appendGlLog ("a new version (" + version + ", was " + fallbackVersion + "): GL is tried again",
                 settings->getValue ("fallbackRenderer"), version);
    settings->removeValue ("fallback");
    settings->removeValue ("fallbackVersion");
    settings->removeValue ("fallbackRenderer");
    settings->save();
    return true;
}

GlGuard::Mode GlGuard::readMode()
{
    reloadSettings();
    return parseMode (settings->getValue ("mode"));
}

juce::String GlGuard::fallbackReason()
{
    reloadSettings();
    return settings->getValue ("fallback");
}

// May be called again while a start is still watched. The earlier context must then still exist,
// since its callback is removed here.
void GlGuard::watch (GlFailureSource* context, juce::Component* targetComponent)
{
    JUCE_ASSERT_MESSAGE_THREAD
    stopTimer();
    if (watchedContext != nullptr)
        watchedContext->removeFailureCallback();

    watchedContext = context;
    target = targetComponent;

    // `inFlight` is deliberately not part of this reset: a callback that is running now will still
    // call `leaveCallback`, and a zeroed count would then drop to -1.
    frameCount.store (0);
    fellBack = false;
    healthy = false;
    trialRendererWritten = false;
    confirmTimeoutMs = (double) confirmTimeoutOption;
    shownMs = 0.0;
    waitTicks = 0;
    lastTickMs = clock();
    {
        const std::lock_guard<std::mutex> guard (lock);
        failureMessage.clear();
        renderer.clear();
    }
    // Rearms the hold: a flag or signal left by an earlier `releaseHold` would let the next one
    // end at once.
    holdReleased.store (false);
    holdEnded.reset();

    if (! watching)
    {
        // Counted once per guard, however often it calls `watch`, because `endTrial` takes off
        // only one. The key is kept so that the same entry is found again.
        watching = true;
        folderKey = folder.getFullPathName();
        ++watchersPerFolder()[folderKey];
    }

    reloadSettings();
    // Saved before `watch` returns, so a crash later in the start finds the keys on disk. The old
    // renderer is removed so that such a crash is not blamed on the renderer of an earlier start.
    settings->setValue ("trialPid", juce::String (process::currentId()));
    settings->setValue ("trialTime", gllog::isoTimeNow());
    settings->setValue ("trialVersion", version);
    settings->removeValue ("trialRenderer");
    settings->save();

    // Copied to an atomic because `checkContext` needs the mode on the GL thread, while `settings`
    // is replaced on the message thread.
    liveMode.store (readMode() == Mode::live);

    if (context != nullptr)
    {
        // The weak reference matters because the destructor leaves this callback installed: a
        // failure reported after the guard has gone finds null and does nothing.
        context->setFailureCallback ([self = juce::WeakReference<GlGuard> (this)] (const juce::String& text)
        {
            if (auto* guard = self.get())
                guard->recordFailure ("the GL context failed: " + text);
        });
    }

    startTimer (timerIntervalMs);
}

bool GlGuard::checkContext()
{
    auto name = environmentText ("BRISQUEL_GL_RENDERER");
    // The framework loads its GL functions when its first context initialises.
    if (name.isEmpty() && juce::gl::glGetString != nullptr)
        if (const auto* reported = juce::gl::glGetString (juce::gl::GL_RENDERER))
            name = juce::String (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (reported)));

    {
        // Stored before the checks below, so a fallback caused by a refusal can still name the
        // renderer.
        const std::lock_guard<std::mutex> guard (lock);
        renderer = name;
    }

    if (environmentText ("BRISQUEL_GL_FAIL") == "hang")
    {
        // Stands for a GL thread that never comes back, until the context is torn down.
        while (! holdReleased.load())
            holdEnded.wait (holdSleepMs);
        return false;
    }

    if (isSoftwareRenderer (name) && ! liveMode.load())
    {
        recordFailure ("a software renderer: " + name);
        return false;
    }
    return true;
}

// Only stores the text; the next `tick` acts on it on the message thread. An empty
// `failureMessage` means that nothing failed, so a blank text must be replaced or the failure
// would go unnoticed.
void GlGuard::recordFailure (const juce::String& text)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (failureMessage.isEmpty())
        failureMessage = text.trim().isEmpty() ? juce::String ("a refusal without a reason") : text;
}

juce::String GlGuard::rendererName() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return renderer;
}

void GlGuard::appendGlLog (const juce::String& reason, const juce::String& rendererText, const juce::String& eventVersion)
{
    const auto line = gllog::formatLine (gllog::isoTimeNow(), product, eventVersion.isEmpty() ? version : eventVersion,
                                         rendererText, reason);
    gllog::appendLine (getLogFile(), line);
}

// The watched context must still exist here. The trial keys stay in the file, so a process that
// dies before `endWatch` still counts as an unfinished start.
void GlGuard::detachContext()
{
    JUCE_ASSERT_MESSAGE_THREAD
    stopTimer();
    if (watchedContext != nullptr)
        watchedContext->removeFailureCallback();
    watchedContext = nullptr;
}

void GlGuard::endWatch()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! watching)
        return;
    reloadSettings();
    endTrial();
    settings->save();
}

void GlGuard::releaseHold()
{
    // The flag is set before the signal: a holder woken first would still read false and wait up
    // to another second.
    holdReleased.store (true);
    holdEnded.signal();
}

bool GlGuard::isWatching() const noexcept
{
    return watching;
}

bool GlGuard::hasFallenBack() const noexcept
{
    return fellBack;
}

bool GlGuard::isHealthy() const noexcept
{
    return healthy;
}

void GlGuard::enterCallback() noexcept
{
    inFlight.fetch_add (1);
}

void GlGuard::leaveCallback() noexcept
{
    inFlight.fetch_sub (1);
}

void GlGuard::frameDrawn() noexcept
{
    frameCount.fetch_add (1);
}

int GlGuard::framesDrawn() const noexcept
{
    return frameCount.load();
}

void GlGuard::tick()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const double now = clock();
    const double dt = now - lastTickMs;
    lastTickMs = now;
    // Reads the file on each tick, so an edited mode also reaches the GL thread while a start is
    // being watched.
    liveMode.store (readMode() == Mode::live);

    juce::String failure;
    {
        // Copied out so that the lock is free again before `fallBack`, which calls `rendererName`;
        // that locks the same non-recursive mutex and would deadlock.
        const std::lock_guard<std::mutex> guard (lock);
        failure = failureMessage;
    }
    const bool hung = inFlight.load() > 0;
    const bool shown = shownNow();

    if (failure.isNotEmpty())
    {
        // A GL thread still inside a callback gets a second to come back before the fallback.
        if (hung && ++waitTicks < hungWaitTicks)
            return;
        fallBack (failure, hung);
        return;
    }

    // Adds up only time in which the target is shown and no frame has come. With a time-out of
    // 3000 ms and ticks 100 ms apart, the thirtieth counted tick falls back; a gap of 5000 ms adds
    // nothing. Hidden time pauses the sum without resetting it.
    if (frameCount.load() == 0 && shown && dt <= longestCountedTickMs)
    {
        shownMs += dt;
        if (shownMs >= confirmTimeoutMs)
        {
            fallBack ("no frame " + juce::String (confirmTimeoutMs / 1000.0, 1) + " s after the attach", hung);
            return;
        }
    }

    // Comes after the failure check, so a start already judged healthy can still fall back when
    // its context fails later.
    if (healthy)
        return;

    if (frameCount.load() >= framesToConfirm)
    {
        healthy = true;
        reloadSettings();
        endTrial();

        const auto name = rendererName();
        const auto oldRenderer = settings->getValue ("healthyRenderer");
        // The first healthy start has no earlier name to compare with, so it is not logged as a
        // change.
        if (oldRenderer.isNotEmpty() && oldRenderer != name)
            appendGlLog ("a new renderer, healthy (was " + oldRenderer + ")", name, version);

        settings->setValue ("healthyRenderer", name);
        settings->setValue ("healthyVersion", version);
        settings->save();
    }
    else if (! trialRendererWritten)
    {
        // Written once, as soon as the name is known, so that if this process dies the next one
        // can record which renderer was in use.
        if (const auto name = rendererName(); name.isNotEmpty())
        {
            trialRendererWritten = true;
            reloadSettings();
            settings->setValue ("trialRenderer", name);
            settings->save();
        }
    }
}

void GlGuard::timerCallback()
{
    tick();
}

// Runs once per watch: `fellBack` is set before anything else, so later calls return early. The
// file and the log get the reason with the hung suffix, while `onFellBack` gets it bare, with the
// flag beside it.
void GlGuard::fallBack (const juce::String& reason, bool hung)
{
    if (fellBack)
        return;
    fellBack = true;
    stopTimer();

    reloadSettings();
    const auto recorded = hung ? reason + hungSuffix : reason;
    recordFallback (recorded, rendererName(), version);
    endTrial();
    settings->save();

    // Last: the callback may detach the host, which ends this watch.
    if (onFellBack != nullptr)
        onFellBack (reason, hung);
}

// Writes the log line at once but changes the settings only in memory; the caller has to save
// them.
void GlGuard::recordFallback (const juce::String& reason, const juce::String& rendererText, const juce::String& eventVersion)
{
    settings->setValue ("fallback", reason);
    settings->setValue ("fallbackVersion", eventVersion);
    settings->setValue ("fallbackRenderer", rendererText);
    appendGlLog (reason, rendererText, eventVersion);
}

// Neither reloads nor saves; callers do both around it. With two guards watching in one folder,
// the first to end lowers the count to 1 and leaves the keys, and the second removes them.
void GlGuard::endTrial()
{
    if (! watching)
        return;
    watching = false;

    auto& counts = watchersPerFolder();
    const auto entry = counts.find (folderKey);
    if (entry != counts.end() && --entry->second > 0)
        return; // another guard of this process still judges a start in this folder

    if (entry != counts.end())
        counts.erase (entry);

    // Another process may have written its own trial since; its keys must stay, or its crash would
    // go unrecorded.
    if (storedProcessId (settings->getValue ("trialPid")) == process::currentId())
        removeTrialKeys();
}

void GlGuard::removeTrialKeys()
{
    for (const auto* key : trialKeys)
        settings->removeValue (key);
}

void GlGuard::reloadSettings()
{
    // A fresh object each time: the framework's reload only adds what the file holds, so a
    // key another process removed would stay, and be written back by the next save.
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1; // saved only when the guard says so
    settings = std::make_unique<juce::PropertiesFile> (getSettingsFile(), options);
}

// A deleted component turns `target` null, which counts as not shown, so the time-out stops adding
// up.
bool GlGuard::shownNow() const
{
    if (isShowing != nullptr)
        return isShowing();
    return target != nullptr && target->isShowing();
}
} // namespace brisquel::appkit
