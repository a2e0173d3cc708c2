#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/dimension2d.h"
#include "kel/io/SNamedPath.h"
#include "kel/video/EColorFormat.h"
#include "kel/video/EDriverType.h"

namespace kel::video
{

/// How a texture's texels are locked.
enum ETextureLockMode : s32
{
    TEXTURE_LOCK_READ_WRITE = 0,
    TEXTURE_LOCK_READ_ONLY = 1,
    /// The texels will only be written: a driver need not fetch them first.
    TEXTURE_LOCK_WRITE_ONLY = 2,
};

/// A texture of a video driver, which creates, caches and owns it.
///
/// It carries the name it was created under, the key of the driver's texture cache; the cache finds it by the
/// name's internal form (see `io::SNamedPath`). Rename it only through `IVideoDriver::renameTexture`, which
/// keeps the cache in order.
class ITexture : public virtual IReferenceCounted
{
public:
    explicit ITexture(const io::path& name) : name_(name) {}

    /// The texels of a mip-map level, rows `getPitch` bytes apart, or null when they cannot be reached. Every
    /// lock is followed by `unlock`. A lock that needs an image of its own which memory cannot hold gives null
    /// or throws `std::bad_alloc`, and leaves the texture as it was.
    virtual void* lock(ETextureLockMode mode = TEXTURE_LOCK_READ_WRITE, u32 mipmapLevel = 0) = 0;
    /// Ends a `lock`; changed texels are taken over.
    virtual void unlock() = 0;
    /// The size of the image the texture was made from, in pixels.
    virtual const core::dimension2d<u32>& getOriginalSize() const = 0;
    /// The size of the texture itself, in texels (a driver may round sizes up to powers of two).
    virtual const core::dimension2d<u32>& getSize() const = 0;
    /// The driver that made the texture.
    virtual EDriverType getDriverType() const = 0;
    virtual EColorFormat getColorFormat() const = 0;
    /// Bytes per texel row.
    virtual u32 getPitch() const = 0;
    virtual bool hasMipMaps() const { return false; }
    /// True for the formats with an alpha channel.
    virtual bool hasAlpha() const
    {
        const EColorFormat format = getColorFormat();
        return format == A8R8G8B8 || format == A1R5G5B5;
    }
    /// Rebuilds the mip-map levels from level 0, or takes them from `mipmapData` (all levels packed, level 1
    /// first) when it is not null.
    virtual void regenerateMipMapLevels(void* mipmapData = nullptr) = 0;
    virtual bool isRenderTarget() const { return false; }

    /// The name as the texture was created under.
    const io::path& getName() const { return name_.getPath(); }
    /// The name and its internal form.
    const io::SNamedPath& getNamedPath() const { return name_; }

protected:
    friend class CNullVideoDriver;
    /// Renames the texture; the driver's cache is not told.
    void setName(const io::path& name) { name_.setPath(name); }

private:
    io::SNamedPath name_;
};

} // namespace kel::video
