#pragma once

#include "kel/scene/ISceneNode.h"
#include "kel/video/SMaterial.h"
#include "kel/video/SVertex.h"

namespace kel::video
{
class ITexture;
} // namespace kel::video

namespace kel::scene
{

/// Six textured squares around the active camera, type 'sky_', drawn in the sky-box pass without depth test.
/// The box follows the camera's position and keeps the node's rotation and scale; it lies halfway between the
/// camera's near and far planes. Through an orthogonal camera one face's texture fills the render target
/// instead. Face materials 0 to 5 are front (z = -1), left (x = +1), back (z = +1), right (x = -1), top and
/// bottom; the textures are not held (the driver keeps them).
class CSkyBoxSceneNode : public ISceneNode
{
public:
    CSkyBoxSceneNode(video::ITexture* top, video::ITexture* bottom, video::ITexture* left, video::ITexture* right,
                     video::ITexture* front, video::ITexture* back, ISceneNode* parent, ISceneManager* manager, s32 id);

    void registerForRendering() override;
    void render() override;
    /// The empty box at the origin: the sky is never culled.
    const core::box3df& getBoundingBox() const override { return box_; }
    /// Face material `index`; past the sixth, the base's scratch material.
    video::SMaterial& getMaterial(u32 index) override;
    u32 getMaterialCount() const override { return FaceCount; }
    ESceneNodeType getType() const override { return SCENE_NODE_SKY_BOX; }
    ISceneNode* clone(ISceneNode* newParent = nullptr, ISceneManager* newManager = nullptr) override;

private:
    static constexpr u32 FaceCount = 6;

    void fillVertices(f32 inset);
    void drawBackground();

    core::box3df box_{0, 0, 0, 0, 0, 0};
    video::SVertex vertices_[FaceCount * 4];
    video::SMaterial materials_[FaceCount];
};

} // namespace kel::scene
