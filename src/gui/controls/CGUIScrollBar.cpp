/*
 * A bar with a button at each end and a slider between them that stands for a value from min_ to
 * max_. Keys, wheel, buttons, dragging and paging all end in setPos, which clamps the value and
 * works out where the slider lies. draw turns that into sliderRect_, which the mouse code then
 * uses to tell a grab of the slider from a press on the tray. A press on the tray only records a
 * target; OnPostRender moves towards it page by page.
 */
#include "gui/controls/CGUIScrollBar.h"

#include "gui/ElementEnvironment.h"
#include "gui/controls/CGUIButton.h"
#include "kel/core/math.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUISkin.h"
#include "kel/io/IAttributes.h"

#include <algorithm>

namespace kel::gui
{

CGUIScrollBar::CGUIScrollBar(bool horizontal, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                             const core::recti& rectangle, bool noClip)
    : IGUIScrollBar(GUI_ELEMENT_SCROLL_BAR, environment, parent, id, rectangle),
      horizontal_(horizontal)
{
    // Must come before any change of range, since rangeChanged uses both buttons without a test.
    refreshControls();
    setNotClipped(noClip);
    setTabStop(true);
    setTabOrder(-1);
    setPos(0);
}

void CGUIScrollBar::setMax(s32 max)
{
    max_ = max;
    // The newest limit wins: with min_ at 10, setMax(5) moves min_ to 5 as well. setMin does the
    // reverse, so min_ never exceeds max_, as the clamp in setPos requires.
    min_ = std::min(min_, max_);
    rangeChanged();
}

void CGUIScrollBar::setMin(s32 min)
{
    min_ = min;
    max_ = std::max(max_, min_);
    rangeChanged();
}

void CGUIScrollBar::rangeChanged()
{
    // With a single possible value there is nowhere to step, so both buttons are disabled.
    upButton_->setEnabled(max_ != min_);
    downButton_->setEnabled(max_ != min_);
    // Clamps the old value to the new range and moves the slider even if the value stays.
    setPos(pos_);
}

void CGUIScrollBar::setPos(s32 pos)
{
    pos_ = std::clamp(pos, min_, max_);
    const s32 t = thickness();
    // Taken in 64 bits, because the span between two s32 limits may not fit in an s32.
    const f32 range = f32(s64(max_) - s64(min_));
    // The slider's travel is the length less two buttons and the slider itself, each one thickness
    // long. Length 200, thickness 20 and range 0 to 100 give 140 / 100 = 1.4 pixels per unit.
    const f32 factor = range != 0 ? f32(length() - 3 * t) / range : 0.0f;
    // The slider's centre, measured from the end of the first button. In the example above, value
    // 50 gives 70 + 10 = 80, which draw turns into a slider from 90 to 110.
    drawPos_ = core::saturatingCast<s32>(f32(s64(pos_) - s64(min_)) * factor + f32(t) * 0.5f);
    drawHeight_ = t;
}

// The sum is made and clamped in 64 bits, so a large step near a limit of s32 cannot overflow.
void CGUIScrollBar::moveBy(s64 step) { setPos(s32(std::clamp<s64>(s64(pos_) + step, s64(min_), s64(max_)))); }

// The inverse of setPos: the mouse is taken as the slider's centre, which at min_ lies one and a
// half thicknesses from the start. With length 200, thickness 20 and range 0 to 100, a point 100
// pixels in gives b = 70, a = 140 and value 50. The result is not clamped to the range; setPos
// does that.
s32 CGUIScrollBar::getPosFromMousePos(const core::vector2di& point) const
{
    const s32 t = thickness();
    const f32 a = f32(length() - 3 * t);
    const f32 b = horizontal_ ? f32(point.X - absoluteRect_.UpperLeftCorner.X) - 1.5f * f32(t)
                              : f32(point.Y - absoluteRect_.UpperLeftCorner.Y) - 1.5f * f32(t);
    const f32 offset = f32(s64(max_) - s64(min_)) * (b / a);
    return s32(std::clamp<s64>(s64(min_) + core::saturatingCast<s64>(offset), INT32_MIN, INT32_MAX));
}

// Safe to repeat: the buttons are created on the first call, and later calls only renew their
// icons, colours and places.
void CGUIScrollBar::refreshControls()
{
    currentIconColor_ = video::SColor(0xFFFFFFFF);
    IGUISkin* skin = skinOf(*this);
    IGUISpriteBank* bank = nullptr;
    if (skin)
    {
        bank = skin->getSpriteBank();
        currentIconColor_ = skin->getColor(isEnabled() ? GUI_COLOR_WINDOW_SYMBOL : GUI_COLOR_GRAY_WINDOW_SYMBOL);
    }
    const s32 w = relativeRect_.getWidth(), h = relativeRect_.getHeight();
    struct SPlace
    {
        // A reference to the member, so creating a button through it fills upButton_ or
        // downButton_.
        RefPtr<IGUIButton>& button;
        core::recti rect;
        EGUIDefaultIcon icon;
        EGUIAlignment left, right, top, bottom;
    };
    constexpr auto U = GUI_ALIGNMENT_UPPER_LEFT, L = GUI_ALIGNMENT_LOWER_RIGHT;
    // Each button is a square as wide as the bar is thick. A horizontal bar of 200 by 20 has them
    // at 0 to 20 and 180 to 200; the alignments keep the second at the far end.
    const SPlace places[] = {
        horizontal_ ? SPlace{upButton_, {0, 0, h, h}, GUI_ICON_CURSOR_LEFT, U, U, U, L}
                    : SPlace{upButton_, {0, 0, w, w}, GUI_ICON_CURSOR_UP, U, L, U, U},
        horizontal_ ? SPlace{downButton_, {w - h, 0, w, h}, GUI_ICON_CURSOR_RIGHT, L, L, U, L}
                    : SPlace{downButton_, {0, h - w, w, h}, GUI_ICON_CURSOR_DOWN, U, L, L, L},
    };
    for (const SPlace& place : places)
    {
        if (!place.button)
        {
            place.button = adopt<IGUIButton>(new CGUIButton(getEnvironment(), this, -1, place.rect, noClip_));
            place.button->setSubElement(true);
            place.button->setTabStop(false);
        }
        // A bank comes only from a skin, so skin is not null here.
        if (bank)
        {
            place.button->setSpriteBank(bank);
            place.button->setSprite(GUI_BUTTON_STATE_UP, s32(skin->getIcon(place.icon)), currentIconColor_);
            place.button->setSprite(GUI_BUTTON_STATE_DOWN, s32(skin->getIcon(place.icon)), currentIconColor_);
        }
        place.button->setRelativePosition(place.rect);
        place.button->setAlignment(place.left, place.right, place.top, place.bottom);
    }
}

void CGUIScrollBar::updateAbsolutePosition()
{
    IGUIElement::updateAbsolutePosition();
    // The constructor places the element before its buttons exist.
    if (!upButton_)
        return;
    refreshControls();
    // The new size changes the slider's travel, so its place is worked out again for the same
    // value.
    setPos(pos_);
}

void CGUIScrollBar::draw()
{
    if (!visible_)
        return;
    IGUISkin* skin = skinOf(*this);
    if (!skin)
        return;
    // The icon colour follows the skin and the enabled state; comparing it at each draw catches a
    // change in either.
    if (skin->getColor(isEnabled() ? GUI_COLOR_WINDOW_SYMBOL : GUI_COLOR_GRAY_WINDOW_SYMBOL) != currentIconColor_)
        refreshControls();
    // Starts as the whole bar for the background and is then narrowed to the slider. With an empty
    // range it stays whole, so a press anywhere on the bar counts as a grab.
    sliderRect_ = absoluteRect_;
    skin->draw2DRectangle(this, skin->getColor(GUI_COLOR_SCROLL_BAR), sliderRect_, &absoluteClippingRect_);
    if (max_ != min_)
    {
        if (horizontal_)
        {
            sliderRect_.UpperLeftCorner.X =
                absoluteRect_.UpperLeftCorner.X + drawPos_ + relativeRect_.getHeight() - drawHeight_ / 2;
            sliderRect_.LowerRightCorner.X = sliderRect_.UpperLeftCorner.X + drawHeight_;
        }
        else
        {
            sliderRect_.UpperLeftCorner.Y =
                absoluteRect_.UpperLeftCorner.Y + drawPos_ + relativeRect_.getWidth() - drawHeight_ / 2;
            sliderRect_.LowerRightCorner.Y = sliderRect_.UpperLeftCorner.Y + drawHeight_;
        }
        skin->draw3DButtonPaneStandard(this, sliderRect_, &absoluteClippingRect_);
    }
    IGUIElement::draw();
}

bool CGUIScrollBar::OnEvent(const SEvent& event)
{
    if (!isEnabled())
        return IGUIElement::OnEvent(event);
    // Code run by the event may let go of the bar, and its members are still used afterwards.
    const RefPtr<IGUIElement> self(this);
    switch (event.EventType)
    {
    case EVENT_KEY_INPUT:
    {
        const SEvent::SKeyInput& key = event.KeyInput;
        if (!key.PressedDown || key.Key < KEY_PAGE_UP || key.Key > KEY_DOWN)
            return IGUIElement::OnEvent(event);
        const s32 old = pos_;
        switch (key.Key)
        {
        case KEY_PAGE_UP:
            // Widened before the sign changes, as the lowest s32 has no positive counterpart.
            moveBy(-s64(largeStep_));
            break;
        case KEY_PAGE_DOWN:
            moveBy(largeStep_);
            break;
        case KEY_END:
            setPos(max_);
            break;
        case KEY_HOME:
            setPos(min_);
            break;
        case KEY_LEFT:
        case KEY_UP:
            moveBy(-s64(smallStep_));
            break;
        // Keys of the accepted range without a case of their own step forward.
        default:
            moveBy(smallStep_);
            break;
        }
        if (pos_ != old)
            changed();
        return true;
    }
    case EVENT_GUI:
        if (event.GUIEvent.EventType == GUI_EVENT_BUTTON_CLICKED)
        {
            if (event.GUIEvent.Caller == upButton_.get())
                moveBy(-s64(smallStep_));
            else if (event.GUIEvent.Caller == downButton_.get())
                moveBy(smallStep_);
            changed();
            return true;
        }
        // Losing the focus ends a drag, so later moves no longer shift the slider.
        if (event.GUIEvent.EventType == GUI_EVENT_FOCUS_LOST && event.GUIEvent.Caller == this)
            dragging_ = false;
        return IGUIElement::OnEvent(event);
    case EVENT_MOUSE_INPUT:
        if (const std::optional<bool> used = onMouse(event.MouseInput))
            return *used;
        return IGUIElement::OnEvent(event);
    default:
        return IGUIElement::OnEvent(event);
    }
}

// No answer hands the event on to the parent. A release, and a move during a drag, stay with the bar: they are
// used up when they happen over it.
std::optional<bool> CGUIScrollBar::onMouse(const SEvent::SMouseInput& mouse)
{
    const core::vector2di point(mouse.X, mouse.Y);
    const bool inside = isPointInside(point);
    switch (mouse.Event)
    {
    case MOUSE_WHEEL:
    {
        if (!hasFocus(*this))
            return std::nullopt;
        s64 step = mouse.Wheel >= 0 ? smallStep_ : -s64(smallStep_);
        // Wheel up raises the value of a horizontal bar but lowers that of a vertical one, whose
        // minimum is at the top.
        moveBy(horizontal_ ? step : -step);
        changed();
        return true;
    }
    case MOUSE_LEFT_PRESSED:
        if (!inside)
            return std::nullopt;
        dragging_ = true;
        // Tests against the rectangle left by the last draw, which is what the user saw when
        // pressing.
        draggedBySlider_ = sliderRect_.isPointInside(point);
        trayClick_ = !draggedBySlider_;
        desiredPos_ = getPosFromMousePos(point);
        setFocus(*this, this);
        return true;
    case MOUSE_LEFT_RELEASED:
    case MOUSE_MOVED:
    {
        // The button may have been released where the bar got no event; the state sent with the
        // mouse tells.
        if (!mouse.isLeftPressed())
            dragging_ = false;
        if (!dragging_)
        {
            if (mouse.Event == MOUSE_MOVED)
                return std::nullopt;
            return inside;
        }
        if (mouse.Event == MOUSE_LEFT_RELEASED)
            dragging_ = false;
        const s32 wanted = getPosFromMousePos(point), old = pos_;
        if (!draggedBySlider_)
        {
            if (inside)
            {
                // Paging may have brought the slider under the mouse; from then on the press acts
                // as a drag.
                draggedBySlider_ = sliderRect_.isPointInside(point);
                trayClick_ = !draggedBySlider_;
            }
            if (!draggedBySlider_)
            {
                // A move or release off the slider stops the paging that OnPostRender does.
                trayClick_ = false;
                if (mouse.Event == MOUSE_MOVED)
                    return inside;
            }
        }
        if (draggedBySlider_)
            setPos(wanted);
        else
            desiredPos_ = wanted;
        if (pos_ != old)
            changed();
        return inside;
    }
    default:
        return std::nullopt;
    }
}

void CGUIScrollBar::OnPostRender(u32 timeMs)
{
    // Pages only while a press on the tray is held, and waits more than 200 ms between steps.
    if (!dragging_ || draggedBySlider_ || !trayClick_ || !(timeMs > lastChange_ + 200))
        return;
    lastChange_ = timeMs;
    const s32 old = pos_;
    // Goes forward by whole pages while the target is at least one away, otherwise back by a page
    // or straight to the target. With a page of 20, a target of 50 is reached from 0 by 20, 40,
    // 50, and a target of 0 from 50 by 30, 10, 0.
    if (s64(desiredPos_) >= s64(pos_) + largeStep_)
        moveBy(largeStep_);
    else
        setPos(s32(std::max<s64>(s64(pos_) - largeStep_, desiredPos_)));
    if (pos_ != old)
        changed();
}

void CGUIScrollBar::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addBool("Horizontal", horizontal_);
    out->addInt("Value", pos_);
    out->addInt("Min", min_);
    out->addInt("Max", max_);
    out->addInt("SmallStep", smallStep_);
    out->addInt("LargeStep", largeStep_);
}

void CGUIScrollBar::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    horizontal_ = in->getBool("Horizontal");
    setMin(in->getInt("Min"));
    setMax(in->getInt("Max"));
    // Read after both limits, because setPos would clamp the value to the old range.
    setPos(in->getInt("Value"));
    setSmallStep(in->getInt("SmallStep"));
    setLargeStep(in->getInt("LargeStep"));
    // The direction may have changed, which moves the buttons and swaps their icons.
    refreshControls();
}

} // namespace kel::gui
