#pragma once

#include "lumivex/gl/Functions.h"

#include <cassert>
#include <utility>

namespace lumivex::gl
{
// How each kind of GL object is made and deleted, one at a time.

/** Textures. */
struct TextureKind
{
    static void make (const Functions& gl, GLuint& name) { gl.GenTextures (1, &name); }
    static void destroy (const Functions& gl, GLuint name) { gl.DeleteTextures (1, &name); }
};

/** Buffer objects. */
struct BufferKind
{
    static void make (const Functions& gl, GLuint& name) { gl.GenBuffers (1, &name); }
    static void destroy (const Functions& gl, GLuint name) { gl.DeleteBuffers (1, &name); }
};

/** Vertex array objects. */
struct VertexArrayKind
{
    static void make (const Functions& gl, GLuint& name) { gl.GenVertexArrays (1, &name); }
    static void destroy (const Functions& gl, GLuint name) { gl.DeleteVertexArrays (1, &name); }
};

/** Framebuffer objects. */
struct FramebufferKind
{
    static void make (const Functions& gl, GLuint& name) { gl.GenFramebuffers (1, &name); }
    static void destroy (const Functions& gl, GLuint name) { gl.DeleteFramebuffers (1, &name); }
};

/** Renderbuffers. */
struct RenderbufferKind
{
    static void make (const Functions& gl, GLuint& name) { gl.GenRenderbuffers (1, &name); }
    static void destroy (const Functions& gl, GLuint name) { gl.DeleteRenderbuffers (1, &name); }
};

/** Query objects. */
struct QueryKind
{
    static void make (const Functions& gl, GLuint& name) { gl.GenQueries (1, &name); }
    static void destroy (const Functions& gl, GLuint name) { gl.DeleteQueries (1, &name); }
};

/** The sole owner of one GL object of a kind, or of none (name 0).

    GL objects may only be made and deleted on the GL thread with the context current, and
    a renderer's destructor makes no GL call, so deleting is explicit: the owner calls
    `reset` from its release on the GL thread. The destructor makes no GL call either. A
    handle moves (the source is left empty) but never copies. */
template <typename Kind>
class Handle
{
public:
    Handle() = default;
    ~Handle() = default;
    Handle (const Handle&) = delete;
    Handle& operator= (const Handle&) = delete;
    Handle (Handle&& other) noexcept : name (std::exchange (other.name, 0)) {}

    /** Takes the other's object; this handle must be empty (reset first), or it would leak. */
    Handle& operator= (Handle&& other) noexcept
    {
        assert (name == 0 && "reset a handle before it takes another object");
        name = std::exchange (other.name, 0);
        return *this;
    }

    /** Deletes the object held, if any, and makes a new one. */
    void create (const Functions& gl)
    {
        reset (gl);
        Kind::make (gl, name);
    }

    /** Deletes the object held, if any, and takes `made`, an object made elsewhere. */
    void adopt (const Functions& gl, GLuint made)
    {
        reset (gl);
        name = made;
    }

    /** Deletes the object held, if any; the handle is then empty. */
    void reset (const Functions& gl)
    {
        if (name != 0)
            Kind::destroy (gl, name);
        name = 0;
    }

    /** The GL name, 0 when empty. */
    [[nodiscard]] GLuint get() const noexcept { return name; }

    /** True when an object is held. */
    [[nodiscard]] explicit operator bool() const noexcept { return name != 0; }

private:
    GLuint name = 0;
};

using Texture = Handle<TextureKind>;           ///< an owned texture
using Buffer = Handle<BufferKind>;             ///< an owned buffer object
using VertexArray = Handle<VertexArrayKind>;   ///< an owned vertex array object
using Framebuffer = Handle<FramebufferKind>;   ///< an owned framebuffer object
using Renderbuffer = Handle<RenderbufferKind>; ///< an owned renderbuffer
using Query = Handle<QueryKind>;               ///< an owned query object
} // namespace lumivex::gl
