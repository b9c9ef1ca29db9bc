// The library's entry: `clap_entry` with one plug-in factory offering the bundle's one
// plug-in. Scanning touches nothing of the framework; it starts with the first
// instance's init on the host's main thread.

#include "targets/clap/ClapPlugin.h"

#include "verdell/Diagnostics.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <memory>

namespace verdell::clap
{
namespace
{
std::atomic<int> entryUsers { 0 };

const clap_plugin_descriptor_t& descriptor()
{
    static const clap_plugin_descriptor_t built = []
    {
        const auto& bundle = thisBundle();
        clap_plugin_descriptor_t d {};
        d.clap_version = CLAP_VERSION;
        d.id = bundle.id;
        d.name = bundle.name;
        d.vendor = bundle.vendor;
        d.url = bundle.url;
        d.manual_url = "";
        d.support_url = "";
        d.version = bundle.version;
        d.description = bundle.description;
        d.features = const_cast<const char**> (bundle.features);
        return d;
    }();
    return built;
}

// The factory's calls are [thread-safe] and may come before any instance exists: an
// exception goes to the diagnostics log and the host hears a failure.
void logFailure (const char* call, const char* what) noexcept
{
    try
    {
        diagLog (juce::String ("CLAP ") + call + " threw (" + what + "); the host was answered with a failure");
    }
    catch (...)
    {
    }
}

template <typename Result, typename Body>
Result guarded (const char* call, Result failure, Body&& body) noexcept
{
    try
    {
        return body();
    }
    catch (const std::exception& e)
    {
        logFailure (call, e.what());
    }
    catch (...)
    {
        logFailure (call, "an unknown exception");
    }
    return failure;
}

const clap_plugin_factory_t factory {
    [] (const clap_plugin_factory_t*) noexcept -> uint32_t { return 1; },
    [] (const clap_plugin_factory_t*, uint32_t index) noexcept -> const clap_plugin_descriptor_t*
    {
        return guarded ("clap.plugin-factory/get_plugin_descriptor", static_cast<const clap_plugin_descriptor_t*> (nullptr),
                        [&]() -> const clap_plugin_descriptor_t* { return index == 0 ? &descriptor() : nullptr; });
    },
    [] (const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId) noexcept -> const clap_plugin_t*
    {
        return guarded ("clap.plugin-factory/create_plugin", static_cast<const clap_plugin_t*> (nullptr),
                        [&]() -> const clap_plugin_t*
        {
            if (entryUsers.load() <= 0 || host == nullptr || ! clap_version_is_compatible (host->clap_version)
                || pluginId == nullptr || std::strcmp (pluginId, descriptor().id) != 0)
                return nullptr;
            auto instance = std::make_unique<ClapPlugin> (host, &descriptor(), thisBundle());
            return instance.release()->clapPlugin(); // the host's destroy deletes it
        });
    },
};

bool entryInit (const char* pluginPath) noexcept
{
    if (pluginPath == nullptr)
        return false;
    ++entryUsers;
    return true;
}

void entryDeinit() noexcept
{
    if (entryUsers.load() > 0)
        --entryUsers;
}

const void* entryGetFactory (const char* factoryId) noexcept
{
    return factoryId != nullptr && std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr;
}
} // namespace
} // namespace verdell::clap

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry {
    CLAP_VERSION_INIT,
    verdell::clap::entryInit,
    verdell::clap::entryDeinit,
    verdell::clap::entryGetFactory,
};
