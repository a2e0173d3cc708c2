#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/dimension2d.h"

namespace kel::video
{

/// One 32-bit value per pixel of the render target, rows of its width: 1/w of the nearest surface drawn in
/// the depth buffer (larger is nearer), a stencil count in the stencil buffer; both 0 when cleared.
template <class Value>
class ICorvidBuffer : public virtual IReferenceCounted
{
public:
    /// Sets every value to 0.
    virtual void clear() = 0;
    /// Reallocates and clears for a new size; the same size keeps the values.
    virtual void setSize(const core::dimension2d<u32>& size) = 0;
    virtual const core::dimension2d<u32>& getSize() const = 0;
    /// The first value; null while a side is 0.
    virtual Value* lock() = 0;
    virtual void unlock() = 0;
    /// Bytes per row: four times the width.
    virtual u32 getPitch() const = 0;
};

using ICorvidDepthBuffer = ICorvidBuffer<f32>;
using ICorvidStencilBuffer = ICorvidBuffer<u32>;

/// A new depth buffer of `size`, cleared, with one reference.
ICorvidDepthBuffer* createCorvidDepthBuffer(const core::dimension2d<u32>& size);
/// A new stencil buffer of `size`, cleared, with one reference.
ICorvidStencilBuffer* createCorvidStencilBuffer(const core::dimension2d<u32>& size);

} // namespace kel::video
