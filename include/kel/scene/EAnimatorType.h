#pragma once

#include "kel/core/types.h"

namespace kel::scene
{

/// The kinds of scene node animators. The type names that scene files use come from the animator factories
/// (`ISceneManager::getAnimatorTypeName`): "flyCircle", "flyStraight", "followSpline", "rotation", "texture",
/// "deletion", "collisionResponse", "cameraFPS" and "cameraMaya".
enum EAnimatorType : s32
{
    ANIMATOR_FLY_CIRCLE = 0,
    ANIMATOR_FLY_STRAIGHT = 1,
    ANIMATOR_FOLLOW_SPLINE = 2,
    ANIMATOR_ROTATION = 3,
    ANIMATOR_TEXTURE = 4,
    ANIMATOR_DELETION = 5,
    ANIMATOR_COLLISION_RESPONSE = 6,
    ANIMATOR_CAMERA_FPS = 7,
    ANIMATOR_CAMERA_MAYA = 8,
    /// The number of built-in kinds.
    ANIMATOR_COUNT = 9,
    /// No known kind: the default `ISceneNodeAnimator::getType`.
    ANIMATOR_UNKNOWN = 10,
};

} // namespace kel::scene
