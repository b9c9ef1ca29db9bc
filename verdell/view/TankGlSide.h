#pragma once

#include "appkit/gl/GpuFrame.h"
#include "appkit/gl/GpuScene.h"
#include "lumivex/Renderer.h"
#include "verdell/view/KeptFrameRules.h"
#include "verdell/view/Room.h"
#include "verdell/view/TankGlStatus.h"
#include "verdell/view/TooSlowRule.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace verdell::view
{
class TankView;

/** The tank view's GL thread side: the renderer, its own framebuffer and what the message
    thread reads of them. The view's GL slots (TankViewGl.cpp) drive it; the stages read
    its state through `TankGlStatus`.

    Every GL object it holds is made and freed on the GL thread with the context current;
    the context's closing frees them all. The destructor makes no GL call: a renderer still
    held then (its context never closed) is dropped with its names. */
class TankGlSide final : public TankGlStatus
{
public:
    /** One frame drawn, as a test hears of it. */
    struct DrawnFrame
    {
        int number = 0;     ///< frames drawn so far, this one included
        int model = -1;     ///< the model it showed
        bool full = true;   ///< a full frame, not a sky-only one
        bool ready = false; ///< the live picture counted as ready after it
    };

    /** What a test may change or hear on the GL side; all empty in the program. Set them
        before the host attaches. */
    struct TestHooks
    {
        std::function<void (lumivex::gl::Functions&)> table;         ///< each new context's GL table, before any use
        std::function<void (lumivex::Renderer::Sources&)> sources;   ///< the sources, before the upload
        std::function<void (lumivex::Renderer::Settings&)> settings; ///< the settings, before the upload and each frame
        std::function<void (const DrawnFrame&)> drawn;               ///< after each frame drawn (not after a copy)
    };

    /** `scene` is the view the host drives; its host tells whether GL can draw. */
    explicit TankGlSide (const brisquel::appkit::GpuScene& scene) noexcept : owner (scene) {}
    ~TankGlSide() override;

    TankGlSide (const TankGlSide&) = delete;
    TankGlSide& operator= (const TankGlSide&) = delete;

    [[nodiscard]] bool hostLive() const override;
    [[nodiscard]] bool ready() const override { return glReady.load(); }
    void clearReady() override { glReady.store (false); }
    [[nodiscard]] int framesDrawn() const override { return drawn.load(); }
    [[nodiscard]] int lastDrawnModel() const override { return lastModel.load(); }
    [[nodiscard]] int lastDrawnLook() const override { return lastLook.load(); }
    [[nodiscard]] bool lastDrawnAtRest() const override { return lastView.load() >= 0; }
    [[nodiscard]] bool textureFailed() const override { return texturesFailed.load(); }
    void markTextureFailed() override { texturesFailed.store (true); }

    /** Model·3 + look of the last frame drawn with its camera at rest, else −1. Any thread. */
    [[nodiscard]] int lastDrawnView() const noexcept { return lastView.load(); }
    /** Milliseconds the last read-back took on the GL thread, −1 before one. Any thread. */
    [[nodiscard]] double readBackMs() const noexcept { return readMs.load(); }
    /** Renderers built since the view was made. Any thread. */
    [[nodiscard]] int renderersBuilt() const noexcept { return builds.load(); }
    /** Whether a renderer is held now. Any thread. */
    [[nodiscard]] bool holdsRenderer() const noexcept { return rendererHeld.load(); }

    /** What tests change on the GL side. */
    TestHooks hooks;

private:
    friend class TankView;

    using GLuint = lumivex::gl::GLuint;

    /** Fills the GL table from the current context; false when an entry is missing. */
    bool loadTable();
    /** The draw framebuffer bound now. */
    [[nodiscard]] GLuint boundDrawFramebuffer() const;
    /** Makes `fbo` with `width` × `height`, remaking it after a size change. */
    void ensureFramebuffer (int width, int height);
    /** Deletes `fbo` and its texture. */
    void freeFramebuffer();
    /** Copies `fbo` into `hostFbo` at the frame's viewport, with the scissor off for it. */
    void copyToHost (GLuint hostFbo, const brisquel::appkit::GpuFrame& frame) const;
    /** `fbo`'s pixels, bottom row first, RGBA. */
    [[nodiscard]] ReadBack readFramebuffer() const;
    /** Releases the renderer, the framebuffer and the room; the context is current. */
    void releaseAll();
    /** The GL state of drawn frame `n`, for the diagnostics log. */
    void logFrameState (int n, const brisquel::appkit::GpuFrame& frame, GLuint hostFbo) const;
    /** The renderer's log sink: each line, trailing white space trimmed, to the diagnostics log. */
    [[nodiscard]] static lumivex::LogFunction logSink();

    const brisquel::appkit::GpuScene& owner;

    // GL thread.
    lumivex::gl::Functions gl;
    bool tableComplete = false;
    std::shared_ptr<Room> room;
    std::unique_ptr<lumivex::Renderer> renderer;
    int rendererModel = -1;
    std::shared_ptr<const RoomData> glRoom;
    GLuint fbo = 0, fboColour = 0;
    int fboWidth = 0, fboHeight = 0;
    bool fboHoldsFrame = false;
    bool firstFramePassed = false;
    bool glTextureHeld = false;
    std::uint64_t lastDrawnPublish = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t lastDrawnSky = 0;
    std::string lastSkyNote { "-" };
    TooSlowRule slowRule;

    // Shared with the message thread.
    std::atomic<std::uint64_t> drawnGeneration { 0 };
    std::atomic<int> framesWanted { 0 };
    std::atomic<bool> glReady { false };
    std::atomic<bool> texturesFailed { false };
    std::atomic<int> drawn { 0 };
    std::atomic<int> lastModel { -1 };
    std::atomic<int> lastLook { -1 };
    std::atomic<int> lastView { -1 };
    std::atomic<double> readMs { -1.0 };
    std::atomic<int> builds { 0 };
    std::atomic<bool> rendererHeld { false };
};
} // namespace verdell::view
