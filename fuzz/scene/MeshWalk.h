#pragma once

// The walk every mesh reader's fuzz target makes over what it loaded: each index of each buffer, of either
// width, names a vertex of its buffer, and every vertex can be read.

#include "FuzzChecks.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/IMesh.h"
#include "kel/scene/IMeshBuffer.h"
#include "scene/mesh/VertexVisitor.h"

namespace kel::fuzz
{

inline void walkMesh(const scene::IMesh* mesh)
{
    if (!mesh)
        return;
    for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
    {
        const scene::IMeshBuffer* buffer = mesh->getMeshBuffer(b);
        require(buffer != nullptr);
        const u32 vertexCount = buffer->getVertexCount();
        require(scene::visitBuffer(*buffer,
                                   [&](auto, auto indices)
                                   {
                                       for (u32 index : indices)
                                           require(index < vertexCount);
                                   }));
        f32 sum = 0;
        for (u32 v = 0; v < vertexCount; ++v)
            sum += buffer->getPosition(v).X + buffer->getNormal(v).Y + buffer->getTCoords(v).X;
        volatile f32 sink = sum;
        (void)sink;
    }
}

/// Walks every frame of an animated mesh.
inline void walkMesh(scene::IAnimatedMesh* mesh)
{
    if (!mesh)
        return;
    require(mesh->getFrameCount() >= 1);
    for (u32 frame = 0; frame < mesh->getFrameCount(); ++frame)
        walkMesh(static_cast<const scene::IMesh*>(mesh->getMesh(s32(frame))));
}

} // namespace kel::fuzz
