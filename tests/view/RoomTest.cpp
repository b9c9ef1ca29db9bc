// The room's texture states as the tank views meet them, over tiny injected resource sets:
// requests before and after the load, counted requests and freeing, a failure that stays,
// one decode at a time, and teardown that stops a decode, or leaves a held one to finish
// on its own without touching the room it outlived.

#include "tests/view/TinyRoom.h"
#include "verdell/view/Room.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string_view>

namespace
{
using verdell::test::DecodeLog;
using verdell::test::eventually;
using verdell::test::Gate;
using verdell::test::makeTinyRoom;
using verdell::test::roomOptions;
using verdell::test::setsOf;
using verdell::test::waitForLoad;
using verdell::test::waitForTextures;
using verdell::view::Room;

// The scene's pixels as the room holds them; read only while a request is held and the
// state is decoded, or while no decode can run.
const lumivex::Scene& sceneOf (const Room& room)
{
    return room.data()->scene;
}
} // namespace

TEST (Room, ARequestBeforeTheLoadEndsStartsTheDecodeWhenTheLoadPublishes)
{
    Gate load;
    std::atomic<bool> loading { false };
    auto sets = setsOf (makeTinyRoom(), [&] (std::string_view name)
    {
        if (name == "verdell_room.bin" && ! loading.exchange (true))
        {
            EXPECT_TRUE (load.wait());
        }
    });
    const auto log = std::make_shared<DecodeLog>();
    Room room (roomOptions (std::move (sets), log));

    ASSERT_TRUE (eventually ([&] { return loading.load(); }));
    EXPECT_EQ (room.requestTextures(), Room::texturesDecoding);
    EXPECT_EQ (room.textureStatus(), Room::texturesDecoding);
    EXPECT_EQ (room.data(), nullptr);
    EXPECT_EQ (log->started, 0) << "nothing to decode before the load";

    load.open();
    ASSERT_NE (waitForLoad (room), nullptr);
    ASSERT_EQ (waitForTextures (room), Room::texturesDecoded);
    EXPECT_EQ (log->started, 1);
    EXPECT_TRUE (verdell::test::allPixelsThere (sceneOf (room)));
    room.releaseTextures();
}

TEST (Room, RequestsAreCountedAndTheLastReleaseFreesThePixelsUntilTheNextRequest)
{
    const auto log = std::make_shared<DecodeLog>();
    Room room (roomOptions (setsOf (makeTinyRoom()), log));
    ASSERT_NE (waitForLoad (room), nullptr);

    room.releaseTextures(); // none held: there is nothing to remove
    EXPECT_EQ (room.requestTextures(), Room::texturesDecoding);
    ASSERT_EQ (waitForTextures (room), Room::texturesDecoded);
    EXPECT_EQ (room.requestTextures(), Room::texturesDecoded);

    room.releaseTextures();
    EXPECT_EQ (room.textureStatus(), Room::texturesDecoded);
    EXPECT_TRUE (verdell::test::allPixelsThere (sceneOf (room)));

    room.releaseTextures();
    EXPECT_EQ (room.textureStatus(), Room::texturesDecoding);
    EXPECT_TRUE (verdell::test::noPixelsThere (sceneOf (room)));

    EXPECT_EQ (room.requestTextures(), Room::texturesDecoding);
    ASSERT_EQ (waitForTextures (room), Room::texturesDecoded);
    EXPECT_EQ (log->started, 2);
    EXPECT_TRUE (verdell::test::allPixelsThere (sceneOf (room)));
    room.releaseTextures();
}

TEST (Room, ADecodeErrorStaysForTheLifeOfTheRoom)
{
    auto tiny = makeTinyRoom();
    tiny.roomFiles["tex_001.webp"] = { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 1, 2, 3 };
    const auto log = std::make_shared<DecodeLog>();
    Room room (roomOptions (setsOf (tiny), log));
    ASSERT_NE (waitForLoad (room), nullptr);

    EXPECT_EQ (room.requestTextures(), Room::texturesDecoding);
    ASSERT_EQ (waitForTextures (room), Room::texturesFailed);
    EXPECT_EQ (room.textureError(), "a texture does not decode");
    EXPECT_TRUE (verdell::test::noPixelsThere (sceneOf (room))) << "texture 0 decoded before 1 failed, and goes too";

    EXPECT_EQ (room.requestTextures(), Room::texturesFailed);
    room.releaseTextures();
    room.releaseTextures();
    EXPECT_EQ (room.requestTextures(), Room::texturesFailed);
    EXPECT_EQ (room.textureStatus(), Room::texturesFailed);
    EXPECT_EQ (room.textureError(), "a texture does not decode");
    EXPECT_EQ (log->started, 1) << "a failed room never decodes again";
}

TEST (Room, ANewDecodeStartsOnlyAfterThePreviousOneLeftItsLockedSection)
{
    const auto log = std::make_shared<DecodeLog>();
    log->holdFirst = true;
    log->lingerMs = 30; // widens the gap between the first decode's locked section and its end
    Room room (roomOptions (setsOf (makeTinyRoom()), log));
    ASSERT_NE (waitForLoad (room), nullptr);

    EXPECT_EQ (room.requestTextures(), Room::texturesDecoding);
    ASSERT_TRUE (eventually ([&] { return log->started == 1; }));

    // While the first decode is held, dropping every request and asking again starts none.
    room.releaseTextures();
    EXPECT_EQ (room.requestTextures(), Room::texturesDecoding);
    room.releaseTextures();
    EXPECT_EQ (room.requestTextures(), Room::texturesDecoding);
    EXPECT_EQ (log->started, 1);

    log->hold.open();
    ASSERT_EQ (waitForTextures (room), Room::texturesDecoded) << "a request was pending as the decode ended";

    // Straight away, while the first decode may still be on its way out: free, and ask again.
    room.releaseTextures();
    EXPECT_EQ (room.requestTextures(), Room::texturesDecoding);
    ASSERT_EQ (waitForTextures (room), Room::texturesDecoded);
    EXPECT_EQ (log->started, 2);
    EXPECT_EQ (log->finishedAtLastStart, 1) << "the second decode began before the first had finished";
    room.releaseTextures();
}

TEST (Room, DestroyingTheRoomDuringADecodeStopsItAndStoresNothing)
{
    const auto log = std::make_shared<DecodeLog>();
    log->holdUntilStopped = true;
    {
        Room room (roomOptions (setsOf (makeTinyRoom()), log));
        ASSERT_NE (waitForLoad (room), nullptr);
        EXPECT_EQ (room.requestTextures(), Room::texturesDecoding);
        ASSERT_TRUE (eventually ([&] { return log->started == 1; }));
        // Destroyed with the request still held: only the stop ends this decode.
    }
    EXPECT_EQ (log->finished, 1) << "teardown waits for a decode that stops";
    const auto [storedError, decoded] = log->outcome();
    EXPECT_EQ (storedError, "") << "a stopped decode records no error";
    EXPECT_FALSE (decoded);
}

TEST (Room, TeardownLeavesAHeldDecodeOnceItsWaitRunsOutAndTheDecodeFinishesOnItsOwn)
{
    const auto log = std::make_shared<DecodeLog>();
    log->holdFirst = true;
    auto sets = setsOf (makeTinyRoom());
    const std::weak_ptr<const verdell::view::RoomResources> setsAlive = sets;
    auto options = roomOptions (std::move (sets), log);
    options.waitMs = 50;

    auto room = std::make_unique<Room> (std::move (options));
    ASSERT_NE (waitForLoad (*room), nullptr);
    EXPECT_EQ (room->requestTextures(), Room::texturesDecoding);
    ASSERT_TRUE (eventually ([&] { return log->started == 1; }));

    room.reset(); // returns once its shortened waits run out, the decode still held
    EXPECT_EQ (log->finished, 0);

    // Let go, the decode finds itself stopped and ends in the state it co-owns; the
    // sanitizers see any touch of what the room freed.
    log->hold.open();
    ASSERT_TRUE (log->done.wait());
    const auto [storedError, decoded] = log->outcome();
    EXPECT_EQ (storedError, "");
    EXPECT_FALSE (decoded);
    EXPECT_TRUE (eventually ([&] { return setsAlive.expired(); })) << "the finished decode let go of what it co-owned";
}

TEST (Room, SharedGivesTheLivingRoomAndANewOneOnlyAfterEveryHolderLetGo)
{
    auto broken = makeTinyRoom();
    broken.withRoomFile = false;

    auto first = Room::shared (roomOptions (setsOf (makeTinyRoom())));
    auto again = Room::shared (roomOptions (setsOf (broken)));
    EXPECT_EQ (first, again);
    ASSERT_NE (waitForLoad (*again), nullptr) << "the living room, not one over the later options";

    first.reset();
    again.reset();
    const auto next = Room::shared (roomOptions (setsOf (broken)));
    EXPECT_EQ (waitForLoad (*next), nullptr);
    EXPECT_EQ (next->loadError(), "no room built in");
}
