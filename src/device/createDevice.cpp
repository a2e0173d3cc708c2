#include "kel/device/createDevice.h"

#include "device/CConsoleDevice.h"
#if KEL_WITH_SDL
#include "device/CSDLDevice.h"
#endif

namespace kel
{

IDevice* createDeviceFromParameters(const SDeviceCreationParameters& parameters)
{
    RefPtr<CDeviceBase> device;
    switch (parameters.DeviceType)
    {
    case DEVICE_SDL:
    case DEVICE_BEST:
#if KEL_WITH_SDL
        device = adopt<CDeviceBase>(new CSDLDevice(parameters));
#endif
        break;
    case DEVICE_CONSOLE:
        device = adopt<CDeviceBase>(new CConsoleDevice(parameters));
        break;
    }
    if (!device)
        return nullptr;
    if (device->getVideoDriver() || parameters.DriverType == video::DRIVER_NULL)
        return device.release();
    // The device has logged why it has no driver.
    device->closeDevice();
    device->run();
    return nullptr;
}

IDevice* createDevice(video::EDriverType driverType, const core::dimension2d<u32>& windowSize, u32 colorBits,
                      bool fullscreen, bool stencilBuffer, bool reservedSwitch, IEventReceiver* receiver)
{
    SDeviceCreationParameters parameters;
    parameters.DriverType = driverType;
    parameters.WindowSize = windowSize;
    parameters.ColorBits = u8(colorBits);
    parameters.Fullscreen = fullscreen;
    parameters.StencilBuffer = stencilBuffer;
    parameters.ReservedSwitchA = reservedSwitch;
    parameters.EventReceiver = receiver;
    return createDeviceFromParameters(parameters);
}

} // namespace kel
