#pragma once

#include "XvfbDisplay.h"
#include "kel/device/IDevice.h"
#include "kel/device/createDevice.h"

#include <cstdio>
#include <memory>

namespace kel::test
{

/// A device that draws for real: OpenGL in a window of a virtual display of its own, any other driver on a
/// console device. `device` stays null where OpenGL finds no display.
struct RealDevice
{
    explicit RealDevice(SDeviceCreationParameters parameters)
    {
        if (parameters.DriverType == video::DRIVER_OPENGL)
        {
            if (!hasProgram("Xvfb") || !(display = std::make_unique<XvfbDisplay>())->ready())
                return;
            parameters.DeviceType = DEVICE_SDL;
        }
        else
        {
            parameters.DeviceType = DEVICE_CONSOLE;
            parameters.WindowId = console.get();
        }
        device = adopt(createDeviceFromParameters(parameters));
    }

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> console{std::tmpfile(), &std::fclose};
    std::unique_ptr<XvfbDisplay> display;
    RefPtr<IDevice> device;
};

} // namespace kel::test
