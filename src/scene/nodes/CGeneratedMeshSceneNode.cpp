/*
 * Keeps a generated mesh, its first buffer's material and its shadow child together for the node
 * classes built on it. A new shape passes through replaceGeneratedMesh, and a clone receives its
 * material and shadow through copyGeneratedTo.
 */
#include "scene/nodes/CGeneratedMeshSceneNode.h"

#include "kel/scene/IMeshBuffer.h"
#include "kel/scene/ISceneManager.h"
#include "scene/nodes/MeshNodeHelpers.h"

namespace kel::scene
{

IMeshBuffer* firstBufferOf(const IMesh* mesh)
{
    return mesh && mesh->getMeshBufferCount() ? mesh->getMeshBuffer(0) : nullptr;
}

void replaceGeneratedMesh(RefPtr<IMesh>& mesh, RefPtr<IMesh> fresh)
{
    const IMeshBuffer* before = firstBufferOf(mesh.get());
    // The material is copied before the assignment below, which may release the old mesh that
    // `before` points into. If either mesh has no buffer, the new one keeps its own material.
    if (IMeshBuffer* after = firstBufferOf(fresh.get()); before && after)
        after->getMaterial() = before->getMaterial();
    mesh = std::move(fresh);
}

IShadowVolumeSceneNode* CGeneratedMeshSceneNode::addShadowVolumeSceneNode(const IMesh* shadowMesh, s32 id,
                                                                          bool zfailMethod, f32 infinity)
{
    return shadow_.add(*this, shadowMesh, mesh_.get(), id, zfailMethod, infinity);
}

void CGeneratedMeshSceneNode::registerForRendering()
{
    registerWhenVisible(*this, RENDER_PASS_AUTOMATIC);
    ISceneNode::registerForRendering();
}

bool CGeneratedMeshSceneNode::removeChild(ISceneNode* child)
{
    // Forgotten first, while the pointer is still sure to be valid: removal may drop the last
    // reference to the child.
    shadow_.forget(child);
    return IMeshSceneNode::removeChild(child);
}

void CGeneratedMeshSceneNode::copyGeneratedTo(CGeneratedMeshSceneNode& copy)
{
    if (IMeshBuffer* target = copy.firstBuffer())
        if (const IMeshBuffer* source = firstBuffer())
            target->getMaterial() = source->getMaterial();
    shadow_.copyTo(copy, copy.shadow_, copy.mesh_.get());
}

} // namespace kel::scene
