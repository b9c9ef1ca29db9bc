#pragma once

#include "verdell/view/Room.h"
#include "verdell/view/TankRoomLink.h"

#include <memory>

namespace verdell::view
{
/** The tank view's link to the process-wide room: takes `Room::shared()` when made, which
    starts the room's load when it is the first. Message thread. */
class SharedRoomLink final : public TankRoomLink
{
public:
    SharedRoomLink();

    bool attach() override;
    [[nodiscard]] bool attached() const override { return roomData != nullptr; }
    [[nodiscard]] std::shared_ptr<const RoomData> data() const override { return roomData; }
    [[nodiscard]] juce::String loadError() const override;
    int requestTextures() override;
    [[nodiscard]] int textureStatus() const override;
    void releaseTextures() override;
    [[nodiscard]] juce::String textureError() const override;
    void drop() override;

private:
    std::shared_ptr<Room> room;
    std::shared_ptr<const RoomData> roomData;
};
} // namespace verdell::view
