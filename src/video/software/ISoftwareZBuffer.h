#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/dimension2d.h"

namespace kel::video
{

/// One signed 16-bit depth per pixel, row by row; larger is nearer.
class ISoftwareZBuffer : public virtual IReferenceCounted
{
public:
    /// Every depth becomes 0, which accepts every positive depth.
    virtual void clear() = 0;
    /// Takes a new size; the values are undefined until the next `clear` unless the size is unchanged.
    virtual void setSize(const core::dimension2d<u32>& size) = 0;
    virtual const core::dimension2d<u32>& getSize() const = 0;
    /// The value of pixel (x, y) at index y x width + x; null while the buffer is empty. Locks nothing.
    virtual s16* lock() = 0;
    virtual void unlock() = 0;
};

/// A new depth buffer of the size; the caller holds the one reference.
ISoftwareZBuffer* createSoftwareZBuffer(const core::dimension2d<u32>& size);

} // namespace kel::video
