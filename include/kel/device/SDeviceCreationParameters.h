#pragma once

#include "kel/core/ILogger.h"
#include "kel/core/SEvent.h"
#include "kel/core/dimension2d.h"
#include "kel/core/version.h"
#include "kel/device/EDeviceType.h"
#include "kel/video/EDriverType.h"

namespace kel
{

/// Everything a device is created from. The device copies the record; the drivers read their fields from the
/// device's copy. The defaults are those `createDevice` uses.
struct SDeviceCreationParameters
{
    EDeviceType DeviceType = DEVICE_BEST;
    /// Also decides whether the window device opens a window (not for the null driver) and whether it asks
    /// for an OpenGL context.
    video::EDriverType DriverType = video::DRIVER_NULL;
    /// The window's client size in pixels; for the console device, columns and lines of the character grid.
    /// Every driver gets it as the screen size.
    core::dimension2d<u32> WindowSize = core::dimension2d<u32>(640, 480);
    /// The colour depth asked of the window; for OpenGL 16 means 4 bits a channel, anything else 8.
    u8 ColorBits = 16;
    /// The OpenGL depth-buffer size in bits; the Corvid driver makes a depth buffer when it is not 0.
    u8 DepthBits = 16;
    bool Fullscreen = false;
    /// A resizable window; ignored for a full-screen one.
    bool Resizable = false;
    /// A stencil buffer for OpenGL (8 bits) and the Corvid driver.
    bool StencilBuffer = false;
    /// Reserved: nothing reads it.
    bool ReservedSwitchA = false;
    /// Multisampling samples asked of an OpenGL window; 0 and 1 mean none. The device lowers its copy when a
    /// window with that many samples cannot be had.
    u8 AntiAlias = 0;
    /// sRGB-correct frame-buffer writes for OpenGL, where supported.
    bool SRGBFramebuffer = false;
    /// An alpha channel for OpenGL: 1 bit at 16 colour bits, 8 bits otherwise.
    bool AlphaChannel = false;
    /// A back buffer for the window. The device clears its copy when the window it opened has none.
    bool DoubleBuffer = true;
    /// Reserved: nothing reads it.
    bool ReservedSwitchB = false;
    /// A stereo OpenGL context.
    bool StereoBuffer = false;
    /// Reserved: nothing reads it.
    bool ReservedSwitchC = false;
    /// The application's receiver: first in the event chain and offered every log message. Not owned; it
    /// must outlive the device or be replaced before it goes.
    IEventReceiver* EventReceiver = nullptr;
    /// Window device: an SDL screen surface (`SDL_Surface*`) to draw into instead of opening a window.
    /// Console device: the `FILE*` to draw on instead of standard output. Not owned.
    void* WindowId = nullptr;
    /// The level the logger gets at creation.
    ELogLevel LoggingLevel = LOG_INFORMATION;
    /// Reserved: nothing reads it.
    u32 ReservedNumber = 0;
    /// Reserved: nothing reads it.
    bool ReservedSwitchD = false;
    /// Handed to the clock's initialisation, which does not use it.
    bool PerformanceTimer = true;
    /// The version the application was built against; a device warns when it differs from its own.
    const c8* VersionText = KEL_VERSION_TEXT;
};

} // namespace kel
