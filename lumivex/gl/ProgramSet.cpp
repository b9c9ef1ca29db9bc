/*
 * Turns a program id and a map of shader texts into a linked GL program held in that id's record.
 * Building finds the id's row in a fixed table, fetches three texts, composes both stages and
 * hands them to compileAndLink. Failures are appended to the caller's text, so several builds can
 * share one report.
 */
#include "lumivex/gl/ProgramSet.h"

#include "lumivex/gl/ShaderBuild.h"

namespace lumivex::gl
{
namespace
{
// Indexed by ProgramId, so the rows must keep the enum's order: light has the value 3 and picks
// the fourth row.
constexpr std::array<ProgramSpec, programCount> specs { {
    { "gbuffer", "gbuffer.vert", "gbuffer.frag" },
    { "shadow", "gbuffer.vert", "shadow.frag" },
    { "glass", "gbuffer.vert", "glass.frag" },
    { "light", "lightvol.vert", "light.frag" },
    { "ambient", "fullscreen.vert", "ambient.frag" },
    { "sky", "fullscreen.vert", "sky.frag" },
    { "marker", "marker.vert", "marker.frag" },
    { "field", "marker.vert", "field.frag" },
    { "haze", "fullscreen.vert", "haze.frag" },
    { "bloom_down", "fullscreen.vert", "bloom_down.frag" },
    { "bloom_up", "fullscreen.vert", "bloom_up.frag" },
    { "tonemap", "fullscreen.vert", "tonemap.frag" },
    { "spring", "spring.vert", "spring.frag" },
    { "fxaa", "fullscreen.vert", "fxaa.frag" },
} };

// The shared file, 5 vertex files and 14 fragment files make 20. A stage file new to the table
// above has to be added here too.
constexpr std::array<std::string_view, 20> fileNames {
    "common.glsl",     "gbuffer.vert",  "gbuffer.frag",   "shadow.frag",     "glass.frag",
    "lightvol.vert",   "light.frag",    "fullscreen.vert", "ambient.frag",   "sky.frag",
    "marker.vert",     "marker.frag",   "field.frag",     "haze.frag",       "bloom_down.frag",
    "bloom_up.frag",   "tonemap.frag",  "spring.vert",    "spring.frag",     "fxaa.frag",
};
} // namespace

std::span<const ProgramSpec, programCount> programSpecs()
{
    return specs;
}

std::span<const std::string_view, 20> shaderFileNames()
{
    return fileNames;
}

bool ProgramSet::build (const Functions& gl,
                        ProgramId id,
                        const std::map<std::string, std::string, std::less<>>& sources,
                        std::string& problems)
{
    const ProgramSpec& spec = specs[static_cast<std::size_t> (id)];

    // These point into `sources` and are copied into full stage texts before compiling.
    const std::string* texts[3] {};
    const std::string_view names[3] { commonShaderFile, spec.vertexFile, spec.fragmentFile };
    for (int i = 0; i < 3; ++i)
    {
        const auto found = sources.find (names[i]);
        if (found == sources.end())
        {
            problems += "no shader ";
            problems += names[i];
            problems += '\n';
            // The first missing file ends the build, so one call reports at most one missing name.
            return false;
        }
        texts[i] = &found->second;
    }

    const std::string fragment = stageSource ("FRAGMENT", *texts[0], *texts[2]);
    const std::string vertex = stageSource ("VERTEX", *texts[0], *texts[1]);

    std::string error;
    const GLuint built = compileAndLink (gl, vertex, fragment, error);
    if (built == 0)
    {
        problems += spec.vertexFile;
        problems += " + ";
        problems += spec.fragmentFile;
        problems += ": ";
        problems += error;
        problems += '\n';
        return false;
    }

    // Reached after a successful link, so a failed rebuild leaves the old program and its cached
    // locations in place.
    Program& program = (*this)[id];
    if (program.id() != 0)
        gl.DeleteProgram (program.id());
    program.replace (built);
    return true;
}

void ProgramSet::release (const Functions& gl)
{
    for (Program& program : programs)
    {
        if (program.id() != 0)
            gl.DeleteProgram (program.id());
        // Zero also empties the uniform cache and makes a second release find nothing to delete.
        program.replace (0);
    }
}
} // namespace lumivex::gl
