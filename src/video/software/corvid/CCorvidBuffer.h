/*
 * Holds a zero-filled pixel grid that owns its memory and is read and written through the raw
 * pointer from lock. That pointer is null while the size is empty, and it dies when setSize
 * changes the size.
 */
#pragma once

#include "ICorvidBuffer.h"

#include <algorithm>
#include <memory>

namespace kel::video
{

/// The storage of the depth and the stencil buffer: 32-bit values, rows of the render target's width.
template <class Value>
class CCorvidBuffer : public ICorvidBuffer<Value>
{
public:
    explicit CCorvidBuffer(const core::dimension2d<u32>& size) { setSize(size); }

    void clear() override
    {
        if (data_)
            std::fill(data_.get(), data_.get() + size_t(size_.Width) * size_.Height, Value(0));
    }

    void setSize(const core::dimension2d<u32>& size) override
    {
        // The check on data_ matters after a failed allocation: size_ is then already set but
        // there is no storage, so a repeated call tries again.
        if (size == size_ && (data_ || size.Width == 0 || size.Height == 0))
            return;
        size_ = size;
        data_.reset();
        const size_t count = size_t(size.Width) * size.Height;
        if (count != 0)
            data_.reset(new Value[count]);
        clear();
    }

    const core::dimension2d<u32>& getSize() const override { return size_; }
    Value* lock() override { return data_.get(); }
    void unlock() override {}
    u32 getPitch() const override { return size_.Width * 4; }

private:
    std::unique_ptr<Value[]> data_;
    core::dimension2d<u32> size_;
};

using CCorvidDepthBuffer = CCorvidBuffer<f32>;
using CCorvidStencilBuffer = CCorvidBuffer<u32>;

} // namespace kel::video
