#pragma once

#include "SoftwareScene.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/video/ITexture.h"

#include <string_view>

namespace kel::test
{

/// What the level reader tests (the Quake 3 levels' too) share beyond the software scene: pictures for the names a
/// level gives, and ways to look at what it built.
struct LevelScene : SoftwareScene
{
    /// A 2 x 2 picture of one colour at `name` below the folder.
    void writePicture(const std::string& name, video::SColor color = video::SColor(0xFF808080))
    {
        writePictureOf(name, color);
    }
    /// Buffer `index` of the mesh as the two-coordinate buffer the readers build.
    static scene::CMeshBuffer<video::SVertexTwoCoords>& buffer(scene::IMesh* mesh, u32 index)
    {
        return *dynamic_cast<scene::CMeshBuffer<video::SVertexTwoCoords>*>(mesh->getMeshBuffer(index));
    }
    /// The red channel of the first pixel, to the precision of the 16-bit software textures.
    static u32 redOfFirstPixel(video::ITexture* texture)
    {
        EXPECT_EQ(texture->getColorFormat(), video::A1R5G5B5);
        const u32 pixel = *static_cast<const u16*>(texture->lock(video::TEXTURE_LOCK_READ_ONLY));
        texture->unlock();
        return (pixel >> 10 & 31) << 3;
    }
    /// True when the texture's name ends in `tail`.
    static bool named(const video::ITexture* texture, std::string_view tail)
    {
        return texture && texture->getName().view().ends_with(tail);
    }
};

} // namespace kel::test
