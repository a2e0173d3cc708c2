#pragma once

#include "kel/core/SColor.h"
#include "kel/gui/IGUIElement.h"

namespace kel::gui
{

/// What a fader is doing.
enum EGUIFaderAction : s32
{
    GUI_FADER_NONE = 0,
    GUI_FADER_IN,
    GUI_FADER_OUT
};

/// A rectangle, usually the whole screen, of one colour that fades in from it or out to it over a time.
class IGUIInOutFader : public IGUIElement
{
public:
    using IGUIElement::IGUIElement;

    /// The colour at the transparent end.
    virtual video::SColor getColor() const = 0;
    /// Fades between this colour, opaque, and the same colour transparent.
    virtual void setColor(video::SColor color) = 0;
    virtual void setColor(video::SColor source, video::SColor destination) = 0;
    /// From the colour to clear within `timeMs` milliseconds of the virtual clock; it ends by itself.
    virtual void fadeIn(u32 timeMs) = 0;
    /// From clear to the colour, which stays drawn until the next fade.
    virtual void fadeOut(u32 timeMs) = 0;
    /// True once the clock is past the end of the last fade (and before any fade).
    virtual bool isReady() const = 0;
};

} // namespace kel::gui
