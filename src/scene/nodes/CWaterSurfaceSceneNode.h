#pragma once

#include "scene/nodes/CMeshSceneNode.h"

namespace kel::scene
{

/// A mesh node whose vertices rise and fall as waves, type 'watr'. It keeps the mesh it was given unchanged
/// and draws a copy of it, whose heights it sets from the source's at every animation step:
/// y + height·sin(x / length + t) + height·cos(z / length + t), with t = time / speed (milliseconds per radian).
class CWaterSurfaceSceneNode : public CMeshSceneNode
{
public:
    CWaterSurfaceSceneNode(IMesh* mesh, f32 waveHeight, f32 waveSpeed, f32 waveLength, ISceneNode* parent,
                           ISceneManager* manager, s32 id = -1,
                           const core::vector3df& position = core::vector3df(0, 0, 0),
                           const core::vector3df& rotation = core::vector3df(0, 0, 0),
                           const core::vector3df& scale = core::vector3df(1, 1, 1));

    /// Holds `mesh` as the source and draws a fresh copy of it; nothing for null.
    void setMesh(IMesh* mesh) override;
    /// Moves the copy's vertices while the node is visible, then runs the base's animation.
    void animate(u32 timeMs) override;
    ESceneNodeType getType() const override { return SCENE_NODE_WATER_SURFACE; }
    /// A water node with the same source mesh, wave settings and materials, and a copy of its own.
    ISceneNode* clone(ISceneNode* newParent = nullptr, ISceneManager* newManager = nullptr) override;

    /// "WaveLength", "WaveSpeed", "WaveHeight", then the mesh node's attributes, whose "Mesh" names the source.
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    /// The mesh whose vertices the waves start from, or null.
    IMesh* getSourceMesh() const { return OriginalMesh.get(); }

private:
    /// Makes the drawn copy of `OriginalMesh`, with room in its boxes for the highest crest.
    void installCopy();

    f32 WaveLength;
    f32 WaveSpeed;
    f32 WaveHeight;
    RefPtr<IMesh> OriginalMesh;
};

} // namespace kel::scene
