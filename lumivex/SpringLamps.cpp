/*
 * Picks the lamps that matter most to the springs and packs them into a fixed-size array. It
 * averages the lanes into one centre, scores each lamp there from its tinted power, colour,
 * distance and aim, then sorts the candidates and copies the best. All lanes share this one
 * choice, and the score only ranks lamps: the stored colour has neither distance nor aim applied.
 */
#include "lumivex/SpringLamps.h"

#include "lumivex/Palette.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumivex
{
namespace
{
constexpr float pi = 3.14159265f;
}

SpringLamps chooseSpringLamps (const Scene& scene, const SpringSet& springs, std::int32_t palette, bool lampsOn)
{
    SpringLamps chosen;
    if (! lampsOn || springs.lanes.empty())
        return chosen;

    Vec3 centre;
    for (const SpringSet::Lane& lane : springs.lanes)
    {
        centre.x += (lane.a.x + lane.b.x) * 0.5f;
        centre.y += (lane.a.y + lane.b.y) * 0.5f;
        centre.z += (lane.a.z + lane.b.z) * 0.5f;
    }
    const float lanes = static_cast<float> (springs.lanes.size());
    // The early return on empty lanes keeps this division from being by zero.
    centre = { centre.x / lanes, centre.y / lanes, centre.z / lanes };

    std::vector<SpringLamps::Entry> candidates;
    for (std::size_t index = 0; index < scene.lamps.size(); ++index)
    {
        const Scene::Lamp& lamp = scene.lamps[index];
        if (lamp.kind < 0 || lamp.kind > 2)
            continue;
        const TintedLamp tinted = tintLamp (palette, lamp.lampSwitch, lamp.color, lamp.power);
        const Vec3 l { lamp.position.x - centre.x, lamp.position.y - centre.y, lamp.position.z - centre.z };
        const float d2 = l.x * l.x + l.y * l.y + l.z * l.z;
        const float length = std::sqrt (d2);
        // The cosine between the lamp's direction and the way from it to the centre.
        const float facing = length > 0.0f ? -(lamp.direction.x * l.x + lamp.direction.y * l.y + lamp.direction.z * l.z) / length : 1.0f;
        float e = tinted.power;
        float parameter = lamp.radius;
        if (lamp.kind == 2)
        {
            e = e / pi * std::max (0.0f, facing);
            parameter = std::sqrt (lamp.sizeX * lamp.sizeY);
        }
        else
        {
            e = e / (4.0f * pi);
            if (lamp.kind == 1)
            {
                // spotAngle is the full cone in degrees, so dividing by 360 gives the half angle
                // in radians: 90 becomes cos 45°, about 0.707. A centre outside the cone scores 0
                // and is dropped below.
                parameter = std::cos (lamp.spotAngle * pi / 360.0f);
                if (facing < parameter)
                    e = 0.0f;
            }
        }
        const float peak = std::max ({ tinted.color.x, tinted.color.y, tinted.color.z });
        // The floor on the squared distance, 0.01 squared, keeps a very near lamp's score finite.
        // A white point lamp of power 40π has e = 10 and at distance 2 scores 10 / 4 = 2.5.
        const float score = e * peak / std::max (d2, 1e-4f);
        // Written as a negation so that a score that is not a number is dropped too; it would
        // break the ordering the sort relies on.
        if (! (score > 1e-4f))
            continue;
        const float flux = lamp.kind == 2 ? tinted.power / pi : tinted.power / (4.0f * pi);
        candidates.push_back ({ .position = lamp.position,
                                .kind = static_cast<float> (lamp.kind),
                                .direction = lamp.direction,
                                .parameter = parameter,
                                .color = { tinted.color.x * flux, tinted.color.y * flux, tinted.color.z * flux },
                                .score = score,
                                .lamp = static_cast<std::int32_t> (index) });
    }
    // Stable, so that equal scores keep the scene's order.
    std::stable_sort (candidates.begin(), candidates.end(), [] (const auto& a, const auto& b) { return a.score > b.score; });
    // Twelve candidates leave 8, three leave 3; entries past count keep their defaults.
    chosen.count = std::min (candidates.size(), SpringLamps::capacity);
    std::copy_n (candidates.begin(), chosen.count, chosen.entries.begin());
    return chosen;
}
} // namespace lumivex
