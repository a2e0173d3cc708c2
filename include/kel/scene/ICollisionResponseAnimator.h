#pragma once

#include "kel/scene/ISceneNodeAnimator.h"

namespace kel::scene
{

/// An animator that moves its node's ellipsoid through a world of triangles with sliding and gravity.
class ICollisionResponseAnimator : public ISceneNodeAnimator
{
};

} // namespace kel::scene
