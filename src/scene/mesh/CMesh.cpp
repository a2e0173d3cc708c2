/*
 * Holds an ordered list of buffers and presents them as one mesh. Its box is a stored union of the
 * buffers' own boxes, so after a change the buffers are recalculated first and the mesh second.
 */
#include "kel/scene/CMesh.h"

#include "scene/mesh/MeshParts.h"

namespace kel::scene
{

IMeshBuffer* CMesh::getMeshBuffer(u32 index) const { return index < buffers_.size() ? buffers_[index].get() : nullptr; }

IMeshBuffer* CMesh::getMeshBuffer(const video::SMaterial& material) const
{
    // Searching from the back lets the latest added buffer win when several share a material; an
    // empty list skips the loop.
    for (u32 i = buffers_.size(); i-- > 0;)
        if (buffers_[i]->getMaterial() == material)
            return buffers_[i].get();
    return nullptr;
}

void CMesh::setMaterialFlag(video::EMaterialFlag flag, bool on) { setMaterialFlagOfAll(buffers_, flag, on); }

void CMesh::setHardwareMappingHint(EHardwareMappingHint hint, EBufferType buffer)
{
    setHardwareMappingHintOfAll(buffers_, hint, buffer);
}

void CMesh::setDirty(EBufferType buffer) { setDirtyOfAll(buffers_, buffer); }

void CMesh::clear()
{
    buffers_.clear();
    boundingBox_ = core::box3df(core::vector3df(0, 0, 0));
}

void CMesh::addMeshBuffer(IMeshBuffer* buffer)
{
    if (buffer)
        buffers_.push_back(RefPtr<IMeshBuffer>(buffer));
}

void CMesh::recalculateBoundingBox() { boundingBox_ = unionOfBoxes(buffers_); }

} // namespace kel::scene
