/*
 * Answers for the mouse pointer from the device's last known mouse position and sends moves and
 * visibility changes to SDL. Reads refresh a cached position and window size first, and that cache
 * still answers once `deviceGone` has cut the link to the device.
 */
#include "device/CSDLCursorControl.h"

#include "device/CSDLDevice.h"
#include "kel/core/math.h"

#include <SDL.h>

#include <algorithm>

namespace kel
{

CSDLCursorControl::CSDLCursorControl(CSDLDevice& device) : device_(&device), windowSize_(device.getWindowSize()) {}

// The refresh must come before the pointer is cleared, as `updatePosition` does nothing without a
// device.
void CSDLCursorControl::deviceGone()
{
    updatePosition();
    device_ = nullptr;
}

bool CSDLCursorControl::sdlRunning() const { return device_ && device_->isSDLRunning(); }

void CSDLCursorControl::setVisible(bool visible)
{
    visible_ = visible;
    if (sdlRunning())
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool CSDLCursorControl::isVisible() const { return visible_; }

void CSDLCursorControl::setPosition(const core::vector2d<f32>& position) { setPosition(position.X, position.Y); }

void CSDLCursorControl::setPosition(f32 x, f32 y)
{
    if (!sdlRunning())
        return;
    const core::dimension2d<u32> size = device_->getWindowSize();
    // Fractions of the window become pixels: 0.5 of a width of 800 is 400.
    setPosition(core::saturatingCast<s32>(x * f32(size.Width)), core::saturatingCast<s32>(y * f32(size.Height)));
}

void CSDLCursorControl::setPosition(const core::vector2d<s32>& position) { setPosition(position.X, position.Y); }

void CSDLCursorControl::setPosition(s32 x, s32 y)
{
    if (sdlRunning())
        SDL_WarpMouse(Uint16(x), Uint16(y));
}

void CSDLCursorControl::updatePosition()
{
    if (!device_)
        return;
    const core::vector2d<s32> mouse = device_->getMousePosition();
    windowSize_ = device_->getWindowSize();
    // An extent above `INT32_MAX` would turn negative as `s32` and give `std::clamp` an upper
    // bound below 0.
    auto limit = [](u32 extent) { return s32(std::min<u32>(extent, INT32_MAX)); };
    position_.set(std::clamp(mouse.X, 0, limit(windowSize_.Width)), std::clamp(mouse.Y, 0, limit(windowSize_.Height)));
}

const core::vector2d<s32>& CSDLCursorControl::getPosition()
{
    updatePosition();
    // This refers to the cached member, so a later call can change the value a caller still refers
    // to.
    return position_;
}

core::vector2d<f32> CSDLCursorControl::getRelativePosition()
{
    updatePosition();
    const core::dimension2d<u32> size = windowSize_;
    // A window of no width or height has no relative place on that axis.
    auto fraction = [](s32 value, u32 extent) { return extent == 0 ? 0.0f : f32(value) / f32(extent); };
    return {fraction(position_.X, size.Width), fraction(position_.Y, size.Height)};
}

void CSDLCursorControl::setReferenceRect(core::rect<s32>*) {}

} // namespace kel
