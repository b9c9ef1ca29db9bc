/*
 * Counts, for each kind of host call, how often it came on the wrong thread and how often it
 * threw, and turns the counts into log lines later. Recording is kept to an atomic increment and a
 * callback request, so it can happen on the audio thread; the text is built in `report`. The
 * `Call` value is the index that ties the counters to their names.
 */
#include "targets/clap/ClapThreadCheck.h"

#include "verdell/Diagnostics.h"

#include <juce_core/juce_core.h>

namespace verdell::clap
{
namespace
{
    // Indexed by `Call`, so the order must match the enumeration. The assertion below catches a
    // missing or extra name, but not two that are swapped.
    constexpr const char* callNames[] = {
        "clap.plugin/init", "clap.plugin/destroy", "clap.plugin/activate", "clap.plugin/deactivate",
        "clap.plugin/start_processing", "clap.plugin/stop_processing", "clap.plugin/reset", "clap.plugin/process",
        "clap.plugin/on_main_thread", "clap.plugin/get_extension",
        "clap.audio-ports/count", "clap.audio-ports/get",
        "clap.params/count", "clap.params/get_info", "clap.params/get_value", "clap.params/value_to_text",
        "clap.params/text_to_value", "clap.params/flush",
        "clap.state/save", "clap.state/load", "clap.latency/get", "clap.tail/get", "clap.timer-support/on_timer",
        "clap.posix-fd-support/on_fd",
        "clap.gui/is_api_supported", "clap.gui/get_preferred_api", "clap.gui/create", "clap.gui/destroy",
        "clap.gui/get_size", "clap.gui/can_resize", "clap.gui/get_resize_hints", "clap.gui/adjust_size",
        "clap.gui/set_size", "clap.gui/set_parent", "clap.gui/show", "clap.gui/hide",
    };
    static_assert (std::size (callNames) == static_cast<std::size_t> (ClapThreadCheck::Call::count));

    std::size_t indexOf (ClapThreadCheck::Call call) noexcept
    {
        return static_cast<std::size_t> (call);
    }
} // namespace

ClapThreadCheck::ClapThreadCheck (const clap_host_t* hostToAsk) noexcept
    : host (hostToAsk)
{
    // Without a host to ask, `threadCheck` stays null and `check` lets every call pass uncounted.
    if (host == nullptr || host->get_extension == nullptr)
        return;
    threadCheck = static_cast<const clap_host_thread_check_t*> (host->get_extension (host, CLAP_EXT_THREAD_CHECK));
    // An extension that lacks either function is dropped whole, so `check` can call both without
    // testing them.
    if (threadCheck != nullptr && (threadCheck->is_main_thread == nullptr || threadCheck->is_audio_thread == nullptr))
        threadCheck = nullptr;
}

void ClapThreadCheck::check (Call call, Thread rule) noexcept
{
    // A non-null `threadCheck` also proves that `host` is not null, which is why the code below
    // uses `host` untested.
    if (threadCheck == nullptr || rule == Thread::any)
        return;
    const bool onItsThread = rule == Thread::main ? threadCheck->is_main_thread (host) : threadCheck->is_audio_thread (host);
    if (onItsThread)
        return;

    jassertfalse; // the host called this entry on the wrong thread
    // Relaxed order is enough, because the count stands alone and no other data is published
    // through it.
    wrongThread[indexOf (call)].count.fetch_add (1, std::memory_order_relaxed);
    if (host->request_callback != nullptr)
        host->request_callback (host); // the report follows on the main thread
}

void ClapThreadCheck::failed (Call call) noexcept
{
    threw[indexOf (call)].count.fetch_add (1, std::memory_order_relaxed);
    // Exceptions are counted even when the host offers no thread check, so here `host` may be null
    // and needs its own test.
    if (host != nullptr && host->request_callback != nullptr)
        host->request_callback (host);
}

void ClapThreadCheck::report() const
{
    // Gives what was added since the last report and remembers the new total: with a count of 5
    // and 3 already reported it returns 2, and 0 the next time. `reported` changes although the
    // method is const.
    const auto newSince = [] (const Tally& tally)
    {
        const auto now = tally.count.load (std::memory_order_relaxed);
        const auto added = now - tally.reported;
        tally.reported = now;
        return added;
    };
    for (std::size_t i = 0; i < callCount; ++i)
    {
        // Calls with nothing new stay silent, so repeated reports do not repeat old lines.
        if (const auto calls = newSince (wrongThread[i]); calls > 0)
            diagLog ("CLAP host called " + juce::String (callNames[i]) + " on a thread its rule does not allow ("
                     + juce::String (calls) + (calls == 1 ? " call" : " calls") + "); it ran anyway");
        if (const auto calls = newSince (threw[i]); calls > 0)
            diagLog ("CLAP " + juce::String (callNames[i]) + " threw (" + juce::String (calls)
                     + (calls == 1 ? " call" : " calls") + "); the host was answered with a failure");
    }
}

const char* ClapThreadCheck::nameOf (Call call) noexcept
{
    // A value outside the table gets a fixed text instead of an out-of-range read.
    return indexOf (call) < callCount ? callNames[indexOf (call)] : "clap (unknown call)";
}

std::uint32_t ClapThreadCheck::wrongThreadCount (Call call) const noexcept
{
    // This is the total since construction; `report` moves its own mark and does not lower the
    // count.
    return wrongThread[indexOf (call)].count.load (std::memory_order_relaxed);
}
} // namespace verdell::clap
