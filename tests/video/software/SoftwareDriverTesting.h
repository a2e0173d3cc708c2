#pragma once

#include "kel/core/array.h"
#include "kel/video/IImagePresenter.h"
#include "kel/video/ITexture.h"
#include "kel/video/IVideoDriver.h"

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

/// The view looks down +z from the origin; projection: x 1, y 1, w = z, near plane at z = 0.5.
inline void lookAhead(video::IVideoDriver& driver)
{
    core::matrix4 projection;
    projection[10] = 1.0f;
    projection[11] = 1.0f;
    projection[14] = -0.5f;
    projection[15] = 0.0f;
    driver.setTransform(video::TRANSFORM_PROJECTION, projection);
}

/// Looking ahead, draws a wall across the view at z = 2 with `material`, then the shadow volume of a box around
/// part of it (x, y in -0.5..0.5, z in 1.5..2.5, its faces wound outwards), counted by the z-fail method.
inline void drawWallInAShadowVolume(video::IVideoDriver& driver, const video::SMaterial& material)
{
    lookAhead(driver);
    driver.setTransform(video::TRANSFORM_VIEW, core::matrix4());
    driver.setMaterial(material);
    auto at = [](f32 x, f32 y) { return video::SVertex(x, y, 2, 0, 0, 1, video::SColor(0xFFFFFFFF), 0, 0); };
    const video::SVertex wall[4] = {at(-4, -4), at(4, -4), at(4, 4), at(-4, 4)};
    const u16 wallIndices[6] = {0, 1, 2, 0, 2, 3};
    driver.drawVertexPrimitiveList(wall, 4, wallIndices, 2, video::VERTEX_STANDARD, video::PRIMITIVE_TRIANGLES,
                                   video::INDEX_16_BIT);
    const core::vector3df c[8] = {{-0.5f, -0.5f, 1.5f}, {0.5f, -0.5f, 1.5f}, {0.5f, 0.5f, 1.5f}, {-0.5f, 0.5f, 1.5f},
                                  {-0.5f, -0.5f, 2.5f}, {0.5f, -0.5f, 2.5f}, {0.5f, 0.5f, 2.5f}, {-0.5f, 0.5f, 2.5f}};
    const u32 faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {3, 6, 2}, {3, 7, 6}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};
    core::array<core::vector3df> volume;
    for (const auto& face : faces)
        for (u32 k : face)
            volume.push_back(c[k]);
    driver.drawStencilShadowVolume(volume, true, 0);
}

} // namespace kel::test
