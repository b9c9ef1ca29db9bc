/*
 * Composes the text of a shader stage and turns a vertex and a fragment text into a linked
 * program. compileAndLink creates the program, attaches the stages in that order, fixes the
 * locations and links. Each failing step writes its log to `error` and the program is deleted, so
 * the caller gets either a linked program or 0.
 */
#include "lumivex/gl/ShaderBuild.h"

#include "lumivex/gl/GlEnums.h"

#include <array>

namespace lumivex::gl
{
namespace
{
// The drivers' logs are cut at this many bytes.
constexpr GLsizei logCapacity = 4096;

// GL counts the terminator within the capacity, so at most 4095 characters come back.
std::string shaderLog (const Functions& gl, GLuint shader)
{
    std::array<GLchar, logCapacity> text {};
    GLsizei length = 0;
    gl.GetShaderInfoLog (shader, logCapacity, &length, text.data());
    return std::string (text.data(), static_cast<std::size_t> (length > 0 ? length : 0));
}

std::string programLog (const Functions& gl, GLuint program)
{
    std::array<GLchar, logCapacity> text {};
    GLsizei length = 0;
    gl.GetProgramInfoLog (program, logCapacity, &length, text.data());
    return std::string (text.data(), static_cast<std::size_t> (length > 0 ? length : 0));
}

// Compiles one stage and attaches it; the shader is deleted at once either way (an
// attached shader lives on until its program goes).
bool attachStage (const Functions& gl, GLuint program, GLenum type, const std::string& source, std::string& error)
{
    const GLuint shader = gl.CreateShader (type);
    const GLchar* text = source.c_str();
    gl.ShaderSource (shader, 1, &text, nullptr);
    gl.CompileShader (shader);

    GLint compiled = 0;
    gl.GetShaderiv (shader, COMPILE_STATUS, &compiled);
    if (compiled == 0)
    {
        // The log is read before the shader is deleted, as it goes with the shader.
        error = (type == VERTEX_SHADER ? "vertex: " : "fragment: ") + shaderLog (gl, shader);
        gl.DeleteShader (shader);
        return false;
    }
    gl.AttachShader (program, shader);
    gl.DeleteShader (shader);
    return true;
}
} // namespace

std::string stageSource (std::string_view stage, std::string_view common, std::string_view body)
{
    // GLSL wants the version line ahead of any other code, so the prelude leads and the files
    // carry none of their own.
    std::string text = "#version 150\n#define WEB 0\n";
    text += "#define LOC(n)\n";
    text += "#define ";
    text += stage;
    text += " 1\n";
    text += common;
    // Keeps the last line of `common` from running into the first line of `body` when it has no
    // line end.
    text += '\n';
    text += body;
    return text;
}

GLuint compileAndLink (const Functions& gl,
                       const std::string& vertexSource,
                       const std::string& fragmentSource,
                       std::string& error)
{
    const GLuint program = gl.CreateProgram();
    // The second stage is skipped when the first fails, so `error` keeps the first reason.
    // Deleting the program also frees a vertex shader already attached.
    if (! attachStage (gl, program, VERTEX_SHADER, vertexSource, error)
        || ! attachStage (gl, program, FRAGMENT_SHADER, fragmentSource, error))
    {
        gl.DeleteProgram (program);
        return 0;
    }

    // These bindings take effect at the next link, so they must come before LinkProgram. Outputs 0
    // to 3 match the order of the G-buffer's draw buffers in TargetSet.
    gl.BindAttribLocation (program, 0, "aPos");
    gl.BindAttribLocation (program, 1, "aNrm");
    gl.BindAttribLocation (program, 2, "aUV");
    gl.BindFragDataLocation (program, 0, "o0");
    gl.BindFragDataLocation (program, 1, "o1");
    gl.BindFragDataLocation (program, 2, "o2");
    gl.BindFragDataLocation (program, 3, "o3");
    gl.LinkProgram (program);

    GLint linked = 0;
    gl.GetProgramiv (program, LINK_STATUS, &linked);
    if (linked == 0)
    {
        error = "link: " + programLog (gl, program);
        gl.DeleteProgram (program);
        return 0;
    }
    return program;
}
} // namespace lumivex::gl
