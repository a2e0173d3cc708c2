/*
 * Runs the SDL window device on a virtual X display and checks what it posts, shows and leaves
 * behind. The fixture starts the display, builds the device and finds its window; xdotool or
 * SDL_PushEvent then sends input, which arrives as the test runs the device and is recorded by an
 * EventLog. A command of xdotool may return before its input has arrived, so the tests wait,
 * mostly with moveTo, whose motion comes after what was sent earlier. The tests outside the
 * fixture make their own devices to check drivers, lifetimes, failures and joysticks. Where a
 * needed program or library is absent, the test skips itself.
 */
#include "device/CSDLDevice.h"

#include "EventLog.h"
#include "XvfbDisplay.h"
#include "kel/core/Logging.h"
#include "kel/device/createDevice.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IVideoModeList.h"
#include "video/image/CImage.h"
#include "video/opengl/COpenGLDriver.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
// Last: the X headers define short names such as None and Bool.
#include <GL/glx.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kel;

namespace
{

using test::EventLog;

/// What a mouse event says, for comparing whole sequences.
struct MouseRecord
{
    EMouseInputEvent event;
    s32 x;
    s32 y;
    // The buttons held after the event, as bits. In the sequences expected below left is 1, right
    // 2 and middle 4.
    u32 buttons;
    f32 wheel;

    // Exact for the wheel as well, which does no harm: the values compared are whole notches, and
    // a float holds those exactly.
    friend bool operator==(const MouseRecord&, const MouseRecord&) = default;
    // GoogleTest prints the records through this when two sequences differ.
    friend std::ostream& operator<<(std::ostream& out, const MouseRecord& r)
    {
        return out << "{event " << r.event << " at " << r.x << "," << r.y << " buttons " << r.buttons << " wheel "
                   << r.wheel << "}";
    }
};

/// The output of a shell command, without its last line break.
std::string outputOf(const std::string& command)
{
    // Stays empty both when the command could not be started and when it printed nothing; the exit
    // status is not looked at.
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r"))
    {
        // The size is no limit on a line: fgets gives a longer one in pieces, which are joined
        // again.
        char buffer[256];
        while (std::fgets(buffer, sizeof(buffer), pipe))
            output += buffer;
        pclose(pipe);
    }
    // Takes off all the line breaks at the end, so that the result can be put into the middle of
    // another command.
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

/// Sets or clears an environment variable for the lifetime of the object.
class EnvironmentVariable
{
public:
    // The old value is copied before the change, because the pointer from getenv need not hold
    // after setenv or unsetenv.
    EnvironmentVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* previous = std::getenv(name))
            previous_ = previous;
        // Tells a variable that was not set from one set to an empty text, which previous_ alone
        // could not.
        hadValue_ = std::getenv(name) != nullptr;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Puts back what the constructor found. Two objects for one variable must therefore end in the
    // reverse order, as locals do.
    ~EnvironmentVariable()
    {
        if (hadValue_)
            setenv(name_, previous_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Just the pointer is kept, so the name has to outlive the object. A string literal does.
    const char* name_;
    std::string previous_;
    bool hadValue_;
};

// Half the virtual display's 640 by 480 on each axis, so the window fits on it whole.
constexpr u32 WindowWidth = 320;
constexpr u32 WindowHeight = 240;

/// A window device on a display of its own, with input sent by xdotool as a user's would be.
class SDLWindow : public ::testing::Test
{
protected:
    // The order counts: the display has to be up before the device opens its window, and the
    // caption has to be set before xdotool looks for the window by name. A skip or a failed
    // assertion returns from here; the test body is then left out, but TearDown still runs.
    void SetUp() override
    {
        if (!test::hasProgram("Xvfb") || !test::hasProgram("xdotool"))
            GTEST_SKIP() << "needs Xvfb and xdotool";
        display_ = std::make_unique<test::XvfbDisplay>();
        ASSERT_TRUE(display_->ready());

        SDeviceCreationParameters parameters;
        parameters.DeviceType = DEVICE_SDL;
        // A driver that needs a window; what is tested here is the window and its input, which are the same
        // whether or not the driver could be made, so the device is built directly.
        parameters.DriverType = video::DRIVER_SOFTWARE;
        parameters.WindowSize = core::dimension2d<u32>(WindowWidth, WindowHeight);
        parameters.EventReceiver = &log_;
        device_ = adopt(new CSDLDevice(parameters));
        ASSERT_TRUE(device_->isSDLRunning());
        ASSERT_TRUE(SDL_GetVideoSurface());
        device_->setWindowCaption(L"kel-device-test");
        // Presses that xdotool sends one after the other are far quicker than this, however busy the machine.
        device_->setDoubleClickTime(60000);
        // With --sync xdotool waits until a visible window has the name, and timeout ends that
        // wait after 30 seconds, which leaves the result empty.
        window_ = outputOf("timeout 30 xdotool search --sync --onlyvisible --name kel-device-test 2>/dev/null");
        ASSERT_FALSE(window_.empty()) << "the window was never mapped";
    }

    void TearDown() override
    {
        // The device goes first, since it closes its window over the connection to the display's X
        // server. After a skip both pointers are null and nothing happens.
        device_ = nullptr;
        display_.reset();
    }

    // Returns when xdotool has ended, which need not be when the device has the input. A failed
    // assertion leaves this helper only, and the test goes on.
    void xdotool(const std::string& arguments)
    {
        ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
    }

    /// Runs the device until `done` holds; false when it never did, or the device closed first.
    bool runUntil(const std::function<bool()>& done)
    {
        // 2000 rounds with 5 ms of sleep each come to at least ten seconds, enough for a slow
        // machine, while a test that hangs still ends.
        for (int round = 0; round < 2000; ++round)
        {
            // A device that has closed is asked once more, because its last run may have posted
            // just what was waited for.
            if (!device_->run())
                return done();
            if (done())
                return true;
            device_->sleep(5);
        }
        return false;
    }

    /// Runs the device until it closes; false when it never did.
    bool runUntilClosed()
    {
        for (int round = 0; round < 2000; ++round)
        {
            if (!device_->run())
                return true;
            device_->sleep(5);
        }
        return false;
    }

    /// Moves the pointer and waits for the motion: all input sent before it has arrived then.
    void moveTo(s32 x, s32 y)
    {
        xdotool("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y));
        // To mark a point in time the place has to differ from that of the last motion in the log;
        // otherwise the condition holds after the first run.
        ASSERT_TRUE(runUntil([&] { return lastMotionIs(x, y); })) << "no motion to " << x << "," << y;
    }

    // Goes backwards and judges by the newest motion, passing over other events. An earlier motion
    // to the same place does not count, and a log without motions gives false.
    bool lastMotionIs(s32 x, s32 y) const
    {
        for (auto event = log_.events.rbegin(); event != log_.events.rend(); ++event)
        {
            if (event->EventType == EVENT_MOUSE_INPUT && event->MouseInput.Event == MOUSE_MOVED)
                return event->MouseInput.X == x && event->MouseInput.Y == y;
        }
        return false;
    }

    /// The mouse events other than motion, in order.
    std::vector<MouseRecord> mouseEvents() const
    {
        // Motions are left out because moveTo sends them just to wait, so the expected lists hold
        // what the test did with buttons and wheel.
        std::vector<MouseRecord> records;
        for (const SEvent& event : log_.events)
        {
            const auto& mouse = event.MouseInput;
            if (event.EventType == EVENT_MOUSE_INPUT && mouse.Event != MOUSE_MOVED)
                records.push_back({mouse.Event, mouse.X, mouse.Y, mouse.ButtonStates, mouse.Wheel});
        }
        return records;
    }

    // Gives the first match or null. The pointer leads into the log, so it must not be used after
    // the log is cleared or the device has run again.
    const SEvent* keyEvent(EKeyCode key, bool pressed) const
    {
        for (const SEvent& event : log_.events)
        {
            if (event.EventType == EVENT_KEY_INPUT && event.KeyInput.Key == key &&
                event.KeyInput.PressedDown == pressed)
                return &event;
        }
        return nullptr;
    }

    // Members end in reverse order, so the device would go before the log it reports to and the
    // display it is on, even without TearDown.
    std::unique_ptr<test::XvfbDisplay> display_;
    EventLog log_;
    RefPtr<CSDLDevice> device_;
    // The window's id as xdotool printed it, kept as text because it goes into further commands.
    std::string window_;
};

TEST_F(SDLWindow, KeysArriveWithCodeCharacterAndModifiers)
{
    // The pointer has to be over the window first: on an X display where no window manager hands
    // out the focus, keys go to the window under the pointer.
    moveTo(10, 10);
    struct Case
    {
        // In the notation of xdotool, where a plus sign joins a modifier to the key it is held
        // for.
        const char* keys;
        EKeyCode key;
        wchar character;
        bool shift;
        bool control;
    };
    // Control leaves the letter as it is: ctrl+c arrives as 'c' with the Control flag, not as
    // character 3. Shift does change it, so shift+b gives 'B'. Keys that write nothing carry 0,
    // and the press of a Shift key already reports Shift as held.
    const Case cases[] = {
        {"a", KEY_A, L'a', false, false},
        {"shift+b", KEY_B, L'B', true, false},
        {"ctrl+c", KEY_C, L'c', false, true},
        {"7", KEY_7, L'7', false, false},
        {"Return", KEY_RETURN, L'\r', false, false},
        {"F1", KEY_F1, 0, false, false},
        {"Print", KEY_PRINT, 0, false, false},
        {"KP_Add", KEY_KEYPAD_ADD, L'+', false, false},
        {"Home", KEY_HOME, 0, false, false},
        {"Shift_R", KEY_RIGHT_SHIFT, 0, true, false},
        // Keys outside the key map still arrive, without a code.
        {"KP_Enter", KEY_NONE, L'\r', false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keys);
        log_.events.clear();
        xdotool(std::string("key ") + c.keys);
        // The release is sent after the press, so both are in the log once it has come. A
        // modifier's own release may arrive later; it does no harm, as the events are looked up by
        // key code.
        ASSERT_TRUE(runUntil([&] { return keyEvent(c.key, false); }));
        const SEvent* down = keyEvent(c.key, true);
        ASSERT_TRUE(down);
        EXPECT_EQ(down->KeyInput.Char, c.character);
        EXPECT_EQ(down->KeyInput.Shift, c.shift);
        EXPECT_EQ(down->KeyInput.Control, c.control);
        // A release carries no character, even for a key whose press did.
        EXPECT_EQ(keyEvent(c.key, false)->KeyInput.Char, 0);
    }
}

TEST_F(SDLWindow, OnlyLeftAltWithF4Closes)
{
    moveTo(10, 10);
    // Keycodes 108 and 64 are the right and left Alt keys of the virtual display's keyboard.
    xdotool("keydown 108 key F4 keyup 108");
    // With the right Alt key F4 is a key like others: it is posted and the device goes on running.
    ASSERT_TRUE(runUntil([&] { return keyEvent(KEY_F4, false); }));
    EXPECT_TRUE(keyEvent(KEY_RIGHT_ALT, true));
    EXPECT_TRUE(device_->run());

    // Without this the F4 press of the first half would still be found by the check that the
    // closing key is not posted.
    log_.events.clear();
    xdotool("keydown 64 key F4 keyup 64");
    EXPECT_TRUE(runUntilClosed());
    // Closing is lasting: a further run gives false again.
    EXPECT_FALSE(device_->run());
    EXPECT_FALSE(keyEvent(KEY_F4, true)) << "the closing key is not posted";
    EXPECT_TRUE(keyEvent(KEY_LEFT_ALT, true));
}

TEST_F(SDLWindow, ButtonsKeepTheStatesOfTheOthers)
{
    moveTo(30, 40);
    // moveTo has just returned on a motion and nothing was sent after it, so the last event in the
    // log is that motion.
    EXPECT_EQ(log_.events.back().MouseInput.ButtonStates, 0u);
    xdotool("click 1");
    moveTo(50, 60);
    xdotool("mousedown 1");
    xdotool("click 3");
    moveTo(70, 80);
    EXPECT_EQ(log_.events.back().MouseInput.ButtonStates, u32(MOUSE_BUTTON_LEFT)) << "a motion carries the buttons";
    xdotool("click 2");
    xdotool("mouseup 1");
    moveTo(90, 100);

    // Follow the states: left held is 1, right pressed on top of it makes 3 and its release
    // returns to 1, then middle makes 1 + 4 = 5. The second left press is 20 pixels from the first
    // on both axes, so it starts a new series and no double click comes in between.
    const std::vector<MouseRecord> expected = {
        {MOUSE_LEFT_PRESSED, 30, 40, 1, 0},    {MOUSE_LEFT_RELEASED, 30, 40, 0, 0},
        {MOUSE_LEFT_PRESSED, 50, 60, 1, 0},    {MOUSE_RIGHT_PRESSED, 50, 60, 3, 0},
        {MOUSE_RIGHT_RELEASED, 50, 60, 1, 0},  {MOUSE_MIDDLE_PRESSED, 70, 80, 5, 0},
        {MOUSE_MIDDLE_RELEASED, 70, 80, 1, 0}, {MOUSE_LEFT_RELEASED, 70, 80, 0, 0},
    };
    EXPECT_EQ(mouseEvents(), expected);
}

TEST_F(SDLWindow, QuickPressesAtOnePlaceCountAsDoubleAndTripleClicks)
{
    moveTo(100, 100);
    // Four presses 20 ms apart, far within the double click time the fixture has set: they count
    // 1, 2, 3 and then 1 again.
    xdotool("click --repeat 4 --delay 20 1");
    xdotool("click 3");
    xdotool("click 1");
    moveTo(103, 97);
    xdotool("click 1");
    moveTo(107, 97);
    xdotool("click 1");
    // The place of this last move has no meaning; its motion shows that the clicks before it have
    // arrived.
    moveTo(10, 10);

    // A double or triple click is an extra event between the press and the release. The press
    // itself is still reported, so an application that ignores the extra events misses nothing.
    const std::vector<MouseRecord> expected = {
        {MOUSE_LEFT_PRESSED, 100, 100, 1, 0},
        {MOUSE_LEFT_RELEASED, 100, 100, 0, 0},
        {MOUSE_LEFT_PRESSED, 100, 100, 1, 0},
        {MOUSE_LEFT_DOUBLE_CLICK, 100, 100, 1, 0},
        {MOUSE_LEFT_RELEASED, 100, 100, 0, 0},
        {MOUSE_LEFT_PRESSED, 100, 100, 1, 0},
        {MOUSE_LEFT_TRIPLE_CLICK, 100, 100, 1, 0},
        {MOUSE_LEFT_RELEASED, 100, 100, 0, 0},
        // A fourth press starts a new series, and so does another button.
        {MOUSE_LEFT_PRESSED, 100, 100, 1, 0},
        {MOUSE_LEFT_RELEASED, 100, 100, 0, 0},
        {MOUSE_RIGHT_PRESSED, 100, 100, 2, 0},
        {MOUSE_RIGHT_RELEASED, 100, 100, 0, 0},
        {MOUSE_LEFT_PRESSED, 100, 100, 1, 0},
        {MOUSE_LEFT_RELEASED, 100, 100, 0, 0},
        // Three pixels away on each axis still continues a series; four do not.
        {MOUSE_LEFT_PRESSED, 103, 97, 1, 0},
        {MOUSE_LEFT_DOUBLE_CLICK, 103, 97, 1, 0},
        {MOUSE_LEFT_RELEASED, 103, 97, 0, 0},
        {MOUSE_LEFT_PRESSED, 107, 97, 1, 0},
        {MOUSE_LEFT_RELEASED, 107, 97, 0, 0},
    };
    EXPECT_EQ(mouseEvents(), expected);
}

TEST_F(SDLWindow, AWheelNotchIsOneEvent)
{
    moveTo(60, 60);
    xdotool("click 4");
    xdotool("click 4");
    xdotool("click 5");
    moveTo(80, 80);
    // X reports a wheel notch as a press and a release of button 4 or 5. The device makes one
    // event of the pair, 1 for button 4 and -1 for button 5, and the wheel does not show up in the
    // button states.
    const std::vector<MouseRecord> expected = {
        {MOUSE_WHEEL, 60, 60, 0, 1.0f},
        {MOUSE_WHEEL, 60, 60, 0, 1.0f},
        {MOUSE_WHEEL, 60, 60, 0, -1.0f},
    };
    EXPECT_EQ(mouseEvents(), expected);
}

TEST_F(SDLWindow, UserEventsCarryBothDataWords)
{
    SDL_Event event = {};
    event.type = SDL_USEREVENT;
    event.user.code = 99;
    // The pointers carry plain numbers, not addresses. The negative one shows that the sign
    // survives the way through a pointer and back.
    event.user.data1 = reinterpret_cast<void*>(intptr_t(7));
    event.user.data2 = reinterpret_cast<void*>(intptr_t(-3));
    // SDL copies the event into its own queue, so it reaches the device on a later run without
    // passing through the X server.
    ASSERT_EQ(SDL_PushEvent(&event), 0);
    ASSERT_TRUE(runUntil([&] { return !log_.events.empty() && log_.events.back().EventType == EVENT_USER; }));
    EXPECT_EQ(log_.events.back().UserEvent.UserData1, 7);
    EXPECT_EQ(log_.events.back().UserEvent.UserData2, -3);
}

TEST_F(SDLWindow, QuitEventCloses)
{
    SDL_Event event = {};
    event.type = SDL_QUIT;
    // SDL sends the same event when the user closes the window, so this takes the path of the
    // close button.
    ASSERT_EQ(SDL_PushEvent(&event), 0);
    EXPECT_TRUE(runUntilClosed());
    EXPECT_FALSE(device_->run());
}

TEST_F(SDLWindow, CursorFollowsMotionEventsHeldToTheWindow)
{
    ICursorControl* cursor = device_->getCursorControl();
    ASSERT_TRUE(cursor);
    // Has to come before the first move: with no motion seen yet, the position is the corner.
    EXPECT_EQ(cursor->getPosition(), core::vector2d<s32>(0, 0));
    EXPECT_EQ(cursor->getRelativePosition(), core::vector2d<f32>(0, 0));

    moveTo(80, 60);
    EXPECT_EQ(cursor->getPosition(), core::vector2d<s32>(80, 60));
    // The position divided by the window's size: 80 / 320 and 60 / 240 are both 0.25.
    EXPECT_EQ(cursor->getRelativePosition(), core::vector2d<f32>(0.25f, 0.25f));

    // SDL reports positions beyond the window while a button is held.
    SDL_Event beyond = {};
    beyond.type = SDL_MOUSEMOTION;
    beyond.motion.x = 1000;
    beyond.motion.y = 700;
    ASSERT_EQ(SDL_PushEvent(&beyond), 0);
    ASSERT_TRUE(runUntil([&] { return lastMotionIs(1000, 700); }));
    // The posted event kept 1000, 700, as the wait above shows; the cursor control alone is held
    // to the window. Its limit is the full size, 320 and 240, one beyond the last pixel, so that
    // the relative position comes to exactly 1.
    EXPECT_EQ(cursor->getPosition(), core::vector2d<s32>(WindowWidth, WindowHeight));
    EXPECT_EQ(cursor->getRelativePosition(), core::vector2d<f32>(1, 1));

    // Half of 320 by 240 is 160, 120. The test runs the device until the position is right,
    // because a moved pointer may become known only through the motion that SDL reports back.
    cursor->setPosition(0.5f, 0.5f);
    EXPECT_TRUE(runUntil([&] { return cursor->getPosition() == core::vector2d<s32>(160, 120); }));
    cursor->setPosition(core::vector2d<s32>(10, 20));
    EXPECT_TRUE(runUntil([&] { return cursor->getPosition() == core::vector2d<s32>(10, 20); }));

    cursor->setVisible(false);
    // Hiding twice has to be the same as hiding once: the single call that shows the cursor again
    // must be enough.
    cursor->setVisible(false);
    EXPECT_FALSE(cursor->isVisible());
    // SDL_QUERY asks SDL for the state without changing it, so this compares the real cursor with
    // what the control says.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    cursor->setVisible(true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(SDLWindow, TheCaptionReachesTheWindowWhole)
{
    // The text has characters that take one, two, three and four bytes in UTF-8, the last being
    // outside the 16-bit range.
    device_->setWindowCaption(L"Gr\u00FC\u00DFe \u65E5\u672C \u03A9 \U0001F600");
    // The literal is broken before the 'e', which the hex escape in front of it would otherwise
    // take in as a digit.
    const std::string utf8 = "Gr\xC3\xBC\xC3\x9F"
                             "e \xE6\x97\xA5\xE6\x9C\xAC \xCE\xA9 \xF0\x9F\x98\x80";
    char* title = nullptr;
    char* icon = nullptr;
    // SDL keeps a title for the window and one for its icon; the device has to set both to the
    // same text.
    SDL_WM_GetCaption(&title, &icon);
    ASSERT_TRUE(title && icon);
    EXPECT_EQ(std::string(title), utf8);
    EXPECT_EQ(std::string(icon), utf8);
    // As the window manager shows it, once the X server has it.
    EXPECT_TRUE(runUntil([&] { return outputOf("xdotool getwindowname " + window_) == utf8; }));

    // Half of a UTF-16 pair stands for no character.
    device_->setWindowCaption(std::wstring{L'a', wchar_t(0xD800), L'b'}.c_str());
    SDL_WM_GetCaption(&title, &icon);
    // EF BF BD is U+FFFD, the replacement character. The half pair turns into one of these and the
    // letters around it stay. The literal is broken because 'b' is a hex digit too.
    EXPECT_EQ(std::string(title), "a\xEF\xBF\xBD"
                                  "b");
    // A null caption is taken as an empty one. Should SDL give no title at all, the dash makes the
    // check fail instead of building a string from null.
    device_->setWindowCaption(nullptr);
    SDL_WM_GetCaption(&title, &icon);
    EXPECT_EQ(std::string(title ? title : "-"), "");
}

TEST_F(SDLWindow, ResizeChangesTheWindowOnlyForANewSize)
{
    // Kept to compare by address: a resize to the size the window already has must not set the
    // video mode again, so the surface stays the same object.
    SDL_Surface* screen = SDL_GetVideoSurface();
    SDL_Event resize = {};
    resize.type = SDL_VIDEORESIZE;
    resize.resize.w = WindowWidth;
    resize.resize.h = WindowHeight;
    ASSERT_EQ(SDL_PushEvent(&resize), 0);
    device_->run();
    EXPECT_EQ(SDL_GetVideoSurface(), screen);

    resize.resize.w = 200;
    resize.resize.h = 100;
    ASSERT_EQ(SDL_PushEvent(&resize), 0);
    ASSERT_TRUE(runUntil([&] { return device_->getWindowSize() == core::dimension2d<u32>(200, 100); }));
    // Asked for again, because the surface from before the resize need not exist once the mode has
    // changed.
    ASSERT_TRUE(SDL_GetVideoSurface());
    EXPECT_EQ(SDL_GetVideoSurface()->w, 200);
    EXPECT_EQ(SDL_GetVideoSurface()->h, 100);
}

TEST_F(SDLWindow, MakingTheWindowResizableKeepsItsSizeAndPointer)
{
    // SDL 1.2 takes resizability as a flag of the video mode, so changing it means setting the
    // mode again. The depth is noted first to show that it is asked for again unchanged.
    const u8 depth = SDL_GetVideoSurface()->format->BitsPerPixel;
    for (const bool resizable : {true, false})
    {
        SCOPED_TRACE(resizable);
        device_->setResizable(resizable);
        // Fetched anew in each round, since setting the mode may replace the surface.
        SDL_Surface* screen = SDL_GetVideoSurface();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->w, s32(WindowWidth));
        EXPECT_EQ(screen->h, s32(WindowHeight));
        EXPECT_EQ(screen->format->BitsPerPixel, depth);
        // The pointer arrives in the window's pixels, not scaled from a larger surface.
        moveTo(300, 200);
        EXPECT_EQ(device_->getCursorControl()->getPosition(), core::vector2d<s32>(300, 200));
    }
}

TEST_F(SDLWindow, PresentCopiesEveryColourFormatWithoutBlending)
{
    // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, with no alpha. The surface is
    // one column wider than the images copied to it.
    SDL_Surface* target = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 2, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_TRUE(target);
    // The fourth colour has alpha 0 but is not black: a blended copy would leave the target's
    // black there instead of 80, 40, 20.
    const video::SColor colours[] = {video::SColor(0xFF, 0xF8, 0x00, 0x00), video::SColor(0xFF, 0x00, 0xF8, 0x00),
                                     video::SColor(0xFF, 0x00, 0x00, 0xF8), video::SColor(0x00, 0x80, 0x40, 0x20),
                                     video::SColor(0xFF, 0xFF, 0xFF, 0xFF), video::SColor(0xFF, 0x08, 0x10, 0x18)};
    for (const video::EColorFormat format : {video::A1R5G5B5, video::R5G6B5, video::R8G8B8, video::A8R8G8B8})
    {
        SCOPED_TRACE(format);
        auto image = makeRef<video::CImage>(format, core::dimension2d<u32>(3, 2));
        for (u32 i = 0; i < 6; ++i)
            image->setPixel(i % 3, i / 3, colours[i]);
        // Cleared for each format, so that a pixel that is not copied cannot pass with the colour
        // left by the format before.
        SDL_FillRect(target, nullptr, 0);
        ASSERT_TRUE(device_->present(image.get(), target));
        // The part of a source rectangle lands at the target's corner.
        core::rect<s32> part(1, 0, 3, 2);
        // The right and lower edges of the rectangle are not part of it: from 1 to 3 are the two
        // columns 1 and 2. They land in columns 0 and 1 of this surface, and its column 2 has to
        // stay black.
        SDL_Surface* second = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 2, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        ASSERT_TRUE(device_->present(image.get(), second, &part));

        // The wanted colour is read back from the image, so it is already reduced to the format.
        // What may still differ is how five bits are widened to eight: with the low three bits
        // filled, full red is 255, without them 248, which is 7 apart.
        const u32 tolerance = format == video::R8G8B8 || format == video::A8R8G8B8 ? 0 : 7;
        auto expectPixel = [&](SDL_Surface* surface, s32 x, s32 y, const video::SColor& wanted)
        {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            // The pitch is the length of a row in bytes, with padding if there is some. At four
            // bytes a pixel, a quarter of it is the step from row to row.
            const Uint32 value = static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
            Uint8 r = 0, g = 0, b = 0;
            SDL_GetRGB(value, surface->format, &r, &g, &b);
            EXPECT_NEAR(r, wanted.getRed(), tolerance);
            EXPECT_NEAR(g, wanted.getGreen(), tolerance);
            EXPECT_NEAR(b, wanted.getBlue(), tolerance);
        };
        for (s32 y = 0; y < 2; ++y)
        {
            for (s32 x = 0; x < 3; ++x)
                expectPixel(target, x, y, image->getPixel(x, y));
            for (s32 x = 0; x < 2; ++x)
                expectPixel(second, x, y, image->getPixel(x + 1, y));
            expectPixel(second, 2, y, video::SColor(0));
        }
        SDL_FreeSurface(second);
    }
    SDL_FreeSurface(target);

    auto image = makeRef<video::CImage>(video::A8R8G8B8, core::dimension2d<u32>(2, 2));
    // Without a target the image goes to the window. It may be smaller than the window, as these 2
    // by 2 pixels are.
    EXPECT_TRUE(device_->present(image.get())) << "the device's own window";
    EXPECT_FALSE(device_->present(nullptr));
}

TEST_F(SDLWindow, ModesAreListedUnderTheDepthTheyWereFoundFor)
{
    video::IVideoModeList* modes = device_->getVideoModeList();
    ASSERT_TRUE(modes);
    EXPECT_EQ(modes->getDesktopResolution(), core::dimension2d<u32>(640, 480)) << "the virtual display's screen";
    EXPECT_EQ(modes->getDesktopDepth(), 32);
    // SDL offers the virtual display's one size at every depth asked for.
    ASSERT_EQ(modes->getVideoModeCount(), 4);
    for (s32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(modes->getVideoModeResolution(i), core::dimension2d<u32>(640, 480));
        // The depths come in rising order: 8, 16, 24 and 32 bits for i from 0 to 3.
        EXPECT_EQ(modes->getVideoModeDepth(i), 8 * (i + 1));
    }
    // Asking again gives the same list, and the modes must not be added to it a second time.
    EXPECT_EQ(device_->getVideoModeList(), modes);
    EXPECT_EQ(modes->getVideoModeCount(), 4) << "listed once";
}

TEST(SDLDevice, BothSoftwareDriversShowTheirFramesInTheWindow)
{
    if (!test::hasProgram("Xvfb"))
        GTEST_SKIP() << "needs Xvfb";
    // Declared outside the loop and before the devices: each device closes its window at the end
    // of its round, with the display still there for the next.
    test::XvfbDisplay display;
    ASSERT_TRUE(display.ready());
    for (const video::EDriverType type : {video::DRIVER_SOFTWARE, video::DRIVER_CORVID})
    {
        SCOPED_TRACE(type);
        SDeviceCreationParameters parameters;
        parameters.DeviceType = DEVICE_SDL;
        parameters.DriverType = type;
        parameters.WindowSize = core::dimension2d<u32>(64, 48);
        auto device = adopt(createDeviceFromParameters(parameters));
        ASSERT_TRUE(device);
        video::IVideoDriver* driver = device->getVideoDriver();
        ASSERT_TRUE(driver);
        EXPECT_EQ(driver->getDriverType(), type);
        // The frame is cleared to opaque green and nothing is drawn on it, so whichever pixel of
        // the window is read should be green.
        ASSERT_TRUE(driver->beginScene(true, true, video::SColor(0xFF00FF00)));
        EXPECT_TRUE(driver->endScene());
        SDL_Surface* screen = SDL_GetVideoSurface();
        ASSERT_TRUE(screen);
        // SDL asks for a surface to be locked while its pixels are read directly, as some surfaces
        // have no fixed address otherwise.
        SDL_LockSurface(screen);
        Uint8 r = 0, g = 0, b = 0;
        const u8* row = static_cast<const u8*>(screen->pixels) + 20 * screen->pitch;
        Uint32 value = 0;
        // Takes pixel 30, 20 in whatever depth the window has: only as many bytes as a pixel takes
        // are copied, and the rest of `value` stays zero. SDL_GetRGB then reads them by the
        // surface's format.
        std::memcpy(&value, row + 30 * screen->format->BytesPerPixel, screen->format->BytesPerPixel);
        SDL_GetRGB(value, screen->format, &r, &g, &b);
        SDL_UnlockSurface(screen);
        EXPECT_EQ(r, 0);
        // Not compared with 255, because a frame of 16 bits may give full green as 248.
        EXPECT_GT(g, 240);
        EXPECT_EQ(b, 0);
    }
}

TEST(SDLDevice, WhatTheApplicationKeepsOutlivesTheDevice)
{
    if (!test::hasProgram("Xvfb"))
        GTEST_SKIP() << "needs Xvfb";
    test::XvfbDisplay display;
    ASSERT_TRUE(display.ready());
    // One motion for the camera cases, used by reference. It is declared before the functions that
    // use it and so outlives them.
    SEvent moved{};
    moved.EventType = EVENT_MOUSE_INPUT;
    moved.MouseInput.Event = MOUSE_MOVED;
    moved.MouseInput.X = 10;
    moved.MouseInput.Y = 10;
    using Later = std::function<void()>;
    // `keep` runs with the device alive and `later` without it; what the later function needs, it
    // must hold by references of its own.
    struct Case
    {
        const char* kind;
        video::EDriverType driver;
        // Uses the device and keeps what the application would; the result uses that once the device is gone.
        std::function<Later(CSDLDevice&)> keep;
    };
    // Both cameras read the pointer on a move; the first-person camera's first frame puts it in the middle.
    auto cameraCase = [&](bool firstPerson, bool frameFirst)
    {
        // The two flags are copied because they are parameters of cameraCase, which has returned
        // by the time this runs. `moved` is a local of the test and can be used by reference.
        return [&, firstPerson, frameFirst](CSDLDevice& device) -> Later
        {
            // This reference, copied into the returned function, is what carries the scene manager
            // past the end of the device.
            const RefPtr<scene::ISceneManager> scene = device.getSceneManager();
            if (firstPerson)
                scene->addCameraSceneNodeFPS();
            else
                scene->addCameraSceneNodeMaya();
            return [scene, &moved, frameFirst]
            {
                // Covers both orders: the camera may meet the cursor control first in a frame or
                // first in a motion.
                if (frameFirst)
                    scene->drawAll();
                scene->postEventFromUser(moved);
                scene->drawAll();
            };
        };
    };
    auto driverCase = [](CSDLDevice& device) -> Later
    {
        const RefPtr<video::IVideoDriver> driver = device.getVideoDriver();
        // Made while the device is there, so that the later use shows a texture does not need it
        // afterwards.
        const RefPtr<video::ITexture> texture =
            driver->addRenderTargetTexture(core::dimension2d<u32>(8, 8), "kept", video::A8R8G8B8);
        // A frame is still drawn, and reported as not shown: it has nowhere to go. Its textures hold nothing
        // of the device either.
        return [driver, texture]
        {
            // The frame is cleared to green, the 8 by 8 texture to blue, and the texture is then
            // drawn at the frame's corner. Pixel 2,2 lies inside it and is blue; 20,20 lies
            // outside and is still green.
            EXPECT_TRUE(driver->beginScene(true, true, video::SColor(0xFF00FF00)));
            EXPECT_TRUE(driver->setRenderTarget(texture.get(), true, true, video::SColor(0xFF0000FF)));
            // Null goes back to the frame. The two false flags leave its contents alone, so the
            // green from beginScene is still there for the picture.
            EXPECT_TRUE(driver->setRenderTarget(nullptr, false, false, video::SColor(0)));
            driver->draw2DImage(texture.get(), core::vector2d<s32>(0, 0));
            EXPECT_FALSE(driver->endScene());
            const auto shot = adopt(driver->createScreenShot(video::A8R8G8B8));
            ASSERT_TRUE(shot);
            EXPECT_EQ(shot->getPixel(2, 2).color, 0xFF0000FFu);
            EXPECT_EQ(shot->getPixel(20, 20).color, 0xFF00FF00u);
        };
    };
    const Case cases[] = {
        {"basic driver", video::DRIVER_SOFTWARE, driverCase},
        {"Corvid driver", video::DRIVER_CORVID, driverCase},
        {"scene manager moving a first-person camera", video::DRIVER_SOFTWARE, cameraCase(true, false)},
        {"scene manager drawing a first-person camera", video::DRIVER_SOFTWARE, cameraCase(true, true)},
        {"scene manager moving an orbit camera", video::DRIVER_CORVID, cameraCase(false, false)},
        {"cursor control", video::DRIVER_SOFTWARE,
         [](CSDLDevice& device) -> Later
         {
             const RefPtr<ICursorControl> cursor = device.getCursorControl();
             SDL_Event motion = {};
             motion.type = SDL_MOUSEMOTION;
             motion.motion.x = 16;
             motion.motion.y = 36;
             EXPECT_EQ(SDL_PushEvent(&motion), 0);
             // The position is tested before each run, so the loop ends as soon as the motion has
             // been handled, and after 100 runs at the latest. The check below tells which it was.
             for (int round = 0; round < 100 && cursor->getPosition() != core::vector2d<s32>(16, 36); ++round)
                 device.run();
             EXPECT_EQ(cursor->getPosition(), core::vector2d<s32>(16, 36));
             return [cursor]
             {
                 // What it knew last, and nothing moves.
                 cursor->setPosition(0.5f, 0.5f);
                 cursor->setPosition(core::vector2d<s32>(1, 2));
                 EXPECT_EQ(cursor->getPosition(), core::vector2d<s32>(16, 36));
                 // From the last motion in the 64 by 48 window: 16 / 64 is 0.25 and 36 / 48 is
                 // 0.75.
                 EXPECT_EQ(cursor->getRelativePosition(), core::vector2d<f32>(0.25f, 0.75f));
                 // The control still remembers what it is told about visibility, though there is
                 // no window left to show it on.
                 cursor->setVisible(false);
                 EXPECT_FALSE(cursor->isVisible());
             };
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        SDeviceCreationParameters parameters;
        parameters.DeviceType = DEVICE_SDL;
        parameters.DriverType = c.driver;
        parameters.WindowSize = core::dimension2d<u32>(64, 48);
        auto device = adopt(new CSDLDevice(parameters));
        ASSERT_TRUE(device->getVideoDriver());
        const Later later = c.keep(*device);
        // Gives up the test's reference before `later` runs. Whatever still pointed at the device
        // from the kept objects would now reach into freed memory. The kept objects themselves go
        // at the end of the round, after the device.
        device = nullptr;
        later();
    }
}

TEST(SDLDevice, AnOpenGLWindowOpenedSingleBufferedIsNotTakenForADoubleBufferedOne)
{
    if (!test::hasProgram("Xvfb"))
        GTEST_SKIP() << "needs Xvfb";
    test::XvfbDisplay display;
    ASSERT_TRUE(display.ready());
    SDeviceCreationParameters parameters;
    parameters.DeviceType = DEVICE_SDL;
    parameters.DriverType = video::DRIVER_OPENGL;
    parameters.WindowSize = core::dimension2d<u32>(64, 48);
    parameters.DoubleBuffer = false;

    // The visual of a window without a back buffer, which SDL is then told to take whatever is asked.
    int visual = 0;
    {
        // The inner scope closes this window and its context before the second one is made; only
        // the number of the visual is carried over.
        auto single = adopt(createDeviceFromParameters(parameters));
        ASSERT_TRUE(single && single->getVideoDriver());
        // Asks about the context that is current on this thread, which is the one the device has
        // just made. Success is the X headers' name for zero.
        ASSERT_EQ(glXQueryContext(glXGetCurrentDisplay(), glXGetCurrentContext(), GLX_VISUAL_ID_EXT, &visual), Success);
    }
    ASSERT_NE(visual, 0);
    // SDL's X11 code reads this variable when it opens a window. The temporary string is no
    // trouble, since setenv copies the text. Declared before the device, it is put back after the
    // device has gone.
    const EnvironmentVariable forced("SDL_VIDEO_X11_VISUALID", std::to_string(visual).c_str());

    // Asks for the back buffer that the forced visual does not have, so request and window
    // disagree.
    parameters.DoubleBuffer = true;
    auto device = adopt(createDeviceFromParameters(parameters));
    ASSERT_TRUE(device);
    video::IVideoDriver* driver = device->getVideoDriver();
    auto* openGL = dynamic_cast<video::COpenGLDriver*>(driver);
    ASSERT_TRUE(openGL);
    // Starts as true, so that a query that writes nothing fails the assertion below instead of
    // passing it.
    GLboolean doubleBuffered = GL_TRUE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    ASSERT_FALSE(doubleBuffered) << "SDL did not take the visual";
    // The driver has to note what the window really has, not what was asked for, as later drawing
    // and reading depend on it.
    EXPECT_FALSE(openGL->getCreationParameters().DoubleBuffer);

    // The frame is drawn where the window shows it and shot from there, before and after it ends.
    ASSERT_TRUE(driver->beginScene(true, true, video::SColor(0xFF00FF00)));
    auto during = adopt(driver->createScreenShot(video::A8R8G8B8));
    ASSERT_TRUE(driver->endScene());
    auto after = adopt(driver->createScreenShot(video::A8R8G8B8));
    ASSERT_TRUE(during && after);
    EXPECT_EQ(during->getPixel(30, 20).color, 0xFF00FF00u);
    EXPECT_EQ(after->getPixel(30, 20).color, 0xFF00FF00u);
    // Choosing a back buffer that does not exist is an error in OpenGL, so a driver that still
    // used one would show up here.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(SDLDevice, WithoutADisplayWindowsFailWithAReason)
{
    // Three variables are cleared because SDL may also find a display through Wayland or be told
    // which video driver to take. They are put back when the test ends.
    const EnvironmentVariable display("DISPLAY", nullptr);
    const EnvironmentVariable wayland("WAYLAND_DISPLAY", nullptr);
    const EnvironmentVariable driver("SDL_VIDEODRIVER", nullptr);
    EventLog log;
    // The device type is left at its default, which leads to the SDL device here, as the check of
    // getType() below confirms.
    SDeviceCreationParameters parameters;
    parameters.EventReceiver = &log;
    for (const video::EDriverType type : {video::DRIVER_OPENGL, video::DRIVER_SOFTWARE, video::DRIVER_CORVID})
    {
        SCOPED_TRACE(type);
        // The lines for the driver before must not count as the reason for this one.
        log.lines.clear();
        parameters.DriverType = type;
        EXPECT_EQ(createDeviceFromParameters(parameters), nullptr);
        // Either message will do, since SDL may fail when it is started or only when a window is
        // opened. Just the beginning is compared, as more text may follow it.
        const bool reason = std::any_of(log.lines.begin(), log.lines.end(),
                                        [](const auto& line)
                                        {
                                            return line.first.starts_with("Could not initialize display!") ||
                                                   line.first.starts_with("Unable to initialize SDL!");
                                        });
        EXPECT_TRUE(reason);
        EXPECT_EQ(Logging::getLogger(), nullptr) << "the logger went with the device";
    }

    // The null driver needs no window: that device is always made.
    parameters.DriverType = video::DRIVER_NULL;
    // A plain pointer that owns the one reference the factory gave; drop() at the end returns it.
    IDevice* device = createDeviceFromParameters(parameters);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->getType(), DEVICE_SDL);
    EXPECT_TRUE(device->getVideoDriver());
    EXPECT_TRUE(device->getCursorControl());
    EXPECT_TRUE(device->getOSServices());
    EXPECT_TRUE(device->getOSServices()->getOperatingSystemVersion().view().starts_with("SDL Version 1.2."));
    // Without a window there is nothing to make resizable now.
    device->setResizable(true);
    // The call must not open a window as a side effect, and SDL still has no surface.
    EXPECT_EQ(SDL_GetVideoSurface(), nullptr);
    device->drop();
}

TEST(SDLDevice, RefusedDriversSayWhy)
{
    struct Case
    {
        video::EDriverType type;
        // The whole line the log should hold, at the level of an error.
        const char* line;
    };
    const Case cases[] = {
        {video::DRIVER_DIRECT3D8, "DIRECT3D8 Driver was not compiled into this dll. Try another one."},
        {video::DRIVER_DIRECT3D9, "DIRECT3D9 Driver was not compiled into this dll. Try another one."},
        {video::EDriverType(9), "Unable to create video driver of unknown type."},
    };
    for (const Case& c : cases)
    {
        EventLog log;
        // A driver that cannot be made takes the whole device with it: the caller gets null, and
        // the receiver passed as the last argument is where the reason can be read. No display is
        // started for this test.
        EXPECT_EQ(createDevice(c.type, core::dimension2d<u32>(64, 48), 16, false, false, false, &log), nullptr);
        EXPECT_TRUE(log.logged(c.line, LOG_ERROR)) << c.line;
    }
}

TEST(SDLDevice, JoysticksReportOnceAndPostTheirStateEveryRun)
{
    // SDL 1.2 has no joysticks of its own making; the SDL 2 library beneath it makes virtual ones.
    void* sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_NOW);
    if (!sdl2)
        GTEST_SKIP() << "needs the SDL 2 library beneath SDL 1.2";
    // The functions are looked up by name because the header in use is that of SDL 1.2. Opening
    // the library by this name gives the copy already loaded beneath SDL 1.2, so joysticks
    // attached here are seen by the device as well.
    auto init = reinterpret_cast<int (*)(Uint32)>(dlsym(sdl2, "SDL_Init"));
    auto attach = reinterpret_cast<int (*)(int, int, int, int)>(dlsym(sdl2, "SDL_JoystickAttachVirtual"));
    auto open = reinterpret_cast<void* (*)(int)>(dlsym(sdl2, "SDL_JoystickOpen"));
    auto setAxis = reinterpret_cast<int (*)(void*, int, Sint16)>(dlsym(sdl2, "SDL_JoystickSetVirtualAxis"));
    auto setButton = reinterpret_cast<int (*)(void*, int, Uint8)>(dlsym(sdl2, "SDL_JoystickSetVirtualButton"));
    auto setHat = reinterpret_cast<int (*)(void*, int, Uint8)>(dlsym(sdl2, "SDL_JoystickSetVirtualHat"));
    if (!init || !attach || !open || !setAxis || !setButton || !setHat)
        GTEST_SKIP() << "the SDL 2 library makes no virtual joysticks";
    // Values for the SDL 2 functions, written out because they are not taken from a header of that
    // library.
    constexpr int JoystickSubsystem = 0x200;
    constexpr int PlainJoystick = 0;
    ASSERT_EQ(init(JoystickSubsystem), 0);
    // Eight axes, 40 buttons and one hat, then three axes, two buttons and no hat. The calls give
    // the index of the new joystick, 0 and 1, and they have to come before the device looks for
    // joysticks.
    ASSERT_EQ(attach(PlainJoystick, 8, 40, 1), 0);
    ASSERT_EQ(attach(PlainJoystick, 3, 2, 0), 1);

    EventLog log;
    SDeviceCreationParameters parameters;
    parameters.EventReceiver = &log;
    auto device = adopt(createDeviceFromParameters(parameters));
    ASSERT_TRUE(device);

    core::array<SJoystickInfo> info;
    ASSERT_TRUE(device->activateJoysticks(info));
    // A second activation starts again: the same two joysticks, not four.
    ASSERT_TRUE(device->activateJoysticks(info));
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info[0].Joystick, 0);
    EXPECT_EQ(info[0].Axes, 8u);
    EXPECT_EQ(info[0].Buttons, 40u);
    EXPECT_EQ(info[0].PovHat, SJoystickInfo::POV_HAT_PRESENT);
    EXPECT_EQ(info[1].Joystick, 1);
    EXPECT_EQ(info[1].Axes, 3u);
    EXPECT_EQ(info[1].Buttons, 2u);
    EXPECT_EQ(info[1].PovHat, SJoystickInfo::POV_HAT_ABSENT);
    // The name is taken from the info, because SDL chooses what a virtual joystick is called.
    EXPECT_TRUE(log.logged("Found joystick 0, 8 axes, 40 buttons '" + std::string(info[0].Name.chars()) + "'",
                           LOG_INFORMATION));

    // The device has both joysticks open already. SDL counts the openings, so these calls give
    // further handles to the same joysticks, which the setters below need.
    void* first = open(0);
    void* second = open(1);
    ASSERT_TRUE(first && second);
    setAxis(first, 0, 100);
    setAxis(first, 5, -5);
    // Axis 7 and button 35 exist on the joystick but have no room in the event, which holds six
    // axes and 32 button bits. Their values must not turn up in another place.
    setAxis(first, 7, 999);
    setButton(first, 3, 1);
    setButton(first, 35, 1);
    setHat(first, 0, SDL_HAT_LEFTDOWN);
    setAxis(second, 2, 7);
    setButton(second, 1, 1);

    // Nothing changes between the two runs, yet both have to post: the state is reported on a run
    // whether or not it is new.
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        // Leaves just the events of this run to be counted.
        log.events.clear();
        EXPECT_TRUE(device->run());
        ASSERT_EQ(log.events.size(), 2u) << "one event for each joystick on every run";
        const auto& one = log.events[0].JoystickEvent;
        const auto& two = log.events[1].JoystickEvent;
        EXPECT_EQ(log.events[0].EventType, EVENT_JOYSTICK_INPUT);
        EXPECT_EQ(one.Joystick, 0);
        EXPECT_EQ(one.ButtonStates, 1u << 3) << "buttons from 32 on are left out";
        EXPECT_EQ(std::vector<s16>(one.Axis, one.Axis + 6), (std::vector<s16>{100, 0, 0, 0, 0, -5}));
        // In hundredths of a degree, clockwise from up: down and left is 225 degrees.
        EXPECT_EQ(one.POV, 22500);
        EXPECT_EQ(two.Joystick, 1);
        EXPECT_EQ(two.ButtonStates, 1u << 1);
        EXPECT_EQ(std::vector<s16>(two.Axis, two.Axis + 6), (std::vector<s16>{0, 0, 7, 0, 0, 0}));
        EXPECT_EQ(two.POV, JOYSTICK_HAT_CENTRED) << "no hat";
    }
}

} // namespace
