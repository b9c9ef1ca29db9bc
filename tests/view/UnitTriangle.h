#pragma once

// The crafted rooms of the tank view's tests place one triangle round the origin, in the
// z = 0 plane, with every draw.

#include "lumivex/Scene.h"

namespace verdell::test
{
/** Adds that triangle as primitive 0 and mesh 0 of `scene`. */
inline void addUnitTriangle (lumivex::Scene& scene)
{
    lumivex::Scene::Primitive triangle;
    triangle.positions = { -1, -1, 0, 1, -1, 0, 0, 1, 0 };
    triangle.indices = { 0, 1, 2 };
    triangle.min = { -1, -1, 0 };
    triangle.max = { 1, 1, 0 };
    scene.primitives.push_back (triangle);
    scene.meshes.push_back ({ 0 });
}
} // namespace verdell::test
