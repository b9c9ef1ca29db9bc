/*
 * Turns the compiled preset documents into the list the program uses, and keeps that list and the
 * category names in function-local statics. They are built once even if threads race on the first
 * call, and the returned references stay valid until the process exits.
 */
#include "verdell/FactoryPresets.h"

namespace verdell
{
std::vector<FactoryPreset> readFactoryPresets (std::span<const FactoryPresetSource> sources)
{
    std::vector<FactoryPreset> presets;
    presets.reserve (sources.size());
    for (const auto& source : sources)
    {
        // A skipped row leaves no gap: if the second of three is dropped, the third gets index 1.
        if (source.document == nullptr || source.path == nullptr)
            continue;
        const auto reading = readPreset (toml::toTable (*source.document), false);
        if (! reading.ok())
            continue; // the build refuses such a preset; indices always refer to this list
        presets.push_back ({ static_cast<int> (source.category), source.path, reading.values()->name, reading.values()->values });
    }
    return presets;
}

const std::vector<FactoryPreset>& factoryPresets()
{
    static const std::vector<FactoryPreset> presets = readFactoryPresets (factoryPresetSources());
    return presets;
}

const std::vector<std::string>& factoryCategories()
{
    static const std::vector<std::string> names (factoryCategoryNamesInOrder.begin(), factoryCategoryNamesInOrder.end());
    return names;
}
} // namespace verdell
