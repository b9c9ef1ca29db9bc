#pragma once

#include "lumivex/Scene.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace verdell::view
{
/** The 8 bytes that open and close a room file. */
inline constexpr std::string_view roomFileMagic { "VRDROOM1" };

/** The room file version this build reads and writes. */
inline constexpr std::uint32_t roomFileVersion = 2;

/** What the texture decoder needs to know of one image record of a room file. */
struct RoomFileImage
{
    std::uint8_t kind = 0;     ///< 0 a WebP texture beside the room file, 1 a PNG stored in it (the sky)
    std::uint32_t width = 0;   ///< pixel width as stated
    std::uint32_t height = 0;  ///< pixel height as stated
    std::uint32_t number = 0;  ///< kind 0: the number in the texture's file name
    std::uint64_t offset = 0;  ///< where the record's data bytes start, from the start of the file
    std::uint64_t length = 0;  ///< how many data bytes there are

    /** Field-wise equality. */
    friend bool operator== (const RoomFileImage&, const RoomFileImage&) = default;
};

/** Reads a whole room file held in memory into `scene`, which is first reset to an empty
    scene, and lists its images in file order in `images`. The bytes are trusted for
    nothing: every count is bounded by what remains, every index between tables is
    checked once the whole file is read, and nothing is read outside [data, data + size).
    Returns false with one short text in `error` at the first problem; the scene is then
    partly filled and should be discarded. */
[[nodiscard]] bool readRoomFile (const void* data,
                                 std::size_t size,
                                 lumivex::Scene& scene,
                                 std::vector<RoomFileImage>& images,
                                 std::string& error);
} // namespace verdell::view
