#pragma once

#include "lumivex/Scene.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lumivex
{
// How the upload groups a scene's geometry, worked out without GL: every draw is
// classified, and every primitive is appended in world space to the batch of its material.
// The upload then hands each batch's arrays to GL as they stand.

/** Floats a batch vertex holds: position (3, world space), unit normal (3, world space),
    texture coordinate (2); 32 bytes. */
inline constexpr std::size_t batchVertexFloats = 8;

/** How a draw is batched. */
enum class DrawClass : std::uint8_t
{
    still = 0,     ///< merged into the material batches
    moving = 1,    ///< its own draw record, moved by its pose
    leftOut = 2,   ///< not uploaded
    keptApart = 3, ///< its own draw record, never moved
};

/** The vertices and indices of one material's geometry. */
struct BatchGeometry
{
    std::int32_t material = -1;          ///< material index, -1 none
    std::vector<float> vertices;         ///< `batchVertexFloats` floats a vertex
    std::vector<std::uint32_t> indices;  ///< triangles, into `vertices`

    /** The number of vertices. */
    [[nodiscard]] std::size_t vertexCount() const noexcept { return vertices.size() / batchVertexFloats; }
};

/** A moving or kept-apart draw: its batches, one per material its primitives use. */
struct DrawRecordGeometry
{
    std::int32_t draw = 0;               ///< the scene draw's index
    bool keptApart = false;              ///< never moved (class 3, or a still draw of one tank model)
    std::vector<BatchGeometry> batches;  ///< ordered by material index
};

/** A scene's geometry as the upload batches it. */
struct SceneBatches
{
    std::vector<BatchGeometry> opaque;        ///< still geometry whose material is not glass, one per material
    std::vector<BatchGeometry> glass;         ///< still geometry whose material is glass, one per material
    std::vector<DrawRecordGeometry> records;  ///< moving and kept-apart draws, in scene draw order
    std::size_t movingDraws = 0;              ///< records of moving draws
    std::size_t leftOutDraws = 0;             ///< draws not uploaded
    std::size_t keptApartDraws = 0;           ///< records of kept-apart draws
};

/** True when the material is drawn as glass: `transmission` above 0.01, or `alphaMode` 2. */
[[nodiscard]] bool isGlass (const Scene::Material& material) noexcept;

/** How the upload batches draw `index`: its entry of `drawClasses` (still when the list is
    shorter, or the entry is not a known class), and a still draw of one tank model
    (`device` not 0) kept apart, so that hiding it leaves the merged batches alone. */
[[nodiscard]] DrawClass classify (const Scene& scene, std::span<const std::uint8_t> drawClasses, std::size_t index) noexcept;

/** Builds every batch of `scene`. Positions go through each draw's matrix; normals through
    the inverse transpose of its upper 3×3 and are then normalised (a normal of length 0 is
    kept as it is); texture coordinates are copied. Batches are ordered by material index.
    A draw whose mesh, or a mesh entry whose primitive, is out of range, and a primitive
    whose arrays do not fit together, add nothing (the room file reader refuses such rooms;
    a hand-made scene must not make the upload read out of bounds). */
[[nodiscard]] SceneBatches buildBatches (const Scene& scene, std::span<const std::uint8_t> drawClasses);

/** The materials whose textures the frame's scene draws bind: those of the opaque batches
    and of the draw records, in ascending order without repeats (-1 left out). */
[[nodiscard]] std::vector<std::int32_t> boundMaterials (const SceneBatches& batches);
} // namespace lumivex
