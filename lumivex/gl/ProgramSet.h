#pragma once

#include "lumivex/gl/Program.h"

#include <array>
#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace lumivex::gl
{
/** The renderer's 14 programs, in the order they are built. */
enum class ProgramId : std::size_t
{
    gbuffer,
    shadow,
    glass,
    light,
    ambient,
    sky,
    marker,
    field,
    haze,
    bloomDown,
    bloomUp,
    tonemap,
    spring,
    fxaa,
};

/** How many programs there are. */
inline constexpr std::size_t programCount = 14;

/** One program's name and its two stage files. */
struct ProgramSpec
{
    std::string_view name;         ///< the program's name, as the passes call it
    std::string_view vertexFile;   ///< the vertex stage's file
    std::string_view fragmentFile; ///< the fragment stage's file
};

/** The 14 programs in build order, with their stage files. */
[[nodiscard]] std::span<const ProgramSpec, programCount> programSpecs();

/** The 20 shader file names, in the order the room collects them. */
[[nodiscard]] std::span<const std::string_view, 20> shaderFileNames();

/** The shared file every stage of every program starts with. */
inline constexpr std::string_view commonShaderFile { "common.glsl" };

/** The renderer's program records, and how one is built from a source map. */
class ProgramSet
{
public:
    /** The record of one program. */
    [[nodiscard]] Program& operator[] (ProgramId id) { return programs[static_cast<std::size_t> (id)]; }
    /** The record of one program. */
    [[nodiscard]] const Program& operator[] (ProgramId id) const { return programs[static_cast<std::size_t> (id)]; }

    /** Builds one program from `sources`. A missing file (looked up as "common.glsl", the
        vertex file, then the fragment file) appends "no shader <name>\n" to `problems`; a
        compile or link failure appends "<vertex> + <fragment>: <error>\n" and keeps the old
        program. On success the old GL program is deleted and the uniform cache cleared.
        Returns true when the program was built. */
    bool build (const Functions& gl,
                ProgramId id,
                const std::map<std::string, std::string, std::less<>>& sources,
                std::string& problems);

    /** Deletes every GL program and forgets them. */
    void release (const Functions& gl);

private:
    std::array<Program, programCount> programs;
};
} // namespace lumivex::gl
