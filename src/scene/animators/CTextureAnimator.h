#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/array.h"
#include "kel/scene/ISceneNodeAnimatorFinishing.h"
#include "kel/video/ITexture.h"

namespace kel::scene
{

/// Shows a list of textures in turn in texture layer 0 of every material of its node, `TimePerFrame`
/// milliseconds each: once, ending on the last texture, or in a loop. It holds the textures.
class CTextureAnimator : public ISceneNodeAnimatorFinishing
{
public:
    /// Null entries are kept: they clear the layer while shown. `timePerFrame` 0 shows the last texture.
    CTextureAnimator(const core::array<video::ITexture*>& textures, u32 timePerFrame, bool loop, u32 startTime);

    void animateNode(ISceneNode* node, u32 timeMs) override;
    ISceneNodeAnimator* createClone(ISceneNode* node, ISceneManager* newManager = nullptr) override;
    EAnimatorType getType() const override { return ANIMATOR_TEXTURE; }

    /// "TimePerFrame", "Loop", then "Texture1", "Texture2", ...; for an editor one more without texture.
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Replaces the list by the textures read, null ones left out, and restarts the count towards the end from
    /// the start time. A negative "TimePerFrame" counts as 0.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    void recomputeFinishTime() { FinishTime = StartTime + TimePerFrame * Textures.size(); }

    core::array<RefPtr<video::ITexture>> Textures;
    u32 TimePerFrame;
    u32 StartTime;
    bool Loop;
};

} // namespace kel::scene
