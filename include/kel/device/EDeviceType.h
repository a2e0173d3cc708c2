#pragma once

#include "kel/core/types.h"

namespace kel
{

/// Which device class `createDeviceFromParameters` builds.
enum EDeviceType : s32
{
    /// A window with keyboard, mouse and joystick input, drawn through SDL. A library built without SDL refuses
    /// it with a logged error.
    DEVICE_SDL = 4,
    /// A text terminal: software frames drawn as characters, no input.
    DEVICE_CONSOLE = 6,
    /// The best device of the platform: the SDL window device, or the console device in a library built
    /// without SDL.
    DEVICE_BEST = 7,
};

} // namespace kel
