#include "gui/controls/CGUICheckBox.h"

#include "gui/ElementEnvironment.h"
#include "kel/core/SystemClock.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUIFont.h"
#include "kel/gui/IGUISkin.h"
#include "kel/io/IAttributes.h"

namespace kel::gui
{

CGUICheckBox::CGUICheckBox(bool checked, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                           const core::recti& rectangle)
    : IGUICheckBox(GUI_ELEMENT_CHECK_BOX, environment, parent, id, rectangle),
      checked_(checked)
{
    setTabStop(true);
    setTabOrder(-1);
}

void CGUICheckBox::toggle()
{
    if (!parent_)
        return;
    checked_ = !checked_;
    sendToParent(GUI_EVENT_CHECKBOX_CHANGED);
}

bool CGUICheckBox::OnEvent(const SEvent& event)
{
    if (!isEnabled())
        return IGUIElement::OnEvent(event);
    const RefPtr<IGUIElement> self(this);
    return onInput(event) || IGUIElement::OnEvent(event);
}

// True when the event was used up here.
bool CGUICheckBox::onInput(const SEvent& event)
{
    switch (event.EventType)
    {
    case EVENT_KEY_INPUT:
    {
        const SEvent::SKeyInput& key = event.KeyInput;
        const bool pressKey = key.Key == KEY_RETURN || key.Key == KEY_SPACE;
        if (key.PressedDown)
        {
            if (pressKey)
                return pressed_ = true;
            if (pressed_ && key.Key == KEY_ESCAPE)
            {
                pressed_ = false;
                return true;
            }
            return false;
        }
        if (pressed_ && pressKey)
        {
            pressed_ = false;
            toggle();
            return true;
        }
        return false;
    }
    case EVENT_GUI:
        if (event.GUIEvent.EventType == GUI_EVENT_FOCUS_LOST && event.GUIEvent.Caller == this)
            pressed_ = false;
        return false;
    case EVENT_MOUSE_INPUT:
        if (event.MouseInput.Event == MOUSE_LEFT_PRESSED)
        {
            pressed_ = true;
            checkTime_ = SystemClock::getTime();
            setFocus(*this, this);
            return true;
        }
        if (event.MouseInput.Event == MOUSE_LEFT_RELEASED)
        {
            const bool wasPressed = pressed_;
            removeFocus(*this);
            pressed_ = false;
            if (wasPressed && absoluteClippingRect_.isPointInside({event.MouseInput.X, event.MouseInput.Y}))
                toggle();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void CGUICheckBox::draw()
{
    if (!visible_)
        return;
    if (IGUISkin* skin = skinOf(*this))
    {
        const s32 side = skin->getSize(GUI_SIZE_CHECK_BOX_WIDTH);
        const core::vector2di corner(absoluteRect_.UpperLeftCorner.X,
                                     absoluteRect_.UpperLeftCorner.Y + (absoluteRect_.getHeight() - side) / 2);
        const core::recti box(corner, core::dimension2di(side, side));
        const EGUIDefaultColor background = !isEnabled() ? GUI_COLOR_GRAY_EDITABLE
                                            : pressed_   ? GUI_COLOR_FOCUSED_EDITABLE
                                                         : GUI_COLOR_EDITABLE;
        skin->draw3DSunkenPane(this, skin->getColor(background), false, true, box, &absoluteClippingRect_);
        if (checked_)
            skin->drawIcon(this, GUI_ICON_CHECK_BOX_CHECKED, box.getCenter(), checkTime_, SystemClock::getTime(), false,
                           &absoluteClippingRect_);
        if (!text_.empty())
        {
            core::recti textRect = absoluteRect_;
            textRect.UpperLeftCorner.X += side + 5;
            if (IGUIFont* font = skin->getFont(GUI_FONT_DEFAULT))
                font->draw(text_, textRect, skin->getColor(isEnabled() ? GUI_COLOR_BUTTON_TEXT : GUI_COLOR_GRAY_TEXT),
                           false, true, &absoluteClippingRect_);
        }
    }
    IGUIElement::draw();
}

void CGUICheckBox::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addBool("Checked", checked_);
}

void CGUICheckBox::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    checked_ = in->getBool("Checked");
    IGUIElement::deserializeAttributes(in, options);
}

} // namespace kel::gui
