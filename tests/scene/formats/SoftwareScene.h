#pragma once
// What the mesh and level reader tests share: a temporary folder for the files a mesh names, the basic software
// driver (its textures can be locked and read back) and a scene manager over both.

#include "TempDirectory.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IImage.h"
#include "kel/video/IImagePresenter.h"
#include "kel/video/IVideoDriver.h"
#include "video/software/CSoftwareDriver.h"

#include <gtest/gtest.h>
#include <string>

namespace kel::test
{

struct SoftwareScene : ::testing::Test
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

    /// Writes a 2 x 2 picture of one colour as `relative` in the folder (its folders made), in the format its
    /// extension names; gives its full name.
    io::path writePictureOf(const std::string& relative, video::SColor color)
    {
        folder.write(relative, "");
        auto image = adopt(driver->createImage(video::A8R8G8B8, {2, 2}));
        image->fill(color);
        const io::path full = folder / relative;
        EXPECT_TRUE(driver->writeImageToFile(image.get(), full));
        return full;
    }
};

} // namespace kel::test
