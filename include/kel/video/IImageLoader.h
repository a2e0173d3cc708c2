#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/string.h"
#include "kel/io/IReadFile.h"
#include "kel/video/IImage.h"

namespace kel::video
{

/// Reads one image file format. Holds no state; the driver asks its readers newest first.
class IImageLoader : public virtual IReferenceCounted
{
public:
    /// True when the text after the name's last '.' is an extension of this format (ASCII case ignored).
    virtual bool isLoadableExtension(const io::path& fileName) const = 0;
    /// True when the file's bytes show this format. The file position is left anywhere.
    virtual bool isLoadableFile(io::IReadFile* file) const = 0;
    /// Reads the image from the file's current position. A new image with one reference for the caller, or null
    /// with the reason logged (null file: null, nothing logged).
    virtual IImage* loadImage(io::IReadFile* file) const = 0;
};

} // namespace kel::video
