/*
 * Plays a list of meshes as animation frames. Buffer queries are answered by frame 0 alone, while
 * material flags, hints and dirty marks are handed on with the whole list. The box is a stored
 * union of the frames' boxes: the constructor computes it, but a later addMesh does not, so
 * recalculateBoundingBox must be called after adding.
 */
#include "kel/scene/CFrameListMesh.h"

#include "core/reaches.h"
#include "kel/core/Logging.h"
#include "scene/mesh/MeshParts.h"

namespace kel::scene
{

CFrameListMesh::CFrameListMesh(IMesh* mesh, EAnimatedMeshType type) : type_(type)
{
    addMesh(mesh);
    recalculateBoundingBox();
}

u32 CFrameListMesh::getMeshBufferCount() const { return meshes_.empty() ? 0 : meshes_[0]->getMeshBufferCount(); }

IMeshBuffer* CFrameListMesh::getMeshBuffer(u32 index) const
{
    return meshes_.empty() ? nullptr : meshes_[0]->getMeshBuffer(index);
}

IMeshBuffer* CFrameListMesh::getMeshBuffer(const video::SMaterial& material) const
{
    return meshes_.empty() ? nullptr : meshes_[0]->getMeshBuffer(material);
}

void CFrameListMesh::setMaterialFlag(video::EMaterialFlag flag, bool on) { setMaterialFlagOfAll(meshes_, flag, on); }

void CFrameListMesh::setHardwareMappingHint(EHardwareMappingHint hint, EBufferType buffer)
{
    setHardwareMappingHintOfAll(meshes_, hint, buffer);
}

void CFrameListMesh::setDirty(EBufferType buffer) { setDirtyOfAll(meshes_, buffer); }

IMesh* CFrameListMesh::getMesh(s32 frame, s32, s32, s32)
{
    // A frame outside the list gives null and is not clamped: with 3 frames, 2 is the last valid
    // one, and 3 or -1 yield null.
    return frame >= 0 && u32(frame) < meshes_.size() ? meshes_[u32(frame)].get() : nullptr;
}

void CFrameListMesh::addMesh(IMesh* mesh)
{
    if (!mesh)
        return;
    // A frame list among its own frames would reach itself without end.
    const auto framesOf = [](const IMesh& current, auto visit)
    {
        // Any other kind of mesh yields nothing to visit and so ends the search.
        if (const auto* frameList = dynamic_cast<const CFrameListMesh*>(&current))
            for (const RefPtr<IMesh>& frame : frameList->meshes_)
                visit(frame.get());
    };
    if (core::reaches<IMesh>(mesh, this, framesOf))
    {
        Logging::log("Could not add mesh frame, because the frame list would contain itself", LOG_WARNING);
        return;
    }
    meshes_.push_back(RefPtr<IMesh>(mesh));
}

void CFrameListMesh::recalculateBoundingBox() { boundingBox_ = unionOfBoxes(meshes_); }

} // namespace kel::scene
