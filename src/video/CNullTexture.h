#pragma once

#include "kel/video/ITexture.h"

namespace kel::video
{

/// The null driver's texture: a name and nothing else. It has size 0 x 0 and cannot be locked.
class CNullTexture : public ITexture
{
public:
    explicit CNullTexture(const io::path& name) : ITexture(name) {}

    void* lock(ETextureLockMode, u32) override { return nullptr; }
    void unlock() override {}
    const core::dimension2d<u32>& getOriginalSize() const override { return size_; }
    const core::dimension2d<u32>& getSize() const override { return size_; }
    EDriverType getDriverType() const override { return DRIVER_NULL; }
    EColorFormat getColorFormat() const override { return A1R5G5B5; }
    u32 getPitch() const override { return 0; }
    void regenerateMipMapLevels(void*) override {}

private:
    core::dimension2d<u32> size_;
};

} // namespace kel::video
