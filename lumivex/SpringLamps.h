#pragma once

#include "lumivex/Scene.h"
#include "lumivex/SpringSet.h"

#include <array>
#include <cstdint>

namespace lumivex
{
/** The few lamps that light the springs in a frame, as the spring shader takes them. */
struct SpringLamps
{
    /** Most lamps the springs are lit by. */
    static constexpr std::size_t capacity = 8;

    /** One chosen lamp. */
    struct Entry
    {
        Vec3 position;         ///< the lamp's position
        float kind = 0.0f;     ///< 0 point, 1 spot, 2 area
        Vec3 direction;        ///< the way it shines
        float parameter = 0.0f; ///< a spot's cosine of its half angle, an area lamp's √(sizeX · sizeY), a point lamp's radius
        Vec3 color;            ///< colour × power / π (area) or / 4π (point, spot)
        float score = 0.0f;    ///< how strongly it reaches the springs' centre
        std::int32_t lamp = -1; ///< index into the scene's lamps
    };

    std::array<Entry, capacity> entries {}; ///< the first `count` are used, strongest first
    std::size_t count = 0;                  ///< 0..8
};

/** Scores every local lamp of `scene` (palette applied) by its light at the springs' centre
    and keeps the strongest eight above 1e-4; none while `lampsOn` is false or there are no
    lanes. */
[[nodiscard]] SpringLamps chooseSpringLamps (const Scene& scene, const SpringSet& springs, std::int32_t palette, bool lampsOn);
} // namespace lumivex
