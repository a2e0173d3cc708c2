/*
 * Lets the user edit a number as text in an edit box, with two small buttons stacked at its right
 * edge. The edit box's text is where the value is held: reading parses it, and writing formats the
 * number, clamps it and puts the text back. Clicks, edits and the mouse wheel arrive in OnEvent,
 * change that text and are reported to the parent as a spin box change. The bounds go through the
 * same formatting as the value, so a change of decimal places redoes the range before the value.
 */
#include "gui/controls/CGUISpinBox.h"

#include "gui/ElementEnvironment.h"
#include "kel/core/numbers.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUISkin.h"
#include "kel/gui/IGUISpriteBank.h"
#include "kel/io/IAttributes.h"

#include <algorithm>
#include <string>
#include <utility>

namespace kel::gui
{

namespace
{

/// Each character keeps its low 8 bits, and the number is read without the process's locale.
f32 parseValue(const wchar* text)
{
    if (!text)
        return 0.0f;
    std::string narrow;
    // The mask lets a wide character pass for a plain one: U+0131 keeps 0x31 and is read as the
    // digit 1.
    for (const wchar* c = text; *c; ++c)
        narrow.push_back(c8(u32(*c) & 0xFF));
    return core::parseFloat(narrow);
}

} // namespace

CGUISpinBox::CGUISpinBox(const wchar* text, bool border, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                         const core::recti& rectangle)
    : IGUISpinBox(GUI_ELEMENT_SPIN_BOX, environment, parent, id, rectangle)
{
    const s32 w = rectangle.getWidth(), h = rectangle.getHeight();
    constexpr auto U = GUI_ALIGNMENT_UPPER_LEFT, L = GUI_ALIGNMENT_LOWER_RIGHT, C = GUI_ALIGNMENT_CENTER;
    // With w = 100 and h = 20 the down button covers x 84 to 100 and y 11 to 20, the up button y 0
    // to 10, and the edit box ends at x 83, one pixel short of both.
    downButton_ = environment->addButton({w - 16, h / 2 + 1, w, h}, this, -1);
    downButton_->setSubElement(true);
    downButton_->setTabStop(false);
    downButton_->setAlignment(L, L, C, L);
    upButton_ = environment->addButton({w - 16, 0, w, h / 2}, this, -1);
    upButton_->setSubElement(true);
    upButton_->setTabStop(false);
    upButton_->setAlignment(L, L, U, C);
    editBox_ = environment->addEditBox(text, {0, 0, w - 17, h}, border, this, -1);
    editBox_->setSubElement(true);
    editBox_->setAlignment(U, L, U, L);
    // Needs both buttons to exist, since it sets their sprites or texts without checking.
    updateButtonSprites();
}

core::stringw CGUISpinBox::format(f32 value) const
{
    c8 buffer[400];
    // A negative count of places means six. The longest result, a sign, 39 digits, the point and
    // 64 places, is 105 characters and fits the buffer.
    core::formatFixed(f64(value), buffer, sizeof buffer, u32(decimalPlaces_ < 0 ? 6 : decimalPlaces_));
    return core::stringw(buffer);
}

core::stringw CGUISpinBox::clamped(const core::stringw& text) const
{
    // A text inside the range comes back as it was typed: with a range of 0 to 10, "5" stays "5",
    // while "12" becomes the formatted upper bound.
    const f32 value = parseValue(text.chars());
    if (value + 0.000001f < rangeMin_)
        return format(rangeMin_);
    if (value - 0.000001f > rangeMax_)
        return format(rangeMax_);
    return text;
}

// Formatting comes first, so the stored value is the shown one: with two places 3.14159 is kept as
// 3.14, and getValue gives that back.
void CGUISpinBox::setValue(f32 value) { editBox_->setText(clamped(format(value)).chars()); }

f32 CGUISpinBox::getValue() const { return parseValue(editBox_->getText()); }

void CGUISpinBox::clampValueToRange()
{
    const core::stringw text(editBox_->getText() ? editBox_->getText() : L"");
    const core::stringw inside = clamped(text);
    // Written back only when clamping changed it, so a number being typed inside the range is not
    // reformatted.
    if (inside != text)
        editBox_->setText(inside.chars());
}

void CGUISpinBox::setRange(f32 min, f32 max)
{
    if (max < min)
        std::swap(min, max);
    // The bounds are stored as their own text reads back, so they are numbers the box can show.
    // With two places a bound of 3.14159 becomes 3.14.
    rangeMin_ = parseValue(format(min).chars());
    rangeMax_ = parseValue(format(max).chars());
    clampValueToRange();
}

void CGUISpinBox::setDecimalPlaces(s32 places)
{
    decimalPlaces_ = places < 0 ? -1 : std::min(places, MaxDecimalPlaces);
    // Rounds the bounds with the new places, and for good: a bound of 9.25 taken to no places is 9
    // and stays 9 when two places are set again. The range leaves a text inside it alone, so
    // setValue has to follow to rewrite it.
    setRange(rangeMin_, rangeMax_);
    setValue(getValue());
}

void CGUISpinBox::setText(const wchar* text)
{
    editBox_->setText(text);
    setValue(getValue());
}

bool CGUISpinBox::OnEvent(const SEvent& event)
{
    // A spin box inside a disabled dialog is disabled too.
    if (!isEnabled())
        return IGUIElement::OnEvent(event);
    if (event.EventType == EVENT_GUI)
    {
        const IGUIElement* caller = event.GUIEvent.Caller;
        switch (event.GUIEvent.EventType)
        {
        case GUI_EVENT_BUTTON_CLICKED:
            // The caller is compared because other children can send the same event; theirs goes
            // on to the base class.
            if (caller == upButton_.get())
                setValue(getValue() + stepSize_);
            else if (caller == downButton_.get())
                setValue(getValue() - stepSize_);
            else
                return IGUIElement::OnEvent(event);
            break;
        case GUI_EVENT_EDITBOX_ENTER:
        case GUI_EVENT_EDITBOX_CHANGED:
            if (caller != editBox_.get())
                return IGUIElement::OnEvent(event);
            clampValueToRange();
            break;
        default:
            return IGUIElement::OnEvent(event);
        }
    }
    else if (event.EventType == EVENT_MOUSE_INPUT && event.MouseInput.Event == MOUSE_WHEEL)
        setValue(getValue() + (event.MouseInput.Wheel < 0.0f ? -stepSize_ : stepSize_));
    else
        return IGUIElement::OnEvent(event);
    // Reached by each branch that handled the event, even when the value stayed put, as after a
    // click on the up button at the upper bound.
    sendToParent(GUI_EVENT_SPINBOX_CHANGED);
    return true;
}

void CGUISpinBox::draw()
{
    IGUISkin* skin = skinOf(*this);
    if (!isVisible() || !skin)
        return;
    // Comparing colours catches both a switch between enabled and disabled and a skin whose symbol
    // colour has changed.
    if (skin->getColor(isEnabled() ? GUI_COLOR_WINDOW_SYMBOL : GUI_COLOR_GRAY_WINDOW_SYMBOL) != currentIconColor_)
        updateButtonSprites();
    IGUIElement::draw();
}

void CGUISpinBox::updateButtonSprites()
{
    IGUISkin* skin = skinOf(*this);
    IGUISpriteBank* bank = skin ? skin->getSpriteBank() : nullptr;
    if (!bank)
    {
        downButton_->setText(L"-");
        upButton_->setText(L"+");
        return;
    }
    // Remembered so that draw can tell when the sprites no longer match the skin.
    currentIconColor_ = skin->getColor(isEnabled() ? GUI_COLOR_WINDOW_SYMBOL : GUI_COLOR_GRAY_WINDOW_SYMBOL);
    const std::pair<IGUIButton*, EGUIDefaultIcon> buttons[] = {{downButton_.get(), GUI_ICON_SMALL_CURSOR_DOWN},
                                                               {upButton_.get(), GUI_ICON_SMALL_CURSOR_UP}};
    for (const auto& [button, icon] : buttons)
    {
        button->setSpriteBank(bank);
        for (EGUIButtonState state : {GUI_BUTTON_STATE_UP, GUI_BUTTON_STATE_DOWN})
            button->setSprite(state, s32(skin->getIcon(icon)), currentIconColor_);
    }
}

void CGUISpinBox::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    // The caption as reading it gives it back: the value in the box's format, inside the range. A text the box
    // has not formatted yet (the one it was made with, or one typed in) would otherwise change on its way through
    // the file.
    out->setStringW("Caption", clamped(format(getValue())).chars());
    out->addFloat("Min", getMin());
    out->addFloat("Max", getMax());
    out->addFloat("Step", getStepSize());
    out->addInt("DecimalPlaces", decimalPlaces_);
}

void CGUISpinBox::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    // The caption is shown with the file's places and range, so those come first.
    setDecimalPlaces(in->getInt("DecimalPlaces"));
    // Has to follow the decimal places, because setRange rounds both bounds with them.
    setRange(in->getFloat("Min"), in->getFloat("Max"));
    setStepSize(in->getFloat("Step"));
    IGUIElement::deserializeAttributes(in, options);
}

} // namespace kel::gui
