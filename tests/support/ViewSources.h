#pragma once

#include "lumivex/Renderer.h"

#include <string>
#include <string_view>

namespace verdell::test
{
/** The text of one shader file of the embedded view set (CRLF line ends); empty when the
    set has no such file. */
[[nodiscard]] std::string viewShaderText (std::string_view fileName);

/** The renderer's sources as the room hands them over: the 20 shaders and the tone-mapping
    table of the embedded view set. */
[[nodiscard]] lumivex::Renderer::Sources viewSources();

/** The embedded tone-mapping table's PNG file. */
[[nodiscard]] std::vector<std::uint8_t> toneMapTableFile();

/** Where a test writes the pictures it draws (made when missing). */
[[nodiscard]] std::string pictureFolder();
} // namespace verdell::test
