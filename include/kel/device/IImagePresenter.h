#pragma once

#include "kel/core/rect.h"

namespace kel
{

namespace video
{
class IImage;
} // namespace video

/// Where the software drivers show their finished frames: the device they are created by.
class IImagePresenter
{
public:
    virtual ~IImagePresenter() = default;

    /// Shows `image`, or the part `sourceRect` of it (null: all), in the window `windowId` (null: the device's
    /// own). False when there is nothing to show it in, or nothing to show.
    virtual bool present(video::IImage* image, void* windowId = nullptr, core::rect<s32>* sourceRect = nullptr) = 0;
};

} // namespace kel
