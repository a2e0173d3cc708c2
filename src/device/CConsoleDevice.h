#pragma once

#include "device/CDeviceBase.h"

#include <cstdio>

namespace kel
{

/// The text-terminal device: draws every software frame as characters chosen by brightness, with ANSI escape
/// sequences, and closes on an interrupt, abort or termination signal. It reads no input.
class CConsoleDevice : public CDeviceBase
{
public:
    explicit CConsoleDevice(const SDeviceCreationParameters& parameters);
    ~CConsoleDevice() override;

    bool run() override;
    void yield() override;
    void setWindowCaption(const wchar* text) override;
    bool isWindowActive() const override;
    bool isWindowFocused() const override;
    bool isWindowMinimized() const override;
    void setResizable(bool resize = false) override;
    void minimizeWindow() override;
    void maximizeWindow() override;
    void restoreWindow() override;
    EDeviceType getType() const override;

    /// Draws the frame into the character grid (what lies outside it is left out) and writes the whole grid.
    /// False when no image was given; the grid is written all the same.
    bool present(video::IImage* image, void* windowId = nullptr, const core::rect<s32>* sourceRect = nullptr) override;

    /// Moves the terminal's cursor to column `x`, line `y` (both from 1).
    void setTextCursorPos(s16 x, s16 y);
    /// Keeps a text for a place of the grid; it is not drawn.
    void addPostPresentText(s16 x, s16 y, const wchar* text);

protected:
    void delay(u32 milliseconds) override;

private:
    struct SPostPresentText
    {
        s16 x;
        s16 y;
        core::stringc text;
    };

    void write(std::string_view text);

    bool windowFocused_ = true;
    core::array<core::stringc> outputBuffer_;
    core::array<SPostPresentText> postPresentTexts_;
    std::FILE* output_;
};

} // namespace kel
