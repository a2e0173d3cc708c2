#pragma once

#include "video/software/CSoftwareDriver.h"

#include "TempDirectory.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IImage.h"
#include "kel/video/IImagePresenter.h"
#include "kel/video/ITexture.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace kel::test
{

/// What the level reader tests (the Quake 3 levels' too) share: a software driver whose textures can be read back, a
/// scene manager for the parameters, and a folder for the pictures a level names.
struct LevelScene : ::testing::Test
{
    TempDirectory folder;
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    struct : video::IImagePresenter
    {
        bool present(video::IImage*, void*, const core::rect<s32>*) override { return true; }
    } presenter;
    RefPtr<video::IVideoDriver> driver =
        adopt(video::createSoftwareDriver({64, 64}, false, fileSystem.get(), &presenter));
    RefPtr<scene::ISceneManager> scene = adopt(scene::createSceneManager(driver.get(), fileSystem.get()));

    /// A 2 x 2 picture of one colour at `name` below the folder.
    void writePicture(const std::string& name, video::SColor color = video::SColor(0xFF808080))
    {
        auto image = adopt(driver->createImage(video::A8R8G8B8, {2, 2}));
        image->fill(color);
        std::filesystem::create_directories((folder.path() / name).parent_path());
        ASSERT_TRUE(driver->writeImageToFile(image.get(), folder / name));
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
