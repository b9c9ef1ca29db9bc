#include "lumivex/Renderer.h"

#include "lumivex/gl/GlCheck.h"
#include "lumivex/gl/GlEnums.h"
#include "lumivex/gl/ToneMapTable.h"

#include <cassert>
#include <cstdarg>
#include <cstring>

namespace lumivex
{
Renderer::Renderer (gl::Functions functions)
    : gl (functions)
{
}

Renderer::~Renderer() = default;

void Renderer::assertGlThread() const
{
#ifndef NDEBUG
    if (glThread == std::thread::id {})
        glThread = std::this_thread::get_id();
    assert (glThread == std::this_thread::get_id() && "the renderer is used on its GL thread only");
#endif
}

std::span<const std::string_view, 20> Renderer::shaderFiles()
{
    return gl::shaderFileNames();
}

void Renderer::logf (const char* format, ...) const
{
    if (! log)
        return;
    va_list arguments;
    va_start (arguments, format);
    logFormattedList (log, format, arguments);
    va_end (arguments);
}

void Renderer::checkGl (const char* place) const
{
    assertGlThread();
    if (! gl::glCheckActive())
        return;
    for (gl::GLenum error = gl.GetError(); error != 0; error = gl.GetError())
        logf ("GL error 0x%x at %s\n", error, place);
}

bool Renderer::upload (const Scene& uploaded, const Sources& sources)
{
    assertGlThread();
    scene = &uploaded;
    shaderSources = sources.shaderSources;

    // A table without every entry would be called through a null pointer.
    if (! gl.complete())
    {
        problems += "the GL function table is incomplete\n";
        return false;
    }

    gl::GLint extensions = 0;
    gl.GetIntegerv (gl::NUM_EXTENSIONS, &extensions);
    anisotropic = false;
    for (gl::GLint i = 0; i < extensions && ! anisotropic; ++i)
        if (const auto* name = reinterpret_cast<const char*> (gl.GetStringi (gl::EXTENSIONS, static_cast<gl::GLuint> (i))))
            anisotropic = std::strstr (name, "texture_filter_anisotropic") != nullptr;

    if (! compile())
        return false;

    const std::vector<float> table = gl::decodeToneMapTable (sources.toneMapTable.data(), sources.toneMapTable.size());
    if (table.empty())
    {
        problems += "no tone-mapping table at " + sources.source + " (run live/tools/prepare.py)\n";
        return false;
    }
    toneMapTexture = gl::createToneMapTexture (gl, table);
    gl.BindTexture (gl::TEXTURE_3D, 0);
    return true;
}

bool Renderer::compile()
{
    assertGlThread();
    bool allBuilt = true;
    for (std::size_t i = 0; i < gl::programCount; ++i)
    {
        if (programs.build (gl, static_cast<gl::ProgramId> (i), shaderSources, problems))
            snapshotValid = false; // the next partial frame needs a full frame with these programs
        else
            allBuilt = false;
    }
    roomMapValid = false;
    return allBuilt;
}

void Renderer::render (const View&,
                       std::int32_t width,
                       std::int32_t height,
                       gl::GLuint,
                       const std::vector<Marker>&,
                       const std::vector<Vec3>&)
{
    assertGlThread();
    if (scene == nullptr || programs[gl::ProgramId::gbuffer].id() == 0 || width <= 0 || height <= 0)
        return;
    // The frame's passes follow here.
}

bool Renderer::renderSky (const View& view,
                          std::int32_t width,
                          std::int32_t height,
                          gl::GLuint,
                          const std::vector<Marker>& markers,
                          const std::vector<Vec3>& outline)
{
    assertGlThread();
    const auto reason = fullFrameReason (view, width, height, markers, outline);
    refusal = reason.value_or (std::string {});
    return false;
}

std::optional<std::string> Renderer::fullFrameReason (const View&,
                                                      std::int32_t,
                                                      std::int32_t,
                                                      const std::vector<Marker>&,
                                                      const std::vector<Vec3>&) const
{
    if (scene == nullptr || programs[gl::ProgramId::gbuffer].id() == 0)
        return std::string ("no scene");
    if (! snapshotValid)
        return std::string ("no full frame since the shaders were made");
    // The comparisons with the last full frame's snapshot follow here.
    return std::nullopt;
}

void Renderer::release()
{
    assertGlThread();
    programs.release (gl);
    if (toneMapTexture != 0)
        gl.DeleteTextures (1, &toneMapTexture);
    toneMapTexture = 0;
    scene = nullptr;
    snapshotValid = false;
    roomMapValid = false;
}
} // namespace lumivex
