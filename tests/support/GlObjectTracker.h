#pragma once

// Which GL objects are alive, seen through a renderer's function table: `trackObjects`
// swaps the table's make and delete entries for ones that note every name made and
// deleted. The records are process-wide and start empty at each `trackObjects`.

#include "lumivex/gl/Functions.h"

#include <cstddef>
#include <set>
#include <string>

namespace verdell::test
{
namespace detail
{
using lumivex::gl::GLsizei;
using lumivex::gl::GLuint;
using lumivex::gl::GLenum;

template <auto Make, auto Delete>
struct TrackedNames
{
    static inline void (LUMIVEX_APIENTRY* make) (GLsizei, GLuint*) = nullptr;
    static inline void (LUMIVEX_APIENTRY* destroy) (GLsizei, const GLuint*) = nullptr;
    static inline std::set<GLuint> alive;
    static inline std::size_t made = 0;

    static void LUMIVEX_APIENTRY madeHook (GLsizei n, GLuint* names)
    {
        make (n, names);
        for (GLsizei i = 0; i < n; ++i)
            alive.insert (names[i]);
        made += static_cast<std::size_t> (n);
    }

    static void LUMIVEX_APIENTRY deletedHook (GLsizei n, const GLuint* names)
    {
        for (GLsizei i = 0; i < n; ++i)
            alive.erase (names[i]);
        destroy (n, names);
    }

    static void install (lumivex::gl::Functions& table)
    {
        if (table.*Make != &madeHook)
        {
            make = table.*Make;
            destroy = table.*Delete;
        }
        table.*Make = &madeHook;
        table.*Delete = &deletedHook;
        alive.clear();
        made = 0;
    }
};

using Textures = TrackedNames<&lumivex::gl::Functions::GenTextures, &lumivex::gl::Functions::DeleteTextures>;
using Buffers = TrackedNames<&lumivex::gl::Functions::GenBuffers, &lumivex::gl::Functions::DeleteBuffers>;
using VertexArrays = TrackedNames<&lumivex::gl::Functions::GenVertexArrays, &lumivex::gl::Functions::DeleteVertexArrays>;
using Framebuffers = TrackedNames<&lumivex::gl::Functions::GenFramebuffers, &lumivex::gl::Functions::DeleteFramebuffers>;
using Renderbuffers = TrackedNames<&lumivex::gl::Functions::GenRenderbuffers, &lumivex::gl::Functions::DeleteRenderbuffers>;
using Queries = TrackedNames<&lumivex::gl::Functions::GenQueries, &lumivex::gl::Functions::DeleteQueries>;

struct Programs
{
    static inline GLuint (LUMIVEX_APIENTRY* create)() = nullptr;
    static inline void (LUMIVEX_APIENTRY* destroy) (GLuint) = nullptr;
    static inline std::set<GLuint> alive;
    static inline std::size_t made = 0;

    static GLuint LUMIVEX_APIENTRY createHook()
    {
        const GLuint name = create();
        alive.insert (name);
        ++made;
        return name;
    }

    static void LUMIVEX_APIENTRY deleteHook (GLuint name)
    {
        alive.erase (name);
        destroy (name);
    }

    static void install (lumivex::gl::Functions& table)
    {
        if (table.CreateProgram != &createHook)
        {
            create = table.CreateProgram;
            destroy = table.DeleteProgram;
        }
        table.CreateProgram = &createHook;
        table.DeleteProgram = &deleteHook;
        alive.clear();
        made = 0;
    }
};
} // namespace detail

/** Makes `table` note every texture, buffer, vertex array, framebuffer, renderbuffer,
    query and program it makes and deletes; nothing counts as alive afterwards. */
inline void trackObjects (lumivex::gl::Functions& table)
{
    detail::Textures::install (table);
    detail::Buffers::install (table);
    detail::VertexArrays::install (table);
    detail::Framebuffers::install (table);
    detail::Renderbuffers::install (table);
    detail::Queries::install (table);
    detail::Programs::install (table);
}

/** The objects made through a tracked table and not deleted, as "textures 2, buffers 1",
    or empty when every one was deleted. */
inline std::string aliveObjects()
{
    std::string text;
    const auto add = [&] (const char* kind, std::size_t count) {
        if (count != 0)
            text += (text.empty() ? "" : ", ") + std::string (kind) + " " + std::to_string (count);
    };
    add ("textures", detail::Textures::alive.size());
    add ("buffers", detail::Buffers::alive.size());
    add ("vertex arrays", detail::VertexArrays::alive.size());
    add ("framebuffers", detail::Framebuffers::alive.size());
    add ("renderbuffers", detail::Renderbuffers::alive.size());
    add ("queries", detail::Queries::alive.size());
    add ("programs", detail::Programs::alive.size());
    return text;
}

/** How many objects of every kind the tracked table has made. */
inline std::size_t objectsMade()
{
    return detail::Textures::made + detail::Buffers::made + detail::VertexArrays::made + detail::Framebuffers::made
           + detail::Renderbuffers::made + detail::Queries::made + detail::Programs::made;
}
} // namespace verdell::test
