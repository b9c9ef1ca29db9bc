#pragma once

// A small CLAP host of our own: it loads a .clap with dlopen, creates instances with a
// host object per instance (as real hosts do), feeds blocks and events, moves state
// through streams that hand over a few bytes per call, and runs a main-thread loop that
// serves the timers and file descriptors instances register.

#include "targets/clap/ClapApi.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace verdell::test
{
/** One loaded .clap: dlopen, clap_entry's init; the destructor calls deinit and dlclose. */
class ClapLibrary
{
public:
    explicit ClapLibrary (const std::string& path);
    ~ClapLibrary();
    ClapLibrary (const ClapLibrary&) = delete;
    ClapLibrary& operator= (const ClapLibrary&) = delete;

    /** True when the library loaded and its entry's init returned true. */
    [[nodiscard]] bool isLoaded() const noexcept { return entry != nullptr && initialised; }
    /** Why loading failed. */
    [[nodiscard]] const std::string& error() const noexcept { return failure; }
    /** The library's entry. */
    [[nodiscard]] const clap_plugin_entry_t* clapEntry() const noexcept { return entry; }
    /** The plug-in factory, or null. */
    [[nodiscard]] const clap_plugin_factory_t* factory() const;
    /** Every descriptor the factory lists. */
    [[nodiscard]] std::vector<const clap_plugin_descriptor_t*> descriptors() const;
    /** Another exported symbol of the library, or null. */
    [[nodiscard]] void* symbol (const char* name) const;

private:
    void* handle = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    bool initialised = false;
    std::string failure;
};

/** A parameter value event the host sends. */
struct ParamEvent
{
    uint32_t time = 0;
    clap_id id = CLAP_INVALID_ID;
    double value = 0.0;
};

/** An event a plug-in sent to the host. */
struct OutEvent
{
    uint16_t type = 0;
    clap_id id = CLAP_INVALID_ID;
    double value = 0.0; // for value events
};

/** What a test host offers beyond the basics. */
struct HostOptions
{
    /** Offer POSIX fd support (without it, a plug-in has only its timers). */
    bool fdSupport = true;
};

/** The host object one instance sees, with a record of what the instance asked of it. */
class ClapTestHost
{
public:
    explicit ClapTestHost (HostOptions options = {});
    ClapTestHost (const ClapTestHost&) = delete;
    ClapTestHost& operator= (const ClapTestHost&) = delete;

    /** The C face handed to the plug-in. */
    [[nodiscard]] const clap_host_t* clapHost() const noexcept { return &host; }

    /** The instance this host serves (set once it exists). */
    void attach (const clap_plugin_t* pluginToServe) { plugin = pluginToServe; }

    /** Serves descriptors, timers and main-thread callbacks until `done` or the timeout. */
    bool runUntil (const std::function<bool()>& done, int timeoutMs);
    /** Serves the loop for about `ms` milliseconds. */
    void runFor (int ms) { runUntil ([] { return false; }, ms); }

    /** A registered timer. */
    struct Timer
    {
        uint32_t periodMs = 0;
        double nextDueMs = 0.0;
    };

    // What the instance asked for.
    std::map<int, clap_posix_fd_flags_t> fds;
    std::map<clap_id, Timer> timers;
    std::atomic<int> flushRequests { 0 }, restartRequests { 0 }, processRequests { 0 };
    std::atomic<bool> callbackRequested { false };
    int paramRescans = 0, markDirty = 0, latencyChanges = 0, tailChanges = 0;
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;
    int fdCallbacks = 0, timerCallbacks = 0, fdUnregisterFailures = 0;
    bool inAudioCall = false;

private:
    static ClapTestHost& of (const clap_host_t* h) { return *static_cast<ClapTestHost*> (h->host_data); }
    static const void* getExtension (const clap_host_t* h, const char* id);

    HostOptions options;
    clap_host_t host {};
    const clap_plugin_t* plugin = nullptr;
    std::thread::id mainThread;
    clap_id nextTimerId = 1;
};

/** One instance of a plug-in in its own host, created and initialised. */
class ClapInstance
{
public:
    ClapInstance (const ClapLibrary& library, const char* pluginId, HostOptions options = {});
    ~ClapInstance();
    ClapInstance (const ClapInstance&) = delete;
    ClapInstance& operator= (const ClapInstance&) = delete;

    /** True when the instance exists and its init returned true. */
    [[nodiscard]] bool isReady() const noexcept { return plugin != nullptr && initialised; }
    /** The plug-in. */
    [[nodiscard]] const clap_plugin_t* clapPlugin() const noexcept { return plugin; }
    /** This instance's host. */
    [[nodiscard]] ClapTestHost& host() noexcept { return *testHost; }

    /** An extension of the plug-in, or null. */
    template <typename Extension>
    [[nodiscard]] const Extension* extension (const char* id) const
    {
        return static_cast<const Extension*> (plugin->get_extension (plugin, id));
    }

    /** Activates and starts processing. */
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    /** Stops processing and deactivates (when active). */
    void deactivate();
    /** Destroys the plug-in now, keeping the host and its record for inspection. */
    void destroyPlugin();

    /** One block: `in` and `out` hold one vector per channel (sized to the block);
        the plug-in's output events are appended to `sent` when given. */
    clap_process_status process (const std::vector<std::vector<float>>& in,
                                 std::vector<std::vector<float>>& out,
                                 const std::vector<ParamEvent>& events = {},
                                 std::vector<OutEvent>* sent = nullptr);

    /** Heap allocations the plug-in made on this thread inside the last `process`. */
    [[nodiscard]] std::size_t allocationsInLastProcess() const noexcept { return lastProcessAllocations; }

    /** Flushes parameter events without audio; returns what the plug-in sent. */
    std::vector<OutEvent> flush (const std::vector<ParamEvent>& events = {});

    /** Channel count of the first port on a side (0 without ports). */
    [[nodiscard]] uint32_t mainPortChannels (bool isInput) const;

    /** Parameter descriptions, in the plug-in's order. */
    [[nodiscard]] std::vector<clap_param_info_t> parameters() const;
    /** A parameter's plain value (NaN when the plug-in refuses). */
    [[nodiscard]] double value (clap_id id) const;
    /** The first parameter whose name is `name`. */
    [[nodiscard]] std::optional<clap_param_info_t> parameterNamed (const std::string& name) const;

    /** Saves the state, the stream taking at most `bytesPerCall` per write; nullopt on failure. */
    [[nodiscard]] std::optional<std::vector<uint8_t>> saveState (std::size_t bytesPerCall = 7) const;
    /** Loads a state, the stream giving at most `bytesPerCall` per read, and reporting a
        read error once `failAfter` bytes were read when given. */
    bool loadState (const std::vector<uint8_t>& bytes, std::size_t bytesPerCall = 5,
                    std::optional<std::size_t> failAfter = std::nullopt) const;

private:
    std::unique_ptr<ClapTestHost> testHost;
    const clap_plugin_t* plugin = nullptr;
    bool initialised = false;
    bool active = false;
    std::size_t lastProcessAllocations = 0;
};

/** Whether every sample of every channel is finite. */
[[nodiscard]] bool allFinite (const std::vector<std::vector<float>>& channels);

/** `numChannels` zeroed channels of `frames` samples. */
[[nodiscard]] std::vector<std::vector<float>> silence (uint32_t numChannels, uint32_t frames);
} // namespace verdell::test
