#pragma once

#include "kel/core/SColor.h"
#include "kel/core/dimension2d.h"
#include "kel/scene/ISceneNode.h"

namespace kel::scene
{

/// A textured quad that always faces the active camera; its upper edge may have a width of its own, and its
/// upper and lower corners carry separate colours.
class IBillboardSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;

    /// Width of the lower edge and height; the upper edge takes the width. A zero width or height becomes 1.
    virtual void setSize(const core::dimension2df& size) = 0;
    /// A zero height becomes 1; two zero widths become 1, one zero width beside another stays.
    virtual void setSize(f32 height, f32 bottomEdgeWidth, f32 topEdgeWidth) = 0;
    virtual const core::dimension2df& getSize() const = 0;
    virtual void getSize(f32& height, f32& bottomEdgeWidth, f32& topEdgeWidth) const = 0;
    virtual void setColor(video::SColor overallColor) = 0;
    virtual void setColor(video::SColor topColor, video::SColor bottomColor) = 0;
    virtual void getColor(video::SColor& topColor, video::SColor& bottomColor) const = 0;
};

} // namespace kel::scene
