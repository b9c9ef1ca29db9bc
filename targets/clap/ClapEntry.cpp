// The library's entry: `clap_entry` with one plug-in factory offering the bundle's one
// plug-in. Scanning touches nothing of the framework; it starts with the first
// instance's init on the host's main thread.

#include "targets/clap/ClapPlugin.h"

#include <atomic>
#include <cstring>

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

const clap_plugin_factory_t factory {
    [] (const clap_plugin_factory_t*) -> uint32_t { return 1; },
    [] (const clap_plugin_factory_t*, uint32_t index) -> const clap_plugin_descriptor_t*
    {
        return index == 0 ? &descriptor() : nullptr;
    },
    [] (const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId) -> const clap_plugin_t*
    {
        if (entryUsers.load() <= 0 || host == nullptr || ! clap_version_is_compatible (host->clap_version)
            || pluginId == nullptr || std::strcmp (pluginId, descriptor().id) != 0)
            return nullptr;
        auto* instance = new ClapPlugin (host, &descriptor(), thisBundle());
        return instance->clapPlugin();
    },
};

bool entryInit (const char* pluginPath)
{
    if (pluginPath == nullptr)
        return false;
    ++entryUsers;
    return true;
}

void entryDeinit()
{
    if (entryUsers.load() > 0)
        --entryUsers;
}

const void* entryGetFactory (const char* factoryId)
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
