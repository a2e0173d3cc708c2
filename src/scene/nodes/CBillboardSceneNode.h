#pragma once

#include "kel/scene/IBillboardSceneNode.h"
#include "kel/video/SMaterial.h"
#include "kel/video/SVertex.h"

namespace kel::scene
{

/// The engine's billboard, type 'bill': one quad, rebuilt in world space at each render so that it faces the
/// active camera. Its box is a cube of half-extent (width + height) / 6, smaller than the quad.
class CBillboardSceneNode : public IBillboardSceneNode
{
public:
    CBillboardSceneNode(ISceneNode* parent, ISceneManager* manager, s32 id, const core::vector3df& position,
                        const core::dimension2df& size, video::SColor colorTop = video::SColor(0xFFFFFFFF),
                        video::SColor colorBottom = video::SColor(0xFFFFFFFF));

    void setSize(const core::dimension2df& size) override;
    void setSize(f32 height, f32 bottomEdgeWidth, f32 topEdgeWidth) override;
    const core::dimension2df& getSize() const override { return Size; }
    void getSize(f32& height, f32& bottomEdgeWidth, f32& topEdgeWidth) const override;
    void setColor(video::SColor overallColor) override;
    void setColor(video::SColor topColor, video::SColor bottomColor) override;
    void getColor(video::SColor& topColor, video::SColor& bottomColor) const override;

    void registerForRendering() override;
    /// Draws nothing without a video driver or an active camera.
    void render() override;
    const core::box3df& getBoundingBox() const override { return BBox; }
    video::SMaterial& getMaterial(u32) override { return Material; }
    u32 getMaterialCount() const override { return 1; }
    ESceneNodeType getType() const override { return SCENE_NODE_BILLBOARD; }
    ISceneNode* clone(ISceneNode* newParent = nullptr, ISceneManager* newManager = nullptr) override;

    /// The base's attributes, then "Width", "TopEdgeWidth", "Height", "Shade_Top" and "Shade_Down".
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Reading applies the size rules of `setSize`.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    core::dimension2df Size;
    f32 TopEdgeWidth = 0;
    core::box3df BBox;
    video::SMaterial Material;
    video::SVertex Vertices[4];
    u16 Indices[6] = {0, 2, 1, 0, 3, 2};
};

} // namespace kel::scene
