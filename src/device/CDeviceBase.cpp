/*
 * Holds the services that the platform devices share and passes events along. The constructor
 * makes what needs no window; the platform constructor then adds its driver, for which
 * `createPortableDriver` covers the null and software types, and calls `createGUIAndScene` once
 * there is one. Events go to the user's receiver, then the GUI, then a scene manager, until one of
 * them takes the event. Closing only sets a flag for the platform's `run` to report, and the
 * services are let go in `releaseServices`.
 */
#include "device/CDeviceBase.h"

#include "core/CDefaultRandomizer.h"
#include "core/CLogger.h"
#include "core/CTimer.h"
#include "kel/core/Logging.h"
#include "kel/core/SystemClock.h"
#include "video/CNullVideoDriver.h"
#include "video/CVideoModeList.h"
#include "video/software/CSoftwareDriver.h"
#include "video/software/CSoftwareDriverBase.h"
#include "video/software/corvid/CCorvidVideoDriver.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

namespace kel
{

CDeviceBase::CDeviceBase(const SDeviceCreationParameters& parameters)
    : userReceiver_(parameters.EventReceiver),
      parameters_(parameters)
{
    // Only the copy gets the library's version. The check at the end of this constructor reads the
    // caller's `parameters`, since comparing the copy would always match.
    parameters_.VersionText = KEL_VERSION_TEXT;

    timer_ = adopt<ITimer>(new CTimer());
    SystemClock::initTimer(parameters.PerformanceTimer);

    // An earlier device's logger is kept, so that every device of the process logs through one.
    logger_ = CLogger::join(userReceiver_, parameters.LoggingLevel);

    randomizer_ = adopt<IRandomizer>(new CDefaultRandomizer());
    fileSystem_ = adopt(io::createFileSystem());
    videoModeList_ = makeRef<video::CVideoModeList>();

    Logging::logf(LOG_INFORMATION, "Keldrith Engine version %s", getVersion());
    checkVersion(parameters.VersionText);
}

CDeviceBase::~CDeviceBase() { releaseServices(); }

// Each assignment drops this device's reference only, so a service that is held elsewhere lives
// on. A second call finds null pointers, for which the cast below gives null too.
void CDeviceBase::releaseServices()
{
    // This device presents the software drivers' frames; one that the application still holds shows them nowhere.
    if (auto* software = dynamic_cast<video::CSoftwareDriverBase*>(videoDriver_.get()))
        software->forgetPresenter();
    videoModeList_ = nullptr;
    fileSystem_ = nullptr;
    guiEnvironment_ = nullptr;
    videoDriver_ = nullptr;
    sceneManager_ = nullptr;
    inputReceivingSceneManager_ = nullptr;
    cursorControl_ = nullptr;
    osServices_ = nullptr;
    randomizer_ = nullptr;
    timer_ = nullptr;
    CLogger::leave(logger_, userReceiver_);
}

bool CDeviceBase::createPortableDriver()
{
    // The result tells whether the type is one of these three. A software driver also gets `this`,
    // the presenter through which its frames reach the platform's `present`.
    switch (parameters_.DriverType)
    {
    case video::DRIVER_NULL:
        videoDriver_ = adopt(video::createNullDriver(fileSystem_, parameters_.WindowSize));
        return true;
    case video::DRIVER_SOFTWARE:
        videoDriver_ =
            adopt(video::createSoftwareDriver(parameters_.WindowSize, parameters_.Fullscreen, fileSystem_, this));
        return true;
    case video::DRIVER_CORVID:
        videoDriver_ = adopt(video::createCorvidDriver(parameters_, fileSystem_, this));
        return true;
    default:
        return false;
    }
}

void CDeviceBase::createGUIAndScene()
{
    // The GUI comes first because the scene manager takes it. `osServices_` and `cursorControl_`
    // are passed on as they are now, so a platform that has them must set them before this call.
    guiEnvironment_ = adopt(gui::createGUIEnvironment(fileSystem_, videoDriver_, osServices_));
    sceneManager_ = adopt(scene::createSceneManager(videoDriver_, fileSystem_, cursorControl_, guiEnvironment_));
    // The receiver was stored before there was a GUI environment; setting it again hands it to the
    // new one.
    setEventReceiver(userReceiver_);
}

void CDeviceBase::sleep(u32 milliseconds, bool pauseTimer)
{
    // A timer that the application has already stopped is left alone; otherwise the `start` below
    // would set it running against the application's wish.
    const bool pause = pauseTimer && timer_ && !timer_->isStopped();
    if (pause)
        timer_->stop();
    delay(milliseconds);
    if (pause)
        timer_->start();
}

video::IVideoDriver* CDeviceBase::getVideoDriver() { return videoDriver_; }

io::IFileSystem* CDeviceBase::getFileSystem() { return fileSystem_; }

gui::IGUIEnvironment* CDeviceBase::getGUIEnvironment() { return guiEnvironment_; }

scene::ISceneManager* CDeviceBase::getSceneManager() { return sceneManager_; }

ICursorControl* CDeviceBase::getCursorControl() { return cursorControl_; }

ILogger* CDeviceBase::getLogger() { return logger_; }

video::IVideoModeList* CDeviceBase::getVideoModeList() { return videoModeList_; }

IOSServices* CDeviceBase::getOSServices() { return osServices_; }

ITimer* CDeviceBase::getTimer() { return timer_; }

IRandomizer* CDeviceBase::getRandomizer() const { return randomizer_; }

void CDeviceBase::setRandomizer(IRandomizer* randomizer) { randomizer_ = randomizer; }

IRandomizer* CDeviceBase::createDefaultRandomizer() const { return new CDefaultRandomizer(); }

bool CDeviceBase::isFullscreen() const { return parameters_.Fullscreen; }

video::EColorFormat CDeviceBase::getColorFormat() const { return video::R5G6B5; }

// Nothing is torn down here, so this can be called from within an event handler; the platform's
// `run` returns false afterwards.
void CDeviceBase::closeDevice() { close_ = true; }

const c8* CDeviceBase::getVersion() const { return KEL_VERSION_TEXT; }

void CDeviceBase::setEventReceiver(IEventReceiver* receiver)
{
    // The receiver is kept in up to three places, here, in the logger and in the GUI environment,
    // and they must change together. All are plain pointers on this side, so the receiver has to
    // outlive its use or be replaced first.
    userReceiver_ = receiver;
    if (auto* logger = dynamic_cast<CLogger*>(logger_.get()))
        logger->setReceiver(receiver);
    if (guiEnvironment_)
        guiEnvironment_->setUserEventReceiver(receiver);
}

IEventReceiver* CDeviceBase::getEventReceiver() { return userReceiver_; }

bool CDeviceBase::postEventFromUser(const SEvent& event)
{
    // The receiver may drop the application's last reference to the device.
    const RefPtr<IDevice> self(this);
    if (userReceiver_ && userReceiver_->OnEvent(event))
        return true;
    // The local references keep the GUI environment and the scene manager alive while they handle
    // the event, even if a handler makes the device let go of them.
    if (const RefPtr<gui::IGUIEnvironment> gui = guiEnvironment_; gui && gui->postEventFromUser(event))
        return true;
    // A scene manager set by the application replaces the device's own for input; the two are not
    // asked in turn.
    const RefPtr<scene::ISceneManager> scene =
        inputReceivingSceneManager_ ? inputReceivingSceneManager_ : sceneManager_;
    return scene && scene->postEventFromUser(event);
}

void CDeviceBase::setInputReceivingSceneManager(scene::ISceneManager* sceneManager)
{
    inputReceivingSceneManager_ = sceneManager;
}

bool CDeviceBase::activateJoysticks(core::array<SJoystickInfo>&) { return false; }

bool CDeviceBase::setGammaRamp(f32, f32, f32, f32, f32) { return false; }

bool CDeviceBase::getGammaRamp(f32&, f32&, f32&, f32&, f32&) { return false; }

void CDeviceBase::reservedOperation() {}

void CDeviceBase::setDoubleClickTime(u32 milliseconds) { doubleClickTime_ = milliseconds; }

u32 CDeviceBase::getDoubleClickTime() const { return doubleClickTime_; }

u32 CDeviceBase::checkSuccessiveClicks(s32 x, s32 y, EMouseInputEvent pressEvent)
{
    constexpr s32 MaxDistance = 3;
    const u32 now = timer_ ? timer_->getRealTime() : SystemClock::getRealTime();
    // The unsigned difference stays right when the clock wraps: from 4294967290 to 10 is 16 ms.
    // With the default 500 ms, a gap of 499 continues the series and 500 does not. Distance is
    // measured on each axis from the previous press, not the first. The very first press matches
    // no `lastEvent` and so counts as 1.
    const bool continues = now - clicks_.lastTime < doubleClickTime_ && std::abs(clicks_.lastX - x) <= MaxDistance &&
                           std::abs(clicks_.lastY - y) <= MaxDistance && clicks_.count <= 2 &&
                           clicks_.lastEvent == pressEvent;
    clicks_.count = continues ? clicks_.count + 1 : 1;
    clicks_.lastEvent = pressEvent;
    clicks_.lastX = x;
    clicks_.lastY = y;
    clicks_.lastTime = now;
    return clicks_.count;
}

bool CDeviceBase::checkVersion(const c8* version) const
{
    // A `string_view` must not be built from a null pointer, so null becomes an empty version.
    const std::string_view given = version ? version : "";
    if (given == getVersion())
        return true;
    core::stringc warning("Warning: The library version of the Keldrith Engine (");
    warning.append(getVersion())
        .append(") does not match the version the application was compiled with (")
        .append(given)
        .append("). This may cause problems.");
    Logging::log(warning.chars(), LOG_WARNING);
    return false;
}

void CDeviceBase::calculateGammaRamp(std::array<u16, 256>& ramp, f32 gamma, f32 relativeBrightness,
                                     f32 relativeContrast)
{
    const s32 brightnessOffset = core::saturatingCast<s32>(relativeBrightness * 16383.75f);
    // Contrast 0 divides by 255, so entry 255 reaches full scale. Contrast 1 divides by 127.5, so
    // the upper half of the ramp is clamped to 65535.
    const f32 contrastScale = 1.0f / (255.0f - relativeContrast * 127.5f);
    // A gamma of 0 or less gives exponent 0, where every power is 1 and the whole curve lies at
    // the top before brightness is added.
    const f32 exponent = gamma > 0.0f ? 1.0f / gamma : 0.0f;
    for (u32 i = 0; i < ramp.size(); ++i)
    {
        const f32 curve = std::pow(f32(i) * contrastScale, exponent) * 65535.0f + 0.5f;
        // Added in 64 bits, since two 32-bit values at their limits would overflow before the
        // clamp.
        const s64 value = s64(core::saturatingCast<s32>(curve)) + brightnessOffset;
        ramp[i] = u16(std::clamp<s64>(value, 0, 65535));
    }
}

f32 CDeviceBase::calculateGammaFromRamp(const std::array<u16, 256>& ramp)
{
    f32 sum = 0.0f;
    u32 count = 0;
    // Inverts entry = (i / 256) ^ (1 / gamma): each ratio of logarithms estimates 1 / gamma, and
    // the result inverts their mean. For `ramp[64]` = 32768 that is log(0.5) / log(0.25) = 0.5, a
    // gamma of about 2. Index 0 is left out because its logarithm is infinite.
    for (u32 i = 1; i < ramp.size(); ++i)
    {
        // Entries at either end may have been clamped and say nothing about the curve; 0 would
        // also give an infinite logarithm.
        if (ramp[i] == 0 || ramp[i] == 65535)
            continue;
        sum += std::log(f32(ramp[i]) / 65535.0f) / std::log(f32(i) / 256.0f);
        ++count;
    }
    return count > 0 && sum != 0.0f ? 1.0f / (sum / f32(count)) : 1.0f;
}

} // namespace kel
