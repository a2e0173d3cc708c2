#pragma once

#include "kel/core/EKeyCode.h"
#include "kel/core/SEvent.h"

#include <SDL.h>

#include <algorithm>
#include <array>

namespace kel::sdl
{

/// An SDL key symbol and the engine's code for it.
struct SKeyMapEntry
{
    s32 sdlKey;
    EKeyCode code;
};

namespace detail
{

constexpr u32 KeyMapSize = 101;

constexpr std::array<SKeyMapEntry, KeyMapSize> buildKeyMap()
{
    std::array<SKeyMapEntry, KeyMapSize> map{};
    u32 used = 0;
    auto add = [&](s32 sdlKey, EKeyCode code) { map[used++] = {sdlKey, code}; };
    auto addRun = [&](s32 firstSdlKey, s32 lastSdlKey, EKeyCode firstCode)
    {
        for (s32 key = firstSdlKey; key <= lastSdlKey; ++key)
            add(key, EKeyCode(firstCode + (key - firstSdlKey)));
    };

    add(SDLK_BACKSPACE, KEY_BACKSPACE);
    add(SDLK_TAB, KEY_TAB);
    add(SDLK_CLEAR, KEY_CLEAR);
    add(SDLK_RETURN, KEY_RETURN);
    add(SDLK_PAUSE, KEY_PAUSE);
    add(SDLK_ESCAPE, KEY_ESCAPE);
    add(SDLK_SPACE, KEY_SPACE);
    add(SDLK_PLUS, KEY_PLUS);
    add(SDLK_COMMA, KEY_COMMA);
    add(SDLK_MINUS, KEY_MINUS);
    add(SDLK_PERIOD, KEY_PERIOD);
    addRun(SDLK_0, SDLK_9, KEY_0);
    addRun(SDLK_a, SDLK_z, KEY_A);
    add(SDLK_DELETE, KEY_DELETE);
    addRun(SDLK_KP0, SDLK_KP9, KEY_KEYPAD_0);
    add(SDLK_KP_PERIOD, KEY_KEYPAD_DECIMAL);
    add(SDLK_KP_DIVIDE, KEY_KEYPAD_DIVIDE);
    add(SDLK_KP_MULTIPLY, KEY_KEYPAD_MULTIPLY);
    add(SDLK_KP_MINUS, KEY_KEYPAD_SUBTRACT);
    add(SDLK_KP_PLUS, KEY_KEYPAD_ADD);
    add(SDLK_UP, KEY_UP);
    add(SDLK_DOWN, KEY_DOWN);
    add(SDLK_RIGHT, KEY_RIGHT);
    add(SDLK_LEFT, KEY_LEFT);
    add(SDLK_INSERT, KEY_INSERT);
    add(SDLK_HOME, KEY_HOME);
    add(SDLK_END, KEY_END);
    add(SDLK_PAGEUP, KEY_PAGE_UP);
    add(SDLK_PAGEDOWN, KEY_PAGE_DOWN);
    addRun(SDLK_F1, SDLK_F15, KEY_F1);
    add(SDLK_NUMLOCK, KEY_NUM_LOCK);
    add(SDLK_CAPSLOCK, KEY_CAPS_LOCK);
    add(SDLK_SCROLLOCK, KEY_SCROLL_LOCK);
    add(SDLK_RSHIFT, KEY_RIGHT_SHIFT);
    add(SDLK_LSHIFT, KEY_LEFT_SHIFT);
    add(SDLK_RCTRL, KEY_RIGHT_CONTROL);
    add(SDLK_LCTRL, KEY_LEFT_CONTROL);
    add(SDLK_RALT, KEY_RIGHT_ALT);
    add(SDLK_LALT, KEY_LEFT_ALT);
    add(SDLK_LSUPER, KEY_LEFT_SYSTEM);
    add(SDLK_RSUPER, KEY_RIGHT_SYSTEM);
    add(SDLK_HELP, KEY_HELP);
    add(SDLK_PRINT, KEY_PRINT);
    add(SDLK_POWER, KEY_SLEEP);
    return used == KeyMapSize ? map : std::array<SKeyMapEntry, KeyMapSize>{};
}

} // namespace detail

/// SDL key symbols and their key codes, sorted by symbol. Keys missing here (keypad Enter among them) have no
/// code.
inline constexpr std::array<SKeyMapEntry, detail::KeyMapSize> KeyMap = detail::buildKeyMap();

static_assert(KeyMap.back().sdlKey == SDLK_POWER, "every pair of the key map is filled in");
static_assert(std::is_sorted(KeyMap.begin(), KeyMap.end(),
                             [](const SKeyMapEntry& a, const SKeyMapEntry& b) { return a.sdlKey < b.sdlKey; }),
              "the key map is searched by bisection");

/// The key code of an SDL key symbol, `KEY_NONE` for a key without one.
inline EKeyCode keyCodeOf(s32 sdlKey)
{
    const auto* entry = std::lower_bound(KeyMap.begin(), KeyMap.end(), sdlKey,
                                         [](const SKeyMapEntry& e, s32 key) { return e.sdlKey < key; });
    return entry != KeyMap.end() && entry->sdlKey == sdlKey ? entry->code : KEY_NONE;
}

/// What one of the three mouse buttons does to a mouse event.
struct SMouseButton
{
    u8 sdlButton;
    EMouseInputEvent pressed;
    EMouseInputEvent released;
    EMouseButtonState bit;
};

inline constexpr std::array<SMouseButton, 3> MouseButtons = {{
    {SDL_BUTTON_LEFT, MOUSE_LEFT_PRESSED, MOUSE_LEFT_RELEASED, MOUSE_BUTTON_LEFT},
    {SDL_BUTTON_MIDDLE, MOUSE_MIDDLE_PRESSED, MOUSE_MIDDLE_RELEASED, MOUSE_BUTTON_MIDDLE},
    {SDL_BUTTON_RIGHT, MOUSE_RIGHT_PRESSED, MOUSE_RIGHT_RELEASED, MOUSE_BUTTON_RIGHT},
}};

/// SDL's hat bits (up 1, right 2, down 4, left 8) to hundredths of a degree clockwise from up; centred and
/// impossible combinations give `JOYSTICK_HAT_CENTRED`.
inline constexpr std::array<u16, 16> HatDirections = []
{
    std::array<u16, 16> directions{};
    directions.fill(JOYSTICK_HAT_CENTRED);
    directions[SDL_HAT_UP] = 0;
    directions[SDL_HAT_RIGHTUP] = 4500;
    directions[SDL_HAT_RIGHT] = 9000;
    directions[SDL_HAT_RIGHTDOWN] = 13500;
    directions[SDL_HAT_DOWN] = 18000;
    directions[SDL_HAT_LEFTDOWN] = 22500;
    directions[SDL_HAT_LEFT] = 27000;
    directions[SDL_HAT_LEFTUP] = 31500;
    return directions;
}();

} // namespace kel::sdl
