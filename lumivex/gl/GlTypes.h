#pragma once

#include <cstddef>
#include <cstdint>

// The OpenGL scalar types, declared here so that nothing in the renderer needs the
// system's GL headers (the renderer links no GL; it reaches GL through its own table).

#if defined(_WIN32) && ! defined(_WIN64)
 #define LUMIVEX_APIENTRY __stdcall
#else
 #define LUMIVEX_APIENTRY
#endif

namespace lumivex::gl
{
using GLenum = unsigned int;         ///< an enumerated value
using GLboolean = unsigned char;     ///< GL_TRUE or GL_FALSE
using GLbitfield = unsigned int;     ///< a mask of bits
using GLint = int;                   ///< a signed 32-bit integer
using GLuint = unsigned int;         ///< an object name or count
using GLsizei = int;                 ///< a size or count
using GLfloat = float;               ///< a single-precision float
using GLdouble = double;             ///< a double-precision float
using GLchar = char;                 ///< a character of a shader or log text
using GLubyte = unsigned char;       ///< a byte of a GL string
using GLsizeiptr = std::ptrdiff_t;   ///< a buffer size in bytes
using GLintptr = std::ptrdiff_t;     ///< a buffer offset in bytes
using GLint64 = std::int64_t;        ///< a signed 64-bit query result
using GLuint64 = std::uint64_t;      ///< an unsigned 64-bit query result
} // namespace lumivex::gl
