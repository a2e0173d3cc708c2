#pragma once

#include "kel/core/string.h"

#include <initializer_list>
#include <span>

namespace kel::io
{
class IFileSystem;
} // namespace kel::io

namespace kel::video
{
class ITexture;
class IVideoDriver;
} // namespace kel::video

namespace kel::scene
{

/// What a texture search found.
struct STextureFound
{
    /// Held by the driver's cache; null when nothing loaded.
    video::ITexture* texture = nullptr;
    /// The name that was asked for.
    io::path name;
    /// True when this request brought the texture into the cache: the driver held nothing under the name as
    /// asked, nor under its absolute form, beforehand. Only then may a reader change the texture's pixels.
    bool loadedNow = false;
};

/// Asks the driver for the first candidate that the file system has, in the order given; empty names are
/// passed over. When none exists, the last non-empty candidate is asked for anyway when `askLast` is set, so
/// that the driver logs why it failed; otherwise nothing is asked and the result is empty.
STextureFound findFirstTexture(video::IVideoDriver& driver, const io::IFileSystem& fileSystem,
                               std::span<const io::path> candidates, bool askLast = true);
inline STextureFound findFirstTexture(video::IVideoDriver& driver, const io::IFileSystem& fileSystem,
                                      std::initializer_list<io::path> candidates, bool askLast = true)
{
    return findFirstTexture(driver, fileSystem, std::span<const io::path>(candidates.begin(), candidates.size()),
                            askLast);
}

/// Asks the driver for the texture of that name, telling whether this request loaded it.
STextureFound loadTexture(video::IVideoDriver& driver, const io::IFileSystem& fileSystem, const io::path& name);

} // namespace kel::scene
