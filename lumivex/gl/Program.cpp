/*
 * Sets uniforms by name, with one GL query per name and program. The setters go through location,
 * which answers from a map that replace empties, since locations belong to one linked program. The
 * uniform calls act on the program in use, so the caller binds it first.
 */
#include "lumivex/gl/Program.h"

namespace lumivex::gl
{
void Program::replace (GLuint newName)
{
    name = newName;
    locations.clear();
}

GLint Program::location (const Functions& gl, std::string_view uniform)
{
    if (const auto found = locations.find (uniform); found != locations.end())
        return found->second;
    if (name == 0)
        return -1;

    // GL wants a terminated string, which a string_view does not promise. The copy is made on a
    // miss; a hit is found with the view itself.
    std::string key (uniform);
    const GLint answer = gl.GetUniformLocation (name, key.c_str());
    locations.emplace (std::move (key), answer);
    return answer;
}

void Program::set (const Functions& gl, std::string_view uniform, GLint value)
{
    // GL answers -1 for a uniform the linker dropped as unused, and such a value is skipped.
    if (const GLint at = location (gl, uniform); at >= 0)
        gl.Uniform1i (at, value);
}

void Program::set (const Functions& gl, std::string_view uniform, GLfloat value)
{
    if (const GLint at = location (gl, uniform); at >= 0)
        gl.Uniform1f (at, value);
}

void Program::set (const Functions& gl, std::string_view uniform, GLfloat x, GLfloat y)
{
    if (const GLint at = location (gl, uniform); at >= 0)
        gl.Uniform2f (at, x, y);
}

void Program::set (const Functions& gl, std::string_view uniform, GLfloat x, GLfloat y, GLfloat z)
{
    if (const GLint at = location (gl, uniform); at >= 0)
        gl.Uniform3f (at, x, y, z);
}

void Program::set (const Functions& gl, std::string_view uniform, GLfloat x, GLfloat y, GLfloat z, GLfloat w)
{
    if (const GLint at = location (gl, uniform); at >= 0)
        gl.Uniform4f (at, x, y, z, w);
}

void Program::setMatrix (const Functions& gl, std::string_view uniform, const std::array<float, 16>& columnMajor)
{
    if (const GLint at = location (gl, uniform); at >= 0)
        gl.UniformMatrix4fv (at, 1, 0, columnMajor.data());
}
} // namespace lumivex::gl
