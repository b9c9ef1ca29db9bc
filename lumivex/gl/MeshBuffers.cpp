/*
 * Uploads meshes into vertex arrays that remember their attribute layout, so a draw needs only the
 * array bound. Both uploads replace earlier objects through `create` and end with no vertex array
 * or array buffer bound.
 */
#include "lumivex/gl/MeshBuffers.h"

#include "lumivex/gl/GlEnums.h"

namespace lumivex::gl
{
namespace
{
// Eight floats of 4 bytes: three at byte 0, three at 12 and two at 24.
constexpr GLsizei vertexBytes = 32;
constexpr GLsizei positionBytes = 12;

// With a buffer bound to ARRAY_BUFFER, GL reads the attribute pointer argument as a byte offset
// into it.
const void* byteOffset (std::uintptr_t offset) { return reinterpret_cast<const void*> (offset); }

GLsizeiptr bytesOf (std::size_t count, std::size_t each) { return static_cast<GLsizeiptr> (count * each); }
} // namespace

void IndexedMesh::upload (const Functions& gl, std::span<const float> vertexFloats, std::span<const std::uint32_t> indexList)
{
    array.create (gl);
    vertices.create (gl);
    indices.create (gl);
    gl.BindVertexArray (array.get());

    gl.BindBuffer (ARRAY_BUFFER, vertices.get());
    gl.BufferData (ARRAY_BUFFER, bytesOf (vertexFloats.size(), sizeof (float)), vertexFloats.data(), STATIC_DRAW);
    gl.EnableVertexAttribArray (0);
    // Records the buffer now bound to ARRAY_BUFFER in the vertex array, so that binding must come
    // first and may be cleared afterwards.
    gl.VertexAttribPointer (0, 3, FLOAT, 0, vertexBytes, byteOffset (0));
    gl.EnableVertexAttribArray (1);
    gl.VertexAttribPointer (1, 3, FLOAT, 0, vertexBytes, byteOffset (12));
    gl.EnableVertexAttribArray (2);
    gl.VertexAttribPointer (2, 2, FLOAT, 0, vertexBytes, byteOffset (24));

    // The element binding is part of the vertex array's state.
    gl.BindBuffer (ELEMENT_ARRAY_BUFFER, indices.get());
    gl.BufferData (ELEMENT_ARRAY_BUFFER, bytesOf (indexList.size(), sizeof (std::uint32_t)), indexList.data(), STATIC_DRAW);
    indexCount = static_cast<GLsizei> (indexList.size());

    // The vertex array is unbound while its element buffer is still bound, which keeps that buffer
    // attached to it.
    gl.BindVertexArray (0);
    gl.BindBuffer (ARRAY_BUFFER, 0);
}

void IndexedMesh::draw (const Functions& gl) const
{
    gl.BindVertexArray (array.get());
    // The null pointer means offset 0 in the array's element buffer. The vertex array stays bound
    // afterwards.
    gl.DrawElements (TRIANGLES, indexCount, UNSIGNED_INT, nullptr);
}

void IndexedMesh::release (const Functions& gl)
{
    array.reset (gl);
    vertices.reset (gl);
    indices.reset (gl);
    indexCount = 0;
}

void PositionMesh::upload (const Functions& gl, std::span<const float> positions, GLenum usage)
{
    array.create (gl);
    vertices.create (gl);
    gl.BindVertexArray (array.get());
    gl.BindBuffer (ARRAY_BUFFER, vertices.get());
    // An empty span makes the objects without data storage, and the count below becomes 0.
    if (! positions.empty())
        gl.BufferData (ARRAY_BUFFER, bytesOf (positions.size(), sizeof (float)), positions.data(), usage);
    gl.EnableVertexAttribArray (0);
    gl.VertexAttribPointer (0, 3, FLOAT, 0, positionBytes, byteOffset (0));
    // Three floats make one vertex, so 12 floats give 4; an incomplete last triple is not counted.
    vertexCount = static_cast<GLsizei> (positions.size() / 3);
    gl.BindVertexArray (0);
    gl.BindBuffer (ARRAY_BUFFER, 0);
}

void PositionMesh::release (const Functions& gl)
{
    array.reset (gl);
    vertices.reset (gl);
    vertexCount = 0;
}
} // namespace lumivex::gl
