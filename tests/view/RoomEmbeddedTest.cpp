// The room compiled into the program, whichever tool made it: it loads as "built in" and
// every one of its textures decodes. Prints the load and decode times it took here.

#include "tests/view/TinyRoom.h"
#include "verdell/view/Room.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

using verdell::view::Room;

TEST (EmbeddedRoom, LoadsBuiltInAndDecodesEveryTexture)
{
    const auto room = Room::shared();
    const auto data = verdell::test::waitForLoad (*room);
    // The rest of the test reads through `data`, so a failed load has to end it here, with the
    // room's own error text.
    ASSERT_NE (data, nullptr) << room->loadError();
    EXPECT_EQ (room->loadError(), "");
    EXPECT_EQ (data->source, "built in");
    EXPECT_EQ (data->shaderSources.size(), 20u);
    EXPECT_FALSE (data->toneMapTable.empty());
    // The two lists run side by side, one entry for each draw.
    EXPECT_EQ (data->movingDraws.size(), data->scene.draws.size());
    EXPECT_FALSE (data->scene.textures.empty());

    const auto started = std::chrono::steady_clock::now();
    // The request may return before decoding is done, so only a failure is ruled out here; the
    // wait below settles the result.
    EXPECT_NE (room->requestTextures(), Room::texturesFailed);
    ASSERT_EQ (verdell::test::waitForTextures (*room), Room::texturesDecoded) << room->textureError();
    const double decodeSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    EXPECT_TRUE (verdell::test::allPixelsThere (data->scene));

    std::size_t bytes = 0, skies = 0;
    for (const auto& texture : data->scene.textures)
    {
        // A texture's pixels may be bytes or floats; floats are counted at their size in bytes so
        // that the sum covers both.
        bytes += texture.pixels.size() + texture.floatPixels.size() * sizeof (float);
        skies += texture.isFloat ? 1 : 0;
    }
    std::printf ("embedded room: %zu draws, %zu textures (%zu in the file), load %.3f s, decode %.3f s, %.1f MB of pixels\n",
                 data->scene.draws.size(), data->scene.textures.size(), skies, data->loadSeconds, decodeSeconds,
                 static_cast<double> (bytes) / 1.0e6);

    // Pairs with the one request above. The status then goes back to decoding, not to failed, and
    // the pixels are gone while the scene stays.
    room->releaseTextures();
    EXPECT_EQ (room->textureStatus(), Room::texturesDecoding);
    EXPECT_TRUE (verdell::test::noPixelsThere (data->scene)) << "the last release frees the pixels";
}
