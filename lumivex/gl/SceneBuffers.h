#pragma once

#include "lumivex/SceneBatches.h"
#include "lumivex/gl/MeshBuffers.h"

#include <cstdint>
#include <vector>

namespace lumivex::gl
{
/** One batch on the GPU: a material's triangles in their own static buffers. */
struct Batch
{
    std::int32_t material = -1; ///< material index, -1 none
    IndexedMesh mesh;           ///< vertex array, vertex and index buffer, index count
};

/** A moving or kept-apart draw on the GPU. */
struct DrawRecord
{
    std::int32_t draw = 0;       ///< the scene draw's index
    bool keptApart = false;      ///< never moved by a pose
    std::vector<Batch> batches;  ///< one per material, by material index
};

/** The uploaded scene geometry: the still batches merged per material (opaque and glass)
    and the draw records. */
struct SceneBuffers
{
    std::vector<Batch> opaque;        ///< still, not glass, by material index
    std::vector<Batch> glass;         ///< still glass, by material index
    std::vector<DrawRecord> records;  ///< in scene draw order

    /** Deletes what was uploaded before, then gives every batch of `batches` its buffers. */
    void upload (const Functions& gl, const SceneBatches& batches);

    /** Deletes every batch's objects and forgets the batches. */
    void release (const Functions& gl);
};
} // namespace lumivex::gl
