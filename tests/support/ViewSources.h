#pragma once

#include "lumivex/Renderer.h"

#include <string>
#include <string_view>

namespace verdell::test
{
/** The text of one shader file of the view set, with CRLF line ends as the set embeds it;
    empty when there is no such file. */
[[nodiscard]] std::string viewShaderText (std::string_view fileName);

/** The renderer's sources as the room hands them over: the 20 shaders of the view set and
    the tone-mapping table the build baked. */
[[nodiscard]] lumivex::Renderer::Sources viewSources();

/** The baked tone-mapping table's PNG file. */
[[nodiscard]] std::vector<std::uint8_t> toneMapTableFile();

/** Where a test writes the pictures it draws (made when missing). */
[[nodiscard]] std::string pictureFolder();
} // namespace verdell::test
