#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/string.h"

namespace kel::video
{

/// A texture of a video driver, which creates, caches and owns it.
class ITexture : public virtual IReferenceCounted
{
public:
    /// The name the texture was created or loaded under: the key of the driver's texture cache.
    virtual const io::path& getName() const = 0;
};

} // namespace kel::video
