#pragma once

#include "kel/gui/IGUIElement.h"

namespace kel::gui
{

/// A horizontal or vertical bar holding a position between a minimum and a maximum, changed by its arrow
/// buttons, the tray, the thumb, the wheel and the keys. A user's change is reported to the parent with
/// `GUI_EVENT_SCROLL_BAR_CHANGED`; the setters report nothing.
class IGUIScrollBar : public IGUIElement
{
public:
    using IGUIElement::IGUIElement;

    /// Lowers the minimum with it when needed; the position stays inside.
    virtual void setMax(s32 max) = 0;
    virtual s32 getMax() const = 0;
    /// Raises the maximum with it when needed; the position stays inside.
    virtual void setMin(s32 min) = 0;
    virtual s32 getMin() const = 0;
    /// The step of the arrows, arrow keys and wheel; 0 or less means 10.
    virtual s32 getSmallStep() const = 0;
    virtual void setSmallStep(s32 step) = 0;
    /// The step of Page Up and Down and of the tray; 0 or less means 50.
    virtual s32 getLargeStep() const = 0;
    virtual void setLargeStep(s32 step) = 0;
    virtual s32 getPos() const = 0;
    /// Clamped to the range.
    virtual void setPos(s32 pos) = 0;
};

} // namespace kel::gui
