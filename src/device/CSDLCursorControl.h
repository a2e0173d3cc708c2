#pragma once

#include "kel/core/ICursorControl.h"

namespace kel
{

class CSDLDevice;

/// The window device's mouse pointer. It reads the position the device took from the last motion event, so a
/// move shows only once SDL reports the motion it caused.
class CSDLCursorControl : public ICursorControl
{
public:
    /// The device is borrowed until `deviceGone`.
    explicit CSDLCursorControl(CSDLDevice& device);

    /// Tells the cursor control that its device goes now, while something still holds the cursor control: from
    /// then on it answers with the position and the window size it knew last, and moves and hides nothing.
    void deviceGone();

    void setVisible(bool visible) override;
    bool isVisible() const override;
    void setPosition(const core::vector2d<f32>& position) override;
    void setPosition(f32 x, f32 y) override;
    void setPosition(const core::vector2d<s32>& position) override;
    void setPosition(s32 x, s32 y) override;
    const core::vector2d<s32>& getPosition() override;
    core::vector2d<f32> getRelativePosition() override;
    void setReferenceRect(core::rect<s32>* rect = nullptr) override;

private:
    void updatePosition();
    /// The device's SDL may be asked.
    bool sdlRunning() const;

    CSDLDevice* device_;
    core::dimension2d<u32> windowSize_;
    core::vector2d<s32> position_;
    bool visible_ = true;
};

} // namespace kel
