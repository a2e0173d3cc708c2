#pragma once

// A scene manager over the null driver and a file system, for targets whose readers draw into images or ask
// the scene manager for its driver. Targets keep one for the whole run.
#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/ISceneManager.h"
#include "video/CNullVideoDriver.h"

namespace kel::fuzz
{

struct NullScene
{
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(fileSystem.get(), {64, 64}));
    RefPtr<scene::ISceneManager> manager = adopt(scene::createSceneManager(driver.get(), fileSystem.get()));
};

} // namespace kel::fuzz
