#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/rect.h"
#include "kel/core/vector2d.h"

namespace kel
{

/// The mouse pointer of a window device: shows, hides and moves it, and tells where it is.
///
/// The position is the one the last mouse-motion event reported, held to the window (0 to width and 0 to height,
/// both ends included); moving the pointer changes it only when the motion event of the move arrives.
class ICursorControl : public virtual IReferenceCounted
{
public:
    virtual void setVisible(bool visible) = 0;
    /// The last value set.
    virtual bool isVisible() const = 0;

    /// Moves the pointer to a place given as a fraction of the window's width and height: (0.5, 0.5) is the
    /// middle, (1, 1) one pixel beyond the last column and row.
    virtual void setPosition(const core::vector2d<f32>& position) = 0;
    virtual void setPosition(f32 x, f32 y) = 0;
    /// Moves the pointer to a place in window pixels.
    virtual void setPosition(const core::vector2d<s32>& position) = 0;
    virtual void setPosition(s32 x, s32 y) = 0;

    /// The pointer in window pixels.
    virtual const core::vector2d<s32>& getPosition() = 0;
    /// The pointer as fractions of the window's width and height, 0 to 1; 0 on an axis of size 0.
    virtual core::vector2d<f32> getRelativePosition() = 0;

    /// Positions are always relative to the whole window: the rectangle is not used.
    virtual void setReferenceRect(core::rect<s32>* rect = nullptr) = 0;
};

} // namespace kel
