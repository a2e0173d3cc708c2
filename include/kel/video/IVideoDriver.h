#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/string.h"

namespace kel::video
{

class ITexture;

/// A video driver: draws, and creates and caches the textures drawn with.
class IVideoDriver : public virtual IReferenceCounted
{
public:
    /// The texture of that name from the cache, loaded through the file system when it is not there yet.
    /// Null when it cannot be loaded. The driver keeps the reference: grab the texture to keep it.
    virtual ITexture* getTexture(const io::path& fileName) = 0;
};

} // namespace kel::video
