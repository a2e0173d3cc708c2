#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/SEvent.h"
#include "kel/core/array.h"
#include "kel/device/EDeviceType.h"
#include "kel/video/EColorFormat.h"

namespace kel
{

class ICursorControl;
class ILogger;
class IOSServices;
class IRandomizer;
class ITimer;

namespace gui
{
class IGUIEnvironment;
} // namespace gui

namespace io
{
class IFileSystem;
} // namespace io

namespace scene
{
class ISceneManager;
} // namespace scene

namespace video
{
class IVideoDriver;
class IVideoModeList;
} // namespace video

/// The engine's root object: owns every service, runs the platform's input loop and hands each input event to
/// the application's receiver.
///
/// Made by `createDevice` or `createDeviceFromParameters` with one reference for the caller. The services it
/// hands out stay the device's (no reference for the caller) and live as long as it does.
class IDevice : public virtual IReferenceCounted
{
public:
    /// Advances the clock and delivers the pending input events. False once the device is closing: the
    /// application then leaves its loop and drops the device.
    virtual bool run() = 0;
    /// Gives the processor to other programs for a moment.
    virtual void yield() = 0;
    /// Waits `milliseconds`; with `pauseTimer` the virtual clock stands still meanwhile.
    virtual void sleep(u32 milliseconds, bool pauseTimer = false) = 0;

    /// The video driver, or null when the device has none.
    virtual video::IVideoDriver* getVideoDriver() = 0;
    virtual io::IFileSystem* getFileSystem() = 0;
    /// The GUI environment, or null when the device has no video driver.
    virtual gui::IGUIEnvironment* getGUIEnvironment() = 0;
    /// The scene manager, or null when the device has none.
    virtual scene::ISceneManager* getSceneManager() = 0;
    /// The mouse pointer service, or null for a device without a pointer.
    virtual ICursorControl* getCursorControl() = 0;
    virtual ILogger* getLogger() = 0;
    /// The display modes; the window device fills the list at the first call.
    virtual video::IVideoModeList* getVideoModeList() = 0;
    /// The operating-system services, or null for a device that has none.
    virtual IOSServices* getOSServices() = 0;
    virtual ITimer* getTimer() = 0;

    /// The current randomizer, or null.
    virtual IRandomizer* getRandomizer() const = 0;
    /// Replaces the randomizer; the device holds the new one.
    virtual void setRandomizer(IRandomizer* randomizer) = 0;
    /// A new randomizer over the shared sequence, which restarts from its default seed. One reference for the
    /// caller.
    virtual IRandomizer* createDefaultRandomizer() const = 0;

    /// The window's title and icon title. The text reaches the window system as UTF-8, every character whole; one
    /// that is no Unicode character (half of a UTF-16 pair, or above U+10FFFF) shows as U+FFFD. Null is the empty
    /// caption. The console device has no window and ignores it.
    virtual void setWindowCaption(const wchar* text) = 0;
    /// True while the window has the input focus and is shown: worth drawing.
    virtual bool isWindowActive() const = 0;
    virtual bool isWindowFocused() const = 0;
    virtual bool isWindowMinimized() const = 0;
    virtual bool isFullscreen() const = 0;
    /// The pixel format of the window.
    virtual video::EColorFormat getColorFormat() const = 0;

    /// Asks the device to close: `run` returns false from now on. Nothing is released until the last drop.
    virtual void closeDevice() = 0;

    /// The library's version text, "1.8.4".
    virtual const c8* getVersion() const = 0;

    /// Sets the application's receiver (null: none), which also sees the log messages. Not owned.
    virtual void setEventReceiver(IEventReceiver* receiver) = 0;
    virtual IEventReceiver* getEventReceiver() = 0;
    /// Hands an event along the chain of receivers -- the application's receiver, then the scene manager that
    /// takes input -- stopping at the first that uses it up. True when one did.
    virtual bool postEventFromUser(const SEvent& event) = 0;
    /// Sends input to `sceneManager` in place of the device's own; null goes back to the device's own. The
    /// device holds it meanwhile.
    virtual void setInputReceivingSceneManager(scene::ISceneManager* sceneManager) = 0;

    /// Makes the window resizable or fixed.
    virtual void setResizable(bool resize = false) = 0;
    virtual void minimizeWindow() = 0;
    virtual void maximizeWindow() = 0;
    virtual void restoreWindow() = 0;

    /// Opens every joystick anew and reports them in `joystickInfo`; their events follow with each `run`. False
    /// when the device has no joysticks to offer.
    virtual bool activateJoysticks(core::array<SJoystickInfo>& joystickInfo) = 0;

    /// Sets the display's gamma per channel with relative brightness and contrast. False: not supported.
    virtual bool setGammaRamp(f32 red, f32 green, f32 blue, f32 relativeBrightness, f32 relativeContrast) = 0;
    /// Reads what `setGammaRamp` set. False (and nothing written): not supported.
    virtual bool getGammaRamp(f32& red, f32& green, f32& blue, f32& brightness, f32& contrast) = 0;

    /// Reserved: does nothing.
    virtual void reservedOperation() = 0;

    virtual EDeviceType getType() const = 0;
};

} // namespace kel
