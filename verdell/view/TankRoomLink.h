#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace verdell::view
{
struct RoomData;

/** The tank view's way to the shared room: its data, its load error and its texture
    requests. The program uses the process-wide room; tests put a fake in its place.
    Message thread. */
class TankRoomLink
{
public:
    virtual ~TankRoomLink() = default;

    /** Attaches the room's data when they have been published; true once attached. */
    virtual bool attach() = 0;
    /** Whether the room's data are attached. */
    [[nodiscard]] virtual bool attached() const = 0;
    /** The attached data, null until attached. */
    [[nodiscard]] virtual std::shared_ptr<const RoomData> data() const = 0;
    /** The room's load error, empty while none. */
    [[nodiscard]] virtual juce::String loadError() const = 0;
    /** Adds one texture request: 0 decoded, 1 decoding, 2 failed. */
    virtual int requestTextures() = 0;
    /** The texture state without a new request. */
    [[nodiscard]] virtual int textureStatus() const = 0;
    /** Gives back one texture request. */
    virtual void releaseTextures() = 0;
    /** The texture decode error, empty while none. */
    [[nodiscard]] virtual juce::String textureError() const = 0;
    /** Drops the references to the room and its data. */
    virtual void drop() = 0;
};
} // namespace verdell::view
