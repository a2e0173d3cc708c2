/*
 * Keeps focus and input inside its children while it is shown. Adding a child gives that child the
 * focus, and removing the last one removes the screen too. Focus events are checked against
 * canTakeFocus, and focus that would leave is pulled back to the first child. Presses and refused
 * focus changes store a time in mouseDownTime_, from which draw makes the children's frames blink.
 */
#include "gui/controls/CGUIModalScreen.h"

#include "gui/ElementEnvironment.h"
#include "kel/core/SystemClock.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUISkin.h"

namespace kel::gui
{

namespace
{

// Both in milliseconds. Frames show only in odd phases of the clock: at 70 to 139 they are drawn,
// at 140 to 209 they are not, until 300 have passed since mouseDownTime_.
constexpr u32 BlinkTime = 300;
constexpr u32 BlinkPhase = 70;

// The rectangle is relative to the parent, so it starts at 0, 0 wherever the parent lies.
core::recti coverOf(const IGUIElement* parent)
{
    if (!parent)
        return {0, 0, 0, 0};
    const core::recti& area = parent->getAbsolutePosition();
    return {0, 0, area.getWidth(), area.getHeight()};
}

} // namespace

CGUIModalScreen::CGUIModalScreen(IGUIEnvironment* environment, IGUIElement* parent, s32 id)
    : IGUIElement(GUI_ELEMENT_MODAL_SCREEN, environment, parent, id, coverOf(parent))
{
    // Left and top hold to the parent's upper left corner, right and bottom to its lower right, so
    // the screen still covers the parent after a resize.
    setAlignment(GUI_ALIGNMENT_UPPER_LEFT, GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_UPPER_LEFT,
                 GUI_ALIGNMENT_LOWER_RIGHT);
    setTabGroup(true);
}

bool CGUIModalScreen::canTakeFocus(IGUIElement* target) const
{
    // Focus going to nothing counts as leaving, so onGUIEvent handles it like focus going to an
    // outside element.
    if (!target)
        return false;
    const IGUIElement* parent = target->getParent();
    return target == this || target->isDescendantOf(this) || target->getType() == GUI_ELEMENT_MODAL_SCREEN ||
           (parent && parent->getType() == GUI_ELEMENT_MODAL_SCREEN);
}

bool CGUIModalScreen::isPointInside(const core::vector2di&) const { return true; }

void CGUIModalScreen::addChild(IGUIElement* child)
{
    IGUIElement::addChild(child);
    if (child && child->getParent() != this) // refused: the tree would have contained itself
        return;
    setFocus(*this, child);
}

void CGUIModalScreen::removeChild(IGUIElement* child)
{
    // remove() may drop the last other reference to this screen; this one keeps it alive until the
    // method returns.
    const RefPtr<IGUIElement> self(this);
    IGUIElement::removeChild(child);
    if (children_.empty())
        remove();
}

bool CGUIModalScreen::isVisible() const
{
    // A modal screen above shows while one of its children does, and this screen lies inside one of them: asking
    // it would ask this screen again. Its own ancestors are tested on the way up all the same.
    for (const IGUIElement* ancestor = parent_; ancestor; ancestor = ancestor->getParent())
        if (!dynamic_cast<const CGUIModalScreen*>(ancestor) && !ancestor->isVisible())
            return false;
    // Without children there is nothing to ask, so the screen's own flag decides.
    if (children_.empty())
        return visible_;
    for (const RefPtr<IGUIElement>& child : children_)
        if (child->isVisible())
            return true;
    return false;
}

IGUIElement* CGUIModalScreen::firstChildOrSelf() { return children_.empty() ? this : children_.front().get(); }

bool CGUIModalScreen::OnEvent(const SEvent& event)
{
    if (!isEnabled() || !isVisible())
        return IGUIElement::OnEvent(event);
    // A handler called below may remove this screen, so it is held until the event is done.
    const RefPtr<IGUIElement> self(this);
    if (event.EventType == EVENT_GUI)
        return onGUIEvent(event.GUIEvent);
    if (event.EventType == EVENT_MOUSE_INPUT && event.MouseInput.Event == MOUSE_LEFT_PRESSED)
        mouseDownTime_ = SystemClock::getTime();
    // The result is dropped on purpose, since the event counts as used either way.
    IGUIElement::OnEvent(event);
    // Input never reaches the elements below.
    return true;
}

bool CGUIModalScreen::onGUIEvent(const SEvent::SGUIEvent& gui)
{
    // The base class takes a whole event, so one is rebuilt from the GUI part.
    const SEvent event = makeGUIEvent(gui.Caller, gui.Element, gui.EventType);
    switch (gui.EventType)
    {
    case GUI_EVENT_FOCUSED:
        if (gui.Caller == this && gui.Element && gui.Element->isDescendantOf(this))
        {
            // A click beside the children: the focus goes back to where it was, and the frames blink.
            const RefPtr<IGUIElement> previous(gui.Element);
            if (IGUIEnvironment* environment = getEnvironment())
                environment->removeFocus(nullptr);
            setFocus(*this, previous.get());
            mouseDownTime_ = SystemClock::getTime();
            return true;
        }
        // Focus that landed outside is moved back here; the event still goes on to the base class.
        if (!canTakeFocus(gui.Caller))
            setFocus(*this, firstChildOrSelf());
        IGUIElement::OnEvent(event);
        return false;
    case GUI_EVENT_FOCUS_LOST:
        if (canTakeFocus(gui.Element))
            return IGUIElement::OnEvent(event);
        // Only focus lost from inside is fetched back. If an outside element lost it, the frames
        // just blink.
        if (gui.Caller && gui.Caller->isDescendantOf(this))
            setFocus(*this, firstChildOrSelf());
        else
            mouseDownTime_ = SystemClock::getTime();
        return true;
    case GUI_EVENT_CLOSED:
        return IGUIElement::OnEvent(event);
    default:
        IGUIElement::OnEvent(event);
        return true;
    }
}

void CGUIModalScreen::draw()
{
    IGUISkin* skin = skinOf(*this);
    if (!skin)
        return;
    // The unsigned difference below stays right when the clock wraps.
    const u32 now = SystemClock::getTime();
    if (now - mouseDownTime_ < BlinkTime && (now / BlinkPhase) % 2 == 1)
    {
        const video::SColor color = skin->getColor(GUI_COLOR_3D_HIGHLIGHT);
        // Works on a copy of the list, because a draw call may change the children.
        for (const RefPtr<IGUIElement>& child : snapshotChildren())
            if (child->isVisible())
            {
                // One pixel larger on each side: a child at 10, 10 to 50, 30 gets 9, 9 to 51, 31.
                // The children are painted afterwards, so only the rim stays visible around an
                // opaque one.
                core::recti frame = child->getAbsolutePosition();
                frame.UpperLeftCorner -= core::vector2di(1, 1);
                frame.LowerRightCorner += core::vector2di(1, 1);
                skin->draw2DRectangle(this, color, frame, &absoluteClippingRect_);
            }
    }
    if (isVisible())
        for (const RefPtr<IGUIElement>& child : snapshotChildren())
            child->draw();
}

} // namespace kel::gui
