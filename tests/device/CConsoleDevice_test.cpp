/*
 * Runs the console device against a pipe in place of a terminal and compares the escape texts that
 * arrive, byte for byte. The device gets the pipe's stream through its creation parameters, writes
 * a start text, sends a grid of characters for each frame and writes a closing text when it is
 * destroyed. The tests empty the pipe between steps, so each comparison sees the output of one
 * step. Further tests cover refused drivers, the signals that close the device and a driver that
 * outlives it.
 */
#include "device/CConsoleDevice.h"

#include "EventLog.h"
#include "kel/device/createDevice.h"
#include "video/image/CImage.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <signal.h> // NOLINT(modernize-deprecated-headers): sigaction is POSIX, not in <csignal>
#include <unistd.h>

using namespace kel;
using test::EventLog;

namespace
{

/// A pipe whose writing end is a stream for the device; `take` returns what has reached the reading end.
/// Bytes left in the stream's buffer do not count, so what `take` sees is what a terminal would show.
class TerminalPipe
{
public:
    // If the pipe cannot be made, the members keep -1 and null, which the destructor checks for.
    // Declare the pipe before the device, so that the device is destroyed first and can still
    // write its closing text.
    TerminalPipe()
    {
        int ends[2];
        if (pipe(ends) != 0)
            return;
        reader_ = ends[0];
        // The writing end stays open, so a blocking read on an empty pipe would wait for ever.
        // This way it returns -1 and `take` ends.
        fcntl(reader_, F_SETFL, O_NONBLOCK);
        stream_ = fdopen(ends[1], "w");
    }
    ~TerminalPipe()
    {
        // Closing the stream also closes the descriptor it was opened on, so just the reading end
        // is left to close.
        if (stream_)
            std::fclose(stream_);
        if (reader_ >= 0)
            close(reader_);
    }

    std::FILE* stream() const { return stream_; }

    std::string take()
    {
        std::string bytes;
        char buffer[4096];
        ssize_t got;
        while ((got = read(reader_, buffer, sizeof(buffer))) > 0)
            bytes.append(buffer, size_t(got));
        return bytes;
    }

private:
    int reader_ = -1;
    std::FILE* stream_ = nullptr;
};

// The window size counts characters and lines here, not pixels, and the window handle carries the
// stream to write to.
SDeviceCreationParameters consoleParameters(TerminalPipe& terminal, u32 columns, u32 lines, IEventReceiver* receiver)
{
    SDeviceCreationParameters parameters;
    parameters.DeviceType = DEVICE_CONSOLE;
    parameters.DriverType = video::DRIVER_NULL;
    parameters.WindowSize = core::dimension2d<u32>(columns, lines);
    parameters.WindowId = terminal.stream();
    parameters.EventReceiver = receiver;
    return parameters;
}

RefPtr<CConsoleDevice> createConsole(TerminalPipe& terminal, u32 columns, u32 lines, IEventReceiver* receiver = nullptr,
                                     video::EDriverType driver = video::DRIVER_NULL)
{
    SDeviceCreationParameters parameters = consoleParameters(terminal, columns, lines, receiver);
    parameters.DriverType = driver;
    IDevice* device = createDeviceFromParameters(parameters);
    // The cast gives null if creation failed or made another kind of device, so callers check the
    // result before using it.
    return adopt(dynamic_cast<CConsoleDevice*>(device));
}

/// The escape text of a whole frame: each line after its cursor position.
std::string frame(std::initializer_list<std::string> lines)
{
    std::string text;
    // Terminal rows count from 1: two lines "ab" and "cd" become ESC[1;1Hab followed by
    // ESC[2;1Hcd.
    int number = 1;
    for (const std::string& line : lines)
        text += "\x1b[" + std::to_string(number++) + ";1H" + line;
    return text;
}

TEST(ConsoleDevice, TerminalReceivesTheEscapeTextsAsEachStepEnds)
{
    TerminalPipe terminal;
    auto console = createConsole(terminal, 4, 2);
    ASSERT_TRUE(console);
    EXPECT_EQ(console->getType(), DEVICE_CONSOLE);
    EXPECT_TRUE(console->getVideoDriver());
    EXPECT_FALSE(console->getCursorControl());
    EXPECT_FALSE(console->getOSServices());
    // The literal is split because 'c' is a hexadecimal digit and would otherwise be read as part
    // of the \x1b escape.
    EXPECT_EQ(terminal.take(), "\x1b"
                               "c\x1b[7l");

    // Without an image the call returns false, yet the grid is still sent, blank so far.
    EXPECT_FALSE(console->present(nullptr));
    EXPECT_EQ(terminal.take(), frame({"    ", "    "}));

    auto image = makeRef<video::CImage>(video::A8R8G8B8, core::dimension2d<u32>(2, 1));
    image->setPixel(0, 0, video::SColor(0xFF000000));
    image->setPixel(1, 0, video::SColor(0xFFFFFFFF));
    EXPECT_TRUE(console->present(image.get()));
    // Black becomes a space and white an 'M'. The image covers two cells of the first line, and
    // the rest of the grid stays blank.
    EXPECT_EQ(terminal.take(), frame({" M  ", "    "}));

    console->setTextCursorPos(3, 12);
    console->addPostPresentText(0, 0, L"kept, not drawn");
    EXPECT_FALSE(console->present(nullptr));
    // The escape text puts the line before the column, so (3, 12) becomes 12;3. With no new image,
    // the grid still holds the previous frame.
    EXPECT_EQ(terminal.take(), "\x1b[12;3H" + frame({" M  ", "    "}));

    console = nullptr;
    EXPECT_EQ(terminal.take(), "\x1b"
                               "c");
}

TEST(ConsoleDevice, ShadesByTheAverageOfTheChannelsAndKeepsToTheGrid)
{
    struct Case
    {
        video::SColor colour;
        char shade;
    };
    // The shade follows the plain mean of red, green and blue: pure red gives 85 and (100, 150,
    // 200) gives 150, whatever the alpha. The pairs 8 and 9, and 254 and 255, mark where a shade
    // changes.
    const Case cases[] = {
        {video::SColor(0xFF, 0, 0, 0), ' '},       {video::SColor(0xFF, 8, 8, 8), ' '},
        {video::SColor(0xFF, 9, 9, 9), '.'},       {video::SColor(0xFF, 128, 128, 128), 'j'},
        {video::SColor(0xFF, 255, 0, 0), '='},     {video::SColor(0x00, 100, 150, 200), 'Y'},
        {video::SColor(0xFF, 254, 255, 255), 'W'}, {video::SColor(0xFF, 255, 255, 255), 'M'},
    };
    // One column for each case, so the first line of the frame lists the shades in table order.
    constexpr u32 Columns = std::size(cases);
    TerminalPipe terminal;
    auto console = createConsole(terminal, Columns, 2);
    ASSERT_TRUE(console);
    terminal.take();

    // A frame wider and taller than the grid: what lies outside is left out.
    auto image = makeRef<video::CImage>(video::R8G8B8, core::dimension2d<u32>(Columns + 3, 4));
    // White everywhere else makes the second line all 'M'. Of the 11 by 4 pixels, 8 by 2 are
    // shown.
    image->fill(video::SColor(0xFFFFFFFF));
    std::string expected;
    for (u32 x = 0; x < Columns; ++x)
    {
        image->setPixel(x, 0, cases[x].colour);
        expected += cases[x].shade;
    }
    EXPECT_TRUE(console->present(image.get()));
    EXPECT_EQ(terminal.take(), frame({expected, std::string(Columns, 'M')}));
}

TEST(ConsoleDevice, RefusesHardwareDrivers)
{
    for (const video::EDriverType type : {video::DRIVER_DIRECT3D8, video::DRIVER_DIRECT3D9, video::DRIVER_OPENGL})
    {
        SCOPED_TRACE(type);
        TerminalPipe terminal;
        EventLog log;
        SDeviceCreationParameters parameters = consoleParameters(terminal, 4, 2, &log);
        parameters.DriverType = type;
        // Creation returns null, but the terminal still receives the start text and then the
        // closing text, so it is not left in the changed state.
        EXPECT_EQ(createDeviceFromParameters(parameters), nullptr);
        EXPECT_TRUE(log.logged("The console device cannot use hardware drivers yet.", LOG_ERROR));
        EXPECT_EQ(terminal.take(), "\x1b"
                                   "c\x1b[7l\x1b"
                                   "c");
    }
}

// Does nothing; its address serves as a mark to recognise later.
void markerHandler(int) {}

TEST(ConsoleDevice, InterruptAbortAndTerminationClose)
{
    for (const int signal : {SIGINT, SIGABRT, SIGTERM})
    {
        SCOPED_TRACE(signal);
        struct sigaction marker = {};
        marker.sa_handler = markerHandler;
        sigemptyset(&marker.sa_mask);
        struct sigaction before = {};
        // Installed before the device is created, so this is the handler the device finds and has
        // to put back. The original one is kept in `before`.
        ASSERT_EQ(sigaction(signal, &marker, &before), 0);

        TerminalPipe terminal;
        EventLog log;
        auto console = createConsole(terminal, 2, 1, &log);
        ASSERT_TRUE(console);
        EXPECT_TRUE(console->run());
        // The handler has run by the time `raise` returns. Unlike `abort`, raising SIGABRT lets
        // the process go on when the handler returns.
        ASSERT_EQ(raise(signal), 0);
        EXPECT_TRUE(log.lines.empty() || !log.lines.back().first.starts_with("Closing")) << "nothing is done in the "
                                                                                            "handler";
        // The message and the closing come with this call, outside the handler, where logging is
        // allowed. The device then stays closed, as the second call shows.
        EXPECT_FALSE(console->run());
        EXPECT_TRUE(
            log.logged("Closing console device: Signal " + std::to_string(signal) + " received", LOG_INFORMATION));
        EXPECT_FALSE(console->run());
        // Destroying the device restores the handler, so this must come before the check below.
        console = nullptr;

        struct sigaction after = {};
        // One call does both jobs: it reads the handler now in place and brings back the one from
        // before the test.
        ASSERT_EQ(sigaction(signal, &before, &after), 0);
        EXPECT_EQ(after.sa_handler, &markerHandler) << "the earlier handler is back";
    }
}

} // namespace

TEST(ConsoleDevice, ShowsTheFramesOfBothSoftwareDriversWhileItLives)
{
    for (const video::EDriverType type : {video::DRIVER_SOFTWARE, video::DRIVER_CORVID})
    {
        SCOPED_TRACE(type);
        TerminalPipe terminal;
        auto device = createConsole(terminal, 8, 4, nullptr, type);
        ASSERT_TRUE(device);
        // Holding a reference of its own keeps the driver alive after the device is released
        // below.
        const RefPtr<video::IVideoDriver> driver = device->getVideoDriver();
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(driver->getDriverType(), type);
        terminal.take();
        ASSERT_TRUE(driver->beginScene(true, true, video::SColor(0xFFFFFFFF)));
        EXPECT_TRUE(driver->endScene());
        // The frame reaches the terminal as text, line by line.
        const std::string shown = terminal.take();
        // Cursor positions for the first and the fourth line show that the whole grid of four
        // lines was sent.
        EXPECT_NE(shown.find("\x1b[1;1H"), std::string::npos);
        EXPECT_NE(shown.find("\x1b[4;1H"), std::string::npos);

        // Kept past the device, the driver still draws its frames, but they go nowhere.
        device = nullptr;
        // Removes the device's closing text, so anything found later could come just from the
        // driver.
        terminal.take();
        EXPECT_TRUE(driver->beginScene(true, true, video::SColor(0xFFFFFFFF)));
        // With the device gone there is nothing to present to, so `endScene` reports failure
        // although `beginScene` still succeeds.
        EXPECT_FALSE(driver->endScene());
        EXPECT_EQ(terminal.take(), "");
    }
}
