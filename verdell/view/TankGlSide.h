#pragma once

#include "appkit/gl/GpuScene.h"
#include "verdell/view/KeptFrameRules.h"
#include "verdell/view/TankGlStatus.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace verdell::view
{
/** The tank view's GL thread side as the stages see it. Until the 3D renderer joins, it
    only counts the frames the host asks for, notes what each showed, and reads the
    picture back at context closing when a capture is armed. */
class TankGlSide final : public TankGlStatus
{
public:
    /** What one frame shows, as the message thread last published it. */
    struct Shown
    {
        int model = -1;      ///< tank model
        int look = -1;       ///< look
        bool atRest = true;  ///< the camera does not move
    };

    /** `scene` is the view the host drives; its host tells whether GL can draw. */
    explicit TankGlSide (const brisquel::appkit::GpuScene& scene) noexcept : owner (scene) {}

    [[nodiscard]] bool hostLive() const override;
    [[nodiscard]] bool ready() const override { return glReady.load(); }
    void clearReady() override { glReady.store (false); }
    [[nodiscard]] int framesDrawn() const override { return drawn.load(); }
    [[nodiscard]] int lastDrawnModel() const override { return lastModel.load(); }
    [[nodiscard]] int lastDrawnLook() const override { return lastLook.load(); }
    [[nodiscard]] bool lastDrawnAtRest() const override { return lastAtRest.load(); }
    [[nodiscard]] bool textureFailed() const override { return texturesFailed.load(); }
    void markTextureFailed() override { texturesFailed.store (true); }

    /** What the next frames show. Message thread. */
    void publish (Shown shown);
    /** One frame drawn on the GL thread. */
    void frameDrawn();
    /** Reads `frame`'s viewport back when `armed` was set (exchanged to false); empty
        otherwise. GL thread, context current. */
    [[nodiscard]] ReadBack readBack (std::atomic<bool>& armed, const brisquel::appkit::GpuFrame& frame);

private:
    const brisquel::appkit::GpuScene& owner;
    std::mutex shownLock;
    Shown shown;
    std::atomic<bool> glReady { false };
    std::atomic<bool> texturesFailed { false };
    std::atomic<int> drawn { 0 };
    std::atomic<int> lastModel { -1 };
    std::atomic<int> lastLook { -1 };
    std::atomic<bool> lastAtRest { true };
};
} // namespace verdell::view
