#include "kel/device/createDevice.h"

#include "core/CLogger.h"
#include "device/CConsoleDevice.h"
#if KEL_WITH_SDL
#include "device/CSDLDevice.h"
#endif

namespace kel
{

#if !KEL_WITH_SDL
namespace
{

// No device is made to log through: the message goes through the logger a device would have joined.
void logRefusal(const SDeviceCreationParameters& parameters, const c8* text)
{
    RefPtr<ILogger> logger = CLogger::join(parameters.EventReceiver, parameters.LoggingLevel);
    logger->log(text, LOG_ERROR);
    CLogger::leave(logger, parameters.EventReceiver);
}

} // namespace
#endif

IDevice* createDeviceFromParameters(const SDeviceCreationParameters& parameters)
{
    RefPtr<CDeviceBase> device;
    switch (parameters.DeviceType)
    {
#if KEL_WITH_SDL
    case DEVICE_SDL:
    case DEVICE_BEST:
        device = adopt<CDeviceBase>(new CSDLDevice(parameters));
        break;
#else
    case DEVICE_SDL:
        logRefusal(parameters, "The SDL window device was not compiled into this library. Try the console device.");
        return nullptr;
    // Without the window device the console is the best there is.
    case DEVICE_BEST:
#endif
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
