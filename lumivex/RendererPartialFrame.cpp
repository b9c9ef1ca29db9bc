// The renderer's partial frames: the sky's region redrawn over the last full frame.
#include "lumivex/RenderSize.h"
#include "lumivex/Renderer.h"
#include "lumivex/gl/GlEnums.h"

namespace lumivex
{
namespace
{
// An index past the end of the list reads as turn 0, so lists of different lengths still compare
// and a short list is never read out of range.
[[nodiscard]] float turnOf (const std::vector<float>& turns, std::size_t planet) noexcept
{
    return planet < turns.size() ? turns[planet] : 0.0f;
}
} // namespace

// The tests run in order and the first that fails gives the reason; an empty result means the
// sky's region alone may be redrawn. A planet's turn alone is no reason unless its bit is set in
// the last frame's mirrorBits: with bits 101, a turn of planet 0 or 2 refuses, while one of planet
// 1 passes.
std::optional<std::string> Renderer::frameReason (const FrameInputs& now, const Snapshot& last)
{
    if (now.scene == nullptr || ! now.programsReady)
        return std::string ("no scene");
    // This comes before the comparisons because they mean nothing until a full frame has filled
    // the snapshot.
    if (! last.valid)
        return std::string ("no full frame since the shaders were made");
    if (now.scene != last.scene)
        return std::string ("the scene changed");
    if (now.width != last.width || now.height != last.height)
        return std::string ("the size changed");
    if (! (now.view == last.view))
        return std::string ("the view changed");
    if (! (now.settings == last.settings))
        return std::string ("the settings changed");
    if (now.lampShadows != last.lampShadows || now.areaLamps != last.areaLamps || now.smallLamps != last.smallLamps)
        return std::string ("a lamp switch changed");
    // The mirror's image lies outside the planets' rectangle, so a turn there needs it all.
    for (std::size_t i = 0; i < 3; ++i)
        if ((last.mirrorBits & (1u << i)) != 0 && ! (turnOf (now.planetTurns, i) == turnOf (last.planetTurns, i)))
            return std::string ("a planet shows in the deck's mirror");
    if (! now.planetUnion.hasArea())
        return std::string ("no planet in the frame");
    // The dirty bits are tested against zero, not against the snapshot, so a single pending bit is
    // enough to refuse.
    if (now.dirtyBits != 0 || now.hidden != last.hidden || now.hiddenPasses != last.hiddenPasses)
        return std::string ("a draw was shown or hidden");
    if (now.poses != last.poses)
        return std::string ("a moving part moved");
    if (! (now.springs == last.springs))
        return std::string ("the springs changed");
    if (now.markers != last.markers || now.outline != last.outline)
        return std::string ("the markers or the outline changed");
    // The main target must match the computed size exactly, but the kept image need only be large
    // enough for the planets' rectangle. For a 300×200 rectangle, a kept 320×240 passes and
    // 280×240 refuses.
    const RenderSize size = renderSize (now.width, now.height, now.settings.scale);
    if (size.width != now.targetWidth || size.height != now.targetHeight || ! now.kept || now.keptWidth < now.planetUnion.width
        || now.keptHeight < now.planetUnion.height)
        return std::string ("the frame's targets changed");
    return std::nullopt;
}

// Gathers the renderer's present state and the caller's arguments, then lets frameReason compare
// them with lastFrame. It changes nothing, so asking does not commit to drawing.
std::optional<std::string> Renderer::fullFrameReason (const View& view,
                                                      std::int32_t width,
                                                      std::int32_t height,
                                                      const std::vector<Marker>& markers,
                                                      const std::vector<Vec3>& outline) const
{
    const FrameInputs now { .scene = scene,
                            .programsReady = programs[gl::ProgramId::gbuffer].id() != 0,
                            .view = view,
                            .width = width,
                            .height = height,
                            .settings = settings,
                            .lampShadows = lampShadows,
                            .areaLamps = areaLamps,
                            .smallLamps = smallLamps,
                            .planetTurns = planetTurns,
                            .dirtyBits = dirtyBits,
                            .hidden = hidden,
                            .hiddenPasses = hiddenPasses,
                            .poses = poses,
                            .springs = springs,
                            .markers = markers,
                            .outline = outline,
                            .planetUnion = planetUnion,
                            .targetWidth = gpu.main.width,
                            .targetHeight = gpu.main.height,
                            .kept = static_cast<bool> (gpu.keepUnder.texture),
                            .keptWidth = gpu.keepUnder.width,
                            .keptHeight = gpu.keepUnder.height };
    return frameReason (now, lastFrame);
}

// Returns false before any drawing when a full frame is needed, with the reason in refusal; the
// caller then has to draw that frame. On success refusal is empty. The body leaves lastFrame as it
// was, so the next call is again compared with the last full frame.
bool Renderer::renderSky (const View& view,
                          std::int32_t width,
                          std::int32_t height,
                          gl::GLuint framebuffer,
                          const std::vector<Marker>& markers,
                          const std::vector<Vec3>& outline)
{
    assertGlThread();
    const auto reason = fullFrameReason (view, width, height, markers, outline);
    refusal = reason.value_or (std::string {});
    if (reason)
        return false;

    // Unchanged since the last full frame, or "the frame's targets changed" had refused.
    const std::int32_t rw = gpu.main.width;
    const std::int32_t rh = gpu.main.height;
    // Begun only after the refusal check, so the early return cannot leave the timer running
    // without its end.
    gpu.timer.begin (gl, gpuMs);
    passClock.start (gl, timePasses);
    const ViewSetup setup = makeViewSetup (view, rw, rh);

    // Put back the lit image as the last full frame had it before its forward passes.
    const PixelRect& r = planetUnion;
    // The scissor test also clips blits, so one left on from earlier drawing could cut off part of
    // the restored rectangle.
    gl.Disable (gl::SCISSOR_TEST);
    gl.BindFramebuffer (gl::READ_FRAMEBUFFER, gpu.keepUnder.framebuffer.get());
    gl.BindFramebuffer (gl::DRAW_FRAMEBUFFER, gpu.main.hdrOnly.get());
    // The kept image holds the rectangle at its own origin. For a 300×200 rectangle at (400, 100),
    // texels 0..300 by 0..200 land on 400..700 by 100..300, unscaled. Without this copy the
    // forward passes would draw over their own earlier result.
    gl.BlitFramebuffer (0, 0, r.width, r.height, r.x, r.y, r.x + r.width, r.y + r.height, gl::COLOR_BUFFER_BIT, gl::NEAREST);
    passClock.mark (gl, "restore");

    gl.BindFramebuffer (gl::FRAMEBUFFER, gpu.main.lighting.get());
    gl.Viewport (0, 0, rw, rh);
    gl.Enable (gl::SCISSOR_TEST);
    // Confines the forward passes to the restored rectangle; outside it the lit image already
    // holds their result, and drawing there again would add to it.
    gl.Scissor (r.x, r.y, r.width, r.height);
    gl.BindVertexArray (gpu.emptyArray.get());
    // The markers and outline are the snapshot's: equal to the caller's, or it had refused.
    forward (gpu.main, setup, false, lastFrame.markers, lastFrame.outline);
    // Switched off before bloom and tone mapping, which work on the whole image and would
    // otherwise be clipped to the rectangle.
    gl.Disable (gl::SCISSOR_TEST);
    checkGl ("sky region");
    passClock.mark (gl, "sky region");

    bloomAndToneMap (rw, rh, width, height, framebuffer);
    gpu.timer.end (gl);
    return true;
}
} // namespace lumivex
