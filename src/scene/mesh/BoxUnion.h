#pragma once

#include "kel/core/box3d.h"

namespace kel::scene
{

/// The union of the boxes of `items` in order: the first box, widened by the maximum then the minimum corner
/// of each further one; (0, 0, 0) to (0, 0, 0) when there are none.
template <class Range>
core::box3df unionOfBoxes(const Range& items)
{
    core::box3df box(core::vector3df(0, 0, 0));
    bool first = true;
    for (const auto& item : items)
    {
        if (first)
            box = item->getBoundingBox();
        else
            box.addInternalBox(item->getBoundingBox());
        first = false;
    }
    return box;
}

} // namespace kel::scene
