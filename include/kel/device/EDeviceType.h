#pragma once

#include "kel/core/types.h"

namespace kel
{

/// Which device class `createDeviceFromParameters` builds.
enum EDeviceType : s32
{
    /// A window with keyboard, mouse and joystick input, drawn through SDL.
    DEVICE_SDL = 4,
    /// A text terminal: software frames drawn as characters, no input.
    DEVICE_CONSOLE = 6,
    /// The best device of the platform, which is the SDL window device.
    DEVICE_BEST = 7,
};

} // namespace kel
