#pragma once

#include "kel/core/ICursorControl.h"
#include "kel/core/ILogger.h"
#include "kel/core/IOSServices.h"
#include "kel/core/IRandomizer.h"
#include "kel/core/ITimer.h"
#include "kel/core/RefPtr.h"
#include "kel/device/IDevice.h"
#include "kel/device/SDeviceCreationParameters.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IImagePresenter.h"
#include "kel/video/IVideoDriver.h"

#include <array>

namespace kel
{

namespace video
{
class CVideoModeList;
} // namespace video

/// The half of every device that does not depend on the platform: the services, the event chain, click
/// counting and the order in which everything is torn down.
///
/// The platform device derives from it, builds its window and driver in its own constructor and calls
/// `releaseServices` first thing in its destructor, so that the driver goes while the platform still stands.
class CDeviceBase : public IDevice, public video::IImagePresenter
{
public:
    explicit CDeviceBase(const SDeviceCreationParameters& parameters);
    ~CDeviceBase() override;

    void sleep(u32 milliseconds, bool pauseTimer = false) override;

    video::IVideoDriver* getVideoDriver() override;
    io::IFileSystem* getFileSystem() override;
    gui::IGUIEnvironment* getGUIEnvironment() override;
    scene::ISceneManager* getSceneManager() override;
    ICursorControl* getCursorControl() override;
    ILogger* getLogger() override;
    video::IVideoModeList* getVideoModeList() override;
    IOSServices* getOSServices() override;
    ITimer* getTimer() override;

    IRandomizer* getRandomizer() const override;
    void setRandomizer(IRandomizer* randomizer) override;
    IRandomizer* createDefaultRandomizer() const override;

    bool isFullscreen() const override;
    video::EColorFormat getColorFormat() const override;
    void closeDevice() override;
    const c8* getVersion() const override;

    void setEventReceiver(IEventReceiver* receiver) override;
    IEventReceiver* getEventReceiver() override;
    bool postEventFromUser(const SEvent& event) override;
    void setInputReceivingSceneManager(scene::ISceneManager* sceneManager) override;

    bool activateJoysticks(core::array<SJoystickInfo>& joystickInfo) override;
    bool setGammaRamp(f32 red, f32 green, f32 blue, f32 relativeBrightness, f32 relativeContrast) override;
    bool getGammaRamp(f32& red, f32& green, f32& blue, f32& brightness, f32& contrast) override;
    void reservedOperation() override;

    /// The longest time in milliseconds between the presses of a double or triple click.
    void setDoubleClickTime(u32 milliseconds);
    u32 getDoubleClickTime() const;
    /// Counts a press of a mouse button: 1, 2 or 3 when it continues a quick series of presses of the same
    /// button within 3 pixels of the last one; a fourth starts again at 1.
    u32 checkSuccessiveClicks(s32 x, s32 y, EMouseInputEvent pressEvent);

    /// True when `version` is this library's version; otherwise logs a warning and returns false.
    bool checkVersion(const c8* version) const;

    /// The 256 entries of a gamma ramp from a gamma value and relative brightness and contrast.
    static void calculateGammaRamp(std::array<u16, 256>& ramp, f32 gamma, f32 relativeBrightness, f32 relativeContrast);
    /// The gamma value that a ramp stands for (1 when the ramp tells nothing).
    static f32 calculateGammaFromRamp(const std::array<u16, 256>& ramp);

protected:
    /// Waits, without pausing the clock; the platform's way.
    virtual void delay(u32 milliseconds) = 0;

    /// Makes the null or a software driver, the same on every platform. False, and no driver, for the other
    /// driver types.
    bool createPortableDriver();

    /// Makes the GUI environment and the scene manager over the driver, once the platform part has made one.
    void createGUIAndScene();

    /// Drops every service in the fixed order, the logger last. Safe to call twice.
    void releaseServices();

    RefPtr<video::IVideoDriver> videoDriver_;
    RefPtr<gui::IGUIEnvironment> guiEnvironment_;
    RefPtr<scene::ISceneManager> sceneManager_;
    RefPtr<ITimer> timer_;
    RefPtr<ICursorControl> cursorControl_;
    IEventReceiver* userReceiver_;
    RefPtr<ILogger> logger_;
    RefPtr<IOSServices> osServices_;
    RefPtr<IRandomizer> randomizer_;
    RefPtr<io::IFileSystem> fileSystem_;
    RefPtr<scene::ISceneManager> inputReceivingSceneManager_;
    RefPtr<video::CVideoModeList> videoModeList_;
    SDeviceCreationParameters parameters_;
    bool close_ = false;

private:
    struct SClickRecord
    {
        u32 count = 0;
        u32 lastTime = 0;
        s32 lastX = 0;
        s32 lastY = 0;
        EMouseInputEvent lastEvent = MOUSE_EVENT_COUNT;
    };

    u32 doubleClickTime_ = 500;
    SClickRecord clicks_;
};

} // namespace kel
