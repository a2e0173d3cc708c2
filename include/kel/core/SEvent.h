#pragma once

#include "kel/core/EKeyCode.h"
#include "kel/core/ILogger.h"

namespace kel
{

namespace gui
{
class IGUIElement;
/// The GUI events that elements send; defined with the GUI.
enum EGUIEventType : s32;
} // namespace gui

/// What an `SEvent` carries.
enum EEventType : s32
{
    EVENT_GUI = 0,
    EVENT_MOUSE_INPUT = 1,
    EVENT_KEY_INPUT = 2,
    EVENT_JOYSTICK_INPUT = 3,
    EVENT_LOG_TEXT = 4,
    EVENT_USER = 5,
};

/// What happened to the mouse. A double click is the press value plus 8, a triple click plus 11.
enum EMouseInputEvent : s32
{
    MOUSE_LEFT_PRESSED = 0,
    MOUSE_RIGHT_PRESSED,
    MOUSE_MIDDLE_PRESSED,
    MOUSE_LEFT_RELEASED,
    MOUSE_RIGHT_RELEASED,
    MOUSE_MIDDLE_RELEASED,
    MOUSE_MOVED,
    MOUSE_WHEEL,
    MOUSE_LEFT_DOUBLE_CLICK,
    MOUSE_RIGHT_DOUBLE_CLICK,
    MOUSE_MIDDLE_DOUBLE_CLICK,
    MOUSE_LEFT_TRIPLE_CLICK,
    MOUSE_RIGHT_TRIPLE_CLICK,
    MOUSE_MIDDLE_TRIPLE_CLICK,
    /// The number of mouse events; stands for none where one must be remembered.
    MOUSE_EVENT_COUNT,
};

/// The mouse buttons held after an event, as bits.
enum EMouseButtonState : u32
{
    MOUSE_BUTTON_LEFT = 0x01,
    MOUSE_BUTTON_RIGHT = 0x02,
    MOUSE_BUTTON_MIDDLE = 0x04,
};

/// The hat value of a joystick whose hat is centred, or that has none.
inline constexpr u16 JOYSTICK_HAT_CENTRED = 65535;

/// An input, log or GUI event, handed to receivers by reference; a receiver must not keep it.
struct SEvent
{
    /// What a GUI element reports: `EVENT_GUI`.
    struct SGUIEvent
    {
        /// The element that sends the event.
        gui::IGUIElement* Caller;
        /// A second element concerned (for instance the one that gets the focus), or null.
        gui::IGUIElement* Element;
        gui::EGUIEventType EventType;
    };

    /// A mouse move, button or wheel: `EVENT_MOUSE_INPUT`.
    struct SMouseInput
    {
        /// The pointer in window pixels.
        s32 X;
        s32 Y;
        /// +1 for a notch up, -1 for a notch down; 0 but for `MOUSE_WHEEL`.
        f32 Wheel;
        /// Reserved: the devices set them to false and nothing reads them.
        bool ReservedFlagA;
        bool ReservedFlagB;
        /// The buttons held after this event (`EMouseButtonState` bits).
        u32 ButtonStates;
        EMouseInputEvent Event;

        bool isLeftPressed() const { return (ButtonStates & MOUSE_BUTTON_LEFT) != 0; }
        bool isRightPressed() const { return (ButtonStates & MOUSE_BUTTON_RIGHT) != 0; }
        bool isMiddlePressed() const { return (ButtonStates & MOUSE_BUTTON_MIDDLE) != 0; }
    };

    /// A key pressed or let go: `EVENT_KEY_INPUT`.
    struct SKeyInput
    {
        /// The character the key produced, 0 when none.
        wchar Char;
        EKeyCode Key;
        bool PressedDown;
        bool Shift;
        bool Control;
    };

    /// The state of one joystick, sent each frame while joysticks are active: `EVENT_JOYSTICK_INPUT`.
    struct SJoystickEvent
    {
        static constexpr u32 NUMBER_OF_BUTTONS = 32;
        static constexpr u32 NUMBER_OF_AXES = 6;
        /// Bit n set while button n is held.
        u32 ButtonStates;
        /// Axes the joystick lacks read 0.
        s16 Axis[NUMBER_OF_AXES];
        /// Hundredths of a degree clockwise from up; `JOYSTICK_HAT_CENTRED` when centred or absent.
        u16 POV;
        /// The joystick's place in the list that `activateJoysticks` filled.
        u8 Joystick;

        bool isButtonPressed(u32 button) const { return button < NUMBER_OF_BUTTONS && (ButtonStates >> button & 1); }
    };

    /// A message on its way to the log, offered before it is printed: `EVENT_LOG_TEXT`.
    struct SLogEvent
    {
        /// Valid only during the call.
        const c8* Text;
        ELogLevel Level;
    };

    /// Two values of the application's own: `EVENT_USER`.
    struct SUserEvent
    {
        s32 UserData1;
        s32 UserData2;
    };

    EEventType EventType;
    union
    {
        SGUIEvent GUIEvent;
        SMouseInput MouseInput;
        SKeyInput KeyInput;
        SJoystickEvent JoystickEvent;
        SLogEvent LogEvent;
        SUserEvent UserEvent;
    };
};

/// Everything that takes events: the application, GUI elements, cameras and animators.
class IEventReceiver
{
public:
    virtual ~IEventReceiver() = default;

    /// Returns true when the event was used up, which ends its way along the chain of receivers.
    virtual bool OnEvent(const SEvent& event) = 0;
};

/// What `activateJoysticks` reports of one joystick.
struct SJoystickInfo
{
    /// The index used in joystick events.
    u8 Joystick = 0;
    /// Empty when the system gives none.
    core::stringc Name;
    u32 Buttons = 0;
    u32 Axes = 0;
    /// Whether the joystick has a point-of-view hat.
    enum EPovHat : s32
    {
        POV_HAT_PRESENT = 0,
        POV_HAT_ABSENT = 1,
    } PovHat = POV_HAT_ABSENT;
};

} // namespace kel
