/*
 * Draws frames of one scene through OpenGL: a G-buffer, lamp light, ambient light and forward
 * drawing, followed by bloom and tone mapping. upload comes first and keeps a pointer to the
 * scene; render then draws, and release drops everything until the next upload. Shadow maps,
 * bounce lights and probes are cached between frames. showDevice records stale ones as dirty bits,
 * and render retakes them before the main view needs them. The same mainView draws the screen, the
 * deck mirror and the six faces of the reflection probe.
 */
#include "lumivex/Renderer.h"

#include "lumivex/RenderSize.h"
#include "lumivex/Shapes.h"
#include "lumivex/gl/GlCheck.h"
#include "lumivex/gl/GlEnums.h"
#include "lumivex/gl/ToneMapTable.h"
#include "lumivex/LightViews.h"
#include "lumivex/MatrixMath.h"
#include "lumivex/Palette.h"
#include "lumivex/passes/BloomPass.h"
#include "lumivex/passes/BounceLightsPass.h"
#include "lumivex/passes/FocusMapsPass.h"
#include "lumivex/passes/GBufferPass.h"
#include "lumivex/passes/LampMapsPass.h"
#include "lumivex/passes/ProbeGridPass.h"
#include "lumivex/passes/RoomMapPass.h"
#include "lumivex/passes/SpringPass.h"
#include "lumivex/passes/ToneMapPass.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

namespace lumivex
{
namespace
{
// The cached passes' entries in the membership tables and their dirty bits.
enum CachedPass : std::size_t
{
    // These values index the membership tables, and showDevice forms the dirty bit as 1 << value.
    // The order here and the bits below must therefore change together.
    roomMapPass = 0,
    lampMapsPass = 1,
    bouncePass = 2,
    // The reflection probe, not the irradiance grid: the grid has no membership table and is
    // retaken by its key.
    probePass = 3,
};
constexpr std::int32_t roomMapBit = 1;
constexpr std::int32_t lampMapsBit = 2;
constexpr std::int32_t bounceBit = 4;
constexpr std::int32_t reflectionProbeBit = 8;
constexpr float pi = 3.14159265f;

// Runs one cached pass. When a retake was asked for it is timed between two finishes, so
// the "retake:" line says what each pass cost; otherwise it runs without stalling the GPU.
template <typename Pass>
void runTimed (const gl::Functions& gl, bool timing, double& ms, Pass&& pass)
{
    // Leaves ms as it was, so a pass that did not run timed shows as 0.0 in the line.
    if (! timing)
        return pass();
    // Waits for earlier GPU work, so that its cost is not charged to this pass; the second finish
    // waits for the pass itself.
    gl.Finish();
    const auto start = std::chrono::steady_clock::now();
    pass();
    gl.Finish();
    ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

// Takes the function table as it is; upload checks that it is complete before the first call
// through it.
Renderer::Renderer (gl::Functions functions)
    : gl (functions)
{
}

Renderer::~Renderer() = default;

void Renderer::assertGlThread() const
{
#ifndef NDEBUG
    // The first caller's thread becomes the one later calls are held to. With NDEBUG defined
    // nothing is recorded or compared.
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
    // Without a log the arguments are not formatted at all.
    if (! log)
        return;
    va_list arguments;
    va_start (arguments, format);
    logFormattedList (log, format, arguments);
    va_end (arguments);
}

void Renderer::checkGl (const char* place) const
{
    // An error shows up at the first check after the call that raised it, so the place named is
    // the end of a stretch of calls and not the exact call.
    assertGlThread();
    if (! gl::glCheckActive())
        return;
    // GL may hold several error flags, and each GetError call returns and clears one, so the loop
    // runs until none is left.
    for (gl::GLenum error = gl.GetError(); error != 0; error = gl.GetError())
        logf ("GL error 0x%x at %s\n", error, place);
}

// Makes the GL objects for a scene. On failure it returns false with the reason added to problems.
// The passes' cached results are not made here but by the first render.
bool Renderer::upload (const Scene& uploaded, const Sources& sources)
{
    assertGlThread();
    // Kept as a pointer and read by later frames, so the caller's scene must outlive them or
    // release must come first.
    scene = &uploaded;
    shaderSources = sources.shaderSources;
    // An empty list means that all draws are visible, which is how showDevice reads missing
    // entries.
    hidden.clear();

    // A table without every entry would be called through a null pointer.
    if (! gl.complete())
    {
        problems += "the GL function table is incomplete\n";
        return false;
    }

    gl::GLint extensions = 0;
    gl.GetIntegerv (gl::NUM_EXTENSIONS, &extensions);
    // Searches for the part of the name that the ARB and EXT variants of the extension share, and
    // stops at the first match.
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

    // An empty result stands for a table that could not be decoded, and ends the upload.
    const std::vector<float> table = gl::decodeToneMapTable (sources.toneMapTable.data(), sources.toneMapTable.size());
    if (table.empty())
    {
        problems += "no tone-mapping table at " + sources.source + " (run live/tools/prepare.py)\n";
        return false;
    }
    gpu.toneMap.adopt (gl, gl::createToneMapTexture (gl, table));
    gl.BindTexture (gl::TEXTURE_3D, 0);

    gpu.sky = gpu.textures.make (gl, *scene, scene->skyImage, gl::ColourSpace::linear, gpu.anisotropic);
    // Clamped vertically so that filtering at the top edge does not blend in the bottom row. The
    // horizontal wrap is left as make set it.
    if (gpu.sky != 0)
    {
        gl.BindTexture (gl::TEXTURE_2D, gpu.sky);
        gl.TexParameteri (gl::TEXTURE_2D, gl::TEXTURE_WRAP_T, static_cast<gl::GLint> (gl::CLAMP_TO_EDGE));
    }
    // One entry is pushed per planet, whatever make returns, so indices here match those of
    // scene->planets.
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
    // Goes through the materials that the batches bind, so an image used by no batch is not made
    // here.
    for (const std::int32_t index : boundMaterials (batches))
    {
        const Scene::Material& m = scene->materials[static_cast<std::size_t> (index)];
        // Base and emissive images hold colours and are decoded from sRGB. Metal-rough and normal
        // maps hold plain numbers, which that curve would bend.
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
    // Starts empty, with the usage hint for contents that are replaced often, unlike the fixed
    // shapes above.
    gpu.streaming.upload (gl, {}, gl::DYNAMIC_DRAW);
}

// Shows the draws of one device and marks the cached passes whose picture this changes. It makes
// no GL call; the next render does the retaking.
void Renderer::showDevice (std::int32_t device)
{
    assertGlThread();
    if (scene == nullptr)
        return;

    std::vector<std::uint8_t> next (scene->draws.size());
    std::int32_t added = 0;
    for (std::size_t i = 0; i < next.size(); ++i)
    {
        // Device 0 belongs to no device and stays visible. With device 2 shown, draws of 0 and 2
        // are visible and those of 3 are hidden.
        const std::int32_t own = scene->draws[i].device;
        next[i] = own != 0 && own != device ? 1 : 0;
        // Entries past the end of hidden count as visible, the state right after upload.
        const std::uint8_t was = i < hidden.size() ? hidden[i] : 0;
        if (next[i] == was)
            continue;
        // A changed draw marks the passes whose table lists it. The size test skips tables that
        // are still empty because their pass has not run. A draw listed for the lamp maps alone
        // gives 2, and the reflection probe's 8 joins it below.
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
    // Added to the bits already waiting, so several calls between two frames lose nothing.
    dirtyBits |= added;
    hidden = std::move (next);
}

bool Renderer::compile()
{
    assertGlThread();
    bool allBuilt = true;
    // Goes on after a failure, so problems gathers the messages of all programs in one go.
    for (std::size_t i = 0; i < gl::programCount; ++i)
    {
        if (programs.build (gl, static_cast<gl::ProgramId> (i), shaderSources, problems))
            lastFrame.valid = false; // the next partial frame needs a full frame with these programs
        else
            allBuilt = false;
    }
    // The room map is drawn again by the next render.
    roomMapValid = false;
    return allBuilt;
}

// The order below matters: springs are uploaded before the focus maps that draw them, the focus
// maps come before the reflection probe they may invalidate, and the mirror comes before the main
// view that reflects it.
void Renderer::render (const View& view,
                       std::int32_t width,
                       std::int32_t height,
                       gl::GLuint framebuffer,
                       const std::vector<Marker>& markers,
                       const std::vector<Vec3>& outline)
{
    assertGlThread();
    // Returns before the timer begins, so each begin is matched by the end at the bottom.
    if (scene == nullptr || programs[gl::ProgramId::gbuffer].id() == 0 || width <= 0 || height <= 0)
        return;

    gpu.timer.begin (gl, gpuMs);
    passClock.start (gl, timePasses);
    // The views are drawn at this size, while the tone map writes the full one: 1920 × 1080 at
    // scale 0.5 is drawn at 960 × 540.
    const RenderSize size = renderSize (width, height, settings.scale);
    allocateTargets (size.width, size.height);
    checkGl ("before");
    passClock.mark (gl, "targets");

    // Takes the bits and clears them in one step, so a stale pass is retaken once. The value is
    // kept because it also decides whether the passes are timed.
    const std::int32_t taken = std::exchange (dirtyBits, 0);
    // Milliseconds for the room map, lamp maps, bounce lights, probe grid and reflection probe, in
    // that order.
    std::array<double, 5> retakeMs {};
    retakeCachedPasses (taken, retakeMs);
    passClock.mark (gl, "cached passes");

    // The angle one render pixel spans across the width: a field of view of 1.2 over 960 pixels
    // gives 0.00125. It is set before the focus maps because drawSprings reads it.
    pixelAngle = view.fov / static_cast<float> (size.width);

    uploadSprings();
    const auto timed = [&] (double& ms, auto&& pass) { runTimed (gl, taken != 0, ms, pass); };
    drawFocusMaps();
    passClock.mark (gl, "focus maps");
    // Tested after drawFocusMaps, which may clear the flag. Tested earlier, the probe would show
    // the old maps for one more frame.
    if (settings.env && ! reflectionProbeValid)
        timed (retakeMs[4], [&] { retakeReflectionProbe(); });
    passClock.mark (gl, "reflection probe");
    // Passes that run for another reason, such as a changed probe key or map size, leave no line
    // when no dirty bit was taken.
    if (taken != 0)
    {
        char line[200];
        std::snprintf (line, sizeof line, "retake: room map %.1f ms, lamp maps %.1f, VPLs %.1f, probe grid %.1f, reflection probe %.1f\n",
                       retakeMs[0], retakeMs[1], retakeMs[2], retakeMs[3], retakeMs[4]);
        retakeLine = line;
        logf ("%s", line);
    }
    checkGl ("shadow");

    const ViewSetup setup = makeViewSetup (view, size.width, size.height);

    // Cleared each frame, so with the mirror off the main view gets a null image and not last
    // frame's.
    mirrorImage = {};
    if (settings.mirror > 0.0f)
        drawMirrorView (setup, size.width, size.height, view.fov);
    checkGl ("mirror");
    passClock.mark (gl, "mirror view");

    // Must precede the main view, which uses planetUnion to decide what to keep for partial
    // frames.
    findPlanetRects (view, size.width, size.height);

    mainView (gpu.main, setup, false, mirrorImage.targets != nullptr ? &mirrorImage : nullptr, markers, outline);
    checkGl ("main view");

    // Takes the output size, not the render size; the scale goes along inside settings.
    takeSnapshot (view, width, height, markers, outline);
    bloomAndToneMap (size.width, size.height, width, height, framebuffer);

    gpu.timer.end (gl);
    gl::countDownGlCheck();
}

void Renderer::allocateTargets (std::int32_t width, std::int32_t height)
{
    // An incomplete target is added to problems and the frame goes on.
    if (gpu.main.allocate (gl, width, height) == Targets::Allocation::incomplete)
        problems += "G-buffer incomplete\n";
    // The mirror renders at half the size; its targets are kept even while it is off.
    const std::int32_t mirrorWidth = std::max (minimumRenderSide, width / 2);
    // Held to the same minimum side as the main targets: half of 24 would be 12 and becomes 16.
    const std::int32_t mirrorHeight = std::max (minimumRenderSide, height / 2);
    if (gpu.mirror.allocate (gl, mirrorWidth, mirrorHeight) == Targets::Allocation::incomplete)
        problems += "G-buffer incomplete\n";
    gpu.bloom.allocate (gl, width, height);
}

// Records where planets show, directly and in the mirror, as one bit per planet. Planet 0 seen
// directly and planet 2 in the mirror give planetBits 1, mirrorPlanetBits 4 and planetsShown 5.
void Renderer::findPlanetRects (const View& view, std::int32_t renderWidth, std::int32_t renderHeight)
{
    planetUnion = {};
    planetBits = 0;
    mirrorPlanetBits = 0;
    // At most three planets take part; further ones get no bit and no rectangle.
    const std::size_t count = std::min<std::size_t> (scene->planets.size(), 3);
    for (std::size_t i = 0; i < count; ++i)
    {
        const Scene::Planet& planet = scene->planets[i];
        const auto bit = static_cast<std::uint8_t> (1u << i);
        const PixelRect rect = planetRect (view, renderWidth, renderHeight, planet.centre, planet.radius, 2);
        if (rect.hasArea())
        {
            planetBits |= bit;
            // unite ignores an empty side, so the first visible planet sets the union by itself.
            planetUnion = unite (planetUnion, rect);
        }
        // Seen in the deck mirror only: the bit shows, but the union does not grow.
        if (settings.mirror > 0.0f)
        {
            // The same reflection in y = 0 that drawMirrorView applies. Moving the planet instead
            // of the eye lets the main view's own setup be used.
            const Vec3 mirrored { planet.centre.x, -planet.centre.y, planet.centre.z };
            if (planetRect (view, renderWidth, renderHeight, mirrored, planet.radius, 2).hasArea())
                mirrorPlanetBits |= bit;
        }
    }
    planetsShown = static_cast<std::uint8_t> (planetBits | mirrorPlanetBits);
}

// Puts the springs' displacements in a float texture, one row per lane and one texel of four
// floats per point, and picks the lamps that light them.
void Renderer::uploadSprings()
{
    // Emptied before the early return, so lamps of springs that are gone do not linger.
    springLamps = {};
    if (springs.lanes.empty())
        return;
    const std::size_t lanes = springs.lanes.size();
    const std::size_t floats = lanes * static_cast<std::size_t> (SpringSet::points) * 4;
    // Zeros first, then as many values as both sides have: a short displacement list leaves the
    // remaining points at zero, and a long one is cut.
    springTable.assign (floats, 0.0f);
    std::copy_n (springs.displacement.begin(), std::min (floats, springs.displacement.size()), springTable.begin());
    // Created once and reused. Nearest filtering keeps neighbouring points and lanes from
    // blending, and the default minifying filter would need mipmaps that this texture lacks.
    if (! gpu.springTable)
    {
        gpu.springTable.create (gl);
        gl.BindTexture (gl::TEXTURE_2D, gpu.springTable.get());
        gl.TexParameteri (gl::TEXTURE_2D, gl::TEXTURE_MIN_FILTER, static_cast<gl::GLint> (gl::NEAREST));
        gl.TexParameteri (gl::TEXTURE_2D, gl::TEXTURE_MAG_FILTER, static_cast<gl::GLint> (gl::NEAREST));
        gl.TexParameteri (gl::TEXTURE_2D, gl::TEXTURE_WRAP_S, static_cast<gl::GLint> (gl::CLAMP_TO_EDGE));
        gl.TexParameteri (gl::TEXTURE_2D, gl::TEXTURE_WRAP_T, static_cast<gl::GLint> (gl::CLAMP_TO_EDGE));
    }
    gl.BindTexture (gl::TEXTURE_2D, gpu.springTable.get());
    // Specified anew at each upload, since the number of lanes may differ from the last one.
    gl.TexImage2D (gl::TEXTURE_2D, 0, static_cast<gl::GLint> (gl::RGBA32F), SpringSet::points, static_cast<gl::GLsizei> (lanes), 0, gl::RGBA,
                   gl::FLOAT, springTable.data());
    gl.BindTexture (gl::TEXTURE_2D, 0);
    // Chosen anew each frame, because the palette and the lamp setting may have changed.
    springLamps = chooseSpringLamps (*scene, springs, settings.palette, settings.lamps);
}

void Renderer::bloomAndToneMap (std::int32_t renderWidth, std::int32_t renderHeight, std::int32_t width, std::int32_t height,
                                gl::GLuint framebuffer)
{
    gl.Viewport (0, 0, renderWidth, renderHeight);
    // The result tells whether the chain was filled this frame; the reads below depend on it, not
    // on the setting alone.
    const bool bloomed = passes::BloomPass::run (gl, programs[gl::ProgramId::bloomDown], programs[gl::ProgramId::bloomUp], gpu.main,
                                                 gpu.bloom, settings.bloom, gpu.emptyArray.get());
    checkGl ("bloom");
    passClock.mark (gl, "bloom");
    // Without this frame's bloom the tone map reads black: a level left from an earlier
    // frame, or never drawn at all, must not show.
    const passes::ToneMapPass::Reads reads { .width = width,
                                             .height = height,
                                             .framebuffer = framebuffer,
                                             .bloom = bloomed ? gpu.bloom.levels.front().texture.get() : gpu.fallbacks.black.get(),
                                             .bloomStrength = bloomed ? settings.bloom : 0.0f,
                                             .exposure = settings.exposure,
                                             .table = gpu.toneMap.get(),
                                             .fxaa = settings.fxaa,
                                             .emptyArray = gpu.emptyArray.get() };
    passes::ToneMapPass::run (gl, programs[gl::ProgramId::tonemap], programs[gl::ProgramId::fxaa], gpu.main, reads, gpu.fxaa);
    if (settings.fxaa && programs[gl::ProgramId::fxaa].id() != 0)
        checkGl ("fxaa");
    checkGl ("tonemap");
    // The label follows the same test as the check above: FXAA counts when it is switched on and
    // its program was built.
    passClock.mark (gl, settings.fxaa && programs[gl::ProgramId::fxaa].id() != 0 ? "tone map + fxaa" : "tone map");
}

passes::SceneDrawInputs Renderer::sceneDrawInputs() const
{
    // captureRunning is read at this moment, so a capture must set it before it builds its
    // SceneDraw. hidden and poses are likewise those of the current frame.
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

// Draws one lit view into the given targets, from the G-buffer to the forward pass. It serves
// three callers: render for the screen, drawMirrorView with mirror set, and retakeReflectionProbe
// with captureRunning set.
void Renderer::mainView (const Targets& targets,
                         const ViewSetup& setup,
                         bool mirror,
                         const passes::MirrorImage* mirrored,
                         const std::vector<Marker>& markers,
                         const std::vector<Vec3>& outline,
                         std::vector<std::uint8_t>* captureMembership)
{
    // The main view's passes are timed one by one; the mirror view and the probe's faces whole.
    const auto mark = [&] (std::string_view pass) {
        // Compares addresses, so the mirror and the probe's faces, which have targets of their
        // own, add no marks.
        if (&targets == &gpu.main)
            passClock.mark (gl, pass);
    };
    passes::SceneDraw sceneDraw (gl, sceneDrawInputs());
    // Membership is null except for the probe's faces, which record the draws they see so that
    // showDevice can tell when the probe is stale.
    passes::GBufferPass::run (gl, programs[gl::ProgramId::gbuffer], sceneDraw,
                              { .setup = setup, .mirror = mirror, .positions = false, .membership = captureMembership }, targets);
    checkGl ("gbuffer");
    mark ("g-buffer");

    // Has to follow the G-buffer pass, which writes the depth copied here, and come before the
    // lights.
    passes::copyDepthForLights (gl, targets);

    const passes::LightsPass::Reads lights { .scene = *scene,
                                             .setup = setup,
                                             .mirror = mirror,
                                             .palette = settings.palette,
                                             .suns = settings.suns,
                                             .lamps = settings.lamps,
                                             .lampShadows = lampShadows,
                                             .areaLamps = areaLamps,
                                             .smallLamps = smallLamps,
                                             .minLampPower = settings.minLampPower,
                                             .areaSamples = settings.areaSamples,
                                             .roomMap = gpu.roomMap.texture.get(),
                                             .roomMapValid = roomMapValid,
                                             .lighting = gpu.lighting,
                                             .focus = focusMaps,
                                             .sphere = gpu.lampSphere,
                                             .cone = gpu.lampCone,
                                             .emptyArray = gpu.emptyArray.get() };
    passes::LightsPass::run (gl, programs[gl::ProgramId::light], lights, targets);
    checkGl ("lights");
    mark ("lights");

    // Takes the place of the reflection in views drawn without one: the mirror itself, the probe's
    // faces, and the screen when the mirror is off.
    const passes::MirrorImage none;
    const Vec3 haze = paletteAt (settings.palette).haze;
    // The flat ambient light is the palette's haze colour times the setting: "phosphor" at 0.1
    // gives (0.075, 0.1, 0.08).
    const passes::AmbientPass::Reads ambient { .setup = setup,
                                               .mirror = mirrored != nullptr ? *mirrored : none,
                                               .mirrorStrength = settings.mirror,
                                               .ambient = { haze.x * settings.ambient, haze.y * settings.ambient, haze.z * settings.ambient },
                                               .bounce = settings.bounce,
                                               .env = settings.env,
                                               .capture = captureRunning,
                                               .lighting = gpu.lighting,
                                               .fallbacks = gpu.fallbacks,
                                               .emptyArray = gpu.emptyArray.get() };
    passes::AmbientPass::run (gl, programs[gl::ProgramId::ambient], ambient, targets);
    checkGl ("ambient");
    mark ("ambient");

    // A partial frame restores the lit image under the planets from this copy.
    if (! mirror && ! captureRunning && planetUnion.hasArea())
        keepUnder (targets);
    mark ("keep under");

    // Comes after the copy above, so that what is drawn here is not yet in the image a partial
    // frame starts from.
    forward (targets, setup, mirror, markers, outline);
    checkGl ("sky");
    mark ("forward");
}

void Renderer::forward (const Targets& targets,
                        const ViewSetup& setup,
                        bool mirror,
                        const std::vector<Marker>& markers,
                        const std::vector<Vec3>& outline)
{
    const Vec3 haze = paletteAt (settings.palette).haze;
    // Springs appear in the screen's view alone. In the mirror and in captures the callback is
    // empty and the forward pass has none to draw.
    const bool springsHere = ! mirror && ! captureRunning && ! springs.lanes.empty();
    // The springs go in as a callback so that the forward pass picks the moment to draw them. The
    // lambda refers to locals of this call, so it must not be kept beyond run.
    const passes::ForwardPass::Reads reads { .scene = *scene,
                                               .setup = setup,
                                               .mirror = mirror,
                                               .planetTurns = planetTurns,
                                               .planetLod = settings.planetLod,
                                               .haze = settings.haze,
                                               .hazeColor = haze,
                                               .field = settings.field,
                                               .markers = markers,
                                               .outline = outline,
                                               .springs = springsHere ? std::function<void()> ([&] {
                                                   drawSprings (setup, false, {});
                                                   checkGl ("springs");
                                               })
                                                                      : std::function<void()> {} };
    passes::ForwardPass::run (gl, programs, gpu, reads, targets);
}

// Records what this frame was drawn from, for a later partial frame to compare with and reuse.
// Single values and settings are copied every time; the long lists depend on whether a planet is
// in view.
void Renderer::takeSnapshot (const View& view,
                             std::int32_t width,
                             std::int32_t height,
                             const std::vector<Marker>& markers,
                             const std::vector<Vec3>& outline)
{
    lastFrame.valid = true;
    lastFrame.mirrorBits = mirrorPlanetBits;
    lastFrame.planetTurns = planetTurns;
    lastFrame.scene = scene;
    lastFrame.view = view;
    lastFrame.width = width;
    lastFrame.height = height;
    lastFrame.settings = settings;
    lastFrame.lampShadows = lampShadows;
    lastFrame.areaLamps = areaLamps;
    lastFrame.smallLamps = smallLamps;
    lastFrame.hiddenPasses = hiddenPasses;
    // Without a planet in the frame no partial frame reads the rest.
    const bool shown = planetUnion.hasArea();
    // Stored empty when no planet has area on screen, which saves copying every pose, spring and
    // marker in such frames.
    lastFrame.poses = shown ? poses : std::vector<Matrix> {};
    lastFrame.springs = shown ? springs : SpringSet {};
    lastFrame.hidden = shown ? hidden : std::vector<std::uint8_t> {};
    lastFrame.markers = shown ? markers : std::vector<Marker> {};
    lastFrame.outline = shown ? outline : std::vector<Vec3> {};
}

// Copies the lit pixels inside planetUnion to the lower left corner of a target of their own. The
// caller makes sure that the union has area.
void Renderer::keepUnder (const Targets& targets)
{
    gl::ColourTarget& kept = gpu.keepUnder;
    // Grows each axis by itself and does not shrink, so a moving planet does not reallocate every
    // frame: a kept 400 × 300 and a union of 200 × 350 lead to 400 × 350.
    if (! kept.texture || planetUnion.width > kept.width || planetUnion.height > kept.height)
        kept.allocate (gl, std::max (kept.width, planetUnion.width), std::max (kept.height, planetUnion.height), gl::RGBA16F, gl::NEAREST);
    // A blit is clipped by the scissor box, which would leave part of the copy stale.
    gl.Disable (gl::SCISSOR_TEST);
    gl.BindFramebuffer (gl::READ_FRAMEBUFFER, targets.hdrOnly.get());
    gl.BindFramebuffer (gl::DRAW_FRAMEBUFFER, kept.framebuffer.get());
    gl.BlitFramebuffer (planetUnion.x, planetUnion.y, planetUnion.x + planetUnion.width, planetUnion.y + planetUnion.height, 0, 0,
                        planetUnion.width, planetUnion.height, gl::COLOR_BUFFER_BIT, gl::NEAREST);
    // The blit left the copy bound for drawing. The forward pass that follows belongs in the
    // view's own targets.
    gl.BindFramebuffer (gl::FRAMEBUFFER, targets.lighting.get());
    checkGl ("keep under");
}

// Serves two callers: the forward pass draws the springs lit, with a zero direction, and the focus
// maps draw them with depthMode set and the direction they pass in. Both rely on uploadSprings
// having run this frame.
void Renderer::drawSprings (const ViewSetup& setup, bool depthMode, Vec3 along)
{
    const passes::SpringPass::Reads reads { .scene = *scene,
                                            .springs = springs,
                                            .table = gpu.springTable.get(),
                                            .lamps = springLamps,
                                            .focus = focusMaps,
                                            .lighting = gpu.lighting,
                                            .suns = settings.suns,
                                            .env = settings.env,
                                            .pixelAngle = pixelAngle,
                                            .emptyArray = gpu.emptyArray.get() };
    passes::SpringPass::run (gl, programs[gl::ProgramId::spring], reads, setup, depthMode, along);
}

void Renderer::release()
{
    // A context may close on another thread than the one that drew (the framework closes
    // its contexts on the message thread, with the context current there), so the release
    // is not held to the drawing thread; a later use picks its thread afresh.
    programs.release (gl);
    gpu.release (gl);
    // With no scene, render and showDevice return at once until the next upload.
    scene = nullptr;
    hidden.clear();
    // Indices in these tables refer to the old scene's draws and would mark the wrong passes for a
    // new one.
    for (auto& table : membership)
        table.clear();
    dirtyBits = 0;
    lastFrame = {};
    // The cached results went with the GL objects, so each one is flagged for retaking.
    roomMapValid = false;
    lampMapsValid = false;
    bounceValid = false;
    reflectionProbeValid = false;
    probeKey = -1;
    bounceLights.clear();
    focusMaps = {};
    mirrorImage = {};
    glThread = std::thread::id {};
}

// Turns dirty bits into cleared flags, then reruns what is not valid. A flag may also have been
// cleared elsewhere, so passes can run with no bit taken.
void Renderer::retakeCachedPasses (std::int32_t taken, std::array<double, 5>& retakeMs)
{
    if ((taken & roomMapBit) != 0)
        roomMapValid = false;
    if ((taken & lampMapsBit) != 0)
    {
        gpu.lighting.releaseLampMaps (gl);
        lampMapsValid = false;
    }
    if ((taken & bounceBit) != 0)
    {
        bounceValid = false;
        // The grid is computed from the bounce lights, so new lights need a new grid even when its
        // settings are unchanged. -1 matches no key built from a palette index of 0 or more.
        probeKey = -1;
    }
    if ((taken & reflectionProbeBit) != 0)
        reflectionProbeValid = false;

    // A size of 0 or less becomes 1, so that a texture can still be made.
    const std::int32_t side = std::max (1, settings.roomMapSize);
    // A reallocated map has lost its contents, and the reflection probe was lit with the old one,
    // so both are retaken.
    if (side != gpu.roomMap.size)
    {
        gpu.roomMap.allocate (gl, side);
        roomMapValid = false;
        reflectionProbeValid = false;
    }

    const auto timed = [&] (double& ms, auto&& pass) { runTimed (gl, taken != 0, ms, pass); };
    // The bounce lights must come before the probe grid, which reads bounceLights.
    if (! roomMapValid)
        timed (retakeMs[0], [&] { retakeRoomMap(); });
    if (! lampMapsValid)
        timed (retakeMs[1], [&] { retakeLampMaps(); });
    if (! bounceValid)
        timed (retakeMs[2], [&] { retakeBounceLights(); });
    // Packs the settings the grid depends on into one number: palette 2 with suns on and emissive
    // off gives 2 × 4 + 2 + 0 = 10. The two switches fill 0 to 3, so different settings do not
    // share a key.
    const std::int32_t key = settings.palette * 4 + (settings.suns ? 2 : 0) + (settings.emissive ? 1 : 0);
    if (key != probeKey)
        timed (retakeMs[3], [&] { retakeProbeGrid (key); });
}

void Renderer::retakeRoomMap()
{
    passes::SceneDraw sceneDraw (gl, sceneDrawInputs());
    // Takes the pass's own result, so a run that reports failure is tried again next frame.
    roomMapValid = passes::RoomMapPass::run (gl, programs[gl::ProgramId::shadow], sceneDraw, *scene, gpu.roomMap, gpu.lighting,
                                             membership[roomMapPass]);
    gl.BindFramebuffer (gl::FRAMEBUFFER, 0);
}

void Renderer::retakeLampMaps()
{
    // Set whatever the pass finds, so a scene without lamp shadows does not repeat it every frame.
    lampMapsValid = true;
    passes::SceneDraw sceneDraw (gl, sceneDrawInputs());
    // Stays empty when focus is off, so the pass can tell no focus box from one at the origin.
    std::optional<passes::LampMapsPass::Focus> focus;
    if (settings.focus)
        focus = passes::LampMapsPass::Focus { settings.focusLo, settings.focusHi };
    const std::size_t count = passes::LampMapsPass::run (gl, programs[gl::ProgramId::shadow], sceneDraw, *scene, settings.palette, focus,
                                                         gpu.lighting, membership[lampMapsPass]);
    logf ("lamp shadows: %zu\n", count);
}

void Renderer::retakeBounceLights()
{
    bounceValid = true;
    // Set before sceneDrawInputs copies it into the capture, and cleared after the pass so that
    // later views draw normally.
    captureRunning = true;
    passes::SceneDraw capture (gl, sceneDrawInputs());
    const passes::BounceLightsPass::Reads reads { .scene = *scene, .classes = drawClasses, .hidden = hidden, .hiddenPasses = hiddenPasses };
    passes::BounceLightsPass::Result found = passes::BounceLightsPass::run (gl, programs[gl::ProgramId::gbuffer], capture, reads,
                                                                            membership[bouncePass]);
    captureRunning = false;
    // Moves the list out of the result; the patch count beside it is a separate member and is
    // still read below.
    bounceLights = std::move (found.vpls);
    logf ("bounce: %zu virtual lights (%zu emissive)\n", bounceLights.size(), found.patches);
}

// Recomputes the irradiance grid from the stored bounce lights and remembers the key it was made
// for, so equal settings in later frames skip the work.
void Renderer::retakeProbeGrid (std::int32_t key)
{
    probeKey = key;
    // Empty worker settings mean a count of 0, which stands for the default of one to eight
    // threads.
    const passes::ProbeGridPass::Reads reads { .scene = *scene,
                                               .vpls = bounceLights,
                                               .palette = settings.palette,
                                               .suns = settings.suns,
                                               .emissive = settings.emissive,
                                               .workers = {} };
    const passes::ProbeGridPass::Summary s = passes::ProbeGridPass::run (gl, reads, gpu.lighting);
    logf ("probes %dx%dx%d in %.2f s: irradiance mean %.4f, peak %.3f W/m2; flux lamps %.0f, sun %.0f, emissive %.0f W\n",
          s.box.n[0], s.box.n[1], s.box.n[2], s.seconds, static_cast<double> (s.mean), static_cast<double> (s.peak),
          static_cast<double> (s.flux[0]), static_cast<double> (s.flux[1]), static_cast<double> (s.flux[2]));
}

void Renderer::drawFocusMaps()
{
    // Reset even when focus is off, so the lights and springs do not read maps of an earlier
    // frame.
    focusMaps = {};
    if (! settings.focus)
        return;
    passes::SceneDraw sceneDraw (gl, sceneDrawInputs());
    // The springs shadow the tank through these maps, drawn in their depth mode.
    passes::FocusMapsPass::SpringDepthDraw springDepth;
    // Left empty without springs. Otherwise the pass calls back with its own view and direction,
    // and the springs are drawn into its depth maps.
    if (! springs.lanes.empty())
        springDepth = [this] (const ViewSetup& setup, Vec3 along) { drawSprings (setup, true, along); };
    const passes::FocusMapsPass::Reads reads { .scene = *scene,
                                               .focusLo = settings.focusLo,
                                               .focusHi = settings.focusHi,
                                               .mapSize = settings.focusMapSize,
                                               .springs = springDepth };
    // A true result makes the reflection probe stale; render tests the flag right after this call
    // and retakes it in the same frame.
    if (passes::FocusMapsPass::run (gl, programs[gl::ProgramId::shadow], sceneDraw, reads, gpu.lighting, focusMaps))
        reflectionProbeValid = false;
    checkGl ("focus map");
}

// Draws the scene from settings.envPosition through six square views, copies each into a face of
// the cube map and then builds its mipmaps.
void Renderer::retakeReflectionProbe()
{
    reflectionProbeValid = true;
    // Faces are at least 16 pixels wide, whatever the setting.
    const std::int32_t side = std::max (16, settings.envFaceSize);
    gl::LightingObjects& lighting = gpu.lighting;
    // The cube is kept while its size fits, and its faces are simply overwritten. Only level 0 is
    // given storage here; the mipmap step at the end makes the rest.
    if (! lighting.envCube || lighting.envSize != side)
    {
        lighting.envCube.create (gl);
        gl.BindTexture (gl::TEXTURE_CUBE_MAP, lighting.envCube.get());
        for (gl::GLenum face = 0; face < 6; ++face)
            gl.TexImage2D (gl::TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, static_cast<gl::GLint> (gl::RGBA16F), side, side, 0, gl::RGBA, gl::FLOAT, nullptr);
        gl.TexParameteri (gl::TEXTURE_CUBE_MAP, gl::TEXTURE_MIN_FILTER, static_cast<gl::GLint> (gl::LINEAR_MIPMAP_LINEAR));
        gl.TexParameteri (gl::TEXTURE_CUBE_MAP, gl::TEXTURE_MAG_FILTER, static_cast<gl::GLint> (gl::LINEAR));
        for (const gl::GLenum wrap : { gl::TEXTURE_WRAP_S, gl::TEXTURE_WRAP_T, gl::TEXTURE_WRAP_R })
            gl.TexParameteri (gl::TEXTURE_CUBE_MAP, wrap, static_cast<gl::GLint> (gl::CLAMP_TO_EDGE));
        lighting.envSize = side;
    }
    // Lets filtering read across the edges between faces; otherwise seams would show, most of all
    // in the small levels.
    gl.Enable (gl::TEXTURE_CUBE_MAP_SEAMLESS);

    // Temporary targets for the faces, released at the end. As they are not gpu.main, mainView
    // adds no pass marks for them.
    Targets faces;
    faces.allocate (gl, side, side);
    // While set, mainView draws no springs and leaves the copy for partial frames alone.
    captureRunning = true;
    // Cleared once for all six faces, which then write to the same table; clearing it per face
    // would keep the last face's draws alone.
    membership[probePass].assign (scene->draws.size(), 0);
    const std::vector<Marker> noMarkers;
    const std::vector<Vec3> noOutline;
    for (std::int32_t face = 0; face < 6; ++face)
    {
        ViewSetup setup;
        setup.viewMatrix = cubeFaceView (settings.envPosition, face);
        // A right angle per face, so that the six views meet edge to edge without gap or overlap.
        setup.projection = squarePerspective (pi / 2, 0.01f, 400.0f);
        setup.viewProj = multiply (setup.projection, setup.viewMatrix);
        setup.invViewProj = inverse (setup.viewProj);
        setup.eye = settings.envPosition;
        mainView (faces, setup, false, nullptr, noMarkers, noOutline, &membership[probePass]);
        // CopyTexSubImage2D reads from the framebuffer bound for reading and writes to the bound
        // cube, so both are bound again after each mainView.
        gl.BindFramebuffer (gl::READ_FRAMEBUFFER, faces.hdrOnly.get());
        gl.BindTexture (gl::TEXTURE_CUBE_MAP, lighting.envCube.get());
        gl.CopyTexSubImage2D (gl::TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<gl::GLenum> (face), 0, 0, 0, 0, 0, side, side);
    }
    captureRunning = false;
    gl.BindTexture (gl::TEXTURE_CUBE_MAP, lighting.envCube.get());
    // Waits for all six faces, since the smaller levels are averaged from level 0.
    gl.GenerateMipmap (gl::TEXTURE_CUBE_MAP);
    gl.BindTexture (gl::TEXTURE_CUBE_MAP, 0);
    // The index of the 1 × 1 level when the side is a power of two: 256 gives 8.
    lighting.envTopLevel = std::log2 (static_cast<float> (side));
    gl.BindFramebuffer (gl::FRAMEBUFFER, 0);
    faces.release (gl);
    logf ("reflection probe: %d px a face at %.3f %.3f %.3f\n", side, static_cast<double> (settings.envPosition.x),
          static_cast<double> (settings.envPosition.y), static_cast<double> (settings.envPosition.z));
}

// Renders the scene as the deck reflects it, into the half-size mirror targets, and fills
// mirrorImage for the main view's ambient pass.
void Renderer::drawMirrorView (const ViewSetup& mainSetup, std::int32_t renderWidth, std::int32_t renderHeight, float fov)
{
    // World points are mirrored in the deck (y = 0) before the main view sees them.
    ViewSetup mirrored = mainSetup;
    // The scaling stands on the right, so it acts on world points before the view does. A
    // reflection also reverses the winding of triangles, and mainView is told of it through its
    // mirror argument.
    mirrored.viewMatrix = multiply (mainSetup.viewMatrix, scaling ({ 1.0f, -1.0f, 1.0f }));
    mirrored.viewProj = multiply (mirrored.projection, mirrored.viewMatrix);
    mirrored.invViewProj = inverse (mirrored.viewProj);
    // The eye moves to the other side of the deck too, so distances and directions match the
    // mirrored view.
    mirrored.eye = { mainSetup.eye.x, -mainSetup.eye.y, mainSetup.eye.z };
    // Passes no mirror image, so the mirror does not reflect itself, and no markers or outline.
    mainView (gpu.mirror, mirrored, true, nullptr, {}, {});

    mirrorImage.targets = &gpu.mirror;
    mirrorImage.invViewProj = mirrored.invViewProj;
    const float aspect = static_cast<float> (renderHeight) / static_cast<float> (renderWidth);
    // Pixels per unit of tangent at the image centre, about one radian there. fov spans the width,
    // so aspect turns it into the height: 540 rows from a 1920 × 1080 render at 90 degrees give
    // 540 / (2 × 1 × 0.5625) = 480.
    mirrorImage.pixelsPerRadian = static_cast<float> (gpu.mirror.height) / (2.0f * std::tan (fov / 2.0f) * aspect);
    gl.BindTexture (gl::TEXTURE_2D, gpu.mirror.hdr.get());
    // Built after the mirror view is complete and before the main view reads it, so that the
    // coarser levels hold this frame's image.
    gl.GenerateMipmap (gl::TEXTURE_2D);
    gl.TexParameteri (gl::TEXTURE_2D, gl::TEXTURE_MIN_FILTER, static_cast<gl::GLint> (gl::LINEAR_MIPMAP_LINEAR));
    gl.BindTexture (gl::TEXTURE_2D, 0);
}
} // namespace lumivex
