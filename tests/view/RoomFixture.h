#pragma once

#include "lumivex/Scene.h"
#include "verdell/view/RoomFileWriter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace verdell::test
{
/** A small room that holds every record kind with every field set to a value of its own,
    so that two fields read in the wrong order, or one skipped, show up as a difference. */
struct RoomFixture
{
    lumivex::Scene scene;                           ///< everything but the texture table
    std::vector<view::RoomFileImageSource> images;  ///< a WebP entry and an in-file sky
};

/** The fixture room: valid, 2 images, 2 materials, 3 primitives, 3 meshes, 2 draws,
    3 lamps, 2 cameras, 2 planets, 2 volumes, a sun, 2 suns, 3 nodes, a sky. */
[[nodiscard]] RoomFixture makeRoomFixture();

/** The room file of `room`; fails the current test when the writer refuses it. */
[[nodiscard]] std::vector<std::uint8_t> writeRoom (const RoomFixture& room);

/** A heap block of exactly the given bytes, so that the sanitizer sees any read past them. */
class ExactBuffer
{
public:
    /** Copies `count` bytes from `bytes`. */
    ExactBuffer (const std::uint8_t* bytes, std::size_t count);

    /** Copies the whole of `bytes`. */
    explicit ExactBuffer (const std::vector<std::uint8_t>& bytes);

    /** The first byte, or nullptr when empty. */
    [[nodiscard]] const std::uint8_t* data() const noexcept { return block.get(); }

    /** The number of bytes. */
    [[nodiscard]] std::size_t size() const noexcept { return length; }

private:
    std::unique_ptr<std::uint8_t[]> block;
    std::size_t length;
};
} // namespace verdell::test
