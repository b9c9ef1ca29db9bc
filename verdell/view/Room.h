#pragma once

#include "lumivex/Scene.h"
#include "lumivex/View.h"
#include "verdell/view/RoomData.h"
#include "verdell/view/RoomResources.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace verdell::view
{
/** The embedded room, loaded once per process and shared by every tank view.

    The room loads on a thread of its own ("Verdell room") as soon as it is made, so an
    editor opens at once. Its textures are decoded on a second thread of that name, only
    once a view requests them, and freed again when the last request goes. The loaded
    `RoomData` is published as a shared pointer; it outlives the room while a view or a
    renderer holds it.

    Neither thread is ever killed. Each co-owns what it writes (the data it fills, the state
    it reports to and the resource sets), checks for a stop request between images, and
    when teardown stops waiting for it, finishes on its own without touching the room.

    Every member may be called from any thread. Texture pixels may be read only while the
    reader holds a request and the state is `texturesDecoded`. */
class Room
{
public:
    /** `requestTextures` and `textureStatus`: the pixels are there. */
    static constexpr int texturesDecoded = 0;
    /** The pixels are being decoded, or wait for the load to end. */
    static constexpr int texturesDecoding = 1;
    /** The decode failed; the room stays failed for its life. */
    static constexpr int texturesFailed = 2;

    /** What a room is made over. `Room::shared()` uses the defaults. */
    struct Options
    {
        /** Where the room's files come from. */
        std::shared_ptr<const RoomResources> resources = RoomResources::embedded();

        /** How long teardown waits for each of the two threads, ms; a thread still running
            after that finishes on its own. */
        int waitMs = 10000;

        /** Called on the decode thread before each image (its index in file order), which it
            may hold by blocking; `stopAsked` says whether the room has asked the decode to
            stop. For tests. */
        std::function<void (std::size_t image, const std::function<bool()>& stopAsked)> beforeImage;

        /** Called on the decode thread once a decode has stored its outcome and left the
            decode lock, with the decode error then stored (empty when none, and after a
            stopped decode) and whether the textures are decoded. For tests. */
        std::function<void (const std::string& storedError, bool decoded)> afterDecode;
    };

    /** Makes a room over `options` and starts its load. */
    explicit Room (Options options);

    /** Asks both threads to stop and waits up to `Options::waitMs` for each; see the class. */
    ~Room();

    Room (const Room&) = delete;
    Room& operator= (const Room&) = delete;

    /** The process-wide room over the embedded sets: the living one, or a new one when every
        holder has let the last one go. */
    [[nodiscard]] static std::shared_ptr<Room> shared();

    /** The same, with a new room made over `options` when none lives. */
    [[nodiscard]] static std::shared_ptr<Room> shared (const Options& options);

    /** The loaded room; empty until the load has succeeded. */
    [[nodiscard]] std::shared_ptr<const RoomData> data() const;

    /** Why the load failed; empty unless it did. */
    [[nodiscard]] std::string loadError() const;

    /** Adds one request for the textures and returns their state. Starts a decode when the
        textures are neither decoded, decoding nor failed, and the room has loaded. */
    int requestTextures();

    /** The textures' state, without adding a request. */
    [[nodiscard]] int textureStatus() const;

    /** Removes one request, when there is one. The last one frees decoded pixels. */
    void releaseTextures();

    /** Why the decode failed; empty unless it did. */
    [[nodiscard]] std::string textureError() const;

    /** The tank view's camera for a room camera: position, direction and up as stored, a
        field of view of 2·atan(sensor / 2 / focal length), near 0.05 m, far 400 m. */
    [[nodiscard]] static lumivex::View cameraView (const lumivex::Scene::Camera& camera);

private:
    struct State;
    std::shared_ptr<State> state;
};
} // namespace verdell::view
