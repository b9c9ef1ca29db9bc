#pragma once

#include "lumivex/Log.h"
#include "lumivex/PlanetRect.h"
#include "lumivex/ProbeGrid.h"
#include "lumivex/SceneBatches.h"
#include "lumivex/Scene.h"
#include "lumivex/SpringLamps.h"
#include "lumivex/SpringSet.h"
#include "lumivex/View.h"
#include "lumivex/ViewSetup.h"
#include "lumivex/gl/Functions.h"
#include "lumivex/gl/GpuObjects.h"
#include "lumivex/gl/PassClock.h"
#include "lumivex/gl/ProgramSet.h"
#include "lumivex/passes/AmbientPass.h"
#include "lumivex/passes/ForwardPass.h"
#include "lumivex/passes/LightsPass.h"
#include "lumivex/passes/SceneDraw.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace lumivex
{
/** The deferred OpenGL 3.2 renderer that draws the tank's room.

    It takes a scene and its shader sources once (`upload`), then draws frames of that scene
    into a framebuffer its caller owns. Every member is used on the one GL thread that owns
    the context, with that context current. Construction and destruction make no GL call:
    `release` frees the GL objects, and must run (in context-closing) before the renderer
    goes. GL is reached only through the function table handed to the constructor. */
class Renderer
{
public:
    /** Quality and lighting settings. "The settings changed" compares them field by field
        in this order, exactly: a value that is not a number always counts as changed. */
    struct Settings
    {
        std::int32_t palette = 1;          ///< lamp palette, clamped to 0..7 wherever read
        float exposure = 0.0f;             ///< stops, applied before tone mapping
        float bloom = 0.01f;               ///< bloom strength; 0 or less skips the bloom
        float haze = 0.12f;                ///< haze glow; 0 or less skips the haze
        float bounce = 1.0f;               ///< weight of the probe grid's bounce light
        float ambient = 0.0005f;           ///< flat ambient level, times the palette's haze colour
        float mirror = 1.0f;               ///< deck reflection; 0 or less skips the mirror view
        bool suns = true;                  ///< the suns light the room, springs and bounce
        bool lamps = true;                 ///< the local lamps light the room and springs
        bool emissive = true;              ///< self-lit materials glow and feed the bounce
        bool field = true;                 ///< the atmosphere field across the door is drawn
        float scale = 1.0f;                ///< render scale; targets are round(size × scale), at least 16
        bool fxaa = false;                 ///< an FXAA pass follows the tone map
        std::int32_t roomMapSize = 4096;   ///< side of the room's sun shadow map, pixels
        float minLampPower = 0.0f;         ///< local lamps weaker than this (after the palette) are skipped
        std::int32_t areaSamples = 8;      ///< most samples along an area lamp's long side, 1..8
        bool planetLod = true;             ///< planet maps pick their mip level from the footprint
        bool focus = false;                ///< a focus box is set
        Vec3 focusLo;                      ///< focus box lower corner
        Vec3 focusHi;                      ///< focus box upper corner
        std::int32_t focusMapSize = 4096;  ///< side of each focus map, pixels
        bool env = false;                  ///< a local reflection probe is taken
        Vec3 envPosition;                  ///< where the reflection probe stands
        std::int32_t envFaceSize = 256;    ///< side of each probe face, at least 16 used

        /** Field-by-field exact equality, in declaration order. */
        friend bool operator== (const Settings&, const Settings&) = default;
    };

    /** One marker puck: position, colour, radius and height. */
    using Marker = passes::Marker;

    /** What the room hands the upload besides the scene. */
    struct Sources
    {
        std::map<std::string, std::string, std::less<>> shaderSources; ///< shader file name → text
        std::vector<std::uint8_t> toneMapTable; ///< the tone-mapping table's PNG file
        std::string source;                     ///< where they came from; shows only in messages
    };

    /** What a full frame's picture depended on, kept for the partial frames after it. The
        inputs that matter only inside the planets' rectangle are kept only when a planet
        showed, since "no planet in the frame" refuses before they are read. */
    struct Snapshot
    {
        bool valid = false;                ///< a full frame was drawn since the programs were built
        std::uint8_t mirrorBits = 0;       ///< planets whose mirror image showed in the main view
        std::vector<float> planetTurns;    ///< the turns drawn
        const Scene* scene = nullptr;      ///< the scene drawn
        View view;                         ///< the view drawn
        std::int32_t width = 0;            ///< the caller's framebuffer width
        std::int32_t height = 0;           ///< the caller's framebuffer height
        Settings settings;                 ///< the settings drawn
        bool lampShadows = true;           ///< lamp switch 1
        bool areaLamps = true;             ///< lamp switch 2
        bool smallLamps = true;            ///< lamp switch 3
        std::int32_t hiddenPasses = 0;     ///< passes that drew hidden draws
        std::vector<Matrix> poses;         ///< moving draws' transforms
        SpringSet springs;                 ///< the live springs
        std::vector<std::uint8_t> hidden;  ///< the draws' hidden flags
        std::vector<Marker> markers;       ///< the marker pucks
        std::vector<Vec3> outline;         ///< the outline's points
    };

    /** The inputs of the frame about to be drawn and the targets the last full frame left,
        as `frameReason` compares them with a snapshot. */
    struct FrameInputs
    {
        const Scene* scene = nullptr;               ///< the uploaded scene
        bool programsReady = false;                 ///< the G-buffer program is built
        const View& view;                           ///< the view to draw
        std::int32_t width = 0;                     ///< the caller's framebuffer width
        std::int32_t height = 0;                    ///< the caller's framebuffer height
        const Settings& settings;                   ///< current settings
        bool lampShadows = true;                    ///< lamp switch 1
        bool areaLamps = true;                      ///< lamp switch 2
        bool smallLamps = true;                     ///< lamp switch 3
        const std::vector<float>& planetTurns;      ///< current turns
        std::int32_t dirtyBits = 0;                 ///< cached passes waiting for a full frame
        const std::vector<std::uint8_t>& hidden;    ///< current hidden flags
        std::int32_t hiddenPasses = 0;              ///< current hidden passes
        const std::vector<Matrix>& poses;           ///< current poses
        const SpringSet& springs;                   ///< current springs
        const std::vector<Marker>& markers;         ///< current markers
        const std::vector<Vec3>& outline;           ///< current outline
        PixelRect planetUnion;                      ///< the last full frame's union of planet rectangles
        std::int32_t targetWidth = 0;               ///< the main targets' width
        std::int32_t targetHeight = 0;              ///< the main targets' height
        bool kept = false;                          ///< a keep-under copy exists
        std::int32_t keptWidth = 0;                 ///< the keep-under copy's width
        std::int32_t keptHeight = 0;                ///< the keep-under copy's height
    };

    /** The first reason why `now` needs a full frame after the one `last` recorded, or none.
        Cheap tests come first and the first difference ends the comparison. */
    [[nodiscard]] static std::optional<std::string> frameReason (const FrameInputs& now, const Snapshot& last);

    /** The snapshot of the last full frame. */
    [[nodiscard]] const Snapshot& snapshot() const { return lastFrame; }

    /** The matrices of one view. */
    using ViewSetup = lumivex::ViewSetup;

    /** One set of render targets of one size, with its four framebuffers. */
    using Targets = gl::TargetSet;

    /** A renderer with default inputs, no scene and no GL objects; makes no GL call. */
    explicit Renderer (gl::Functions functions);
    /** Makes no GL call: call `release` first, on the GL thread. */
    ~Renderer();
    Renderer (const Renderer&) = delete;
    Renderer& operator= (const Renderer&) = delete;

    // Inputs, set by the caller between frames.
    Settings settings;                     ///< quality and lighting settings
    SpringSet springs;                     ///< the live springs
    std::vector<float> planetTurns;        ///< per planet, its extra turn in radians; missing entries 0
    std::vector<std::uint8_t> drawClasses; ///< per draw: 0 still, 1 moving, 2 left out, 3 kept apart
    std::vector<Matrix> poses;             ///< per draw, the transform of a moving draw; missing = identity
    bool lampShadows = true;               ///< lamp switch 1: local lamps use their shadow maps
    bool areaLamps = true;                 ///< lamp switch 2: area lamps light the room
    bool smallLamps = true;                ///< lamp switch 3: lamps below 20 W light the room
    std::int32_t hiddenPasses = 0;         ///< passes that still draw hidden draws: 1 shadow, 2 mirror, 4 captures
    LogFunction log = logToStandardError;  ///< receives every diagnostic line
    // Not a setting: it changes neither the picture nor whether a partial frame may follow.
    bool timePasses = false;               ///< time each pass between GL finishes into `passTimes`; stalls the GPU, for benchmarks

    // Outputs, read by the caller.
    std::string refusal;        ///< why the last `renderSky` refused, empty when it drew
    std::string problems;       ///< every build problem so far, one line each
    double gpuMs = 0.0;         ///< GPU time of the frame two frames back, ms; 0 until measured
    std::string retakeLine;     ///< the last timing line of the cached passes
    std::uint8_t planetsShown = 0; ///< bit i: planet i showed in the last full frame or its mirror

    /** One pass of a frame and its wall time. */
    using PassTime = gl::PassClock::Entry;

    /** The passes of the last frame drawn with `timePasses` set, in order; empty otherwise. */
    [[nodiscard]] const std::vector<PassTime>& passTimes() const noexcept { return passClock.entries(); }

    /** Keeps the scene (which must outlive the renderer or its release), takes the sources
        and builds the GPU objects. Returns true when every program, buffer and table was
        made; otherwise `problems` says why, and the renderer is only to be released. */
    bool upload (const Scene& scene, const Sources& sources);

    /** Hides the draws of the other tank model: a draw of `device` 1 or 2 shows only while
        that device is shown; shared draws (device 0) always show. Marks the cached passes
        that drew a draw whose hidden flag changed. Makes no GL call. */
    void showDevice (std::int32_t device);

    /** Draws one full frame into `framebuffer` (`width` × `height` physical pixels). Draws
        nothing without an uploaded scene, without a G-buffer program, or at a size of 0. */
    void render (const View& view,
                 std::int32_t width,
                 std::int32_t height,
                 gl::GLuint framebuffer,
                 const std::vector<Marker>& markers,
                 const std::vector<Vec3>& outline);

    /** Redraws only the sky's region of the last full frame. Returns false, with the reason
        in `refusal`, when only a full frame will do. */
    bool renderSky (const View& view,
                    std::int32_t width,
                    std::int32_t height,
                    gl::GLuint framebuffer,
                    const std::vector<Marker>& markers,
                    const std::vector<Vec3>& outline);

    /** The first reason why only a full frame will do, or none. Changes nothing. */
    [[nodiscard]] std::optional<std::string> fullFrameReason (const View& view,
                                                              std::int32_t width,
                                                              std::int32_t height,
                                                              const std::vector<Marker>& markers,
                                                              const std::vector<Vec3>& outline) const;

    /** Deletes every GL object and forgets the scene. It may run on another thread than the
        frames did, with the same context current there (where the context closes). */
    void release();

    /** Builds the 14 programs from the sources taken by `upload`; every program is tried
        even after one failed. True only when all 14 were built. */
    bool compile();

    /** A sphere's pixel rectangle in a `width` × `height` target of `view`, widened by
        `margin`: whole when the eye is inside it, empty when it lies behind the eye. */
    [[nodiscard]] static PixelRect planetRect (const View& view, std::int32_t width, std::int32_t height, Vec3 centre, float radius,
                                               std::int32_t margin)
    {
        return sphereRect (view, width, height, centre, radius, margin);
    }

    /** The 20 shader file names, in the order the room collects them. */
    [[nodiscard]] static std::span<const std::string_view, 20> shaderFiles();

    /** Formats a line (printf style, at most 511 characters) for `log`; nothing is formatted
        while `log` is empty. */
    void logf (const char* format, ...) const
#if defined(__GNUC__)
        __attribute__ ((format (printf, 2, 3)))
#endif
        ;

    /** While the process-wide GL-check countdown runs, reads every pending GL error and logs
        "GL error 0x%x at <place>" for each. */
    void checkGl (const char* place) const;

    /** The GL table this renderer calls through. */
    [[nodiscard]] const gl::Functions& functions() const { return gl; }

    /** The record of one of the 14 programs. */
    [[nodiscard]] gl::Program& program (gl::ProgramId id) { return programs[id]; }

    /** Every GL object the upload and the frames made, to look at (tests read targets
        and textures back through it). */
    [[nodiscard]] const gl::GpuObjects& gpuObjects() const { return gpu; }

    /** Per scene draw, 1 when `showDevice` hid it; empty until it is first called. */
    [[nodiscard]] const std::vector<std::uint8_t>& hiddenDraws() const { return hidden; }

private:
    // Debug builds check that every GL entry point runs on the thread of the first one.
    void assertGlThread() const;

    // Upload steps.
    void makeSceneTextures (const SceneBatches& batches);
    void makeFixedMeshes();

    // Frame steps.
    void allocateTargets (std::int32_t width, std::int32_t height);
    void mainView (const Targets& targets, const ViewSetup& setup, bool mirror, const passes::MirrorImage* mirrorImage,
                   const std::vector<Marker>& markers, const std::vector<Vec3>& outline,
                   std::vector<std::uint8_t>* captureMembership = nullptr);
    void retakeCachedPasses (std::int32_t takenBits, std::array<double, 5>& retakeMs);
    void retakeRoomMap();
    void retakeLampMaps();
    void retakeBounceLights();
    void retakeProbeGrid (std::int32_t key);
    void drawFocusMaps();
    void retakeReflectionProbe();
    void keepUnder (const Targets& targets);
    void forward (const Targets& targets, const ViewSetup& setup, bool mirror, const std::vector<Marker>& markers,
                  const std::vector<Vec3>& outline);
    void takeSnapshot (const View& view, std::int32_t width, std::int32_t height, const std::vector<Marker>& markers,
                       const std::vector<Vec3>& outline);
    void drawSprings (const ViewSetup& setup, bool depthMode, Vec3 along);
    void findPlanetRects (const View& view, std::int32_t renderWidth, std::int32_t renderHeight);
    void uploadSprings();
    void bloomAndToneMap (std::int32_t renderWidth, std::int32_t renderHeight, std::int32_t width, std::int32_t height,
                          gl::GLuint framebuffer);
    void drawMirrorView (const ViewSetup& mainSetup, std::int32_t renderWidth, std::int32_t renderHeight, float fov);
    [[nodiscard]] passes::SceneDrawInputs sceneDrawInputs() const;

    gl::Functions gl;
    const Scene* scene = nullptr;
    std::map<std::string, std::string, std::less<>> shaderSources;
    gl::ProgramSet programs;
    gl::GpuObjects gpu;
    std::vector<std::uint8_t> hidden;   // per draw, 1 when hidden by showDevice
    // Per cached pass (room map, lamp maps, bounce lights, reflection probe), which draw
    // records it drew: a change of such a draw's hidden flag makes it dirty.
    std::array<std::vector<std::uint8_t>, 4> membership;
    std::int32_t dirtyBits = 0;         // cached passes to retake at the next full frame
    bool captureRunning = false;        // a capture (probe face, bounce light) is being drawn
    float pixelAngle = 0.0f;            // the view's fov over the render width, radians
    bool roomMapValid = false;          // the room's sun shadow map is current
    bool lampMapsValid = false;         // the lamp maps are current
    bool bounceValid = false;           // the bounce lights are current
    bool reflectionProbeValid = false;  // the reflection probe is current
    std::int32_t probeKey = -1;         // palette × 4 + 2 × suns + emissive of the probe grid held
    std::vector<Vpl> bounceLights;      // the VPLs the probe grid is computed from
    passes::FocusMaps focusMaps;        // the suns' focus maps of this frame
    passes::MirrorImage mirrorImage;    // the deck mirror's image of this frame
    PixelRect planetUnion;              // the union of the planets' rectangles in the main view
    std::uint8_t planetBits = 0;        // planets whose rectangle has area in the main view
    std::uint8_t mirrorPlanetBits = 0;  // planets whose mirror image has area in the main view
    std::vector<float> springTable;     // the springs' displacement, padded or cut to the lanes
    SpringLamps springLamps;            // the lamps that light the springs this frame
    Snapshot lastFrame;                 // what the last full frame depended on
    gl::PassClock passClock;            // per-pass times while `timePasses` is set
    mutable std::thread::id glThread;   // the thread of the first GL entry point
};
} // namespace lumivex
