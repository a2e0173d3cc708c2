/*
 * Keeps one owned array of 16-bit depths with its size and element count; a change of size
 * replaces the array, so a pointer from `lock` must not be kept across it.
 */
#pragma once

#include "video/software/ISoftwareZBuffer.h"

#include <memory>

namespace kel::video
{

/// The basic software driver's depth buffer.
class CSoftwareZBuffer : public ISoftwareZBuffer
{
public:
    explicit CSoftwareZBuffer(const core::dimension2d<u32>& size);

    void clear() override;
    void setSize(const core::dimension2d<u32>& size) override;
    const core::dimension2d<u32>& getSize() const override { return size_; }
    s16* lock() override { return values_.get(); }
    void unlock() override {}

private:
    std::unique_ptr<s16[]> values_;
    core::dimension2d<u32> size_;
    size_t count_ = 0;
};

} // namespace kel::video
