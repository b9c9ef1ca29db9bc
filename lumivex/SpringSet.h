#pragma once

#include "lumivex/Scene.h"

#include <vector>

namespace lumivex
{
/** The live springs as the tank view hands them over before each frame: one lane per
    spring, the coil's shape, and per lane a table of its centre line's displacement and
    glow along the coil. */
struct SpringSet
{
    /** Points of a lane's displacement table, spread evenly from -halfLength to +halfLength. */
    static constexpr int points = 256;

    /** One spring: the world positions of its two hook points. */
    struct Lane
    {
        Vec3 a; ///< first hook point
        Vec3 b; ///< second hook point

        /** Exact equality. */
        friend bool operator== (const Lane&, const Lane&) = default;
    };

    std::vector<Lane> lanes;                  ///< one entry per spring; no springs are drawn while empty
    Vec3 up { 0.0f, 1.0f, 0.0f };             ///< the lanes' up direction
    float meanRadius = 0.002075f;             ///< mean radius of the helix, m
    float wireRadius = 0.000175f;             ///< radius of the wire, m
    float pitch = 0.0005f;                    ///< advance of one turn along the axis, m
    float halfLength = 0.161525f;             ///< half the coil's length along its axis, m
    std::vector<float> displacement;          ///< per lane, `points` × (across m, up m, glow half width m, glow strength)
    Vec3 steel { 0.56f, 0.57f, 0.58f };       ///< base colour of the wire
    float roughness = 0.3f;                   ///< roughness of the wire
    Vec3 glowColor { 0.5f, 0.38f, 1.4f };     ///< colour of the motion glow round the coil

    /** Exact equality of every field; a value that is not a number never equals. */
    friend bool operator== (const SpringSet&, const SpringSet&) = default;
};
} // namespace lumivex
