/*
 * Copies the batched scene geometry into GL buffers, one mesh per batch, in the input's grouping
 * and order. Uploading starts with a release, so a second upload replaces the scene instead of
 * adding to it.
 */
#include "lumivex/gl/SceneBuffers.h"

namespace lumivex::gl
{
namespace
{
std::vector<Batch> uploadAll (const Functions& gl, const std::vector<BatchGeometry>& geometry)
{
    // Sized up front so that batch i belongs to geometry i; an empty list gives an empty vector.
    std::vector<Batch> batches (geometry.size());
    for (std::size_t i = 0; i < geometry.size(); ++i)
    {
        batches[i].material = geometry[i].material;
        batches[i].mesh.upload (gl, geometry[i].vertices, geometry[i].indices);
    }
    return batches;
}

void releaseAll (const Functions& gl, std::vector<Batch>& batches)
{
    for (Batch& batch : batches)
        batch.mesh.release (gl);
    batches.clear();
}
} // namespace

void SceneBuffers::upload (const Functions& gl, const SceneBatches& batches)
{
    release (gl);
    opaque = uploadAll (gl, batches.opaque);
    glass = uploadAll (gl, batches.glass);
    records.resize (batches.records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        records[i].draw = batches.records[i].draw;
        records[i].keptApart = batches.records[i].keptApart;
        records[i].batches = uploadAll (gl, batches.records[i].batches);
    }
}

void SceneBuffers::release (const Functions& gl)
{
    releaseAll (gl, opaque);
    releaseAll (gl, glass);
    for (DrawRecord& record : records)
        releaseAll (gl, record.batches);
    // Cleared last, because the loop above still needs the records to reach their meshes.
    records.clear();
}
} // namespace lumivex::gl
