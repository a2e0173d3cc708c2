#pragma once

#include "device/CDeviceBase.h"

#include <SDL.h>

namespace kel
{

/// The window device: a window (with an OpenGL context for the OpenGL driver) and its keyboard, mouse and
/// joystick input through SDL 1.2, and the screen the software drivers present their frames on.
class CSDLDevice : public CDeviceBase
{
public:
    explicit CSDLDevice(const SDeviceCreationParameters& parameters);
    ~CSDLDevice() override;

    bool run() override;
    void yield() override;
    video::IVideoModeList* getVideoModeList() override;
    void setWindowCaption(const wchar* text) override;
    bool isWindowActive() const override;
    bool isWindowFocused() const override;
    bool isWindowMinimized() const override;
    video::EColorFormat getColorFormat() const override;
    void setResizable(bool resize = false) override;
    void minimizeWindow() override;
    void maximizeWindow() override;
    void restoreWindow() override;
    bool activateJoysticks(core::array<SJoystickInfo>& joystickInfo) override;
    EDeviceType getType() const override;

    bool present(video::IImage* image, void* windowId = nullptr, const core::rect<s32>* sourceRect = nullptr) override;

    /// Where the last mouse-motion event put the pointer, in window pixels; not held to the window.
    core::vector2d<s32> getMousePosition() const;
    /// The window's client size in pixels.
    core::dimension2d<u32> getWindowSize() const;
    /// False when SDL could not be started: nothing may be asked of it then.
    bool isSDLRunning() const;

protected:
    void delay(u32 milliseconds) override;

private:
    bool createWindow();
    void createDriver(bool windowOpened);
    bool setVideoMode(u32 width, u32 height, u32 colorBits);
    bool trySmallerAntiAliasing();
    /// Keeps in the parameters whether the window that was opened has a back buffer.
    void noteDoubleBuffering();
    bool isFallbackVideoDriver() const;

    /// Turns one SDL event into engine events. False when the event closed the device.
    bool handleEvent(const SDL_Event& event);
    bool handleKey(const SDL_KeyboardEvent& key);
    void handleMouseButton(const SDL_MouseButtonEvent& button);
    void handleResize(u32 width, u32 height);
    void postJoystickEvents();
    void closeJoysticks();

    SDL_Surface* screen_;
    u32 flags_ = SDL_ANYFORMAT;
    core::array<SDL_Joystick*> joysticks_;
    s32 mouseX_ = 0;
    s32 mouseY_ = 0;
    u32 buttonStates_ = 0;
    u32 width_;
    u32 height_;
    bool resizable_;
    bool minimized_ = false;
    bool sdlRunning_ = false;
};

} // namespace kel
