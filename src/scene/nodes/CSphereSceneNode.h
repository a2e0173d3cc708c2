#pragma once

#include "scene/nodes/CGeneratedMeshSceneNode.h"

namespace kel::scene
{

/// A sphere centred on the node's origin, type 'sphr', from the scene manager's mesh generator with
/// `polyCountX` segments around and `polyCountY` from pole to pole (the generator takes at least 2 of each and
/// halves both while their product is 32768 or more; the node keeps the counts it was given). Of the debug
/// bits it honours only the box.
class CSphereSceneNode : public CGeneratedMeshSceneNode
{
public:
    CSphereSceneNode(f32 radius, u32 polyCountX, u32 polyCountY, ISceneNode* parent, ISceneManager* manager, s32 id,
                     const core::vector3df& position = core::vector3df(0, 0, 0),
                     const core::vector3df& rotation = core::vector3df(0, 0, 0),
                     const core::vector3df& scale = core::vector3df(1, 1, 1));

    void render() override;
    /// The mesh's box in node coordinates; (-1, -1, -1) to (1, 1, 1) without a mesh.
    const core::box3df& getBoundingBox() const override;
    /// The buffer's own material for index 0; otherwise the base's scratch material.
    video::SMaterial& getMaterial(u32 index) override;
    ESceneNodeType getType() const override { return SCENE_NODE_SPHERE; }
    ISceneNode* clone(ISceneNode* newParent = nullptr, ISceneManager* newManager = nullptr) override;

    /// The base's attributes, then "Radius", "PolyCountX" and "PolyCountY".
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// "Radius" below 0.0001 (or missing) becomes 0.0001; without either count both take the older "PolyCount".
    /// A changed shape makes a new sphere with the same material.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    void build();

    core::box3df box_{-1, -1, -1, 1, 1, 1};
    f32 radius_;
    u32 polyCountX_;
    u32 polyCountY_;
};

} // namespace kel::scene
