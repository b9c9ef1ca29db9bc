/*
 * Loads a CLAP plug-in bundle at run time, plays the part of its host and lets a test drive it
 * call by call. ClapLibrary holds the module and its entry point; ClapInstance creates one plug-in
 * from it and owns the ClapTestHost whose callbacks record what that plug-in asks for. Timers,
 * descriptors and requested callbacks wait until a test enters runUntil, while process and flush
 * carry parameter events in and collect those pushed back. An instance goes through init,
 * activate, process, deactivate and destroy, and the library has to outlive it, since the
 * plug-in's code lives there.
 */
#include "tests/clap/ClapTestHost.h"

#include "tests/support/AllocationCounter.h"

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

namespace verdell::test
{
namespace
{
// The steady clock keeps deadlines and timer due times unaffected by changes to the wall clock.
// The value has no meaning of its own; use differences.
double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli> (steady_clock::now().time_since_epoch()).count();
}

/** Input events for one call, in time order, with storage that outlives the call. */
class InputEvents
{
public:
    // The list stores this object's address, so the object has to stay where it was built until
    // the plug-in's call returns.
    explicit InputEvents (const std::vector<ParamEvent>& events)
    {
        storage.reserve (events.size());
        for (const auto& e : events)
        {
            clap_event_param_value_t v {};
            v.header.size = sizeof (v);
            v.header.time = e.time;
            v.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
            v.header.type = CLAP_EVENT_PARAM_VALUE;
            v.param_id = e.id;
            // In CLAP, -1 is the wildcard for note, port, channel and key, so the value addresses
            // the parameter as a whole and not one voice.
            v.note_id = -1;
            v.port_index = -1;
            v.channel = -1;
            v.key = -1;
            v.value = e.value;
            storage.push_back (v);
        }
        // Time order, keeping the given order within a frame. (Not std::stable_sort: its
        // nothrow scratch buffer trips ASan's new/free pairing under the counting allocator.)
        std::vector<std::size_t> order (storage.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // The index breaks ties, which makes an unstable sort keep the given order: events at
        // times 5, 0, 5 come out as indices 1, 0, 2.
        std::sort (order.begin(), order.end(), [this] (std::size_t a, std::size_t b)
                   { return std::tie (storage[a].header.time, a) < std::tie (storage[b].header.time, b); });
        std::vector<clap_event_param_value_t> sorted;
        sorted.reserve (storage.size());
        for (const auto i : order)
            sorted.push_back (storage[i]);
        storage = std::move (sorted);
        list.ctx = this;
        list.size = [] (const clap_input_events_t* l) -> uint32_t
        { return static_cast<uint32_t> (static_cast<InputEvents*> (l->ctx)->storage.size()); };
        list.get = [] (const clap_input_events_t* l, uint32_t i) -> const clap_event_header_t*
        {
            auto& s = static_cast<InputEvents*> (l->ctx)->storage;
            // An index past the end gives null. The header is the first member of the stored
            // event, so the plug-in can cast the pointer to the full type that header.type names.
            return i < s.size() ? &s[i].header : nullptr;
        };
    }

    clap_input_events_t list {};

private:
    std::vector<clap_event_param_value_t> storage;
};

/** Collects the events a plug-in pushes. */
class OutputEvents
{
public:
    // Events go straight into the caller's vector, which must outlive this object.
    explicit OutputEvents (std::vector<OutEvent>& into) : events (into)
    {
        list.ctx = this;
        list.try_push = [] (const clap_output_events_t* l, const clap_event_header_t* h) -> bool
        {
            auto& self = *static_cast<OutputEvents*> (l->ctx);
            // Event type numbers have a meaning only within their space, so one from another space
            // is refused, and false tells the plug-in it was not taken.
            if (h == nullptr || h->space_id != CLAP_CORE_EVENT_SPACE_ID)
                return false;
            OutEvent e;
            e.type = h->type;
            // The size is checked before the cast, so a truncated event is not read past its end.
            // Events of other types are still recorded, with just their type copied.
            if (h->type == CLAP_EVENT_PARAM_VALUE && h->size >= sizeof (clap_event_param_value_t))
            {
                const auto& v = *reinterpret_cast<const clap_event_param_value_t*> (h);
                e.id = v.param_id;
                e.value = v.value;
            }
            else if ((h->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || h->type == CLAP_EVENT_PARAM_GESTURE_END)
                     && h->size >= sizeof (clap_event_param_gesture_t))
            {
                e.id = reinterpret_cast<const clap_event_param_gesture_t*> (h)->param_id;
            }
            self.events.push_back (e);
            return true;
        };
    }

    clap_output_events_t list {};

private:
    std::vector<OutEvent>& events;
};

// Accepts at most limit bytes per write, so a plug-in has to loop on short writes to save its
// state. With a limit of 3, a write of 8 bytes takes 3, then 3, then 2.
struct OutStream
{
    explicit OutStream (std::size_t maxPerCall) : limit (maxPerCall)
    {
        stream.ctx = this;
        stream.write = [] (const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t
        {
            auto& self = *static_cast<OutStream*> (s->ctx);
            const auto n = std::min<uint64_t> (size, self.limit);
            const auto* b = static_cast<const uint8_t*> (buffer);
            self.bytes.insert (self.bytes.end(), b, b + n);
            return static_cast<int64_t> (n);
        };
    }

    clap_ostream_t stream {};
    std::vector<uint8_t> bytes;
    std::size_t limit;
};

// Hands out saved state in pieces of at most limit bytes and can fail at a chosen offset. With a
// limit of 4 and failAfter 6, large reads return 4, then 2, then -1. If failAfter equals the data
// size, the error takes the place of the end of the stream; a larger one has no effect.
struct InStream
{
    InStream (const std::vector<uint8_t>& data, std::size_t maxPerCall, std::optional<std::size_t> failAt)
        : bytes (data), limit (maxPerCall), failAfter (failAt)
    {
        stream.ctx = this;
        stream.read = [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t
        {
            auto& self = *static_cast<InStream*> (s->ctx);
            if (self.failAfter && self.position >= *self.failAfter)
                return -1;
            // position stops at the data size, so the subtraction cannot wrap. At the end n is 0,
            // which CLAP reads as end of file.
            auto n = std::min<uint64_t> ({ size, self.limit, self.bytes.size() - self.position });
            // Trims the read to land exactly on the failing offset, so the bytes before it are
            // still delivered and the next read fails.
            if (self.failAfter)
                n = std::min<uint64_t> (n, *self.failAfter - self.position);
            // An empty vector may return a null data pointer, and memcpy must not be given one
            // even for zero bytes.
            if (n > 0)
                std::memcpy (buffer, self.bytes.data() + self.position, n);
            self.position += n;
            return static_cast<int64_t> (n);
        };
    }

    clap_istream_t stream {};
    // A reference to the caller's data, which has to stay alive and unchanged while the stream is
    // read.
    const std::vector<uint8_t>& bytes;
    std::size_t limit;
    std::optional<std::size_t> failAfter;
    std::size_t position = 0;
};
} // namespace

//==============================================================================
ClapLibrary::ClapLibrary (const std::string& path)
{
    // RTLD_NOW resolves the module's functions here, so a missing symbol fails the load with a
    // message and not a later call. RTLD_LOCAL keeps its symbols from satisfying those of
    // libraries loaded afterwards.
    handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* reason = dlerror();
        failure = "dlopen failed: " + std::string (reason != nullptr ? reason : "?");
        return;
    }
    entry = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));
    if (entry == nullptr)
    {
        failure = "no clap_entry";
        return;
    }
    // Checked before any function of the entry is called, because the rest of the struct is
    // defined by its version. With entry cleared, the destructor has just the handle left to
    // close.
    if (! clap_version_is_compatible (entry->clap_version))
    {
        failure = "incompatible CLAP version";
        entry = nullptr;
        return;
    }
    initialised = entry->init (path.c_str());
    if (! initialised)
        failure = "clap_entry.init returned false";
}

ClapLibrary::~ClapLibrary()
{
    // deinit pairs with a successful init and has to run before dlclose unmaps its code.
    if (entry != nullptr && initialised)
        entry->deinit();
    if (handle != nullptr)
        dlclose (handle);
}

const clap_plugin_factory_t* ClapLibrary::factory() const
{
    return isLoaded() ? static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID)) : nullptr;
}

// Empty when there is no factory. The descriptors belong to the module, so the pointers are good
// only while it stays loaded.
std::vector<const clap_plugin_descriptor_t*> ClapLibrary::descriptors() const
{
    std::vector<const clap_plugin_descriptor_t*> result;
    if (const auto* f = factory())
        for (uint32_t i = 0; i < f->get_plugin_count (f); ++i)
            result.push_back (f->get_plugin_descriptor (f, i));
    return result;
}

void* ClapLibrary::symbol (const char* name) const
{
    // Needs just the handle, so it can also look up symbols in a module whose entry was rejected.
    return handle != nullptr ? dlsym (handle, name) : nullptr;
}

//==============================================================================
ClapTestHost::ClapTestHost (HostOptions optionsToUse)
    : options (optionsToUse), mainThread (std::this_thread::get_id())
{
    host.clap_version = CLAP_VERSION;
    // Ties the C struct to this object's address, so the host must not move while a plug-in holds
    // it; ClapInstance keeps it on the heap for that.
    host.host_data = this;
    host.name = "Verdell test host";
    host.vendor = "Quorvane";
    host.url = "";
    host.version = "1.0.0";
    host.get_extension = getExtension;
    // Restart and process requests are merely counted for tests to look at. A callback request
    // sets a flag that runUntil acts on.
    host.request_restart = [] (const clap_host_t* h) { ++of (h).restartRequests; };
    host.request_process = [] (const clap_host_t* h) { ++of (h).processRequests; };
    host.request_callback = [] (const clap_host_t* h) { of (h).callbackRequested = true; };
}

const void* ClapTestHost::getExtension (const clap_host_t* requester, const char* id)
{
    // The tables are static and shared between hosts, so the functions reach per-host state
    // through the pointer they get. The audio thread is a flag raised around audio calls and not a
    // thread id, so a test can process on its main thread; both checks then answer true.
    static const clap_host_thread_check_t threadCheck {
        [] (const clap_host_t* h) -> bool { return std::this_thread::get_id() == of (h).mainThread; },
        [] (const clap_host_t* h) -> bool { return of (h).inAudioCall; },
    };
    static const clap_host_params_t params {
        [] (const clap_host_t* h, clap_param_rescan_flags) { ++of (h).paramRescans; },
        [] (const clap_host_t*, clap_id, clap_param_clear_flags) {},
        [] (const clap_host_t* h) { ++of (h).flushRequests; },
    };
    static const clap_host_state_t state {
        [] (const clap_host_t* h) { ++of (h).markDirty; },
    };
    static const clap_host_latency_t latency {
        [] (const clap_host_t* h) { ++of (h).latencyChanges; },
    };
    static const clap_host_tail_t tail {
        [] (const clap_host_t* h) { ++of (h).tailChanges; },
    };
    // Resize requests are granted and recorded, but no window changes size here.
    static const clap_host_gui_t gui {
        [] (const clap_host_t*) {},
        [] (const clap_host_t* h, uint32_t w, uint32_t hgt) -> bool
        {
            of (h).resizeRequests.emplace_back (w, hgt);
            return true;
        },
        [] (const clap_host_t*) -> bool { return true; },
        [] (const clap_host_t*) -> bool { return true; },
        [] (const clap_host_t*, bool) {},
    };
    static const clap_host_timer_support_t timerSupport {
        [] (const clap_host_t* h, uint32_t periodMs, clap_id* timerId) -> bool
        {
            auto& self = of (h);
            if (timerId == nullptr)
                return false;
            *timerId = self.nextTimerId++;
            // A period of 0 is due at once and is then repeated at 1 ms, so it cannot be due again
            // at the moment it was served.
            self.timers[*timerId] = { std::max<uint32_t> (periodMs, 1), nowMs() + periodMs };
            return true;
        },
        [] (const clap_host_t* h, clap_id timerId) -> bool { return of (h).timers.erase (timerId) == 1; },
    };
    static const clap_host_posix_fd_support_t fdSupport {
        [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t flags) -> bool
        {
            // emplace refuses a descriptor that is already registered and leaves its old flags in
            // place; changing them takes the modify call below.
            return of (h).fds.emplace (fd, flags).second;
        },
        [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t flags) -> bool
        {
            auto& fds = of (h).fds;
            const auto it = fds.find (fd);
            if (it == fds.end())
                return false;
            it->second = flags;
            return true;
        },
        [] (const clap_host_t* h, int fd) -> bool
        {
            auto& self = of (h);
            if (self.fds.erase (fd) == 1)
                return true;
            // Counted so that a test can notice a descriptor given back twice or never registered,
            // even if the plug-in ignores the false.
            ++self.fdUnregisterFailures;
            return false;
        },
    };

    if (id == nullptr)
        return nullptr;
    const std::string wanted (id);
    if (wanted == CLAP_EXT_THREAD_CHECK) return &threadCheck;
    if (wanted == CLAP_EXT_PARAMS) return &params;
    if (wanted == CLAP_EXT_STATE) return &state;
    if (wanted == CLAP_EXT_LATENCY) return &latency;
    if (wanted == CLAP_EXT_TAIL) return &tail;
    if (wanted == CLAP_EXT_GUI) return &gui;
    if (wanted == CLAP_EXT_TIMER_SUPPORT) return &timerSupport;
    // Returning null makes this a host with timers alone, so the plug-in has to service its
    // descriptors by other means.
    if (wanted == CLAP_EXT_POSIX_FD_SUPPORT) return of (requester).options.fdSupport ? &fdSupport : nullptr;
    return nullptr;
}

// Each pass tests the condition, sleeps until something is due, then serves descriptors, timers
// and a requested callback, on the calling thread. A condition that already holds returns before
// anything is served, and so does a timeout of 0.
bool ClapTestHost::runUntil (const std::function<bool()>& done, int timeoutMs)
{
    // Conditions may depend on things that wake no descriptor here, such as the state of a window
    // on the X server, so they are tested again after about 10 ms at the latest.
    constexpr double longestWaitMs = 10.0;
    const auto deadline = nowMs() + timeoutMs;
    // Both extension pointers are fetched once per call, so the plug-in must not be destroyed
    // before runUntil returns.
    const auto* fdExt = plugin != nullptr ? static_cast<const clap_plugin_posix_fd_support_t*> (
                                                plugin->get_extension (plugin, CLAP_EXT_POSIX_FD_SUPPORT))
                                          : nullptr;
    const auto* timerExt = plugin != nullptr ? static_cast<const clap_plugin_timer_support_t*> (
                                                   plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT))
                                             : nullptr;
    for (;;)
    {
        if (done())
            return true;
        const auto now = nowMs();
        if (now >= deadline)
            return done();

        // Takes the shortest of the time left, the cap and the time to the next timer. An overdue
        // timer counts as 0, because a negative timeout would make poll wait without end.
        auto wait = std::min (deadline - now, longestWaitMs);
        for (const auto& [id, timer] : timers)
            wait = std::min (wait, std::max (0.0, timer.nextDueMs - now));

        // A copy of the registrations, since on_fd may add or remove descriptors while the results
        // are being walked.
        std::vector<pollfd> polled;
        for (const auto& [fd, flags] : fds)
        {
            short events = 0;
            if ((flags & CLAP_POSIX_FD_READ) != 0)
                events |= POLLIN;
            if ((flags & CLAP_POSIX_FD_WRITE) != 0)
                events |= POLLOUT;
            polled.push_back ({ fd, events, 0 });
        }
        // Rounded up, as cutting 0.4 ms down to 0 would spin until the timer is due. Without
        // descriptors poll is a plain sleep.
        poll (polled.data(), polled.size(), static_cast<int> (std::ceil (wait)));

        for (const auto& p : polled)
        {
            // An earlier callback in this pass may have unregistered this descriptor, so it is
            // looked up again before the call.
            if (p.revents == 0 || fds.count (p.fd) == 0 || fdExt == nullptr)
                continue;
            clap_posix_fd_flags_t ready = 0;
            if ((p.revents & POLLIN) != 0)
                ready |= CLAP_POSIX_FD_READ;
            if ((p.revents & POLLOUT) != 0)
                ready |= CLAP_POSIX_FD_WRITE;
            // poll reports these conditions whether or not they were asked for.
            if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
                ready |= CLAP_POSIX_FD_ERROR;
            ++fdCallbacks;
            fdExt->on_fd (plugin, p.fd, ready);
        }

        // Due ids are gathered first and called afterwards, because on_timer may register or
        // remove timers and so upset a walk over the map.
        std::vector<clap_id> due;
        for (auto& [id, timer] : timers)
        {
            if (timer.nextDueMs <= nowMs())
            {
                due.push_back (id);
                // Counted from now and not from the missed time, so a 16 ms timer served 50 ms
                // late fires once and is next due in 16 ms, with no burst to catch up.
                timer.nextDueMs = nowMs() + timer.periodMs;
            }
        }
        for (const auto id : due)
        {
            // A callback earlier in the list may have removed this timer.
            if (timers.count (id) != 0 && timerExt != nullptr)
            {
                ++timerCallbacks;
                timerExt->on_timer (plugin, id);
            }
        }

        // The flag is cleared before the call, so a request made inside on_main_thread survives
        // for the next pass.
        if (callbackRequested.exchange (false) && plugin != nullptr)
            plugin->on_main_thread (plugin);
    }
}

//==============================================================================
ClapInstance::ClapInstance (const ClapLibrary& library, const char* pluginId, HostOptions options)
    : testHost (std::make_unique<ClapTestHost> (options))
{
    const auto* f = library.factory();
    if (f == nullptr)
        return;
    plugin = f->create_plugin (f, testHost->clapHost(), pluginId);
    if (plugin == nullptr)
        return;
    testHost->attach (plugin);
    // When init fails, plugin stays set, so destroyPlugin still destroys it, as CLAP asks of the
    // host.
    initialised = plugin->init (plugin);
}

ClapInstance::~ClapInstance()
{
    destroyPlugin();
}

// A test may call this before the destructor does; the second call finds null and returns. The
// host object survives, so leftover timers and descriptors can still be inspected.
void ClapInstance::destroyPlugin()
{
    if (plugin == nullptr)
        return;
    // CLAP allows destroy only on a deactivated plug-in.
    deactivate();
    plugin->destroy (plugin);
    plugin = nullptr;
    initialised = false;
    testHost->attach (nullptr);
}

bool ClapInstance::activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
    if (! isReady() || active)
        return false;
    if (! plugin->activate (plugin, sampleRate, minFrames, maxFrames))
        return false;
    // Set before start_processing, so if that is refused the method returns false but the instance
    // still counts as active and gets deactivated later.
    active = true;
    testHost->inAudioCall = true;
    const bool started = plugin->start_processing (plugin);
    testHost->inAudioCall = false;
    return started;
}

void ClapInstance::deactivate()
{
    if (! active)
        return;
    // stop_processing belongs to the audio thread and deactivate to the main thread, so the flag
    // is lowered between them.
    testHost->inAudioCall = true;
    plugin->stop_processing (plugin);
    testHost->inAudioCall = false;
    plugin->deactivate (plugin);
    active = false;
}

clap_process_status ClapInstance::process (const std::vector<std::vector<float>>& in,
                                           std::vector<std::vector<float>>& out,
                                           const std::vector<ParamEvent>& events,
                                           std::vector<OutEvent>* sent)
{
    // The first output channel sets the length, or the first input channel if there are no
    // outputs. The other channels must be at least as long, as their sizes are not compared.
    const auto frames = static_cast<uint32_t> (out.empty() ? (in.empty() ? 0 : in[0].size()) : out[0].size());

    // The given channels feed the first port on each side; any further ports the
    // plug-in declares (a side chain, say) get silent buffers of their own.
    std::vector<std::vector<std::vector<float>>> extra;
    std::vector<std::vector<float*>> pointers;
    std::vector<clap_audio_buffer_t> buffers[2];
    const auto* ports = extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    for (const bool isInput : { true, false })
    {
        const auto& given = isInput ? in : out;
        const auto numPorts = ports != nullptr ? ports->count (plugin, isInput) : 0u;
        // Given channels get a port even if the plug-in declares none. With two declared inputs,
        // port 0 takes the test's channels and port 1 gets silence; that second branch is reached
        // only when ports is not null.
        for (uint32_t port = 0; port < std::max<uint32_t> (numPorts, given.empty() ? 0u : 1u); ++port)
        {
            std::vector<float*> channelPointers;
            if (port == 0)
            {
                // CLAP has one non-const pointer type for both directions. Inputs are not copied,
                // so a plug-in writing to them would change the test's data.
                for (auto& channel : given)
                    channelPointers.push_back (const_cast<float*> (channel.data()));
            }
            else
            {
                clap_audio_port_info_t info {};
                ports->get (plugin, port, isInput, &info);
                // Pointers into these buffers stay valid as extra grows, since moving a vector
                // keeps its heap storage.
                extra.push_back (silence (info.channel_count, frames));
                for (auto& channel : extra.back())
                    channelPointers.push_back (channel.data());
            }
            pointers.push_back (std::move (channelPointers));
        }
    }
    // Walks the ports in the same order as the loop above, so next picks the pointer list that
    // belongs to the port.
    std::size_t next = 0;
    for (const bool isInput : { true, false })
    {
        const auto& given = isInput ? in : out;
        const auto numPorts = ports != nullptr ? ports->count (plugin, isInput) : 0u;
        for (uint32_t port = 0; port < std::max<uint32_t> (numPorts, given.empty() ? 0u : 1u); ++port)
        {
            clap_audio_buffer_t buffer {};
            buffer.data32 = pointers[next].data();
            buffer.channel_count = static_cast<uint32_t> (pointers[next].size());
            ++next;
            buffers[isInput ? 0 : 1].push_back (buffer);
        }
    }

    InputEvents inEvents (events);
    std::vector<OutEvent> collected;
    constexpr std::size_t roomForEvents = 1024; // so pushing them does not allocate inside process
    // A 1025th event would make the vector grow and be counted as an allocation of the plug-in.
    collected.reserve (roomForEvents);
    OutputEvents outEvents (collected);

    clap_process_t data {};
    // -1 means no steady time is available; the transport stays null, which in CLAP is a
    // free-running host.
    data.steady_time = -1;
    data.frames_count = frames;
    data.audio_inputs = buffers[0].empty() ? nullptr : buffers[0].data();
    data.audio_inputs_count = static_cast<uint32_t> (buffers[0].size());
    data.audio_outputs = buffers[1].empty() ? nullptr : buffers[1].data();
    data.audio_outputs_count = static_cast<uint32_t> (buffers[1].size());
    data.in_events = &inEvents.list;
    data.out_events = &outEvents.list;

    testHost->inAudioCall = true;
    clap_process_status status = CLAP_PROCESS_ERROR;
    {
        // The scope spans the plug-in's call alone, so the buffers and event lists built above do
        // not count.
        const ScopedAllocationCounter allocations;
        status = plugin->process (plugin, &data);
        lastProcessAllocations = allocations.count();
    }
    testHost->inAudioCall = false;
    // Appends, so one vector can gather the events of several calls.
    if (sent != nullptr)
        sent->insert (sent->end(), collected.begin(), collected.end());
    return status;
}

std::vector<OutEvent> ClapInstance::flush (const std::vector<ParamEvent>& events)
{
    std::vector<OutEvent> collected;
    const auto* params = extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    if (params == nullptr)
        return collected;
    InputEvents inEvents (events);
    OutputEvents outEvents (collected);
    // CLAP puts flush on the audio thread while the plug-in is active and on the main thread
    // otherwise.
    testHost->inAudioCall = active;
    params->flush (plugin, &inEvents.list, &outEvents.list);
    testHost->inAudioCall = false;
    return collected;
}

uint32_t ClapInstance::mainPortChannels (bool isInput) const
{
    const auto* ports = extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    clap_audio_port_info_t info {};
    if (ports == nullptr || ports->count (plugin, isInput) == 0 || ! ports->get (plugin, 0, isInput, &info))
        return 0;
    return info.channel_count;
}

std::vector<clap_param_info_t> ClapInstance::parameters() const
{
    std::vector<clap_param_info_t> result;
    const auto* params = extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    if (params == nullptr)
        return result;
    for (uint32_t i = 0; i < params->count (plugin); ++i)
    {
        clap_param_info_t info {};
        // Parameters whose info is refused are left out, so a position in the result may differ
        // from the plug-in's index; identify them by id.
        if (params->get_info (plugin, i, &info))
            result.push_back (info);
    }
    return result;
}

double ClapInstance::value (clap_id id) const
{
    const auto* params = extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    double v = 0.0;
    // NaN marks a failed query. It equals no number, so a comparison with an expected value fails
    // where a 0 might pass.
    return params != nullptr && params->get_value (plugin, id, &v) ? v : std::numeric_limits<double>::quiet_NaN();
}

// Fetches the whole list again per call; if two parameters share a name, the first wins.
std::optional<clap_param_info_t> ClapInstance::parameterNamed (const std::string& name) const
{
    for (const auto& info : parameters())
        if (name == info.name)
            return info;
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> ClapInstance::saveState (std::size_t bytesPerCall) const
{
    const auto* state = extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    if (state == nullptr)
        return std::nullopt;
    OutStream stream (bytesPerCall);
    // A failed save gives nullopt, which keeps it apart from a state of zero bytes.
    if (! state->save (plugin, &stream.stream))
        return std::nullopt;
    return stream.bytes;
}

bool ClapInstance::loadState (const std::vector<uint8_t>& bytes, std::size_t bytesPerCall,
                              std::optional<std::size_t> failAfter) const
{
    const auto* state = extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    if (state == nullptr)
        return false;
    // A failAfter below the size of bytes breaks the load off part way with a read error; without
    // it the plug-in reads the data in pieces up to the end.
    InStream stream (bytes, bytesPerCall, failAfter);
    return state->load (plugin, &stream.stream);
}

// True for no channels or empty ones, so a caller that needs audio has to check the sizes itself.
bool allFinite (const std::vector<std::vector<float>>& channels)
{
    for (const auto& channel : channels)
        for (const auto sample : channel)
            if (! std::isfinite (sample))
                return false;
    return true;
}

std::vector<std::vector<float>> silence (uint32_t numChannels, uint32_t frames)
{
    return std::vector<std::vector<float>> (numChannels, std::vector<float> (frames, 0.0f));
}
} // namespace verdell::test
