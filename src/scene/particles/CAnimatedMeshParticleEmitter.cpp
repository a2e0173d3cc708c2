/*
 * Lets particles start from an animated mesh by giving the emitter base the mesh of the node's
 * current frame.
 */
#include "kel/scene/CAnimatedMeshParticleEmitter.h"

#include "kel/core/math.h"

#include <cmath>

namespace kel::scene
{

CAnimatedMeshParticleEmitter::CAnimatedMeshParticleEmitter(
    IAnimatedMeshSceneNode* node, bool useVertexNormals, const core::vector3df& direction, f32 normalDivisor,
    s32 meshBufferIndex, bool emitFromEveryVertex, u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
    video::SColor minStartColor, video::SColor maxStartColor, u32 minLifeTime, u32 maxLifeTime, s32 maxAngleDegrees,
    const core::dimension2df& minStartSize, const core::dimension2df& maxStartSize)
    : CMeshParticleEmitterBase(useVertexNormals, direction, normalDivisor, meshBufferIndex, emitFromEveryVertex,
                               KEL_PARTICLE_EMITTER_COMMON_ARGUMENTS)
{
    setAnimatedMeshNode(node);
}

// Forgets the old source first, so that a null node or a node without a mesh leaves a buffer count
// of 0. The mesh is remembered here; if the node is given another one later, this must be called
// again.
void CAnimatedMeshParticleEmitter::setAnimatedMeshNode(IAnimatedMeshSceneNode* node)
{
    SourceNode = node;
    SourceAnimatedMesh = nullptr;
    MeshBufferCount = 0;
    if (!node)
        return;
    SourceAnimatedMesh = node->getMesh();
    // The count is taken from frame 0 and stands for all frames.
    if (SourceAnimatedMesh)
        if (const IMesh* first = SourceAnimatedMesh->getMesh(0, 255, -1, -1))
            MeshBufferCount = first->getMeshBufferCount();
}

IMesh* CAnimatedMeshParticleEmitter::currentMesh()
{
    if (!SourceNode || !SourceAnimatedMesh)
        return nullptr;
    // Frame numbers are fractional, so 12.7 uses frame 12.
    const s32 frame = core::saturatingFloor<s32>(SourceNode->getFrameNr());
    return SourceAnimatedMesh->getMesh(frame, 255, SourceNode->getStartFrame(), SourceNode->getEndFrame());
}

} // namespace kel::scene
