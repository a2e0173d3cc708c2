#pragma once

#include "kel/core/rect.h"

namespace kel::video
{

class IImage;

/// Shows the frames a software driver draws; the device implements it.
class IImagePresenter
{
public:
    virtual ~IImagePresenter() = default;

    /// Shows the image, or its `source` part, in the window `windowId` (null: the device's own window). False
    /// when there is nowhere to show it.
    virtual bool present(IImage* image, void* windowId = nullptr, const core::rect<s32>* source = nullptr) = 0;
};

} // namespace kel::video
