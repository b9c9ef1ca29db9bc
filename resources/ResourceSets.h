#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The files compiled into every deliverable, in two sets: the room set (the room file and
// its textures) and the view set (shaders, tone-mapping table, rig tables, still pictures,
// splash sky). Each set lists its files under two names: the file name ("tex_000.webp")
// and the resource name, the identifier form of it ("tex_000_webp"). The bytes are
// static and read-only for the life of the process; no lookup allocates except
// `viewResourceText`.

namespace verdell::resources
{
/** The bytes of one embedded file, or (nullptr, 0) when the set has no such file. */
struct Resource
{
    const std::uint8_t* data = nullptr; ///< first byte; one zero byte follows the last (not counted)
    std::size_t size = 0;               ///< byte count

    /** Field-wise equality. */
    friend bool operator== (const Resource&, const Resource&) = default;
};

/** The hash that selects a file by its resource name: h = 31·h + c over the name's bytes,
    taken as signed, in signed 32-bit arithmetic with wrap-around. */
[[nodiscard]] constexpr std::int32_t nameHash (std::string_view name) noexcept
{
    std::uint32_t h = 0;
    for (const char c : name)
        h = 31u * h + static_cast<std::uint32_t> (static_cast<std::int32_t> (static_cast<signed char> (c)));
    return static_cast<std::int32_t> (h);
}

/** The room set: "verdell_room.bin", then "tex_000.webp" to "tex_037.webp". */
namespace room
{
    /** The number of files in the set. */
    inline constexpr std::size_t count = 39;

    /** The resource names, in list order. */
    extern const std::array<const char*, count> resourceNames;

    /** The file names, in the same order. */
    extern const std::array<const char*, count> fileNames;

    /** The file whose resource name is `resourceName`; (nullptr, 0) for a null, empty or
        unlisted name. */
    [[nodiscard]] Resource namedResource (const char* resourceName) noexcept;
} // namespace room

/** The view set: the 20 shader sources, "agx_lut.png", the three rig tables, the six
    still pictures and "verdell_splash_sky.webp". */
namespace view
{
    /** The number of files in the set. */
    inline constexpr std::size_t count = 31;

    /** The resource names, in list order. */
    extern const std::array<const char*, count> resourceNames;

    /** The file names, in the same order. */
    extern const std::array<const char*, count> fileNames;

    /** The file whose resource name is `resourceName`; (nullptr, 0) for a null, empty or
        unlisted name. */
    [[nodiscard]] Resource namedResource (const char* resourceName) noexcept;
} // namespace view

/** The room set's file named `fileName` (exact match); (nullptr, 0) when there is none. */
[[nodiscard]] Resource roomResource (std::string_view fileName) noexcept;

/** The view set's file named `fileName` (exact match); (nullptr, 0) when there is none. */
[[nodiscard]] Resource viewResource (std::string_view fileName) noexcept;

/** A copy of the view set's file named `fileName`, byte for byte (binary files too); an
    empty string when the set has no such file, which callers read as "not built in". */
[[nodiscard]] std::string viewResourceText (std::string_view fileName);
} // namespace verdell::resources
