#include "gui/dialogs/DialogFrame.h"

#include "gui/ElementEnvironment.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUIFont.h"
#include "kel/gui/IGUISpriteBank.h"

namespace kel::gui
{

namespace
{

void keepToRightEdge(IGUIButton* button)
{
    button->setSubElement(true);
    button->setAlignment(GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_UPPER_LEFT,
                         GUI_ALIGNMENT_UPPER_LEFT);
}

} // namespace

IGUIElement* dialogParent(IGUIElement* parent, IGUIEnvironment* environment)
{
    return parent ? parent : environment->getRootGUIElement();
}

core::recti centredIn(const IGUIElement* parent, core::dimension2di size)
{
    const core::dimension2di outer = parent->getAbsolutePosition().getSize();
    const core::vector2di at((outer.Width - size.Width) / 2, (outer.Height - size.Height) / 2);
    return {at, size};
}

RefPtr<IGUIButton> addDialogCloseButton(IGUIEnvironment* environment, IGUIElement* dialog)
{
    IGUISkin* skin = environment->getSkin();
    const s32 b = skin ? skin->getSize(GUI_SIZE_WINDOW_BUTTON_WIDTH) : 15;
    const s32 x = dialog->getRelativePosition().getWidth() - b - 4;
    const wchar* tip = skin ? skin->getDefaultText(GUI_TEXT_WINDOW_BUTTON_CLOSE) : L"Close";
    RefPtr<IGUIButton> button(environment->addButton({x, 3, x + b, 3 + b}, dialog, -1, L"", tip));
    if (IGUISpriteBank* bank = skin ? skin->getSpriteBank() : nullptr)
    {
        button->setSpriteBank(bank);
        for (EGUIButtonState state : {GUI_BUTTON_STATE_UP, GUI_BUTTON_STATE_DOWN})
            button->setSprite(state, s32(skin->getIcon(GUI_ICON_WINDOW_CLOSE)),
                              skin->getColor(GUI_COLOR_WINDOW_SYMBOL));
    }
    keepToRightEdge(button.get());
    button->setTabStop(false);
    return button;
}

RefPtr<IGUIButton> addDialogButton(IGUIEnvironment* environment, IGUIElement* dialog, s32 top, EGUIDefaultText text,
                                   const wchar* fallback)
{
    IGUISkin* skin = environment->getSkin();
    const s32 width = dialog->getRelativePosition().getWidth();
    RefPtr<IGUIButton> button(environment->addButton({width - 80, top, width - 10, top + 20}, dialog, -1,
                                                     skin ? skin->getDefaultText(text) : fallback));
    keepToRightEdge(button.get());
    return button;
}

void drawDialogFrame(IGUIElement* dialog, const core::stringw& text)
{
    IGUISkin* skin = skinOf(*dialog);
    if (!skin)
        return;
    const core::recti& clip = dialog->getAbsoluteClippingRect();
    core::recti title = skin->draw3DWindowBackground(dialog, true, skin->getColor(GUI_COLOR_ACTIVE_BORDER),
                                                     dialog->getAbsolutePosition(), &clip);
    if (text.empty())
        return;
    title.UpperLeftCorner.X += 2;
    title.LowerRightCorner.X -= skin->getSize(GUI_SIZE_WINDOW_BUTTON_WIDTH) + 5;
    if (IGUIFont* font = skin->getFont(GUI_FONT_WINDOW))
        font->draw(text, title, skin->getColor(GUI_COLOR_ACTIVE_CAPTION), false, true, &clip);
}

void dragDialog(IGUIElement* dialog, core::vector2di& dragStart, core::vector2di point)
{
    if (const IGUIElement* parent = dialog->getParent())
    {
        const core::recti& area = parent->getAbsolutePosition();
        if (point.X <= area.UpperLeftCorner.X || point.Y <= area.UpperLeftCorner.Y ||
            point.X >= area.LowerRightCorner.X || point.Y >= area.LowerRightCorner.Y)
            return;
    }
    dialog->move(point - dragStart);
    dragStart = point;
}

bool SDialogDrag::onMouse(IGUIElement* dialog, const SEvent::SMouseInput& mouse, bool followButton)
{
    const core::vector2di point(mouse.X, mouse.Y);
    switch (mouse.Event)
    {
    case MOUSE_LEFT_PRESSED:
        start = point;
        active = true;
        setFocus(*dialog, dialog);
        return true;
    case MOUSE_LEFT_RELEASED:
        active = false;
        return true;
    case MOUSE_MOVED:
        if (followButton && !mouse.isLeftPressed())
            active = false;
        if (!active)
            return false;
        dragDialog(dialog, start, point);
        return true;
    default:
        return false;
    }
}

} // namespace kel::gui
