#pragma once

// The factory presets: preset documents in the form of a user preset file, built into the
// program as compiled TOML documents, read strictly on first use. Plain C++.

#include "verdell/Preset.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace verdell
{
/** The factory categories, in menu order; a preset's folder names its category. */
inline constexpr std::array<const char*, 5> factoryCategoryNamesInOrder { "Guitar", "Keys", "Vocals", "Drums", "Dub & FX" };

/** One compiled factory preset as the build made it. */
struct FactoryPresetSource
{
    std::uint32_t category;                 ///< index into the categories
    const char* path;                       ///< stable identity, such as "Guitar/01-amp-spring.toml"
    const toml::CompiledDocument* document; ///< the preset document
};

/** The compiled factory presets, in menu order: made at build time from the preset texts. */
[[nodiscard]] std::span<const FactoryPresetSource> factoryPresetSources() noexcept;

/** A factory preset as the program uses it. */
struct FactoryPreset
{
    int category = 0;                                           ///< index into `factoryCategories`
    std::string path;                                           ///< stable identity, compared byte for byte
    std::string name;                                           ///< display name
    std::array<std::optional<double>, presetRowCount> values {}; ///< parameter plain values; springs as the choice index
};

/** The factory presets that read cleanly, in source order; built once, on the first call. */
[[nodiscard]] const std::vector<FactoryPreset>& factoryPresets();

/** The five category names, in menu order; built once, on the first call. */
[[nodiscard]] const std::vector<std::string>& factoryCategories();

/** Reads a list of compiled presets strictly; a row that fails is left out. */
[[nodiscard]] std::vector<FactoryPreset> readFactoryPresets (std::span<const FactoryPresetSource> sources);
} // namespace verdell
