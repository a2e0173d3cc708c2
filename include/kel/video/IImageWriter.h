#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/string.h"
#include "kel/io/IWriteFile.h"
#include "kel/video/IImage.h"

namespace kel::video
{

/// Writes one image file format. Holds no state; the driver asks its writers newest first.
class IImageWriter : public virtual IReferenceCounted
{
public:
    /// True when the text after the name's last '.' is an extension this writer produces (ASCII case ignored).
    virtual bool isWritableExtension(const io::path& fileName) const = 0;
    /// Writes the image; `parameter` is format specific (the JPEG quality, 0 for the default). False when the
    /// image cannot be written in this format or any write fell short; the file may then hold part of it.
    /// Memory that runs out throws `std::bad_alloc`, with nothing kept.
    virtual bool writeImage(io::IWriteFile* file, IImage* image, u32 parameter = 0) const = 0;
};

} // namespace kel::video
