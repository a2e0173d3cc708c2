#pragma once

#include "kel/video/IImagePresenter.h"
#include "kel/video/ITexture.h"

namespace kel::test
{

/// Keeps what it was asked to show.
struct SPresenter : video::IImagePresenter
{
    bool present(video::IImage* image, void* windowId, const core::rect<s32>* source) override
    {
        shown = image;
        window = windowId;
        hadSource = source != nullptr;
        return answer;
    }
    video::IImage* shown = nullptr;
    void* window = nullptr;
    bool hadSource = false;
    bool answer = true;
};

/// A texture that claims to belong to `type`, without pixels.
struct SForeignTexture : video::ITexture
{
    explicit SForeignTexture(video::EDriverType type) : video::ITexture("foreign"), driverType(type) {}
    void* lock(video::ETextureLockMode, u32) override { return nullptr; }
    void unlock() override {}
    const core::dimension2d<u32>& getOriginalSize() const override { return size; }
    const core::dimension2d<u32>& getSize() const override { return size; }
    video::EDriverType getDriverType() const override { return driverType; }
    video::EColorFormat getColorFormat() const override { return video::A8R8G8B8; }
    u32 getPitch() const override { return 0; }
    void regenerateMipMapLevels(void*) override {}
    video::EDriverType driverType;
    core::dimension2d<u32> size;
};

} // namespace kel::test
