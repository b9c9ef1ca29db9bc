// Threads take and drop the process-wide room and request and release its textures while
// slow decodes run, are stopped and are replaced, over tiny injected sets. The checks are
// that a held, decoded room has all its pixels; the sanitizer checks the rest.

#include "tests/support/Random.h"
#include "tests/view/TinyRoom.h"
#include "verdell/view/Room.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using verdell::view::Room;

// Six threads each take 400 random steps on one shared room, and a pause of 300 µs before images
// makes it likely that requests and holders go away in the middle of a decode. A thread counts its
// own requests in `held` and releases no more than that, so it cannot free pixels another thread
// asked for. Findings go into atomic counters, compared after the joins. The main thread then runs
// one plain load, decode and release.
TEST (RoomStress, ThreadsTakeAndDropTheRoomAndRequestAndReleaseItsTextures)
{
    auto options = verdell::test::roomOptions (verdell::test::setsOf (verdell::test::makeTinyRoom()));
    options.beforeImage = [] (std::size_t, const std::function<bool()>&)
    { std::this_thread::sleep_for (std::chrono::microseconds (300)); };

    constexpr int threadCount = 6;
    constexpr int steps = 400;
    std::atomic<int> wrongStates { 0 }, missingPixels { 0 }, decodedSeen { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back ([&, t]
        {
            // A seed per thread gives each its own repeatable choices; how the threads interleave
            // still differs from run to run.
            verdell::test::Random random (0x5eed + static_cast<std::uint64_t> (t));
            std::shared_ptr<Room> room;
            int held = 0;
            for (int step = 0; step < steps; ++step)
            {
                if (room == nullptr)
                    room = Room::shared (options);
                switch (random.below (8))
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
                    case 3:
                        if (held > 0)
                        {
                            room->releaseTextures();
                            --held;
                        }
                        break;
                    case 4:
                        // The thread's own request must be held before the state is read: while it
                        // stands, no release elsewhere can be the last one, so a decoded room
                        // keeps its pixels through the check below.
                        if (held > 0 && room->textureStatus() == Room::texturesDecoded)
                        {
                            const auto data = room->data();
                            if (data == nullptr || ! verdell::test::allPixelsThere (data->scene))
                                ++missingPixels;
                            ++decodedSeen;
                        }
                        break;
                    case 5:
                        (void) room->data();
                        if (! room->loadError().empty() || ! room->textureError().empty())
                            ++wrongStates;
                        break;
                    case 6:
                        // Requests go back before the pointer does. Another thread may keep the
                        // room alive, and a request left behind would then hold its pixels for
                        // good.
                        for (; held > 0; --held)
                            room->releaseTextures();
                        room.reset();
                        break;
                    default:
                        std::this_thread::sleep_for (std::chrono::microseconds (random.below (500)));
                        break;
                }
            }
            // A positive `held` implies a room, since dropping the room first brings the count to
            // 0; a thread that ends without a room skips this loop.
            for (; held > 0; --held)
                room->releaseTextures();
        });
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (wrongStates, 0);
    EXPECT_EQ (missingPixels, 0);
    // Printed and not checked, because the number depends on timing.
    std::printf ("decoded rooms seen while held: %d\n", decodedSeen.load());

    // The room that comes out of it all still loads and decodes.
    const auto room = Room::shared (options);
    ASSERT_NE (verdell::test::waitForLoad (*room), nullptr);
    room->requestTextures();
    ASSERT_EQ (verdell::test::waitForTextures (*room), Room::texturesDecoded);
    EXPECT_TRUE (verdell::test::allPixelsThere (room->data()->scene));
    room->releaseTextures();
}
