#pragma once

// The embedded room as a scene with every texture's pixels filled, read without the product:
// for the tools and benchmarks that draw or upload the real room headless.

#include "lumivex/Scene.h"

#include <string>

namespace verdell::tools
{
/** Reads the room set's room file into `scene` and decodes its WebP textures and its sky.
    Returns the reason when it cannot, or an empty text. */
[[nodiscard]] std::string loadEmbeddedRoom (lumivex::Scene& scene);
} // namespace verdell::tools
