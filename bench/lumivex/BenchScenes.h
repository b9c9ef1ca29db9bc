#pragma once

// What the renderer's benchmarks share: a box as one primitive, and the renderer's sources
// from the embedded view set.

#include "lumivex/Renderer.h"
#include "lumivex/Scene.h"

#include <cstdint>

namespace verdell::bench
{
/** An axis-aligned box from `lo` to `hi`, its faces wound counter-clockwise from outside. */
[[nodiscard]] lumivex::Scene::Primitive cuboid (std::int32_t material, lumivex::Vec3 lo, lumivex::Vec3 hi);

/** The shaders and tone-mapping table of the embedded view set, as the room hands them over. */
[[nodiscard]] lumivex::Renderer::Sources viewSources();
} // namespace verdell::bench
