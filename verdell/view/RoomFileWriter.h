#pragma once

#include "lumivex/Scene.h"

#include <cstdint>
#include <string>
#include <vector>

namespace verdell::view
{
/** One image record as a room generator hands it to the writer. */
struct RoomFileImageSource
{
    std::uint8_t kind = 0;          ///< 0 a WebP texture beside the room file, 1 a PNG stored in it (the sky)
    std::uint32_t width = 0;        ///< pixel width
    std::uint32_t height = 0;       ///< pixel height
    std::uint32_t number = 0;       ///< kind 0: the number in the texture's file name "tex_%03u.webp"
    std::uint64_t stamp = 0;        ///< the generator's own; readers ignore it
    std::vector<std::uint8_t> data; ///< kind 1: the PNG file; kind 0: empty
};

/** Writes `scene` as a room file into `out` (replacing its content). The image section is
    written from `images`, in order; the scene's texture table is what a reader makes of
    them and is not read here. Values are written as given, unchecked, so a generator's
    mistakes reach the reader's checks; only a table or text too long for the format's
    32-bit counts fails, with `error` set and `out` left empty. */
[[nodiscard]] bool writeRoomFile (const lumivex::Scene& scene,
                                  const std::vector<RoomFileImageSource>& images,
                                  std::vector<std::uint8_t>& out,
                                  std::string& error);
} // namespace verdell::view
