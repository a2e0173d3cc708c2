#include "device/CSDLDevice.h"

#include "core/COSServices.h"
#include "core/Utf8.h"
#include "device/CSDLCursorControl.h"
#include "device/SDLInputTables.h"
#include "kel/core/Logging.h"
#include "kel/core/format.h"
#include "kel/video/IImage.h"
#include "video/CVideoModeList.h"
#include "video/opengl/createOpenGLDriver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace kel
{

namespace
{

/// Bits lost and bit positions of red, green, blue and alpha in a pixel of one colour format, as SDL keeps
/// them in its pixel format.
struct SPixelLayout
{
    std::array<u8, 4> loss;
    std::array<u8, 4> shift;
};

// Three bytes red, green, blue form a word whose red end depends on the host's byte order.
constexpr bool BigEndianHost = std::endian::native == std::endian::big;

constexpr std::array<SPixelLayout, 4> PixelLayouts = {{
    {{3, 3, 3, 7}, {10, 5, 0, 15}},
    {{3, 2, 3, 8}, {11, 5, 0, 16}},
    {{0, 0, 0, 8}, BigEndianHost ? std::array<u8, 4>{16, 8, 0, 32} : std::array<u8, 4>{0, 8, 16, 32}},
    {{0, 0, 0, 0}, {16, 8, 0, 24}},
}};
static_assert(video::A1R5G5B5 == 0 && video::R5G6B5 == 1 && video::R8G8B8 == 2 && video::A8R8G8B8 == 3);

/// A part of a surface as SDL takes it: the corner held to SDL's 16-bit range, the size to 0 and above.
SDL_Rect toSDLRect(const core::rect<s32>& area)
{
    auto coordinate = [](s32 value) { return Sint16(std::clamp<s32>(value, INT16_MIN, INT16_MAX)); };
    auto extent = [](s32 value) { return Uint16(std::clamp<s32>(value, 0, UINT16_MAX)); };
    return {coordinate(area.UpperLeftCorner.X), coordinate(area.UpperLeftCorner.Y), extent(area.getWidth()),
            extent(area.getHeight())};
}

/// SDL has one window: the device that opened it last.
CSDLDevice* windowOwner = nullptr;

} // namespace

CSDLDevice::CSDLDevice(const SDeviceCreationParameters& parameters)
    : CDeviceBase(parameters),
      screen_(static_cast<SDL_Surface*>(parameters.WindowId)),
      width_(parameters.WindowSize.Width),
      height_(parameters.WindowSize.Height),
      resizable_(parameters.Resizable)
{
    // Otherwise SDL draws OpenGL frames into a hidden frame buffer of its own and scales that to the window,
    // so the driver's frame buffer 0 would not be the window's. A value the user set is kept.
    setenv("SDL12COMPAT_OPENGL_SCALING", "0", 0);
    // The software drivers' frames reach the window through SDL's own software path (shared-memory images)
    // rather than through an OpenGL texture per frame, which costs about as much as drawing the frame.
    if (parameters.DriverType != video::DRIVER_OPENGL)
    {
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
    }
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_NOPARACHUTE) < 0)
    {
        Logging::log("Unable to initialize SDL!", SDL_GetError(), LOG_INFORMATION);
        close_ = true;
    }
    else
        sdlRunning_ = true;

    const SDL_version* version = SDL_Linked_Version();
    const core::stringc systemVersion =
        core::format("SDL Version %u.%u.%u", u32(version->major), u32(version->minor), u32(version->patch));
    osServices_ = adopt<IOSServices>(new COSServices(systemVersion));
    Logging::log(systemVersion.chars(), LOG_INFORMATION);

    // Before the first video mode is set, SDL describes the desktop.
    if (const SDL_VideoInfo* info = sdlRunning_ ? SDL_GetVideoInfo() : nullptr)
        videoModeList_->setDesktop(
            info->vfmt ? info->vfmt->BitsPerPixel : 0,
            core::dimension2d<u32>(u32(std::max(info->current_w, 0)), u32(std::max(info->current_h, 0))));
    else
        videoModeList_->setDesktop(0, core::dimension2d<u32>(0, 0));

    if (sdlRunning_)
    {
        SDL_EnableUNICODE(1);
        SDL_EnableKeyRepeat(500, 30);
    }

    if (parameters_.Fullscreen)
        flags_ |= SDL_FULLSCREEN;
    else if (parameters_.Resizable)
        flags_ |= SDL_RESIZABLE;

    // The null driver never gets a window.
    bool windowWanted = false;
    if (parameters_.DriverType == video::DRIVER_OPENGL)
    {
        flags_ |= SDL_OPENGL;
        windowWanted = !close_;
    }
    else
    {
        if (parameters_.DoubleBuffer)
            flags_ |= SDL_DOUBLEBUF;
        windowWanted = parameters_.DriverType != video::DRIVER_NULL && !close_;
    }
    const bool windowOpened = windowWanted && createWindow();

    cursorControl_ = adopt<ICursorControl>(new CSDLCursorControl(*this));
    createDriver(windowWanted && !windowOpened);
    if (videoDriver_)
        createGUIAndScene();
}

CSDLDevice::~CSDLDevice()
{
    // The scene manager's cameras (or the application) may hold the cursor control past this device.
    if (cursorControl_)
        static_cast<CSDLCursorControl*>(cursorControl_.get())->deviceGone();
    closeJoysticks();
    if (windowOwner == this)
        windowOwner = nullptr;
    // The driver frees its textures and buffers through the window's context, so it goes before SDL does. One
    // that the application still holds (through a mesh or a GUI element, say) is told that the context ends.
    RefPtr<video::IVideoDriver> driver = videoDriver_;
    releaseServices();
    if (driver && driver->getReferenceCount() > 1)
        video::endOpenGLContext(driver.get());
    driver = nullptr;
    SDL_Quit();
}

bool CSDLDevice::createWindow()
{
    if (close_)
        return false;

    const bool openGL = parameters_.DriverType == video::DRIVER_OPENGL;
    if (openGL)
    {
        const int channelBits = parameters_.ColorBits == 16 ? 4 : 8;
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channelBits);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channelBits);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channelBits);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, parameters_.AlphaChannel ? (parameters_.ColorBits == 16 ? 1 : 8) : 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, parameters_.DepthBits);
        // Shadows need a stencil buffer, which SDL gives only when asked.
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, parameters_.StencilBuffer ? 8 : 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, parameters_.DoubleBuffer ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_STEREO, parameters_.StereoBuffer ? 1 : 0);
        if (parameters_.AntiAlias > 1)
        {
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, parameters_.AntiAlias);
        }
    }

    if (screen_)
    {
        noteDoubleBuffering();
        return true;
    }

    if (isFallbackVideoDriver())
    {
        Logging::log("Could not initialize display!", "there is no display, only SDL's own invisible video driver",
                     LOG_INFORMATION);
        return false;
    }

    bool opened = setVideoMode(width_, height_, parameters_.ColorBits) ||
                  (openGL && parameters_.AntiAlias > 1 && trySmallerAntiAliasing());
    if (!opened && parameters_.DoubleBuffer)
    {
        if (openGL)
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 0);
        flags_ &= ~u32(SDL_DOUBLEBUF);
        opened = setVideoMode(width_, height_, parameters_.ColorBits);
        // Drawing, swapping and screenshots go by the buffers the window has.
        if (opened)
            parameters_.DoubleBuffer = false;
    }
    if (!opened)
    {
        Logging::log("Could not initialize display!", LOG_INFORMATION);
        return false;
    }
    noteDoubleBuffering();
    return true;
}

void CSDLDevice::noteDoubleBuffering()
{
    // SDL may give an OpenGL window other buffers than were asked for; the driver draws into, reads and swaps
    // the ones the parameters name.
    int doubleBuffered = 0;
    if (parameters_.DriverType != video::DRIVER_OPENGL ||
        SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffered) != 0)
        return;
    parameters_.DoubleBuffer = doubleBuffered != 0;
}

bool CSDLDevice::trySmallerAntiAliasing()
{
    while (--parameters_.AntiAlias > 1)
    {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, parameters_.AntiAlias);
        if (setVideoMode(width_, height_, parameters_.ColorBits))
            return true;
    }
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    if (!setVideoMode(width_, height_, parameters_.ColorBits))
        return false;
    Logging::log("AntiAliasing disabled due to lack of support!", LOG_INFORMATION);
    return true;
}

bool CSDLDevice::setVideoMode(u32 width, u32 height, u32 colorBits)
{
    // Another device's window, and its OpenGL context, end here; its driver lets go of the GL first.
    if (windowOwner && windowOwner != this)
        video::loseOpenGLContext(windowOwner->videoDriver_.get());
    windowOwner = this;
    screen_ = SDL_SetVideoMode(int(width), int(height), int(colorBits), flags_);
    return screen_ != nullptr;
}

bool CSDLDevice::isFallbackVideoDriver() const
{
    // Without a display SDL falls back on drivers that show nothing. One the user asked for is taken.
    c8 name[32] = {};
    if (!SDL_VideoDriverName(name, sizeof(name)))
        return false;
    if (std::strcmp(name, "offscreen") != 0 && std::strcmp(name, "dummy") != 0)
        return false;
    const c8* asked = std::getenv("SDL_VIDEODRIVER");
    return !asked || !std::strstr(asked, name);
}

void CSDLDevice::createDriver(bool windowFailed)
{
    switch (parameters_.DriverType)
    {
    case video::DRIVER_NULL:
        createPortableDriver();
        return;
    case video::DRIVER_SOFTWARE:
    case video::DRIVER_CORVID:
        // A frame that has no window to go to is no use. Without SDL the device is closed already.
        if (!windowFailed)
            createPortableDriver();
        return;
    case video::DRIVER_DIRECT3D8:
        Logging::log("DIRECT3D8 Driver was not compiled into this dll. Try another one.", LOG_ERROR);
        return;
    case video::DRIVER_DIRECT3D9:
        Logging::log("DIRECT3D9 Driver was not compiled into this dll. Try another one.", LOG_ERROR);
        return;
    case video::DRIVER_OPENGL:
        // The driver needs the window's context: without SDL or a window there is none.
        if (!windowFailed && sdlRunning_ && screen_)
            videoDriver_ = adopt(video::createOpenGLDriver(parameters_, fileSystem_.get(), this));
        return;
    }
    Logging::log("Unable to create video driver of unknown type.", LOG_ERROR);
}

bool CSDLDevice::run()
{
    // A receiver may drop the application's last reference to the device.
    const RefPtr<IDevice> self(this);
    timer_->tick();

    SDL_Event event;
    while (!close_ && SDL_PollEvent(&event))
    {
        if (!handleEvent(event))
            break;
    }
    postJoystickEvents();
    return !close_;
}

bool CSDLDevice::handleEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_ACTIVEEVENT:
        if (event.active.state == SDL_APPACTIVE)
            minimized_ = event.active.gain != 1;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return handleKey(event.key);
    case SDL_MOUSEMOTION:
    {
        mouseX_ = event.motion.x;
        mouseY_ = event.motion.y;
        SEvent moved{};
        moved.EventType = EVENT_MOUSE_INPUT;
        moved.MouseInput.X = mouseX_;
        moved.MouseInput.Y = mouseY_;
        moved.MouseInput.ButtonStates = buttonStates_;
        moved.MouseInput.Event = MOUSE_MOVED;
        postEventFromUser(moved);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        handleMouseButton(event.button);
        break;
    case SDL_QUIT:
        close_ = true;
        return false;
    case SDL_VIDEORESIZE:
        handleResize(u32(event.resize.w), u32(event.resize.h));
        break;
    case SDL_USEREVENT:
    {
        SEvent user{};
        user.EventType = EVENT_USER;
        user.UserEvent.UserData1 = s32(reinterpret_cast<intptr_t>(event.user.data1));
        user.UserEvent.UserData2 = s32(reinterpret_cast<intptr_t>(event.user.data2));
        postEventFromUser(user);
        break;
    }
    default:
        break;
    }
    return true;
}

bool CSDLDevice::handleKey(const SDL_KeyboardEvent& key)
{
    const EKeyCode code = sdl::keyCodeOf(key.keysym.sym);
    if ((key.keysym.mod & KMOD_LALT) && code == KEY_F4)
    {
        close_ = true;
        return false;
    }
    SEvent event{};
    event.EventType = EVENT_KEY_INPUT;
    event.KeyInput.Char = wchar(key.keysym.unicode);
    event.KeyInput.Key = code;
    event.KeyInput.PressedDown = key.type == SDL_KEYDOWN;
    event.KeyInput.Shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    event.KeyInput.Control = (key.keysym.mod & KMOD_CTRL) != 0;
    postEventFromUser(event);
    return true;
}

void CSDLDevice::handleMouseButton(const SDL_MouseButtonEvent& button)
{
    const bool pressed = button.type == SDL_MOUSEBUTTONDOWN;
    SEvent event{};
    event.EventType = EVENT_MOUSE_INPUT;
    event.MouseInput.X = button.x;
    event.MouseInput.Y = button.y;

    if (button.button == SDL_BUTTON_WHEELUP || button.button == SDL_BUTTON_WHEELDOWN)
    {
        // SDL reports one notch as a press and a release of the wheel's button.
        if (!pressed)
            return;
        event.MouseInput.Event = MOUSE_WHEEL;
        event.MouseInput.Wheel = button.button == SDL_BUTTON_WHEELUP ? 1.0f : -1.0f;
    }
    else
    {
        const auto* mouseButton =
            std::find_if(sdl::MouseButtons.begin(), sdl::MouseButtons.end(),
                         [&](const sdl::SMouseButton& b) { return b.sdlButton == button.button; });
        if (mouseButton == sdl::MouseButtons.end())
            return;
        if (pressed)
            buttonStates_ |= mouseButton->bit;
        else
            buttonStates_ &= ~u32(mouseButton->bit);
        event.MouseInput.Event = pressed ? mouseButton->pressed : mouseButton->released;
    }
    event.MouseInput.ButtonStates = buttonStates_;
    postEventFromUser(event);

    const EMouseInputEvent press = event.MouseInput.Event;
    if (press != MOUSE_LEFT_PRESSED && press != MOUSE_RIGHT_PRESSED && press != MOUSE_MIDDLE_PRESSED)
        return;
    const u32 clicks = checkSuccessiveClicks(event.MouseInput.X, event.MouseInput.Y, press);
    if (clicks == 2)
        event.MouseInput.Event = EMouseInputEvent(press + MOUSE_LEFT_DOUBLE_CLICK);
    else if (clicks == 3)
        event.MouseInput.Event = EMouseInputEvent(press + MOUSE_LEFT_TRIPLE_CLICK);
    else
        return;
    postEventFromUser(event);
}

void CSDLDevice::handleResize(u32 width, u32 height)
{
    if (width == width_ && height == height_)
        return;
    width_ = width;
    height_ = height;
    setVideoMode(width, height, 0);
    if (videoDriver_)
        videoDriver_->onResize(core::dimension2d<u32>(width, height));
}

void CSDLDevice::postJoystickEvents()
{
    if (!sdlRunning_)
        return;
    SDL_JoystickUpdate();
    // By index: a receiver may activate the joysticks anew while their events go out.
    for (u32 index = 0; index < joysticks_.size(); ++index)
    {
        SDL_Joystick* joystick = joysticks_[index];
        if (!joystick)
            continue;
        SEvent event{};
        event.EventType = EVENT_JOYSTICK_INPUT;
        auto& state = event.JoystickEvent;
        const int buttons = std::min<int>(SDL_JoystickNumButtons(joystick), SEvent::SJoystickEvent::NUMBER_OF_BUTTONS);
        for (int button = 0; button < buttons; ++button)
        {
            if (SDL_JoystickGetButton(joystick, button))
                state.ButtonStates |= 1u << button;
        }
        const int axes = std::min<int>(SDL_JoystickNumAxes(joystick), SEvent::SJoystickEvent::NUMBER_OF_AXES);
        for (int axis = 0; axis < axes; ++axis)
            state.Axis[axis] = SDL_JoystickGetAxis(joystick, axis);
        state.POV = JOYSTICK_HAT_CENTRED;
        if (SDL_JoystickNumHats(joystick) >= 1)
        {
            const Uint8 hat = SDL_JoystickGetHat(joystick, 0);
            if (hat < sdl::HatDirections.size())
                state.POV = sdl::HatDirections[hat];
        }
        state.Joystick = u8(index);
        postEventFromUser(event);
    }
}

void CSDLDevice::closeJoysticks()
{
    for (SDL_Joystick* joystick : joysticks_)
    {
        if (joystick)
            SDL_JoystickClose(joystick);
    }
    joysticks_.clear();
}

bool CSDLDevice::activateJoysticks(core::array<SJoystickInfo>& joystickInfo)
{
    // A second call starts again, so that indices and events keep to the new report.
    joystickInfo.clear();
    closeJoysticks();
    const int count = sdlRunning_ ? std::clamp(SDL_NumJoysticks(), 0, 256) : 0;
    joysticks_.reallocate(u32(count));
    joystickInfo.reallocate(u32(count));
    for (int index = 0; index < count; ++index)
    {
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        joysticks_.push_back(joystick);
        SJoystickInfo& info = joystickInfo.emplace_back();
        info.Joystick = u8(index);
        info.Name = SDL_JoystickName(index);
        if (joystick)
        {
            info.Buttons = u32(std::max(SDL_JoystickNumButtons(joystick), 0));
            info.Axes = u32(std::max(SDL_JoystickNumAxes(joystick), 0));
            info.PovHat =
                SDL_JoystickNumHats(joystick) >= 1 ? SJoystickInfo::POV_HAT_PRESENT : SJoystickInfo::POV_HAT_ABSENT;
        }
    }
    for (u32 index = 0; index < joystickInfo.size(); ++index)
    {
        const SJoystickInfo& info = joystickInfo[index];
        Logging::logf(LOG_INFORMATION, "Found joystick %d, %d axes, %d buttons '%s'", index, info.Axes, info.Buttons,
                      info.Name);
    }
    return true;
}

video::IVideoModeList* CSDLDevice::getVideoModeList()
{
    if (videoModeList_->getVideoModeCount() > 0 || !sdlRunning_)
        return videoModeList_;
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (!info || !info->vfmt)
        return videoModeList_;
    SDL_PixelFormat format = *info->vfmt;
    const int currentDepth = format.BitsPerPixel;
    const std::array<int, 5> depths = {8, 16, 24, 32, currentDepth};
    for (u32 i = 0; i < (currentDepth > 32 ? 5u : 4u); ++i)
    {
        const int depth = depths[i];
        format.BitsPerPixel = Uint8(depth);
        SDL_Rect** modes = SDL_ListModes(&format, flags_ | SDL_FULLSCREEN);
        if (!modes)
            continue;
        if (modes == reinterpret_cast<SDL_Rect**>(-1))
        {
            Logging::logf(LOG_INFORMATION, "All modes available for bit-depth %d", depth);
            continue;
        }
        for (SDL_Rect** mode = modes; *mode; ++mode)
            videoModeList_->addMode(core::dimension2d<u32>((*mode)->w, (*mode)->h), depth);
    }
    return videoModeList_;
}

void CSDLDevice::setWindowCaption(const wchar* text)
{
    if (!sdlRunning_)
        return;
    // SDL takes captions in UTF-8.
    const core::stringc caption = core::toUtf8(text);
    SDL_WM_SetCaption(caption.chars(), caption.chars());
}

bool CSDLDevice::isWindowActive() const
{
    constexpr Uint8 Active = SDL_APPINPUTFOCUS | SDL_APPACTIVE;
    return sdlRunning_ && (SDL_GetAppState() & Active) == Active;
}

bool CSDLDevice::isWindowFocused() const { return sdlRunning_ && (SDL_GetAppState() & SDL_APPINPUTFOCUS) != 0; }

bool CSDLDevice::isWindowMinimized() const { return minimized_; }

video::EColorFormat CSDLDevice::getColorFormat() const
{
    if (!screen_)
        return video::R5G6B5;
    const SDL_PixelFormat& format = *screen_->format;
    if (format.BitsPerPixel == 16)
        return format.Amask ? video::A1R5G5B5 : video::R5G6B5;
    return format.Amask ? video::A8R8G8B8 : video::R8G8B8;
}

void CSDLDevice::setResizable(bool resize)
{
    if (resize == resizable_)
        return;
    if (resize)
        flags_ |= SDL_RESIZABLE;
    else
        flags_ &= ~u32(SDL_RESIZABLE);
    // Without a window there is nothing to change now; the flag applies to the next one. The window keeps its
    // size and depth: asked for none, SDL would make one of the desktop's size.
    if (screen_)
        setVideoMode(width_, height_, screen_->format ? screen_->format->BitsPerPixel : parameters_.ColorBits);
    resizable_ = resize;
}

void CSDLDevice::minimizeWindow()
{
    if (sdlRunning_)
        SDL_WM_IconifyWindow();
}

void CSDLDevice::maximizeWindow() {}

void CSDLDevice::restoreWindow() {}

EDeviceType CSDLDevice::getType() const { return DEVICE_SDL; }

void CSDLDevice::yield() { SDL_Delay(0); }

void CSDLDevice::delay(u32 milliseconds) { SDL_Delay(milliseconds); }

bool CSDLDevice::present(video::IImage* image, void* windowId, const core::rect<s32>* sourceRect)
{
    if (!image)
        return false;
    const video::EColorFormat colorFormat = image->getColorFormat();
    u32 redMask = image->getRedMask();
    u32 blueMask = image->getBlueMask();
    if (colorFormat == video::R8G8B8 && !BigEndianHost)
        std::swap(redMask, blueMask);

    const core::dimension2d<u32> size = image->getDimension();
    SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(image->lock(), int(size.Width), int(size.Height),
                                                    int(image->getBitsPerPixel()), int(image->getPitch()), redMask,
                                                    image->getGreenMask(), blueMask, image->getAlphaMask());
    if (!surface)
    {
        image->unlock();
        return false;
    }
    SDL_SetAlpha(surface, 0, 0);
    SDL_SetColorKey(surface, 0, 0);
    SDL_PixelFormat& format = *surface->format;
    format.BitsPerPixel = Uint8(image->getBitsPerPixel());
    format.BytesPerPixel = Uint8(image->getBytesPerPixel());
    if (colorFormat >= 0 && u32(colorFormat) < PixelLayouts.size())
    {
        const SPixelLayout& layout = PixelLayouts[colorFormat];
        format.Rloss = layout.loss[0];
        format.Gloss = layout.loss[1];
        format.Bloss = layout.loss[2];
        format.Aloss = layout.loss[3];
        format.Rshift = layout.shift[0];
        format.Gshift = layout.shift[1];
        format.Bshift = layout.shift[2];
        format.Ashift = layout.shift[3];
    }

    SDL_Surface* target = windowId ? static_cast<SDL_Surface*>(windowId) : screen_;
    if (target)
    {
        SDL_Rect source = sourceRect ? toSDLRect(*sourceRect) : SDL_Rect{};
        SDL_Rect destination{};
        SDL_BlitSurface(surface, sourceRect ? &source : nullptr, target, &destination);
        SDL_Flip(target);
    }
    SDL_FreeSurface(surface);
    image->unlock();
    return target != nullptr;
}

core::vector2d<s32> CSDLDevice::getMousePosition() const { return {mouseX_, mouseY_}; }

core::dimension2d<u32> CSDLDevice::getWindowSize() const { return {width_, height_}; }

bool CSDLDevice::isSDLRunning() const { return sdlRunning_; }

} // namespace kel
