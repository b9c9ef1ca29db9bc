#pragma once

#include "lumivex/gl/Handles.h"

#include <cstdint>
#include <span>

namespace lumivex::gl
{
/** Indexed triangles of 32-byte vertices (attribute 0 position, 1 normal, 2 texture
    coordinate, at offsets 0, 12 and 24) with 32-bit indices, in static buffers. */
struct IndexedMesh
{
    VertexArray array;       ///< the attribute layout and the index buffer's binding
    Buffer vertices;         ///< the vertex buffer
    Buffer indices;          ///< the index buffer
    GLsizei indexCount = 0;  ///< indices to draw

    /** Makes the three objects and uploads `vertexFloats` (8 a vertex) and `indexList`.
        Leaves no vertex array or array buffer bound. */
    void upload (const Functions& gl, std::span<const float> vertexFloats, std::span<const std::uint32_t> indexList);

    /** Binds the vertex array and draws every index as triangles. */
    void draw (const Functions& gl) const;

    /** Deletes the three objects. */
    void release (const Functions& gl);
};

/** Unindexed positions (12-byte vertices, attribute 0 only): the lamp volumes, and the
    streaming buffer that the field's quad and the outline are written into each frame. */
struct PositionMesh
{
    VertexArray array;       ///< the attribute layout
    Buffer vertices;         ///< the vertex buffer
    GLsizei vertexCount = 0; ///< vertices held

    /** Makes both objects and uploads `positions` (3 floats a vertex) with `usage`; an
        empty list only sets up the layout. Leaves no vertex array or array buffer bound. */
    void upload (const Functions& gl, std::span<const float> positions, GLenum usage);

    /** Deletes both objects. */
    void release (const Functions& gl);
};
} // namespace lumivex::gl
