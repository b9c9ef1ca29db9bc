#pragma once

#include "lumivex/gl/Functions.h"

#include <string>
#include <string_view>

namespace lumivex::gl
{
/** The full source of one stage: the prelude ("#version 150", WEB 0, an empty LOC macro and
    the stage's own define), the shared "common.glsl", a line feed, then the stage's file.
    `stage` is "VERTEX" or "FRAGMENT". */
[[nodiscard]] std::string stageSource (std::string_view stage, std::string_view common, std::string_view body);

/** Compiles both stages and links them with the fixed locations (attributes "aPos" 0,
    "aNrm" 1, "aUV" 2; outputs "o0" to "o3" at 0 to 3). The fragment stage is compiled only
    when the vertex stage compiled. Returns the program, or 0 with the reason in `error`
    ("vertex: ", "fragment: " or "link: " and the driver's log); nothing is left behind on
    failure. */
[[nodiscard]] GLuint compileAndLink (const Functions& gl,
                                     const std::string& vertexSource,
                                     const std::string& fragmentSource,
                                     std::string& error);
} // namespace lumivex::gl
