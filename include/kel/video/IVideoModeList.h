#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/dimension2d.h"

namespace kel::video
{

/// The screen modes the display offers, sorted by width, height and colour depth, and the desktop's mode.
class IVideoModeList : public virtual IReferenceCounted
{
public:
    virtual s32 getVideoModeCount() const = 0;
    /// The size of mode `index`; 0 x 0 for an index outside the list.
    virtual core::dimension2d<u32> getVideoModeResolution(s32 index) const = 0;
    /// The largest mode within the bounds; when none fits, the one whose area is nearest to the bounds' areas.
    /// 0 x 0 for an empty list.
    virtual core::dimension2d<u32> getVideoModeResolution(const core::dimension2d<u32>& minSize,
                                                          const core::dimension2d<u32>& maxSize) const = 0;
    /// The colour depth in bits of mode `index`; 0 for an index outside the list.
    virtual s32 getVideoModeDepth(s32 index) const = 0;
    /// The desktop's size; 0 x 0 until the device has read it.
    virtual const core::dimension2d<u32>& getDesktopResolution() const = 0;
    /// The desktop's colour depth in bits; 0 until the device has read it.
    virtual s32 getDesktopDepth() const = 0;
};

} // namespace kel::video
