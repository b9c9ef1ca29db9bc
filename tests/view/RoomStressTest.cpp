// Threads take and drop the process-wide room and request and release its textures while
// slow decodes run, are stopped and are replaced, over tiny injected sets. The checks are
// that a held, decoded room has all its pixels; the sanitizer checks the rest.

#include "tests/support/Random.h"
#include "tests/view/TinyRoom.h"
#include "verdell/view/Room.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

using verdell::view::Room;

TEST (RoomStress, ThreadsTakeAndDropTheRoomAndRequestAndReleaseItsTextures)
{
    std::atomic<int> decodes { 0 }, decodesUndone { 0 }, roomFileReads { 0 };
    auto options = verdell::test::roomOptions (verdell::test::setsOf (verdell::test::makeTinyRoom(), [&] (std::string_view name)
    {
        if (name == "verdell_room.bin")
            ++roomFileReads; // once by each load, once by each decode
    }));
    options.beforeImage = [] (std::size_t, const std::function<bool()>&)
    { std::this_thread::sleep_for (std::chrono::microseconds (300)); };
    options.afterDecode = [&] (const std::string&, bool decoded)
    {
        ++decodes;
        decodesUndone += decoded ? 0 : 1;
    };

    // Each thread holds the room for short sessions, so that at times every holder has let
    // go and the room is torn down, often with a decode running, while others make anew.
    constexpr int threadCount = 4;
    constexpr int sessions = 500;
    std::atomic<int> wrongStates { 0 }, missingPixels { 0 }, decodedSeen { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back ([&, t]
        {
            verdell::test::Random random (0x5eed + static_cast<std::uint64_t> (t));
            for (int session = 0; session < sessions; ++session)
            {
                const auto room = Room::shared (options);
                int held = 0;
                const auto actions = 1 + random.below (12);
                for (std::size_t action = 0; action < actions; ++action)
                {
                    switch (random.below (6))
                    {
                        case 0:
                        case 1:
                        {
                            const int state = room->requestTextures();
                            ++held;
                            if (state != Room::texturesDecoded && state != Room::texturesDecoding)
                                ++wrongStates;
                            break;
                        }
                        case 2:
                            if (held > 0)
                            {
                                room->releaseTextures();
                                --held;
                            }
                            break;
                        case 3:
                            if (held > 0 && room->textureStatus() == Room::texturesDecoded)
                            {
                                const auto data = room->data();
                                if (data == nullptr || ! verdell::test::allPixelsThere (data->scene))
                                    ++missingPixels;
                                ++decodedSeen;
                            }
                            break;
                        case 4:
                            (void) room->data();
                            if (! room->loadError().empty() || ! room->textureError().empty())
                                ++wrongStates;
                            break;
                        default:
                            std::this_thread::sleep_for (std::chrono::microseconds (random.below (800)));
                            break;
                    }
                }
                for (; held > 0; --held)
                    room->releaseTextures();
                if (random.below (2) == 0)
                    std::this_thread::sleep_for (std::chrono::microseconds (random.below (1500)));
            }
        });
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (wrongStates, 0);
    EXPECT_EQ (missingPixels, 0);
    std::printf ("%d rooms, %d decodes (%d stopped or released before they ended), decoded rooms seen while held: %d\n",
                 roomFileReads.load() - decodes.load(), decodes.load(), decodesUndone.load(), decodedSeen.load());

    // The room that comes out of it all still loads and decodes.
    const auto room = Room::shared (options);
    ASSERT_NE (verdell::test::waitForLoad (*room), nullptr);
    room->requestTextures();
    ASSERT_EQ (verdell::test::waitForTextures (*room), Room::texturesDecoded);
    EXPECT_TRUE (verdell::test::allPixelsThere (room->data()->scene));
    room->releaseTextures();
}
