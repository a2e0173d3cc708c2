#pragma once

#include "kel/core/box3d.h"
#include "kel/scene/EHardwareMappingHint.h"
#include "kel/video/EMaterialFlag.h"

namespace kel::scene
{

/// What a mesh does to all its parts (buffers, or the meshes of frames), in list order.

/// The union of the parts' boxes: the first box, widened by the maximum then the minimum corner of each
/// further one; (0, 0, 0) to (0, 0, 0) when there are none.
template <class Parts>
core::box3df unionOfBoxes(const Parts& parts)
{
    core::box3df box(core::vector3df(0, 0, 0));
    bool first = true;
    for (const auto& part : parts)
    {
        if (first)
            box = part->getBoundingBox();
        else
            box.addInternalBox(part->getBoundingBox());
        first = false;
    }
    return box;
}

template <class Parts>
void setMaterialFlagOfAll(const Parts& parts, video::EMaterialFlag flag, bool on)
{
    for (const auto& part : parts)
    {
        if constexpr (requires { part->setMaterialFlag(flag, on); })
            part->setMaterialFlag(flag, on);
        else
            part->getMaterial().setFlag(flag, on);
    }
}

template <class Parts>
void setHardwareMappingHintOfAll(const Parts& parts, EHardwareMappingHint hint, EBufferType buffer)
{
    for (const auto& part : parts)
        part->setHardwareMappingHint(hint, buffer);
}

template <class Parts>
void setDirtyOfAll(const Parts& parts, EBufferType buffer)
{
    for (const auto& part : parts)
        part->setDirty(buffer);
}

} // namespace kel::scene
