#pragma once

#include "kel/core/array.h"
#include "kel/video/IVideoModeList.h"

namespace kel::video
{

/// The video mode list that a device fills from the platform.
class CVideoModeList : public IVideoModeList
{
public:
    s32 getVideoModeCount() const override { return s32(modes_.size()); }
    core::dimension2d<u32> getVideoModeResolution(s32 index) const override;
    core::dimension2d<u32> getVideoModeResolution(const core::dimension2d<u32>& minSize,
                                                  const core::dimension2d<u32>& maxSize) const override;
    s32 getVideoModeDepth(s32 index) const override;
    const core::dimension2d<u32>& getDesktopResolution() const override { return desktopSize_; }
    s32 getDesktopDepth() const override { return desktopDepth_; }

    void setDesktop(s32 depth, const core::dimension2d<u32>& size);
    /// Adds a mode in its sorted place; one equal in size and depth to a mode present is ignored.
    void addMode(const core::dimension2d<u32>& size, s32 depth);

private:
    struct SDisplayMode
    {
        core::dimension2d<u32> size;
        s32 depth = 0;

        bool operator<(const SDisplayMode& other) const;
        bool operator==(const SDisplayMode& other) const = default;
    };

    const SDisplayMode* mode(s32 index) const;

    core::array<SDisplayMode> modes_;
    core::dimension2d<u32> desktopSize_;
    s32 desktopDepth_ = 0;
};

} // namespace kel::video
