#pragma once

#include "XvfbDisplay.h"
#include "kel/device/IDevice.h"
#include "kel/device/createDevice.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IImage.h"
#include "kel/video/IVideoDriver.h"

#include <cstdio>
#include <memory>
#include <vector>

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

    /// The pixels of the next frame of the device's scene, row by row from the top left, as 0xAARRGGBB words.
    std::vector<u32> drawFrame()
    {
        video::IVideoDriver* driver = device->getVideoDriver();
        driver->beginScene(true, true, video::SColor(0xFF000000));
        device->getSceneManager()->drawAll();
        auto shot = adopt(driver->createScreenShot());
        driver->endScene();
        std::vector<u32> pixels;
        if (shot)
            for (u32 y = 0; y < shot->getDimension().Height; ++y)
                for (u32 x = 0; x < shot->getDimension().Width; ++x)
                    pixels.push_back(shot->getPixel(x, y).color);
        return pixels;
    }

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> console{std::tmpfile(), &std::fclose};
    std::unique_ptr<XvfbDisplay> display;
    RefPtr<IDevice> device;
};

} // namespace kel::test
