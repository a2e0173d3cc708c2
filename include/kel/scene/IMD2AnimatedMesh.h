#pragma once

#include "kel/scene/IAnimatedMesh.h"

namespace kel::scene
{

/// The standard animations of an MD2 model, each a fixed range of key frames.
enum EMD2AnimationType : u32
{
    MD2_ANIMATION_STAND = 0,
    MD2_ANIMATION_RUN,
    MD2_ANIMATION_ATTACK,
    MD2_ANIMATION_PAIN_A,
    MD2_ANIMATION_PAIN_B,
    MD2_ANIMATION_PAIN_C,
    MD2_ANIMATION_JUMP,
    MD2_ANIMATION_FLIP,
    MD2_ANIMATION_SALUTE,
    MD2_ANIMATION_FALL_BACK,
    MD2_ANIMATION_WAVE,
    MD2_ANIMATION_POINT,
    MD2_ANIMATION_CROUCH_STAND,
    MD2_ANIMATION_CROUCH_WALK,
    MD2_ANIMATION_CROUCH_ATTACK,
    MD2_ANIMATION_CROUCH_PAIN,
    MD2_ANIMATION_CROUCH_DEATH,
    MD2_ANIMATION_DEATH_FALL_BACK,
    MD2_ANIMATION_DEATH_FALL_FORWARD,
    MD2_ANIMATION_DEATH_FALL_BACK_SLOW,
    /// Lies past the key frames of most models; the node keeps the range within the mesh's frames.
    MD2_ANIMATION_BOOM,
};

/// The animated mesh of an MD2 model: four frames per key frame, and the frame ranges of the standard and the
/// named animations. All frame numbers are in frames, not key frames.
class IMD2AnimatedMesh : public IAnimatedMesh
{
public:
    /// The range and speed (frames per second) of a standard animation; nothing is written for a type past
    /// `MD2_ANIMATION_BOOM`.
    virtual void getFrameLoop(EMD2AnimationType type, s32& firstFrame, s32& lastFrame, s32& framesPerSecond) const = 0;
    /// The range and speed of the first animation of that name in the file; false (nothing written) when there
    /// is none. File frames named walk01 to walk09 form the animation "walk".
    virtual bool getFrameLoop(const c8* name, s32& firstFrame, s32& lastFrame, s32& framesPerSecond) const = 0;
    virtual s32 getAnimationCount() const = 0;
    /// The name of the animation at `index`, or null past the last one; owned by the mesh.
    virtual const c8* getAnimationName(s32 index) const = 0;
};

} // namespace kel::scene
