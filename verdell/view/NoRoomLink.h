#pragma once

#include "verdell/view/TankRoomLink.h"

namespace verdell::view
{
/** The link while the program has no room to load: nothing attaches, nothing fails. */
class NoRoomLink final : public TankRoomLink
{
public:
    bool attach() override { return false; }
    [[nodiscard]] bool attached() const override { return false; }
    [[nodiscard]] juce::String loadError() const override { return {}; }
    int requestTextures() override { return 1; }
    [[nodiscard]] int textureStatus() const override { return 1; }
    void releaseTextures() override {}
    [[nodiscard]] juce::String textureError() const override { return {}; }
    void drop() override {}
};
} // namespace verdell::view
