#pragma once

#include "resources/ResourceSets.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace verdell::view
{
/** Where a room's files come from, looked up by file name: the room set (the room file and
    its WebP textures) and the view set (shader sources, tone-mapping table, rig tables).

    The program uses the embedded sets; tests hand in small sets of their own. The lookups
    are called from the room's threads, so they must be safe on any thread, and the bytes
    they point at must stay put as long as the lookups live. */
struct RoomResources
{
    /** The room set's file of that name, or (nullptr, 0) when the set has none. */
    std::function<resources::Resource (std::string_view fileName)> roomFile;

    /** A copy of the view set's file of that name; empty when the set has none. */
    std::function<std::string (std::string_view fileName)> viewText;

    /** The sets compiled into the program. */
    [[nodiscard]] static std::shared_ptr<const RoomResources> embedded();
};
} // namespace verdell::view
