/*
 * Places a bar across the full width of its parent, below the bars already stacked at the top, and
 * lays buttons out on it from left to right. buttonX_ holds the right edge of the last button and
 * is moved on by addButton. The bar takes its width from the parent again at each position update,
 * and it uses up left presses that reach it.
 */
#include "gui/controls/CGUIToolBar.h"

#include "gui/ElementEnvironment.h"
#include "gui/controls/CGUIButton.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUIFont.h"
#include "kel/gui/IGUISkin.h"
#include "kel/video/ITexture.h"

#include <algorithm>
#include <new>

namespace kel::gui
{

CGUIToolBar::CGUIToolBar(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle)
    : IGUIToolBar(GUI_ELEMENT_TOOL_BAR, environment, parent, id, rectangle)
{
    const s32 parentWidth = parent ? parent->getAbsolutePosition().getWidth() : 100;
    const s32 parentHeight = parent ? parent->getAbsolutePosition().getHeight() : 0;
    s32 y = 0;
    if (parent)
        // The bars already at the top, in the parent's own numbers; a sibling as high as the parent (a fader,
        // a modal screen) is no bar.
        for (const RefPtr<IGUIElement>& child : parent->getChildren())
        {
            // Each bar found moves y to its lower edge, so bars at 0 to 30 and 30 to 60 put the
            // new one at 60. The new bar itself is left out, or it could be stacked below its own
            // rectangle.
            const core::recti& r = child->getRelativePosition();
            if (child.get() != this && r.UpperLeftCorner.X == 0 && r.UpperLeftCorner.Y <= y &&
                r.LowerRightCorner.X == parentWidth && r.getHeight() < parentHeight)
                y = r.LowerRightCorner.Y;
        }
    IGUISkin* skin = environment->getSkin();
    const s32 height = skin ? skin->getSize(GUI_SIZE_MENU_HEIGHT) : 30;
    // Replaces the rectangle passed in; the height is the skin's menu height, or 30 without a
    // skin.
    setRelativePosition({0, y, parentWidth, y + height});
}

IGUIButton* CGUIToolBar::addButton(s32 id, const wchar* text, const wchar* toolTipText, video::ITexture* image,
                                   video::ITexture* pressedImage, bool isPushButton, bool useAlphaChannel)
{
    // Kept so that a failed call can put the position back.
    const s32 start = buttonX_;
    // A bar read from a file has its buttons but not its place for the next one.
    for (const RefPtr<IGUIElement>& child : children_)
        buttonX_ = std::max(buttonX_, child->getRelativePosition().LowerRightCorner.X);
    buttonX_ += 3;
    const s32 x = buttonX_;
    // A button with neither image nor text stays at this one pixel.
    core::recti rect(x, 2, x + 1, 3);
    if (image)
    {
        const auto& size = image->getOriginalSize();
        // A 16 by 16 image gives a button 24 wide and 22 high.
        rect = core::recti(x, 2, x + s32(size.Width) + 8, 2 + s32(size.Height) + 6);
    }
    IGUISkin* skin = skinOf(*this);
    if (text && skin)
        if (IGUIFont* font = skin->getFont(GUI_FONT_BUTTON))
        {
            const core::dimension2di size(font->getDimension(text));
            // The text widens the button only if it is wider than what the image needed: 40
            // against 24 gives 48, while 20 leaves 24.
            if (size.Width > rect.getWidth())
                rect.LowerRightCorner.X = x + size.Width + 8;
            if (size.Height > rect.getHeight())
                rect.LowerRightCorner.Y = 2 + size.Height + 6;
        }
    RefPtr<CGUIButton> button;
    try
    {
        button = adopt(new CGUIButton(getEnvironment(), this, id, rect));
        if (text)
            button->setText(text);
        if (toolTipText)
            button->setToolTipText(toolTipText);
    }
    catch (const std::bad_alloc&)
    {
        // Memory that runs out fails the whole call: the button goes again, and the next one goes where it went.
        if (button)
            removeChild(button.get());
        buttonX_ = start;
        throw;
    }
    // Moved on only once the button is complete, so the next call starts from its right edge.
    buttonX_ += rect.getWidth();
    if (image)
        button->setImage(image);
    if (pressedImage)
        button->setPressedImage(pressedImage);
    if (isPushButton)
        button->setPushButton(true);
    if (useAlphaChannel)
        button->setUseAlphaChannel(true);
    return button.get();
}

bool CGUIToolBar::OnEvent(const SEvent& event)
{
    // A press on the visible part of the bar ends here and is not passed on by the base class.
    if (isEnabled() && event.EventType == EVENT_MOUSE_INPUT && event.MouseInput.Event == MOUSE_LEFT_PRESSED &&
        absoluteClippingRect_.isPointInside({event.MouseInput.X, event.MouseInput.Y}))
        return true;
    return IGUIElement::OnEvent(event);
}

void CGUIToolBar::updateAbsolutePosition()
{
    if (parent_)
    {
        // Set before the base call, which works out the actual position, so the bar spans the
        // parent even after it was resized.
        desiredRect_.UpperLeftCorner.X = 0;
        desiredRect_.LowerRightCorner.X = parent_->getAbsolutePosition().getWidth();
    }
    IGUIElement::updateAbsolutePosition();
}

void CGUIToolBar::draw()
{
    if (!visible_)
        return;
    IGUISkin* skin = skinOf(*this);
    if (!skin)
        return;
    skin->draw3DToolBar(this, absoluteRect_, &absoluteClippingRect_);
    IGUIElement::draw();
}

} // namespace kel::gui
