#include "lumivex/Scene.h"

namespace lumivex
{
// Out of line so that every user of a scene does not instantiate the whole table set.
Scene::Scene() = default;
Scene::~Scene() = default;
Scene::Scene (Scene&&) noexcept = default;
Scene& Scene::operator= (Scene&&) noexcept = default;
} // namespace lumivex
