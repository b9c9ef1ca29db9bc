/*
 * Builds one shared pair of lookups on the first call, forwarding to the compiled-in resource
 * sets, and hands it to every caller.
 */
#include "verdell/view/RoomResources.h"

namespace verdell::view
{
std::shared_ptr<const RoomResources> RoomResources::embedded()
{
    static const auto sets = std::make_shared<const RoomResources> (RoomResources {
        [] (std::string_view fileName) { return resources::roomResource (fileName); },
        [] (std::string_view fileName) { return resources::viewResourceText (fileName); } });
    return sets;
}
} // namespace verdell::view
