#pragma once

#include "appkit/gl/GlFailureSource.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace brisquel::appkit
{
/** Decides whether OpenGL may start and judges each start as healthy or failed.

    A failed start, a GL thread that does not come back and a process that dies during a
    start are recorded in "GL.settings", so that the next start of the same version goes
    straight to still pictures; every fallback and every change of a healthy renderer is
    appended to "GL.log". Both files sit in the settings folder. The file is reloaded before
    each decision and saved after each change, so guards of other processes see each
    other's records; it is not locked across processes.

    Message thread, except `checkContext` (GL thread) and the members marked "any thread". */
class GlGuard final : private juce::Timer
{
public:
    /** The "mode" setting. */
    enum class Mode : int
    {
        automatic = 0, ///< start unless a fallback of this version is recorded; refuse software renderers
        live = 1,      ///< always start, software renderers too
        off = 2        ///< never start
    };

    /** Milliseconds of a steady clock: the framework's high-resolution counter unless a test
        passes its own. */
    using Clock = std::function<double()>;

    /** Ticks a failure waits while the GL thread is inside a callback, before the start
        falls back anyway. */
    static constexpr int hungWaitTicks = 10;

    /** Appended to a recorded reason when the GL thread was inside a callback at the fallback. */
    static constexpr const char* hungSuffix = " (the GL thread did not come back)";

    /** Creates the settings folder (`folder` when not empty, else the shared settings folder
        of `company` and `product`) and opens "GL.settings" in it. */
    GlGuard (const juce::String& company, const juce::String& product, const juce::String& version,
             const juce::String& folder, int framesToConfirm, int confirmTimeoutMs, Clock clock = {});

    /** Stops the timer and any hold; a start still watched ends its trial. It never touches
        the watched context, which may be gone already. */
    ~GlGuard() override;

    /** Whether the watched target counts as shown; without it, whether the target is showing. */
    std::function<bool()> isShowing;

    /** Called once per watch when the start falls back: the reason (without the hung suffix)
        and whether the GL thread was inside a callback. */
    std::function<void (const juce::String& reason, bool hung)> onFellBack;

    /** A "mode" text: "live" or "off" (trimmed, any case), anything else automatic. */
    [[nodiscard]] static Mode parseMode (const juce::String& text);

    /** Whether a renderer name names a software renderer (llvmpipe, softpipe, SwiftShader,
        Apple's, GDI Generic, Microsoft Basic Render Driver), ignoring the case of A to Z. */
    [[nodiscard]] static bool isSoftwareRenderer (const juce::String& name);

    /** The folder of "GL.settings" and "GL.log". */
    [[nodiscard]] juce::File getSettingsFolder() const;

    /** "GL.settings". */
    [[nodiscard]] juce::File getSettingsFile() const;

    /** "GL.log". */
    [[nodiscard]] juce::File getLogFile() const;

    /** Whether OpenGL may start now. First records the fallback of a start that another
        process left unfinished, then follows the mode; in automatic mode a fallback of an
        older version is logged and cleared. */
    [[nodiscard]] bool shouldStart();

    /** The "mode" setting, reloaded. */
    [[nodiscard]] Mode readMode();

    /** The reason of the recorded fallback, reloaded; empty when there is none. */
    [[nodiscard]] juce::String fallbackReason();

    /** Starts judging a start: writes the trial keys, installs the context's failure callback
        and starts the 100 ms timer. `context` and `target` may be null. */
    void watch (GlFailureSource* context, juce::Component* target);

    /** The check of a newly created context (GL thread): notes the renderer name and refuses
        a software renderer outside live mode. With "BRISQUEL_GL_FAIL" = "hang" it holds the
        GL thread until `releaseHold` and then refuses. */
    [[nodiscard]] bool checkContext();

    /** Keeps the first failure message of this watch; an empty one reads "a refusal without
        a reason". Any thread. */
    void recordFailure (const juce::String& text);

    /** The renderer name the context check found. Any thread. */
    [[nodiscard]] juce::String rendererName() const;

    /** Appends one line to "GL.log"; an empty `version` stands for this guard's. */
    void appendGlLog (const juce::String& reason, const juce::String& renderer, const juce::String& version);

    /** Stops the timer and removes the failure callback from the watched context, which the
        guard then forgets. The start stays watched until `endWatch`. */
    void detachContext();

    /** When a start is watched: reloads the file, ends the trial and saves. */
    void endWatch();

    /** Ends the "hang" hold of the context check. Call it before detaching the context: the
        framework's detach waits for the callback that holds. Any thread. */
    void releaseHold();

    /** Whether a start is watched (its trial not ended yet). */
    [[nodiscard]] bool isWatching() const noexcept;

    /** Whether this watch has fallen back. */
    [[nodiscard]] bool hasFallenBack() const noexcept;

    /** Whether this watch was judged healthy. */
    [[nodiscard]] bool isHealthy() const noexcept;

    /** Counts the GL thread as inside a callback of the context. Any thread. */
    void enterCallback() noexcept;

    /** Counts the GL thread out of a callback again. Any thread. */
    void leaveCallback() noexcept;

    /** Counts one frame drawn. Any thread. */
    void frameDrawn() noexcept;

    /** Frames drawn since the watch began. */
    [[nodiscard]] int framesDrawn() const noexcept;

    /** One step of the 100 ms timer: judges the start from the time, the failure message and
        the frames drawn. Public so that a test can step it with its own clock. */
    void tick();

private:
    void timerCallback() override;

    void fallBack (const juce::String& reason, bool hung);
    void recordFallback (const juce::String& reason, const juce::String& renderer, const juce::String& version);
    void endTrial();
    void removeTrialKeys();
    void reloadSettings();
    [[nodiscard]] bool shownNow() const;

    const juce::String product;
    const juce::String version;
    const int framesToConfirm;
    const int confirmTimeoutOption;
    const Clock clock;
    const juce::File folder;
    std::unique_ptr<juce::PropertiesFile> settings;

    GlFailureSource* watchedContext = nullptr;
    juce::Component::SafePointer<juce::Component> target;

    bool fellBack = false;
    bool healthy = false;
    bool trialRendererWritten = false;
    bool watching = false;
    juce::String folderKey;
    double confirmTimeoutMs = 3000.0;
    double shownMs = 0.0;
    int waitTicks = 0;
    double lastTickMs = 0.0;

    mutable std::mutex lock; // guards failureMessage and renderer
    juce::String failureMessage;
    juce::String renderer;

    std::atomic<int> frameCount { 0 };
    std::atomic<int> inFlight { 0 };
    std::atomic<bool> liveMode { false };
    std::atomic<bool> holdReleased { false };
    juce::WaitableEvent holdEnded;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlGuard)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlGuard)
};
} // namespace brisquel::appkit
