#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/dimension2d.h"
#include "kel/core/rect.h"

namespace kel::gui
{

/// One texture cut into equal cells, numbered row by row from the upper left.
class IGUIImageList : public virtual IReferenceCounted
{
public:
    /// Draws cell `index` unscaled with its upper-left corner at `position` (screen pixels); nothing for an
    /// index outside the list.
    virtual void draw(s32 index, const core::vector2di& position, const core::recti* clip = nullptr) = 0;
    /// The number of whole cells.
    virtual s32 getImageCount() const = 0;
    /// One cell's size in pixels.
    virtual core::dimension2di getImageSize() const = 0;
};

} // namespace kel::gui
