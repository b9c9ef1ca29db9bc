/*
 * Passes calls on to the shared room and keeps its data once attach finds it, so attach can be
 * called again until it returns true. With no room, errors read as empty and textures as still
 * decoding.
 */
#include "verdell/view/SharedRoomLink.h"

namespace verdell::view
{
SharedRoomLink::SharedRoomLink() : room (Room::shared()) {}

bool SharedRoomLink::attach()
{
    if (roomData == nullptr && room != nullptr)
        roomData = room->data();
    return roomData != nullptr;
}

juce::String SharedRoomLink::loadError() const
{
    return room != nullptr ? juce::String (room->loadError()) : juce::String();
}

int SharedRoomLink::requestTextures()
{
    return room != nullptr ? room->requestTextures() : Room::texturesDecoding;
}

int SharedRoomLink::textureStatus() const
{
    return room != nullptr ? room->textureStatus() : Room::texturesDecoding;
}

void SharedRoomLink::releaseTextures()
{
    if (room != nullptr)
        room->releaseTextures();
}

juce::String SharedRoomLink::textureError() const
{
    return room != nullptr ? juce::String (room->textureError()) : juce::String();
}

void SharedRoomLink::drop()
{
    // Both references go, so attach returns false from here on.
    roomData = nullptr;
    room = nullptr;
}
} // namespace verdell::view
