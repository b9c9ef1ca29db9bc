#pragma once

#include "lumivex/Scene.h"
#include "verdell/view/Room.h"
#include "verdell/view/RoomFileWriter.h"
#include "verdell/view/RoomResources.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace verdell::test
{
/** A tiny room and the files it stands on, for a test to change before it makes the sets:
    two WebP textures and a sky, the six cameras, one tank draw under "tank_root" (placed
    at (1, 2, 3)), twenty one-line shader stand-ins, a few bytes of tone-mapping table and
    the real rig tables. */
struct TinyRoom
{
    lumivex::Scene scene;                                                 ///< written as the room file
    std::vector<view::RoomFileImageSource> images;                        ///< 0, 1: WebP textures 0 and 1; 2: the sky
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> roomFiles; ///< the room set besides the room file
    std::map<std::string, std::string, std::less<>> viewFiles;            ///< the view set
    bool withRoomFile = true;                                             ///< false: the room set lacks "verdell_room.bin"
    std::vector<std::uint8_t> roomFileBytes;                              ///< non-empty: used in place of the written file

    std::vector<std::vector<std::uint8_t>> texturePixels; ///< per WebP texture, its straight RGBA rows from the top
    std::vector<std::uint8_t> skyRgbe;                    ///< the sky's RGBE bytes, rows from the top
};

/** The valid tiny room. */
[[nodiscard]] TinyRoom makeTinyRoom();

/** Lossless WebP of straight RGBA pixels; fails the current test when encoding fails. */
[[nodiscard]] std::vector<std::uint8_t> webpOf (const std::vector<std::uint8_t>& rgba, int width, int height);

/** The resource sets of `room`: its room file written from its scene and images, its room
    files and its view files. `onRoomLookup` (may be empty) runs on the calling thread
    before every room-set lookup, with the file name; it may block. */
[[nodiscard]] std::shared_ptr<const view::RoomResources> setsOf (const TinyRoom& room,
                                                                std::function<void (std::string_view)> onRoomLookup = {});

/** Waits (up to 30 s, a guard against a hang rather than a time limit) for `condition`. */
[[nodiscard]] bool eventually (const std::function<bool()>& condition);

/** A gate that threads wait at until a test opens it. */
class Gate
{
public:
    /** Lets every waiter through, now and later. */
    void open();

    /** Waits until the gate opens (up to 30 s); true when it did. */
    bool wait();

    /** Whether the gate is open. */
    [[nodiscard]] bool isOpen() const;

private:
    mutable std::mutex lock;
    std::condition_variable opened;
    bool isOpenFlag = false;
};

/** What a room's decodes told their hooks. Shared with the hooks, so it outlives a decode
    that the room stopped waiting for. */
struct DecodeLog
{
    std::atomic<int> started { 0 };              ///< decodes that reached their first image
    std::atomic<int> finished { 0 };             ///< decodes that stored their outcome
    std::atomic<int> finishedAtLastStart { -1 }; ///< `finished` as the latest decode reached its first image
    std::atomic<bool> holdFirst { false };       ///< the first decode waits at its first image for `hold`
    std::atomic<bool> holdUntilStopped { false }; ///< every decode waits at its first image until asked to stop
    std::atomic<int> lingerMs { 0 };             ///< how long a decode stays in its after-decode hook
    Gate hold;                                   ///< see `holdFirst`
    Gate done;                                   ///< opens when a decode has finished

    /** The latest decode's outcome: the stored error and whether the textures are decoded. */
    [[nodiscard]] std::pair<std::string, bool> outcome() const;

    mutable std::mutex lock;  ///< guards the outcome
    std::string storedError;  ///< the latest outcome's stored error
    bool decoded = false;     ///< the latest outcome's decoded flag
};

/** Options over `sets` whose decode hooks report to `log` (when given). */
[[nodiscard]] view::Room::Options roomOptions (std::shared_ptr<const view::RoomResources> sets,
                                              const std::shared_ptr<DecodeLog>& log = {});

/** Waits for the room's load to end; its data, or null when it failed. */
[[nodiscard]] std::shared_ptr<const view::RoomData> waitForLoad (const view::Room& room);

/** Waits for the textures to leave the decoding state; the state then. */
[[nodiscard]] int waitForTextures (const view::Room& room);

/** Whether every texture holds all its pixels (4 bytes a pixel, or 4 floats for the sky). */
[[nodiscard]] bool allPixelsThere (const lumivex::Scene& scene);

/** Whether every texture's pixel buffers are empty. */
[[nodiscard]] bool noPixelsThere (const lumivex::Scene& scene);
} // namespace verdell::test
