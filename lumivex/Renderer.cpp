#include "lumivex/Renderer.h"

#include "lumivex/RenderSize.h"
#include "lumivex/Shapes.h"
#include "lumivex/gl/GlCheck.h"
#include "lumivex/gl/GlEnums.h"
#include "lumivex/gl/ToneMapTable.h"
#include "lumivex/passes/GBufferPass.h"

#include <algorithm>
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
    hidden.clear();

    // A table without every entry would be called through a null pointer.
    if (! gl.complete())
    {
        problems += "the GL function table is incomplete\n";
        return false;
    }

    gl::GLint extensions = 0;
    gl.GetIntegerv (gl::NUM_EXTENSIONS, &extensions);
    gpu.anisotropic = false;
    for (gl::GLint i = 0; i < extensions && ! gpu.anisotropic; ++i)
        if (const auto* name = reinterpret_cast<const char*> (gl.GetStringi (gl::EXTENSIONS, static_cast<gl::GLuint> (i))))
            gpu.anisotropic = std::strstr (name, "texture_filter_anisotropic") != nullptr;

    if (! compile())
        return false;

    const SceneBatches batches = buildBatches (*scene, drawClasses);
    gpu.buffers.upload (gl, batches);
    logf ("batches: %zu opaque, %zu glass, %zu moving draws, %zu draws left out, %zu still draws kept apart\n",
          gpu.buffers.opaque.size(), gpu.buffers.glass.size(), batches.movingDraws, batches.leftOutDraws, batches.keptApartDraws);

    makeSceneTextures (batches);
    gpu.fallbacks.create (gl);
    gpu.emptyArray.create (gl);

    const std::vector<float> table = gl::decodeToneMapTable (sources.toneMapTable.data(), sources.toneMapTable.size());
    if (table.empty())
    {
        problems += "no tone-mapping table at " + sources.source + " (run live/tools/prepare.py)\n";
        return false;
    }
    gpu.toneMap.adopt (gl, gl::createToneMapTexture (gl, table));
    gl.BindTexture (gl::TEXTURE_3D, 0);

    gpu.sky = gpu.textures.make (gl, *scene, scene->skyImage, gl::ColourSpace::linear, gpu.anisotropic);
    if (gpu.sky != 0)
    {
        gl.BindTexture (gl::TEXTURE_2D, gpu.sky);
        gl.TexParameteri (gl::TEXTURE_2D, gl::TEXTURE_WRAP_T, static_cast<gl::GLint> (gl::CLAMP_TO_EDGE));
    }
    gpu.planetMaps.clear();
    for (const Scene::Planet& planet : scene->planets)
        gpu.planetMaps.push_back (gpu.textures.make (gl, *scene, planet.image, gl::ColourSpace::srgb, gpu.anisotropic));
    gl.BindTexture (gl::TEXTURE_2D, 0);

    gpu.roomMap.allocate (gl, settings.roomMapSize);
    makeFixedMeshes();
    gpu.timer.create (gl);
    return true;
}

void Renderer::makeSceneTextures (const SceneBatches& batches)
{
    // Every texture the scene draws bind is made now, while the room holds its decoded
    // pixels: by a later frame the room may have freed them, or be decoding them again.
    gpu.textures.resize (gl, scene->textures.size());
    for (const std::int32_t index : boundMaterials (batches))
    {
        const Scene::Material& m = scene->materials[static_cast<std::size_t> (index)];
        gpu.textures.make (gl, *scene, m.baseTexture.image, gl::ColourSpace::srgb, gpu.anisotropic);
        gpu.textures.make (gl, *scene, m.metalRoughTexture.image, gl::ColourSpace::linear, gpu.anisotropic);
        gpu.textures.make (gl, *scene, m.normalTexture.image, gl::ColourSpace::linear, gpu.anisotropic);
        gpu.textures.make (gl, *scene, m.emissiveTexture.image, gl::ColourSpace::srgb, gpu.anisotropic);
    }
    gl.BindTexture (gl::TEXTURE_2D, 0);
}

void Renderer::makeFixedMeshes()
{
    gpu.lampSphere.upload (gl, lampSphere(), gl::STATIC_DRAW);
    gpu.lampCone.upload (gl, lampCone(), gl::STATIC_DRAW);
    const IndexedShape puck = markerPuck();
    gpu.puck.upload (gl, puck.vertices, puck.indices);
    gpu.streaming.upload (gl, {}, gl::DYNAMIC_DRAW);
}

void Renderer::showDevice (std::int32_t device)
{
    assertGlThread();
    if (scene == nullptr)
        return;

    constexpr std::int32_t reflectionProbeBit = 8;
    std::vector<std::uint8_t> next (scene->draws.size());
    std::int32_t added = 0;
    for (std::size_t i = 0; i < next.size(); ++i)
    {
        const std::int32_t own = scene->draws[i].device;
        next[i] = own != 0 && own != device ? 1 : 0;
        const std::uint8_t was = i < hidden.size() ? hidden[i] : 0;
        if (next[i] == was)
            continue;
        for (std::size_t pass = 0; pass < membership.size(); ++pass)
            if (i < membership[pass].size() && membership[pass][i] != 0)
                added |= 1 << pass;
        // The probe sees the tank up close, whichever passes drew this draw.
        if (settings.focus)
            added |= reflectionProbeBit;
    }
    // A new shadow or bounce light changes what the reflection probe sees.
    if ((added & 7) != 0)
        added |= reflectionProbeBit;
    dirtyBits |= added;
    hidden = std::move (next);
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

void Renderer::render (const View& view,
                       std::int32_t width,
                       std::int32_t height,
                       gl::GLuint framebuffer,
                       const std::vector<Marker>& markers,
                       const std::vector<Vec3>& outline)
{
    assertGlThread();
    if (scene == nullptr || programs[gl::ProgramId::gbuffer].id() == 0 || width <= 0 || height <= 0)
        return;

    gpu.timer.begin (gl, gpuMs);
    const RenderSize size = renderSize (width, height, settings.scale);
    allocateTargets (size.width, size.height);
    checkGl ("before");

    // The cached lighting passes (room map, lamp maps, bounce lights, probe grid) are
    // retaken here as the dirty bits and validity flags say.

    pixelAngle = view.fov / static_cast<float> (size.width);

    // The springs' table texture and the spring lamps; then the focus maps and the
    // reflection probe.
    checkGl ("shadow");

    const ViewSetup setup = makeViewSetup (view, size.width, size.height);

    // The deck's mirror view, when `mirror` is above 0, gives the mirror image.
    const gl::Texture* mirrorImage = nullptr;
    checkGl ("mirror");

    // The planets' rectangles.

    mainView (gpu.main, setup, false, mirrorImage, markers, outline);
    checkGl ("main view");

    // The frame's snapshot for partial frames; then bloom, the tone map and FXAA into
    // `framebuffer`, which the frame leaves bound.
    gl.BindFramebuffer (gl::FRAMEBUFFER, framebuffer);

    gpu.timer.end (gl);
    gl::countDownGlCheck();
}

void Renderer::allocateTargets (std::int32_t width, std::int32_t height)
{
    if (gpu.main.allocate (gl, width, height) == Targets::Allocation::incomplete)
        problems += "G-buffer incomplete\n";
    // The mirror renders at half the size; its targets are kept even while it is off.
    const std::int32_t mirrorWidth = std::max (minimumRenderSide, width / 2);
    const std::int32_t mirrorHeight = std::max (minimumRenderSide, height / 2);
    if (gpu.mirror.allocate (gl, mirrorWidth, mirrorHeight) == Targets::Allocation::incomplete)
        problems += "G-buffer incomplete\n";
    // The bloom chain follows the render size.
}

passes::SceneDrawInputs Renderer::sceneDrawInputs() const
{
    return { .scene = *scene,
             .buffers = gpu.buffers,
             .textures = gpu.textures,
             .fallbacks = gpu.fallbacks,
             .poses = poses,
             .hidden = hidden,
             .hiddenPasses = hiddenPasses,
             .palette = settings.palette,
             .emissive = settings.emissive,
             .capture = captureRunning };
}

void Renderer::mainView (const Targets& targets,
                         const ViewSetup& setup,
                         bool mirror,
                         [[maybe_unused]] const gl::Texture* mirrorImage,
                         [[maybe_unused]] const std::vector<Marker>& markers,
                         [[maybe_unused]] const std::vector<Vec3>& outline)
{
    passes::SceneDraw sceneDraw (gl, sceneDrawInputs());
    passes::GBufferPass::run (gl, programs[gl::ProgramId::gbuffer], sceneDraw, { .setup = setup, .mirror = mirror }, targets);
    checkGl ("gbuffer");

    passes::copyDepthForLights (gl, targets);

    // The lights pass adds every sun and lamp.
    checkGl ("lights");
    // The ambient pass adds the bounce light, the reflection probe and the deck mirror.
    checkGl ("ambient");

    // Outside the mirror view and the captures, with planets in view: the sky keep-under
    // copy; then the forward passes (sky, haze, glass, springs, field, markers, outline).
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
    gpu.release (gl);
    scene = nullptr;
    hidden.clear();
    for (auto& table : membership)
        table.clear();
    dirtyBits = 0;
    snapshotValid = false;
    roomMapValid = false;
}
} // namespace lumivex
