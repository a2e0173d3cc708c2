/*
 * Resolves a space-separated list of texture names to driver textures. `collectTextures` cuts the
 * list and passes each name to `findStageTexture`, which tries the built-in colour images first,
 * then files matching the name without its extension, and last files matching the whole name.
 * Every name yields one entry, null when nothing is found, so the result keeps the positions of
 * the list.
 */
#include "scene/formats/quake3/collectTextures.h"

#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"
#include "kel/video/IImage.h"
#include "kel/video/IVideoDriver.h"
#include "video/TextureForLoad.h"

#include <array>
#include <string_view>

namespace kel::scene::quake3
{

namespace
{

constexpr std::array<std::string_view, 7> Extensions{".jpg", ".jpeg", ".png", ".dds", ".tga", ".bmp", ".pcx"};

struct SColorImage
{
    std::string_view name;
    std::array<u32, 4> pixels;
};

// Each image is two rows of two A8R8G8B8 pixels: the checker has white, black above black, white.
constexpr std::array<SColorImage, 4> ColorImages{{
    {"$whiteimage", {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}},
    {"$redimage", {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000}},
    {"$blueimage", {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF}},
    {"$checkerimage", {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF}},
}};

video::ITexture* colorTexture(const SColorImage& color, video::IVideoDriver& driver)
{
    const io::path name(color.name);
    // The name with its dollar sign is the key in the driver's cache, so a repeated request finds
    // the first texture.
    if (video::ITexture* cached = driver.findTexture(name))
        return cached;
    return video::addTextureForLoad(driver, name, video::A8R8G8B8, {2, 2}, color.pixels.data());
}

video::ITexture* textureFromFiles(std::string_view base, io::IFileSystem* fileSystem, video::IVideoDriver& driver)
{
    if (!fileSystem)
        return nullptr;
    for (std::string_view extension : Extensions)
    {
        io::path fileName(base);
        fileName.append(extension);
        // A file that exists but gives no texture does not end the search; the next extension is
        // tried.
        if (fileSystem->fileExists(fileName))
            if (video::ITexture* texture = driver.getTexture(fileName))
                return texture;
    }
    return nullptr;
}

video::ITexture* findStageTexture(std::string_view name, io::IFileSystem* fileSystem, video::IVideoDriver& driver)
{
    // The extension is cut first, so "$whiteimage.tga" means the built-in image too.
    const std::string_view base = cutExtension(name);
    for (const SColorImage& color : ColorImages)
        if (base == color.name)
            return colorTexture(color, driver);
    // Decided before the file search, so no file of that name is ever looked for.
    if (base == "$lightmap")
        return nullptr;
    if (video::ITexture* texture = textureFromFiles(base, fileSystem, driver))
        return texture;
    // A dot may belong to the name itself, as in "skin.v2".
    return base.size() == name.size() ? nullptr : textureFromFiles(name, fileSystem, driver);
}

} // namespace

std::string_view cutExtension(std::string_view name)
{
    const size_t dot = name.rfind('.');
    const size_t slash = name.find_last_of("/\\");
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return name;
    return name.substr(0, dot);
}

void collectTextures(core::array<video::ITexture*>& textures, const core::stringc& list, u32& startPos,
                     io::IFileSystem* fileSystem, video::IVideoDriver* driver)
{
    const std::string_view text = list.view();
    textures.clear();
    size_t position = startPos;
    for (;;)
    {
        // For "a b" from 0, the space at 1 gives "a" and moves the position to 2, where no further
        // space makes "b" the last name. A doubled or trailing space gives an empty name, which
        // still takes an entry.
        const size_t space = position < text.size() ? text.find(' ', position) : std::string_view::npos;
        const std::string_view name =
            position < text.size() ? text.substr(position, space == std::string_view::npos ? space : space - position)
                                   : std::string_view();
        textures.push_back(driver ? findStageTexture(name, fileSystem, *driver) : nullptr);
        if (space == std::string_view::npos)
            break;
        position = space + 1;
    }
    startPos = list.size() + 1;
}

} // namespace kel::scene::quake3
