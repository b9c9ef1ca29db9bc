#pragma once

#include "lumivex/gl/Functions.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lumivex::gl
{
/** One shader program: its GL name (0 while none is built) and the locations of its
    uniforms, each asked of GL once and kept, -1 included. Every uniform of every pass is set
    through this cache, so a frame sets dozens of uniforms without a GL query. */
class Program
{
public:
    /** The GL program name, 0 while none is built. */
    [[nodiscard]] GLuint id() const { return name; }

    /** Takes `newName` as the program and forgets every cached location. Makes no GL call:
        the caller deletes the old program. */
    void replace (GLuint newName);

    /** The location of `uniform`: from the cache, or asked of GL once and stored, also
        when GL answers -1. Asks nothing while no program is built. */
    GLint location (const Functions& gl, std::string_view uniform);

    /** How many names the cache holds. */
    [[nodiscard]] std::size_t cachedCount() const { return locations.size(); }

    /** Sets an int (or sampler unit) uniform of this program, which must be in use. */
    void set (const Functions& gl, std::string_view uniform, GLint value);
    /** Sets a float uniform. */
    void set (const Functions& gl, std::string_view uniform, GLfloat value);
    /** Sets a vec2 uniform. */
    void set (const Functions& gl, std::string_view uniform, GLfloat x, GLfloat y);
    /** Sets a vec3 uniform. */
    void set (const Functions& gl, std::string_view uniform, GLfloat x, GLfloat y, GLfloat z);
    /** Sets a vec4 uniform. */
    void set (const Functions& gl, std::string_view uniform, GLfloat x, GLfloat y, GLfloat z, GLfloat w);
    /** Sets a mat4 uniform from 16 column-major floats. */
    void setMatrix (const Functions& gl, std::string_view uniform, const std::array<float, 16>& columnMajor);

private:
    struct NameHash
    {
        using is_transparent = void;
        std::size_t operator() (std::string_view text) const noexcept { return std::hash<std::string_view> {}(text); }
    };

    GLuint name = 0;
    std::unordered_map<std::string, GLint, NameHash, std::equal_to<>> locations;
};
} // namespace lumivex::gl
