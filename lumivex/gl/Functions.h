#pragma once

#include "lumivex/gl/GlTypes.h"

#include <functional>
#include <string>

// The GL entry points the renderer calls, as one list. Each entry is
// X(return type, name without the "gl" prefix, parameter list); the table's members
// carry those names, so `gl.DrawArrays (...)` reads as the GL call it is.

// clang-format off
#define LUMIVEX_GL_REQUIRED_FUNCTIONS(X) \
    X(void, ActiveTexture, (GLenum texture)) \
    X(void, AttachShader, (GLuint program, GLuint shader)) \
    X(void, BeginQuery, (GLenum target, GLuint id)) \
    X(void, BindAttribLocation, (GLuint program, GLuint index, const GLchar* name)) \
    X(void, BindBuffer, (GLenum target, GLuint buffer)) \
    X(void, BindFragDataLocation, (GLuint program, GLuint color, const GLchar* name)) \
    X(void, BindFramebuffer, (GLenum target, GLuint framebuffer)) \
    X(void, BindRenderbuffer, (GLenum target, GLuint renderbuffer)) \
    X(void, BindTexture, (GLenum target, GLuint texture)) \
    X(void, BindVertexArray, (GLuint array)) \
    X(void, BlendFunc, (GLenum sfactor, GLenum dfactor)) \
    X(void, BlitFramebuffer, (GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter)) \
    X(void, BufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage)) \
    X(void, BufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data)) \
    X(GLenum, CheckFramebufferStatus, (GLenum target)) \
    X(void, Clear, (GLbitfield mask)) \
    X(void, ClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)) \
    X(void, ClearDepth, (GLdouble depth)) \
    X(void, ColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha)) \
    X(void, CompileShader, (GLuint shader)) \
    X(void, CopyTexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height)) \
    X(GLuint, CreateProgram, ()) \
    X(GLuint, CreateShader, (GLenum type)) \
    X(void, CullFace, (GLenum mode)) \
    X(void, DeleteBuffers, (GLsizei n, const GLuint* buffers)) \
    X(void, DeleteFramebuffers, (GLsizei n, const GLuint* framebuffers)) \
    X(void, DeleteProgram, (GLuint program)) \
    X(void, DeleteQueries, (GLsizei n, const GLuint* ids)) \
    X(void, DeleteRenderbuffers, (GLsizei n, const GLuint* renderbuffers)) \
    X(void, DeleteShader, (GLuint shader)) \
    X(void, DeleteTextures, (GLsizei n, const GLuint* textures)) \
    X(void, DeleteVertexArrays, (GLsizei n, const GLuint* arrays)) \
    X(void, DepthFunc, (GLenum func)) \
    X(void, DepthMask, (GLboolean flag)) \
    X(void, Disable, (GLenum cap)) \
    X(void, DisableVertexAttribArray, (GLuint index)) \
    X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count)) \
    X(void, DrawBuffer, (GLenum buf)) \
    X(void, DrawBuffers, (GLsizei n, const GLenum* bufs)) \
    X(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices)) \
    X(void, Enable, (GLenum cap)) \
    X(void, EnableVertexAttribArray, (GLuint index)) \
    X(void, EndQuery, (GLenum target)) \
    X(void, Finish, ()) \
    X(void, Flush, ()) \
    X(void, FramebufferRenderbuffer, (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer)) \
    X(void, FramebufferTexture2D, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level)) \
    X(void, FramebufferTextureLayer, (GLenum target, GLenum attachment, GLuint texture, GLint level, GLint layer)) \
    X(void, FrontFace, (GLenum mode)) \
    X(void, GenBuffers, (GLsizei n, GLuint* buffers)) \
    X(void, GenFramebuffers, (GLsizei n, GLuint* framebuffers)) \
    X(void, GenQueries, (GLsizei n, GLuint* ids)) \
    X(void, GenRenderbuffers, (GLsizei n, GLuint* renderbuffers)) \
    X(void, GenTextures, (GLsizei n, GLuint* textures)) \
    X(void, GenVertexArrays, (GLsizei n, GLuint* arrays)) \
    X(void, GenerateMipmap, (GLenum target)) \
    X(GLenum, GetError, ()) \
    X(void, GetFloatv, (GLenum pname, GLfloat* data)) \
    X(void, GetIntegerv, (GLenum pname, GLint* data)) \
    X(void, GetProgramInfoLog, (GLuint program, GLsizei bufSize, GLsizei* length, GLchar* infoLog)) \
    X(void, GetProgramiv, (GLuint program, GLenum pname, GLint* params)) \
    X(void, GetQueryObjectiv, (GLuint id, GLenum pname, GLint* params)) \
    X(void, GetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog)) \
    X(void, GetShaderiv, (GLuint shader, GLenum pname, GLint* params)) \
    X(const GLubyte*, GetString, (GLenum name)) \
    X(const GLubyte*, GetStringi, (GLenum name, GLuint index)) \
    X(void, GetTexImage, (GLenum target, GLint level, GLenum format, GLenum type, void* pixels)) \
    X(GLint, GetUniformLocation, (GLuint program, const GLchar* name)) \
    X(void, LinkProgram, (GLuint program)) \
    X(void, PixelStorei, (GLenum pname, GLint param)) \
    X(void, PolygonOffset, (GLfloat factor, GLfloat units)) \
    X(void, ReadBuffer, (GLenum src)) \
    X(void, ReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)) \
    X(void, RenderbufferStorage, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height)) \
    X(void, Scissor, (GLint x, GLint y, GLsizei width, GLsizei height)) \
    X(void, ShaderSource, (GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length)) \
    X(void, TexImage2D, (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels)) \
    X(void, TexImage3D, (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLsizei depth, GLint border, GLenum format, GLenum type, const void* pixels)) \
    X(void, TexParameterf, (GLenum target, GLenum pname, GLfloat param)) \
    X(void, TexParameteri, (GLenum target, GLenum pname, GLint param)) \
    X(void, TexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels)) \
    X(void, TexSubImage3D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLsizei width, GLsizei height, GLsizei depth, GLenum format, GLenum type, const void* pixels)) \
    X(void, Uniform1f, (GLint location, GLfloat v0)) \
    X(void, Uniform1fv, (GLint location, GLsizei count, const GLfloat* value)) \
    X(void, Uniform1i, (GLint location, GLint v0)) \
    X(void, Uniform2f, (GLint location, GLfloat v0, GLfloat v1)) \
    X(void, Uniform3f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2)) \
    X(void, Uniform3fv, (GLint location, GLsizei count, const GLfloat* value)) \
    X(void, Uniform4f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3)) \
    X(void, Uniform4fv, (GLint location, GLsizei count, const GLfloat* value)) \
    X(void, UniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value)) \
    X(void, UseProgram, (GLuint program)) \
    X(void, VertexAttribPointer, (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer)) \
    X(void, Viewport, (GLint x, GLint y, GLsizei width, GLsizei height))

// Entry points that GL 3.2 lacks; the renderer works without them (GPU timing stays off).
#define LUMIVEX_GL_OPTIONAL_FUNCTIONS(X) \
    X(void, GetQueryObjectui64v, (GLuint id, GLenum pname, GLuint64* params))
// clang-format on

namespace lumivex::gl
{
/** Finds a GL entry point by its full name ("glDrawArrays"), or gives null. */
using ProcLookup = std::function<void* (const char* name)>;

/** The renderer's table of GL entry points. A default table is all null: it is filled by
    `load` from the lookup that the caller's GL context offers (eglGetProcAddress in tests
    and tools, the framework's lookup in the tank view). Tests may replace single entries,
    for example to count calls. */
struct Functions
{
// Each member is the GL entry point of its name with the "gl" prefix, null until loaded.
#define LUMIVEX_GL_MEMBER(ret, name, params) ret (LUMIVEX_APIENTRY* name) params = nullptr;
    LUMIVEX_GL_REQUIRED_FUNCTIONS (LUMIVEX_GL_MEMBER)
    LUMIVEX_GL_OPTIONAL_FUNCTIONS (LUMIVEX_GL_MEMBER)
#undef LUMIVEX_GL_MEMBER

    /** Fills every entry through `lookup`. Returns false, with the required names that were
        not found in `missing` (space-separated), when one is absent; the optional entries
        may stay null either way. Makes no GL call. */
    bool load (const ProcLookup& lookup, std::string& missing);

    /** True when every required entry is set. */
    [[nodiscard]] bool complete() const;
};
} // namespace lumivex::gl
