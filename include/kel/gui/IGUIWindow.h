#pragma once

#include "kel/gui/IGUIElement.h"

namespace kel::gui
{

class IGUIButton;

/// A framed element with a title bar showing its text, three title-bar buttons (close, restore, minimize; only
/// close is shown at first), dragged with the left button inside its parent. It is active, and drawn in the
/// active colours, while it or an element inside it has the focus. The close button asks the parent with
/// `GUI_EVENT_CLOSED` and removes the window unless the parent uses the event up; the other two buttons are
/// only reported to the parent.
class IGUIWindow : public IGUIElement
{
public:
    using IGUIElement::IGUIElement;

    /// The buttons are parts of the window, not held for the caller.
    virtual IGUIButton* getCloseButton() const = 0;
    virtual IGUIButton* getMinimizeButton() const = 0;
    virtual IGUIButton* getMaximizeButton() const = 0;
    virtual bool isDraggable() const = 0;
    /// Switching it off ends a drag in progress.
    virtual void setDraggable(bool draggable) = 0;
    /// Frame, background and title bar; without them nothing of the window itself is drawn.
    virtual void setDrawBackground(bool draw) = 0;
    virtual bool getDrawBackground() const = 0;
    virtual void setDrawTitlebar(bool draw) = 0;
    virtual bool getDrawTitlebar() const = 0;
    /// The area inside the frame and below the title bar, relative to the window's upper-left corner.
    virtual core::recti getClientRect() const = 0;
};

} // namespace kel::gui
