#pragma once

#include "kel/core/array.h"
#include "kel/core/string.h"

#include <string_view>

namespace kel::io
{
class IFileSystem;
} // namespace kel::io

namespace kel::video
{
class ITexture;
class IVideoDriver;
} // namespace kel::video

namespace kel::scene::quake3
{

/// The name without the extension of its last path component ("base.old/wall" stays whole); empty when the
/// component's only dot is the name's first character.
std::string_view cutExtension(std::string_view name);

/// Turns the names of `list` from `startPos` on, separated by single spaces, into one texture each (null when
/// none was found), in list order; `textures` is emptied first and holds no references: the driver's cache
/// owns them. A name's own extension does not count: its base is tried with ".jpg", ".jpeg", ".png",
/// ".dds", ".tga", ".bmp" and ".pcx" in that order, and the whole name so when that finds nothing.
/// "$whiteimage", "$redimage", "$blueimage" and "$checkerimage" are 2 x 2 textures made once per driver;
/// "$lightmap" gives null. `startPos` is left at the length of `list` plus 1.
void collectTextures(core::array<video::ITexture*>& textures, const core::stringc& list, u32& startPos,
                     io::IFileSystem* fileSystem, video::IVideoDriver* driver);

} // namespace kel::scene::quake3
