#include "gui/controls/CGUIMenu.h"

#include "gui/ElementEnvironment.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUISkin.h"
#include "kel/gui/IGUIWindow.h"

namespace kel::gui
{

CGUIMenu::CGUIMenu(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle)
    : CGUIContextMenu(GUI_ELEMENT_MENU, environment, parent, id, rectangle, false, true)
{
    // Clipped by its parent like any element, unlike the popup it is made from.
    noClip_ = false;
    if (parent_)
        desiredRect_.LowerRightCorner.X = parent_->getAbsolutePosition().getWidth();
    IGUIElement::updateAbsolutePosition();
    recalculateSize();
}

void CGUIMenu::updateAbsolutePosition()
{
    if (parent_)
        desiredRect_.LowerRightCorner.X = parent_->getAbsolutePosition().getWidth();
    IGUIElement::updateAbsolutePosition();
}

void CGUIMenu::recalculateSize()
{
    IGUISkin* skin = skinOf(*this);
    if (!skin || deferLayout_)
        return;
    core::recti edges = relativeRect_;
    if (parent_ && parent_->hasType(GUI_ELEMENT_WINDOW))
        if (const auto* window = dynamic_cast<const IGUIWindow*>(parent_))
            edges = window->getClientRect();
    if (parent_ && !parent_->hasType(GUI_ELEMENT_WINDOW))
        edges = core::recti(0, 0, parent_->getAbsolutePosition().getWidth(), 0);
    const s32 left = edges.UpperLeftCorner.X, top = edges.UpperLeftCorner.Y, right = edges.LowerRightCorner.X;
    IGUIFont* font = skin->getFont(GUI_FONT_MENU);
    if (!font)
    {
        if (parent_)
            relativeRect_ = core::recti(left, top, right, top + skin->getSize(GUI_SIZE_MENU_HEIGHT));
        return;
    }
    const s32 height = s32(font->getDimension(L"A").Height) + 5;
    s32 x = left;
    for (SGUIMenuItem& item : items_)
    {
        item.position = x;
        if (item.isSeparator)
        {
            // Takes no room and is not drawn.
            item.dimension = {0, u32(height)};
            continue;
        }
        const core::dimension2du text = measure(item, font);
        item.dimension = {text.Width + 20, text.Height};
        x += s32(text.Width) + 20;
    }
    setRelativePosition({left, top, right, top + height});
    laidOutHeight_ = height;
    placeSubMenus();
}

// A drop-down does not overlap the bar the way a popup overlaps the menu beside it. Narrowing it here would also
// make its width depend on whether the bar or the sub menu was laid out last (at the first frame, or when a GUI
// file is read).
void CGUIMenu::placeSubMenu(SGUIMenuItem& item)
{
    if (!item.subMenu)
        return;
    const s32 w2 = item.subMenu->getLaidOutWidth(), h2 = item.subMenu->getAbsolutePosition().getHeight();
    item.subMenu->setRelativePosition({item.position, laidOutHeight_, item.position + w2, laidOutHeight_ + h2});
}

core::recti CGUIMenu::getItemHighlightRect(u32 item, const core::recti& absoluteRect) const
{
    const s32 left = absoluteRect.UpperLeftCorner.X + items_[item].position;
    return {left, absoluteRect.UpperLeftCorner.Y, left + s32(items_[item].dimension.Width),
            absoluteRect.LowerRightCorner.Y};
}

void CGUIMenu::draw()
{
    IGUISkin* skin = skinOf(*this);
    if (!visible_ || !skin)
        return;
    followFont();
    // Held for the draw: a call made from inside one of its draw calls may let go of the font.
    const RefPtr<IGUIFont> font = lastFont_;
    const core::recti* clip = &absoluteClippingRect_;
    skin->draw3DToolBar(this, absoluteRect_, clip);
    for (u32 i = 0; i < items_.size(); ++i)
    {
        const SGUIMenuItem& item = items_[i];
        if (item.isSeparator)
            continue;
        const core::recti r = getItemTextRect(i, absoluteRect_);
        EGUIDefaultColor color = item.enabled ? GUI_COLOR_BUTTON_TEXT : GUI_COLOR_GRAY_TEXT;
        if (s32(i) == highlighted_ && item.enabled)
        {
            skin->draw3DSunkenPane(this, skin->getColor(GUI_COLOR_3D_DARK_SHADOW), true, true, r, clip);
            color = GUI_COLOR_HIGHLIGHT_TEXT;
        }
        // A call made from inside the pane's draw may change the items: the item is taken anew.
        if (font && i < items_.size())
            font->draw(items_[i].text, r, skin->getColor(color), true, true, clip);
    }
    // The bar draws itself; the context menu's drawing is skipped on purpose, here and for events.
    IGUIElement::draw(); // NOLINT(bugprone-parent-virtual-call)
}

bool CGUIMenu::OnEvent(const SEvent& event)
{
    if (!isEnabled())
        return IGUIElement::OnEvent(event); // NOLINT(bugprone-parent-virtual-call)
    if (event.EventType == EVENT_GUI && event.GUIEvent.Caller == this)
    {
        if (event.GUIEvent.EventType == GUI_EVENT_FOCUS_LOST)
        {
            const IGUIElement* next = event.GUIEvent.Element;
            if (!next || !next->isDescendantOf(this))
            {
                closeAllSubMenus();
                highlighted_ = -1;
            }
        }
        else if (event.GUIEvent.EventType == GUI_EVENT_FOCUSED)
        {
            if (!parent_)
                return false;
            parent_->bringToFront(this);
            return parent_->OnEvent(event);
        }
    }
    else if (event.EventType == EVENT_MOUSE_INPUT)
    {
        const RefPtr<IGUIElement> self(this);
        if (onMouse(event.MouseInput))
            return true;
    }
    return IGUIElement::OnEvent(event); // NOLINT(bugprone-parent-virtual-call)
}

bool CGUIMenu::onMouse(const SEvent::SMouseInput& mouse)
{
    const core::vector2di point(mouse.X, mouse.Y);
    switch (mouse.Event)
    {
    case MOUSE_LEFT_PRESSED:
    {
        if (!hasFocus(*this))
            setFocus(*this, this);
        if (parent_)
            parent_->bringToFront(this);
        const bool wasOpen = isAnySubMenuVisible();
        highlight(point, true);
        // A second press on the bar closes the menus.
        if (absoluteClippingRect_.isPointInside(point) && wasOpen)
            removeFocus(*this);
        return true;
    }
    case MOUSE_LEFT_RELEASED:
        if (!absoluteClippingRect_.isPointInside(point))
            if (const u32 result = sendClick(point); result != 2 && hasFocus(*this))
                removeFocus(*this);
        return true;
    case MOUSE_MOVED:
        if (hasFocus(*this) && highlighted_ >= 0)
        {
            const s32 old = highlighted_;
            highlight(point, true);
            if (highlighted_ < 0)
                highlighted_ = old;
        }
        return true;
    default:
        return false;
    }
}

} // namespace kel::gui
