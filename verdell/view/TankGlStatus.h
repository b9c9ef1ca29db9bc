#pragma once

namespace verdell::view
{
/** What the tank view's stages need to know of the GL side: whether the host can draw,
    whether the live picture has come and what it last showed. The view's own GL side
    answers in the program; tests put a fake in its place. Message thread. */
class TankGlStatus
{
public:
    virtual ~TankGlStatus() = default;

    /** The GL host is attached and neither it nor its context has failed. */
    [[nodiscard]] virtual bool hostLive() const = 0;
    /** The GL side has drawn its first frames. */
    [[nodiscard]] virtual bool ready() const = 0;
    /** Forgets that the GL side was ready, when the live picture is turned off. */
    virtual void clearReady() = 0;
    /** Frames the GL side has drawn so far. */
    [[nodiscard]] virtual int framesDrawn() const = 0;
    /** The model the last drawn frame showed, −1 before the first. */
    [[nodiscard]] virtual int lastDrawnModel() const = 0;
    /** The look the last drawn frame showed, −1 before the first. */
    [[nodiscard]] virtual int lastDrawnLook() const = 0;
    /** Whether the camera was at rest in the last drawn frame. */
    [[nodiscard]] virtual bool lastDrawnAtRest() const = 0;
    /** Whether the GL side saw the room's textures fail to decode. */
    [[nodiscard]] virtual bool textureFailed() const = 0;
    /** Records a texture failure seen from the message thread. */
    virtual void markTextureFailed() = 0;
};
} // namespace verdell::view
