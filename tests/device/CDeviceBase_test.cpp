/*
 * Checks what the devices have in common, by making console devices and watching them through an
 * EventLog receiver, which records both log lines and events. The fixture builds a device on a
 * scratch stream; the tests then post events, swap receivers, scene managers and randomizers, and
 * check who saw what and how many references are left. The logger belongs to the whole process and
 * lives as long as some device does, so a device left over from one test would disturb the next.
 * The device creation tests call the factory with tables of types, and the gamma test needs no
 * device.
 */
#include "device/CDeviceBase.h"

#include "EventLog.h"
#include "kel/core/Logging.h"
#include "kel/device/createDevice.h"
#include "kel/gui/IGUIElement.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ISceneManager.h"
#include "kel/scene/ISceneNodeAnimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace kel;
using test::EventLog;

namespace
{

/// The device base as the console device has it, drawing into a scratch file instead of the terminal.
class DeviceBase : public ::testing::Test
{
protected:
    // The factory hands over one reference, which adopt takes without adding another, so the
    // device ends with the last RefPtr. A failed creation gives null, which passes through the
    // dynamic_cast; the tests assert on the result before they use it.
    RefPtr<CDeviceBase> create(IEventReceiver* receiver, const c8* versionText = KEL_VERSION_TEXT)
    {
        SDeviceCreationParameters parameters;
        parameters.DeviceType = DEVICE_CONSOLE;
        parameters.WindowSize = core::dimension2d<u32>(2, 1);
        parameters.WindowId = terminal_.get();
        parameters.EventReceiver = receiver;
        parameters.VersionText = versionText;
        return adopt(dynamic_cast<CDeviceBase*>(createDeviceFromParameters(parameters)));
    }

    // A member of the fixture, so the stream outlives the devices, which are locals of the test
    // bodies. Closing it also deletes the file, as tmpfile promises.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> terminal_{std::tmpfile(), &std::fclose};
};

TEST_F(DeviceBase, WarnsAboutAnotherVersionAndKeepsItsOwn)
{
    const std::string warning = "Warning: The library version of the Keldrith Engine (1.8.4) does not match the "
                                "version the application was compiled with (";
    // `given` is what the warning should quote. It is kept apart from versionText because a null
    // pointer cannot become a std::string; null counts as a mismatch and is quoted as nothing.
    // "1.8" is a mismatch too, although 1.8.4 begins with it, so the whole text has to agree.
    struct Case
    {
        const c8* versionText;
        bool warns;
        std::string given;
    };
    const Case cases[] = {{"1.8.4", false, ""}, {"1.8", true, "1.8"}, {nullptr, true, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.given);
        EventLog log;
        auto device = create(&log, c.versionText);
        ASSERT_TRUE(device);
        EXPECT_STREQ(device->getVersion(), "1.8.4");
        EXPECT_TRUE(log.logged("Keldrith Engine version 1.8.4", LOG_INFORMATION));
        // Comparing with `warns` tests both ways: a warning that is missing fails, and so does one
        // given for a matching version.
        EXPECT_EQ(log.logged(warning + c.given + "). This may cause problems.", LOG_WARNING), c.warns);
        // The device compares with its own version, whatever text it was created with.
        EXPECT_EQ(device->checkVersion("1.8.4"), true);
    }
}

TEST_F(DeviceBase, DevicesShareOneLoggerThatGoesWithTheLast)
{
    // Declared before the devices, so that when an assertion ends the test early the devices go
    // first and have no dead receiver to call.
    EventLog first;
    EventLog second;
    auto older = create(&first);
    auto newer = create(&second);
    ASSERT_TRUE(older && newer);
    EXPECT_EQ(older->getLogger(), newer->getLogger());
    EXPECT_EQ(Logging::getLogger(), newer->getLogger());

    // Creating the second device gave the shared logger the second receiver, so the first no
    // longer hears of messages, although its device is still there.
    Logging::log("to the newest receiver", LOG_WARNING);
    EXPECT_TRUE(second.logged("to the newest receiver"));
    EXPECT_FALSE(first.logged("to the newest receiver"));

    // The newer device's receiver may be gone with it: the logger must not call it any more.
    newer = nullptr;
    // The older device still holds the logger, so it is the same object as before and not null.
    ASSERT_EQ(Logging::getLogger(), older->getLogger());
    second.lines.clear();
    ::testing::internal::CaptureStdout();
    // With the newer receiver taken out, the message goes to standard output, followed by a line
    // break.
    Logging::log("after the newer device", LOG_WARNING);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "after the newer device\n");
    EXPECT_TRUE(second.lines.empty());

    // Setting a receiver on a device gives it to the shared logger as well, not just to the
    // posting of events.
    older->setEventReceiver(&first);
    Logging::log("to the receiver set again", LOG_WARNING);
    EXPECT_TRUE(first.logged("to the receiver set again"));

    older = nullptr;
    EXPECT_EQ(Logging::getLogger(), nullptr);
}

/// An animator of the active camera: it sees the input that reaches its scene manager.
struct InputRecorder : scene::ISceneNodeAnimator
{
    // UserData1 of the events received, in order. The tests number their user events to tell them
    // apart; the test that posts a key only checks that this is empty.
    std::vector<s32> seen;
    bool usesEventsUp = false;

    void animateNode(scene::ISceneNode*, u32) override {}
    scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override { return nullptr; }
    bool isEventReceiverEnabled() const override { return true; }
    bool OnEvent(const SEvent& event) override
    {
        seen.push_back(event.UserEvent.UserData1);
        return usesEventsUp;
    }
};

// Input gets to the recorder because it sits on the camera that the scene manager has just made.
// The returned reference lets the test go on reading `seen` and changing usesEventsUp.
RefPtr<InputRecorder> recordInput(scene::ISceneManager& sceneManager)
{
    auto recorder = makeRef<InputRecorder>();
    sceneManager.addCameraSceneNode()->addAnimator(recorder);
    return recorder;
}

TEST_F(DeviceBase, EventsGoToTheApplicationThenToTheSceneThatTakesInput)
{
    EventLog log;
    auto device = create(&log);
    ASSERT_TRUE(device);
    ASSERT_TRUE(device->getSceneManager());
    auto ownScene = recordInput(*device->getSceneManager());
    auto post = [&](s32 number)
    {
        SEvent event{};
        event.EventType = EVENT_USER;
        event.UserEvent.UserData1 = number;
        return device->postEventFromUser(event);
    };

    // Nobody uses up event 1, so it passes the application and the scene and the post gives false.
    // The scene uses up event 2. The application uses up event 3, so the log has three events and
    // the scene 1 and 2.
    EXPECT_FALSE(post(1));
    ownScene->usesEventsUp = true;
    EXPECT_TRUE(post(2));
    log.usesEventsUp = true;
    EXPECT_TRUE(post(3));
    log.usesEventsUp = false;
    EXPECT_EQ(log.events.size(), 3u);
    EXPECT_EQ(ownScene->seen, (std::vector<s32>{1, 2})) << "what the application uses up goes no further";

    auto otherScene = adopt(scene::createSceneManager(device->getVideoDriver(), device->getFileSystem()));
    auto other = recordInput(*otherScene);
    // While another scene manager is set it gets the input in place of the device's own, so event
    // 4 goes there. Null brings the device's own back: event 5 ends there as true, since ownScene
    // still uses events up.
    device->setInputReceivingSceneManager(otherScene);
    // One reference is the test's and the other the device's, which it must give back when the
    // manager is replaced.
    EXPECT_EQ(otherScene->getReferenceCount(), 2);
    EXPECT_FALSE(post(4));
    device->setInputReceivingSceneManager(nullptr);
    EXPECT_EQ(otherScene->getReferenceCount(), 1);
    EXPECT_TRUE(post(5));
    EXPECT_EQ(other->seen, (std::vector<s32>{4}));
    EXPECT_EQ(ownScene->seen, (std::vector<s32>{1, 2, 5}));

    // Without a receiver the post goes straight on to the scene: event 6 is used up there and the
    // log stays at five.
    device->setEventReceiver(nullptr);
    EXPECT_EQ(device->getEventReceiver(), nullptr);
    EXPECT_TRUE(post(6));
    EXPECT_EQ(log.events.size(), 5u);
}

// The receiver may drop the application's last reference to the device: the post ends safely, and the device
// goes, with what it held, when it returns.
TEST_F(DeviceBase, TheLastReferenceDroppedByTheReceiverEndsTheDeviceAfterThePost)
{
    struct Dropping : IEventReceiver
    {
        IDevice* device = nullptr;
        bool OnEvent(const SEvent&) override
        {
            // The exchange clears the pointer before the drop, so a further event cannot drop the
            // reference twice.
            if (device)
                std::exchange(device, nullptr)->drop();
            return false;
        }
    };
    Dropping receiver;
    // release() takes the reference out of the RefPtr without dropping it. From here on the
    // receiver is the one to give it back.
    IDevice* device = create(&receiver).release();
    ASSERT_TRUE(device);
    // A reference of the test's own, so that the scene manager can still be looked at when the
    // device is gone.
    const RefPtr<scene::ISceneManager> scene = device->getSceneManager();
    ASSERT_TRUE(scene);
    // Set once the device is complete, so that an event posted during creation could not drop it.
    receiver.device = device;
    SEvent event{};
    event.EventType = EVENT_USER;
    // The device has to last until this returns: after the receiver has said false there are still
    // the GUI and the scene to ask.
    EXPECT_FALSE(device->postEventFromUser(event));
    EXPECT_EQ(receiver.device, nullptr);
    EXPECT_EQ(scene->getReferenceCount(), 1) << "the device let its scene manager go";
}

/// A focused element that uses up every key press it is given.
struct KeyTaker : gui::IGUIElement
{
    using IGUIElement::IGUIElement;
    s32 keys = 0;
    bool OnEvent(const SEvent& event) override
    {
        // Key events are used up whether they are presses or releases; other events keep the
        // behaviour of the base element.
        if (event.EventType != EVENT_KEY_INPUT)
            return IGUIElement::OnEvent(event);
        ++keys;
        return true;
    }
};

TEST_F(DeviceBase, TheGUIComesBetweenTheApplicationAndTheScene)
{
    EventLog log;
    auto device = create(&log);
    ASSERT_TRUE(device);
    gui::IGUIEnvironment* environment = device->getGUIEnvironment();
    ASSERT_TRUE(environment);
    auto scene = recordInput(*device->getSceneManager());
    auto taker = adopt(new KeyTaker(gui::GUI_ELEMENT_ELEMENT, environment, environment->getRootGUIElement(), 7,
                                    core::recti(0, 0, 10, 10)));

    // Emptied so that the event checked below is known to come from setFocus.
    log.events.clear();
    // Key events go to the focused element, so this comes before the post. The change of focus is
    // itself reported to the application as a GUI event.
    ASSERT_TRUE(environment->setFocus(taker));
    ASSERT_FALSE(log.events.empty()) << "the environment learnt the application's receiver";
    EXPECT_EQ(log.events.back().EventType, EVENT_GUI);
    EXPECT_EQ(log.events.back().GUIEvent.EventType, gui::GUI_EVENT_FOCUSED);

    SEvent key{};
    key.EventType = EVENT_KEY_INPUT;
    key.KeyInput.Key = KEY_A;
    key.KeyInput.PressedDown = true;
    log.events.clear();
    EXPECT_TRUE(device->postEventFromUser(key));
    EXPECT_EQ(taker->keys, 1);
    EXPECT_EQ(log.events.size(), 1u) << "the application sees the key first";
    EXPECT_TRUE(scene->seen.empty()) << "what the GUI uses up does not reach the scene";

    // Now the application takes the key: the post is still true, but the element's count stays at
    // one.
    log.usesEventsUp = true;
    EXPECT_TRUE(device->postEventFromUser(key));
    EXPECT_EQ(taker->keys, 1);
    log.usesEventsUp = false;
    taker->remove();
}

TEST_F(DeviceBase, SuccessiveClicksCountToThreeAtOnePlaceWithOneButton)
{
    auto device = create(nullptr);
    ASSERT_TRUE(device);
    // Far longer than the calls below take, however busy the machine.
    device->setDoubleClickTime(60000);
    struct Click
    {
        s32 x;
        s32 y;
        EMouseInputEvent press;
        u32 count;
    };
    // A press continues the series when the button is the same and it lies at most three pixels
    // from the press before on each axis. From 10,10 to 13,7 is just three; from 13 to 17 is four
    // and starts again. After a third press the count returns to 1. The distance is taken from the
    // last press, not the first: 17,10 to 14,16 is six down, yet by way of 17,13 it counts to
    // three.
    const Click clicks[] = {
        {10, 10, MOUSE_LEFT_PRESSED, 1},   {10, 10, MOUSE_LEFT_PRESSED, 2},   {13, 7, MOUSE_LEFT_PRESSED, 3},
        {13, 7, MOUSE_LEFT_PRESSED, 1},    {13, 7, MOUSE_RIGHT_PRESSED, 1},   {13, 7, MOUSE_RIGHT_PRESSED, 2},
        {17, 7, MOUSE_RIGHT_PRESSED, 1},   {17, 10, MOUSE_RIGHT_PRESSED, 2},  {17, 10, MOUSE_MIDDLE_PRESSED, 1},
        {17, 13, MOUSE_MIDDLE_PRESSED, 2}, {14, 16, MOUSE_MIDDLE_PRESSED, 3},
    };
    for (const Click& click : clicks)
        EXPECT_EQ(device->checkSuccessiveClicks(click.x, click.y, click.press), click.count)
            << click.x << "," << click.y << " event " << click.press;

    // With no time allowed, no press continues another. The first press below would count 1
    // anyway, as it follows a third; the second one shows the effect.
    device->setDoubleClickTime(0);
    EXPECT_EQ(device->getDoubleClickTime(), 0u);
    EXPECT_EQ(device->checkSuccessiveClicks(14, 16, MOUSE_MIDDLE_PRESSED), 1u);
    EXPECT_EQ(device->checkSuccessiveClicks(14, 16, MOUSE_MIDDLE_PRESSED), 1u);
}

TEST_F(DeviceBase, RandomizersRestartTheSharedSequence)
{
    auto device = create(nullptr);
    ASSERT_TRUE(device);
    IRandomizer* current = device->getRandomizer();
    ASSERT_TRUE(current);
    // Moves the sequence on, so that the fixed first number expected below shows that making a new
    // randomizer starts it again.
    current->rand();
    auto fresh = adopt(device->createDefaultRandomizer());
    EXPECT_EQ(fresh->rand(), 632802407);

    const s32 references = current->getReferenceCount();
    // Setting the randomizer that is already set must leave its count alone. Dropping the old one
    // before taking the new could destroy it here.
    device->setRandomizer(current);
    EXPECT_EQ(current->getReferenceCount(), references);
    device->setRandomizer(fresh);
    EXPECT_EQ(device->getRandomizer(), fresh.get());
    // The test's reference and the device's.
    EXPECT_EQ(fresh->getReferenceCount(), 2);
}

TEST(DeviceCreation, UnknownDeviceTypesGiveNothing)
{
    SDeviceCreationParameters parameters;
    // A number the factory has no device for: it gives null without a message and leaves no logger
    // behind.
    parameters.DeviceType = EDeviceType(5);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(createDeviceFromParameters(parameters), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Logging::getLogger(), nullptr);
}

// The best device is the window device where the library has one and the console device elsewhere; with the
// null driver, which needs nothing of the platform, it is always made.
TEST(DeviceCreation, TheBestDeviceIsTheWindowWhereThereIsOneElseTheConsole)
{
    struct Case
    {
        EDeviceType requested;
        video::EDriverType driver;
        EDeviceType made; // 0: none, for the reason logged
        const c8* reason;
    };
#if KEL_WITH_SDL
    const Case cases[] = {{DEVICE_BEST, video::DRIVER_NULL, DEVICE_SDL, nullptr},
                          {DEVICE_SDL, video::DRIVER_NULL, DEVICE_SDL, nullptr}};
#else
    // The console device takes the null and the two software drivers but refuses OpenGL. A request
    // for the SDL device by name is not turned into a console device: it fails and says why.
    const Case cases[] = {
        {DEVICE_BEST, video::DRIVER_NULL, DEVICE_CONSOLE, nullptr},
        {DEVICE_BEST, video::DRIVER_SOFTWARE, DEVICE_CONSOLE, nullptr},
        {DEVICE_BEST, video::DRIVER_CORVID, DEVICE_CONSOLE, nullptr},
        {DEVICE_BEST, video::DRIVER_OPENGL, EDeviceType(0), "The console device cannot use hardware drivers yet."},
        {DEVICE_SDL, video::DRIVER_NULL, EDeviceType(0),
         "The SDL window device was not compiled into this library. Try the console device."},
    };
#endif
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.requested << " " << c.driver);
        EventLog log;
        SDeviceCreationParameters parameters;
        parameters.DeviceType = c.requested;
        parameters.DriverType = c.driver;
        parameters.WindowSize = core::dimension2d<u32>(4, 2);
        parameters.EventReceiver = &log;
        // The console device draws on standard output.
        ::testing::internal::CaptureStdout();
        auto device = adopt(createDeviceFromParameters(parameters));
        // The answers are taken into locals because the device goes before the capture ends, so
        // that what it writes on its way out is captured too.
        const EDeviceType made = device ? device->getType() : EDeviceType(0);
        video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
        const bool hasScene = device && device->getSceneManager();
        // -1 stands for no driver on both sides, so one check covers a device that was made and
        // one that was not.
        EXPECT_EQ(driver ? driver->getDriverType() : video::EDriverType(-1),
                  device ? c.driver : video::EDriverType(-1));
        device = nullptr;
        const std::string terminal = ::testing::internal::GetCapturedStdout();

        EXPECT_EQ(made, c.made);
        EXPECT_EQ(hasScene, c.made != EDeviceType(0));
        if (c.reason)
        {
            EXPECT_TRUE(log.logged(c.reason, LOG_ERROR)) << c.reason;
        }
        else
        {
            EXPECT_TRUE(log.logged("Keldrith Engine version 1.8.4", LOG_INFORMATION));
        }
        EXPECT_EQ(Logging::getLogger(), nullptr);
        // The console device draws on the terminal: it resets it first.
        if (c.made == DEVICE_CONSOLE)
        {
            // The literal is in two parts because a hex escape takes in every hex digit after it,
            // and 'c' is one.
            EXPECT_NE(terminal.find("\x1b"
                                    "c\x1b[7l"),
                      std::string::npos);
        }
    }
}

TEST(GammaRamp, FollowsThePowerCurveAndBack)
{
    std::array<u16, 256> ramp{};
    // Gamma 1 without brightness is a straight line. 65535 / 255 is 257, so entry i is i * 257,
    // from 0 up to 65535.
    CDeviceBase::calculateGammaRamp(ramp, 1.0f, 0.0f, 0.0f);
    for (u32 i = 0; i < ramp.size(); ++i)
        EXPECT_EQ(ramp[i], i * 257) << i;
    // The way back divides by 256 where the ramp divided by 255, so it reads a little high.
    EXPECT_NEAR(CDeviceBase::calculateGammaFromRamp(ramp), 1.0f, 0.05f);

    CDeviceBase::calculateGammaRamp(ramp, 2.0f, 0.0f, 0.0f);
    // The exponent is 1 / gamma, a square root here: 64 / 255 is about 0.251, its root about
    // 0.501, and the entry about 32832.
    EXPECT_EQ(ramp[64], u16(std::lround(std::sqrt(64.0 / 255.0) * 65535)));
    EXPECT_NEAR(CDeviceBase::calculateGammaFromRamp(ramp), 2.0f, 0.05f);

    // Brightness shifts the whole curve and is held to the range.
    CDeviceBase::calculateGammaRamp(ramp, 1.0f, 1.0f, 0.0f);
    // A brightness of 1 adds a quarter of the range: 65535 / 4 is 16383.75, cut to 16383. The last
    // entry would pass 65535 and is held there.
    EXPECT_EQ(ramp[0], 16383);
    EXPECT_EQ(ramp[255], 65535);

    // A ramp of zeros has no curve to work a gamma out of, so the answer is the neutral 1.
    ramp.fill(0);
    EXPECT_EQ(CDeviceBase::calculateGammaFromRamp(ramp), 1.0f);
}

} // namespace
