#pragma once

#include "kel/scene/ISceneNode.h"

namespace kel::scene
{

/// A fake light shaft: blended slices that fade from a foot colour to a tail colour.
class IVolumeLightSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;
};

} // namespace kel::scene
