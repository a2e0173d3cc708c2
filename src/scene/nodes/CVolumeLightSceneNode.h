#pragma once

#include "kel/core/RefPtr.h"
#include "kel/scene/IMesh.h"
#include "kel/scene/IVolumeLightSceneNode.h"

namespace kel::scene
{

/// The engine's volume light, type 'voll': a blended mesh of the scene manager's mesh generator drawn in the
/// transparent pass. The mesh is made anew whenever one of its values changes; a reference taken to an older
/// mesh stays valid and unchanged.
class CVolumeLightSceneNode : public IVolumeLightSceneNode
{
public:
    CVolumeLightSceneNode(ISceneNode* parent, ISceneManager* manager, s32 id, u32 subdivideU = 32, u32 subdivideV = 32,
                          video::SColor foot = video::SColor(0x3300E6B4), video::SColor tail = video::SColor(0),
                          const core::vector3df& position = core::vector3df(0, 0, 0),
                          const core::vector3df& rotation = core::vector3df(0, 0, 0),
                          const core::vector3df& scale = core::vector3df(1, 1, 1));

    void setSubDivideU(u32 inU) override;
    void setSubDivideV(u32 inV) override;
    u32 getSubDivideU() const override { return subdivideU_; }
    u32 getSubDivideV() const override { return subdivideV_; }
    void setFootColor(video::SColor inColor) override;
    void setTailColor(video::SColor inColor) override;
    video::SColor getFootColor() const override { return footColor_; }
    video::SColor getTailColor() const override { return tailColor_; }

    void registerForRendering() override;
    void render() override;
    /// The mesh's box in node coordinates.
    const core::box3df& getBoundingBox() const override;
    /// The material of the mesh's buffer `index`; without one, the base's scratch material.
    video::SMaterial& getMaterial(u32 index) override;
    u32 getMaterialCount() const override { return 1; }
    ESceneNodeType getType() const override { return SCENE_NODE_VOLUME_LIGHT; }
    ISceneNode* clone(ISceneNode* newParent = nullptr, ISceneManager* newManager = nullptr) override;

    /// The base's attributes, then "lpDistance", "subDivideU", "subDivideV", "footColor", "tailColor" and
    /// "lightDimension".
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Reads the light's values ("lpDistance" at least 8, subdivisions at least 1), makes the mesh anew, then
    /// reads the base's attributes.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    void rebuildLightMesh();

    core::box3df box_{-1, -1, -1, 1, 1, 1};
    RefPtr<IMesh> mesh_;
    f32 lpDistance_ = 8.0f;
    u32 subdivideU_;
    u32 subdivideV_;
    video::SColor footColor_;
    video::SColor tailColor_;
    core::vector3df lightDimension_{1.0f, 1.2f, 1.0f};
};

} // namespace kel::scene
