#pragma once

#include "kel/core/RefPtr.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/ISceneNode.h"
#include "kel/video/SVertex.h"

namespace kel::video
{
class ITexture;
} // namespace kel::video

namespace kel::scene
{

/// One texture on the inside of a sphere, or of part of one, centred on the active camera; type 'skyd'. It
/// is drawn in the sky-box pass without depth test, follows the camera's position and keeps the node's
/// rotation and scale. `horizontalResolution` segments go around the vertical axis, `verticalResolution`
/// rings down from the zenith; the lowest ring reaches texture v `texturePercentage`; `spherePercentage` 1
/// ends at the horizon and 2 covers the whole sphere. The texture is not held (the driver keeps it). The
/// resolutions are kept at 1 or more and small enough for 16-bit indices: (H + 1)(V + 1) at most 65,536.
class CSkyDomeSceneNode : public ISceneNode
{
public:
    CSkyDomeSceneNode(video::ITexture* texture, u32 horizontalResolution, u32 verticalResolution, f32 texturePercentage,
                      f32 spherePercentage, f32 radius, ISceneNode* parent, ISceneManager* manager, s32 id);

    void registerForRendering() override;
    void render() override;
    /// (0, 0, 0) to (0, 0, 0): the sky is never culled.
    const core::box3df& getBoundingBox() const override { return buffer_->getBoundingBox(); }
    /// The dome's one material, whatever the index.
    video::SMaterial& getMaterial(u32) override { return buffer_->getMaterial(); }
    u32 getMaterialCount() const override { return 1; }
    ESceneNodeType getType() const override { return SCENE_NODE_SKY_DOME; }
    ISceneNode* clone(ISceneNode* newParent = nullptr, ISceneManager* newManager = nullptr) override;

    /// The base's attributes, then "HorizontalResolution", "VerticalResolution", "TexturePercentage",
    /// "SpherePercentage" and "Radius".
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Reads the five dome values (resolutions below 1 become 1), then the base's attributes, and rebuilds the
    /// dome with the same material.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    void buildDomeMesh();

    RefPtr<CMeshBuffer<video::SVertex>> buffer_;
    /// True while the driver draws `buffer_`, which a rebuild must then leave as it is.
    bool bufferInUse_ = false;
    u32 horizontalResolution_;
    u32 verticalResolution_;
    f32 texturePercentage_;
    f32 spherePercentage_;
    f32 radius_;
};

} // namespace kel::scene
