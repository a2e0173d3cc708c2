#pragma once

#include "kel/core/SColor.h"
#include "kel/scene/ISceneNode.h"

namespace kel::scene
{

/// A fake light shaft: blended slices that fade from a foot colour to a tail colour, drawn in the transparent
/// pass. Each setter that changes a value rebuilds the mesh, keeping its material.
class IVolumeLightSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;

    /// Slices across X; any value, 0 included, goes to the mesh generator.
    virtual void setSubDivideU(u32 inU) = 0;
    /// Slices across Z; any value, 0 included, goes to the mesh generator.
    virtual void setSubDivideV(u32 inV) = 0;
    virtual u32 getSubDivideU() const = 0;
    virtual u32 getSubDivideV() const = 0;
    /// The colour where the light leaves its source.
    virtual void setFootColor(video::SColor inColor) = 0;
    /// The colour at the far end of the shaft.
    virtual void setTailColor(video::SColor inColor) = 0;
    virtual video::SColor getFootColor() const = 0;
    virtual video::SColor getTailColor() const = 0;
};

} // namespace kel::scene
