/*
 * Turns a text terminal into a device: software frames become a grid of characters that is
 * rewritten with ANSI escape sequences. The constructor sizes the grid and has the base class make
 * the driver, which is given this device to present its frames. A signal travels through one
 * process-wide variable that the handler sets and `run` reads, so closing waits for the next
 * `run`. The handlers are shared by the console devices and counted.
 */
#include "device/CConsoleDevice.h"

#include "kel/core/Logging.h"
#include "kel/core/format.h"
#include "kel/video/IImage.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <thread>

#include <signal.h> // NOLINT(modernize-deprecated-headers): sigaction is POSIX, not in <csignal>

namespace kel
{

namespace
{

constexpr std::string_view ShadingRamp = " .,'~:;!+>=icopjtJY56SB8XDQKHNWM";
constexpr c8 Escape = 27;
constexpr std::array<int, 3> ClosingSignals = {SIGABRT, SIGTERM, SIGINT};

// The handler only stores the number: whatever else it did could interrupt the engine in the middle of
// anything. The next `run` acts on it.
volatile std::sig_atomic_t pendingSignal = 0;

void storeSignal(int signal) { pendingSignal = signal; }

/// The handlers stay while any console device lives; the last one puts the earlier handlers back.
struct SSignalHandlers
{
    u32 users = 0;
    std::array<struct sigaction, ClosingSignals.size()> earlier{};

    void install()
    {
        // Only the first user installs. A second pass would read `storeSignal` back as the earlier
        // handler, and `restore` could then never bring the real one back.
        if (users++ > 0)
            return;
        // A signal left over from an earlier device must not close this one at its first `run`.
        pendingSignal = 0;
        struct sigaction action = {};
        action.sa_handler = storeSignal;
        sigemptyset(&action.sa_mask);
        for (u32 i = 0; i < ClosingSignals.size(); ++i)
            sigaction(ClosingSignals[i], &action, &earlier[i]);
    }

    void restore()
    {
        if (--users > 0)
            return;
        for (u32 i = 0; i < ClosingSignals.size(); ++i)
            sigaction(ClosingSignals[i], &earlier[i], nullptr);
    }
};

SSignalHandlers signalHandlers;

} // namespace

// `WindowId` is taken as an open `FILE*` that replaces stdout. It is written and flushed here but
// not closed.
CConsoleDevice::CConsoleDevice(const SDeviceCreationParameters& parameters)
    : CDeviceBase(parameters),
      output_(parameters.WindowId ? static_cast<std::FILE*>(parameters.WindowId) : stdout)
{
    signalHandlers.install();

    // Reset the terminal, then switch line wrapping off.
    write(core::format("%cc%c[7l", Escape, Escape));
    std::fflush(output_);

    switch (parameters_.DriverType)
    {
    case video::DRIVER_NULL:
    case video::DRIVER_SOFTWARE:
    case video::DRIVER_CORVID:
        createPortableDriver();
        break;
    // `videoDriver_` stays null for these types, so the GUI and scene step below is skipped.
    case video::DRIVER_DIRECT3D8:
    case video::DRIVER_DIRECT3D9:
    case video::DRIVER_OPENGL:
        Logging::log("The console device cannot use hardware drivers yet.", LOG_ERROR);
        break;
    default:
        break;
    }

    // Each row gets its full width now, because `present` only overwrites characters in place and
    // never lengthens a row.
    const core::stringc blankLine(std::string(parameters_.WindowSize.Width, ' '));
    outputBuffer_.reallocate(parameters_.WindowSize.Height);
    for (u32 line = 0; line < parameters_.WindowSize.Height; ++line)
        outputBuffer_.push_back(blankLine);
    if (videoDriver_)
        createGUIAndScene();
}

CConsoleDevice::~CConsoleDevice()
{
    write(core::format("%cc", Escape));
    std::fflush(output_);
    signalHandlers.restore();
}

bool CConsoleDevice::run()
{
    // Keeps the device alive until `close_` has been read, even if the last outside reference goes
    // during the call.
    const RefPtr<IDevice> self(this);
    timer_->tick();
    if (const int number = pendingSignal)
    {
        pendingSignal = 0;
        Logging::log("Closing console device", core::format("Signal %d received", number), LOG_INFORMATION);
        closeDevice();
    }
    return !close_;
}

void CConsoleDevice::yield() { std::this_thread::sleep_for(std::chrono::microseconds(1)); }

void CConsoleDevice::delay(u32 milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void CConsoleDevice::setWindowCaption(const wchar*) {}

bool CConsoleDevice::isWindowActive() const { return true; }

bool CConsoleDevice::isWindowFocused() const { return windowFocused_; }

bool CConsoleDevice::isWindowMinimized() const { return false; }

void CConsoleDevice::setResizable(bool) {}

void CConsoleDevice::minimizeWindow() {}

void CConsoleDevice::maximizeWindow() {}

void CConsoleDevice::restoreWindow() {}

EDeviceType CConsoleDevice::getType() const { return DEVICE_CONSOLE; }

bool CConsoleDevice::present(video::IImage* image, void*, const core::rect<s32>*)
{
    // Cells beyond a smaller image keep what they showed before, and without an image the old grid
    // is written again.
    if (image)
    {
        const core::dimension2d<u32> size = image->getDimension();
        const u32 lines = std::min(size.Height, outputBuffer_.size());
        for (u32 y = 0; y < lines; ++y)
        {
            core::stringc& line = outputBuffer_[y];
            const u32 columns = std::min(size.Width, line.size());
            for (u32 x = 0; x < columns; ++x)
            {
                const video::SColor pixel = image->getPixel(x, y);
                const u32 average = (pixel.getRed() + pixel.getGreen() + pixel.getBlue()) / 3;
                // Maps 0..255 onto the ramp's 32 characters, dark to bright: 0 gives index 0 (a
                // space), 128 gives 128 * 31 / 255 = 15 ('j') and 255 gives 31 ('M'), so the index
                // stays in range.
                line[x] = ShadingRamp[average * (ShadingRamp.size() - 1) / 255];
            }
        }
    }

    core::stringc frame;
    for (u32 line = 0; line < outputBuffer_.size(); ++line)
    {
        // Terminal rows and columns count from 1. Placing each row explicitly replaces newlines,
        // which could scroll the screen at the bottom.
        frame.append(core::format("%c[%d;%dH", Escape, line + 1, 1));
        frame.append(outputBuffer_[line]);
    }
    write(frame);
    std::fflush(output_);
    return image != nullptr;
}

// The escape sequence takes the row first, hence `y` before `x`.
void CConsoleDevice::setTextCursorPos(s16 x, s16 y) { write(core::format("%c[%d;%dH", Escape, y, x)); }

void CConsoleDevice::addPostPresentText(s16 x, s16 y, const wchar* text)
{
    postPresentTexts_.push_back({x, y, core::stringc(text)});
}

void CConsoleDevice::write(std::string_view text) { std::fwrite(text.data(), 1, text.size(), output_); }

} // namespace kel
