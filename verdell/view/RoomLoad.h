#pragma once

#include "verdell/view/RoomData.h"
#include "verdell/view/RoomResources.h"
#include "verdell/view/TextureDecode.h"

#include <string>
#include <vector>

namespace verdell::view
{
/** The room file's name in the room set. */
inline constexpr const char* roomFileName = "verdell_room.bin";

/** Loads the room from `sets` into `data` (expected fresh): reads the room file, checks
    that every WebP texture it names is in the set, picks out the six cameras, collects the
    renderer's shader sources and the tone-mapping table, builds both rigs and measures the
    tank's box. `jobs` receives one decode job per image of the room file, in file order.
    Returns an empty text, or the load error; `data` is then to be discarded. Decodes no
    pixels. Any thread. */
[[nodiscard]] std::string loadRoom (const RoomResources& sets, RoomData& data, std::vector<TextureJob>& jobs);
} // namespace verdell::view
