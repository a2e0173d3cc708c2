#pragma once

#include "kel/core/SColor.h"
#include "kel/scene/ISceneNode.h"

namespace kel::scene
{

/// A text drawn in screen space, centred on the screen position of the node.
class ITextSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;

    /// Copies the zero-terminated text; null empties it. Shown from the next frame on.
    virtual void setText(const wchar* text) = 0;
    virtual void setTextColor(video::SColor color) = 0;
};

} // namespace kel::scene
