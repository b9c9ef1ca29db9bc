#pragma once

#include "targets/clap/ClapApi.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace verdell::clap
{
/** The CLAP thread rules at the wrapper's C entry points, and what a host did against them.

    With the host's thread-check extension every entry checks its rule ([main-thread],
    [audio-thread], or [active ? audio-thread : main-thread] for a flush); without it the
    host's word is all there is and nothing is checked. A call on the wrong thread fails a
    debug assertion and is counted, and so is an exception caught at the boundary; the
    counts go to the diagnostics log from the main thread (`report`), since the call that
    broke the rule may be on the audio thread, where nothing may allocate or wait. The
    call itself still runs: the rule is the host's to keep, and refusing would change
    what a working host sees. */
class ClapThreadCheck
{
public:
    /** The entry points, named in the log as the host calls them. */
    enum class Call : int
    {
        init, destroy, activate, deactivate, startProcessing, stopProcessing, reset, process, onMainThread,
        getExtension, audioPortsCount, audioPortsGet,
        paramsCount, paramsGetInfo, paramsGetValue, paramsValueToText, paramsTextToValue, paramsFlush,
        stateSave, stateLoad, latencyGet, tailGet, timerOnTimer, posixFdOnFd,
        guiIsApiSupported, guiGetPreferredApi, guiCreate, guiDestroy, guiGetSize, guiCanResize,
        guiGetResizeHints, guiAdjustSize, guiSetSize, guiSetParent, guiShow, guiHide,
        count
    };

    /** The thread a call belongs on. */
    enum class Thread : int
    {
        main,  ///< the host's main thread
        audio, ///< the host's audio thread
        any    ///< [thread-safe] calls, or ones the rules leave open
    };

    /** Looks up the host's thread-check extension (its get_extension is thread-safe). */
    explicit ClapThreadCheck (const clap_host_t* host) noexcept;

    /** Checks that a call arrives on its thread; counts and asserts when it does not. Any
        thread; allocates nothing and never waits. */
    void check (Call call, Thread rule) noexcept;

    /** Counts an exception a call threw, caught at the boundary. Any thread, like `check`. */
    void failed (Call call) noexcept;

    /** Writes what the host did since the last report to the diagnostics log: each call that
        came on the wrong thread or threw, with how often. Main thread. */
    void report() const;

    /** The name a call has in the host's API ("clap.params/flush"). */
    [[nodiscard]] static const char* nameOf (Call call) noexcept;

    /** How often a call came on the wrong thread so far. */
    [[nodiscard]] std::uint32_t wrongThreadCount (Call call) const noexcept;

private:
    static constexpr auto callCount = static_cast<std::size_t> (Call::count);

    struct Tally
    {
        std::atomic<std::uint32_t> count { 0 };
        mutable std::uint32_t reported = 0; // main thread only
    };

    const clap_host_t* host;
    const clap_host_thread_check_t* threadCheck = nullptr;
    std::array<Tally, callCount> wrongThread;
    std::array<Tally, callCount> threw;
};
} // namespace verdell::clap
