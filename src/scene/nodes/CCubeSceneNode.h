#pragma once

#include "scene/nodes/CGeneratedMeshSceneNode.h"

namespace kel::scene
{

/// A box of one edge length centred on the node's origin, type 'cube', from the scene manager's mesh
/// generator. It honours every debug bit; half transparency draws it additively without touching its
/// material.
class CCubeSceneNode : public CGeneratedMeshSceneNode
{
public:
    CCubeSceneNode(f32 size, ISceneNode* parent, ISceneManager* manager, s32 id,
                   const core::vector3df& position = core::vector3df(0, 0, 0),
                   const core::vector3df& rotation = core::vector3df(0, 0, 0),
                   const core::vector3df& scale = core::vector3df(1, 1, 1));

    void render() override;
    /// The box of the mesh's buffer, in node coordinates.
    const core::box3df& getBoundingBox() const override;
    /// The buffer's own material, whatever the index.
    video::SMaterial& getMaterial(u32 index) override;
    ESceneNodeType getType() const override { return SCENE_NODE_CUBE; }
    ISceneNode* clone(ISceneNode* newParent = nullptr, ISceneManager* newManager = nullptr) override;

    /// The base's attributes, then "Size".
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// "Size" below 0.0001 (or missing) becomes 0.0001; a new size makes a new box with the same material.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    void build();

    core::box3df box_{-1, -1, -1, 1, 1, 1};
    f32 size_;
};

} // namespace kel::scene
