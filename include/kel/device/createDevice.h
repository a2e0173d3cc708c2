#pragma once

#include "kel/device/IDevice.h"
#include "kel/device/SDeviceCreationParameters.h"

namespace kel
{

/// Creates a device from the whole creation record, which is only read. One reference for the caller, or null:
/// for an unknown device type (nothing logged), for the SDL device in a library built without SDL (logged), or
/// when the device got no video driver although one other than the null driver was asked for (the device logged
/// why). So the best device with the null driver is always made.
IDevice* createDeviceFromParameters(const SDeviceCreationParameters& parameters);

/// Creates the best device of the platform with the settings a simple program needs; the rest are the
/// defaults of `SDeviceCreationParameters`. As `createDeviceFromParameters`.
IDevice* createDevice(video::EDriverType driverType = video::DRIVER_NULL,
                      const core::dimension2d<u32>& windowSize = core::dimension2d<u32>(640, 480), u32 colorBits = 16,
                      bool fullscreen = false, bool stencilBuffer = false, bool reservedSwitch = false,
                      IEventReceiver* receiver = nullptr);

} // namespace kel
