#pragma once

#include "kel/core/RefPtr.h"
#include "video/image/CImage.h"

namespace kel::test
{

/// A new image filled with one colour.
inline RefPtr<video::CImage> makeImage(video::EColorFormat format, u32 width, u32 height, u32 fillColor = 0)
{
    auto result = makeRef<video::CImage>(format, core::dimension2d<u32>(width, height));
    result->fill(video::SColor(fillColor));
    return result;
}

} // namespace kel::test
