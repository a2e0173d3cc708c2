/*
 * Picks the first candidate name that exists as a file and loads it through the driver, noting
 * whether the texture is new to the driver's cache.
 */
#include "scene/formats/common/TextureSearch.h"

#include "kel/io/IFileSystem.h"
#include "kel/video/IVideoDriver.h"

namespace kel::scene
{

STextureFound loadTexture(video::IVideoDriver& driver, const io::IFileSystem& fileSystem, const io::path& name)
{
    STextureFound found;
    found.name = name;
    // Both lookups must come before `getTexture`, which would itself put the texture into the
    // cache.
    found.loadedNow = !driver.findTexture(name) && !driver.findTexture(fileSystem.getAbsolutePath(name));
    found.texture = driver.getTexture(name);
    found.loadedNow = found.loadedNow && found.texture;
    return found;
}

STextureFound findFirstTexture(video::IVideoDriver& driver, const io::IFileSystem& fileSystem,
                               std::span<const io::path> candidates, bool askLast)
{
    const io::path* last = nullptr;
    for (const io::path& name : candidates)
    {
        if (name.empty())
            continue;
        if (fileSystem.fileExists(name))
            return loadTexture(driver, fileSystem, name);
        // Only non-empty names that failed the file check get here.
        last = &name;
    }
    if (askLast && last)
        return loadTexture(driver, fileSystem, *last);
    return {};
}

} // namespace kel::scene
