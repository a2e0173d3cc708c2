#include "gui/controls/CGUIComboBox.h"

#include "gui/ElementEnvironment.h"
#include "gui/IndexedKey.h"
#include "gui/views/CGUIListBox.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUIFont.h"
#include "kel/gui/IGUISkin.h"
#include "kel/io/IAttributes.h"

#include <algorithm>
#include <new>

namespace kel::gui
{

CGUIComboBox::CGUIComboBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle)
    : IGUIComboBox(GUI_ELEMENT_COMBO_BOX, environment, parent, id, rectangle)
{
    IGUISkin* skin = environment->getSkin();
    const s32 w = rectangle.getWidth(), h = rectangle.getHeight();
    const s32 bw = skin ? skin->getSize(GUI_SIZE_WINDOW_BUTTON_WIDTH) : 15;
    constexpr auto U = GUI_ALIGNMENT_UPPER_LEFT, L = GUI_ALIGNMENT_LOWER_RIGHT;
    listButton_ = environment->addButton({w - bw - 2, 2, w - 2, h - 2}, this, -1);
    if (skin && skin->getSpriteBank())
    {
        listButton_->setSpriteBank(skin->getSpriteBank());
        for (EGUIButtonState state : {GUI_BUTTON_STATE_UP, GUI_BUTTON_STATE_DOWN})
            listButton_->setSprite(state, s32(skin->getIcon(GUI_ICON_CURSOR_DOWN)),
                                   skin->getColor(GUI_COLOR_WINDOW_SYMBOL));
    }
    listButton_->setAlignment(L, L, U, L);
    listButton_->setSubElement(true);
    listButton_->setTabStop(false);

    const s32 textRight = w - (listButton_->getAbsolutePosition().getWidth() + 2);
    selectedText_ = environment->addStaticText(nullptr, {2, 2, textRight, h - 2}, false, false, this, -1, false);
    selectedText_->setSubElement(true);
    selectedText_->setAlignment(U, L, U, L);
    selectedText_->setTextAlignment(U, GUI_ALIGNMENT_CENTER);
    if (skin)
        selectedText_->setOverrideColor(skin->getColor(GUI_COLOR_BUTTON_TEXT));
    selectedText_->enableOverrideColor(true);
    setTabStop(true);
    setTabOrder(-1);
}

const wchar* CGUIComboBox::getItem(u32 index) const
{
    return index < items_.size() ? items_[index].name.chars() : nullptr;
}

s32 CGUIComboBox::getIndexForItemData(u32 data) const
{
    for (u32 i = 0; i < items_.size(); ++i)
        if (items_[i].data == data)
            return s32(i);
    return -1;
}

u32 CGUIComboBox::addItem(const wchar* text, u32 data)
{
    items_.push_back({text ? text : L"", data});
    if (selected_ == -1)
    {
        try
        {
            setSelected(0);
        }
        catch (const std::bad_alloc&)
        {
            // Memory that runs out fails the whole call: the item goes again, and nothing is selected.
            items_.erase(items_.size() - 1);
            selected_ = -1;
            throw;
        }
    }
    return items_.size() - 1;
}

void CGUIComboBox::removeItem(u32 index)
{
    if (index >= items_.size())
        return;
    if (s32(index) == selected_)
        setSelected(-1);
    items_.erase(index);
    // The item shown stays the selected one.
    if (s32(index) < selected_)
        --selected_;
}

void CGUIComboBox::clear()
{
    items_.clear();
    setSelected(-1);
}

void CGUIComboBox::setSelected(s32 index)
{
    if (index < -1 || index >= s32(items_.size()))
        return;
    selected_ = index;
    selectedText_->setText(index >= 0 ? items_[u32(index)].name.chars() : L"");
}

void CGUIComboBox::setTextAlignment(EGUIAlignment horizontal, EGUIAlignment vertical)
{
    horizontalAlignment_ = horizontal;
    verticalAlignment_ = vertical;
    selectedText_->setTextAlignment(horizontal, vertical);
}

void CGUIComboBox::setMaxSelectionRows(u32 max)
{
    maxSelectionRows_ = max;
    if (listBox_)
    {
        openCloseMenu();
        openCloseMenu();
    }
}

void CGUIComboBox::sendSelectionChangedEvent()
{
    const RefPtr<IGUIElement> self(this);
    sendToParent(GUI_EVENT_COMBO_BOX_CHANGED);
}

void CGUIComboBox::openCloseMenu()
{
    const RefPtr<IGUIElement> self(this);
    if (listBox_)
    {
        setFocus(*this, this);
        const RefPtr<IGUIListBox> list = std::move(listBox_);
        list->remove();
        return;
    }
    if (parent_)
        parent_->bringToFront(this);
    const u32 rows = std::max(1u, std::min(maxSelectionRows_, items_.size()));
    IGUISkin* skin = skinOf(*this);
    IGUIFont* font = skin ? skin->getFont(GUI_FONT_DEFAULT) : nullptr;
    const s32 rowHeight = font ? s32(font->getDimension(L"A").Height) + 4 : 1;
    const s32 height = s32(std::min<s64>(s64(rows) * rowHeight, INT32_MAX / 2));
    const s32 w = absoluteRect_.getWidth(), h = absoluteRect_.getHeight();
    auto list = adopt(new CGUIListBox(getEnvironment(), this, -1, {0, h, w, h + height}, false, true, true));
    list->setSubElement(true);
    list->setNotClipped(true);
    list->updateAbsolutePosition();
    // No room below: the list opens upwards, ending at the box's top edge.
    const IGUIElement* root = rootOf(*this);
    if (root && list->getAbsolutePosition().LowerRightCorner.Y > root->getAbsolutePosition().getHeight())
        list->setRelativePosition({0, -list->getAbsolutePosition().getHeight(), w, 0});
    for (const SComboData& item : items_)
        list->addItem(item.name.chars());
    list->setSelected(selected_);
    listBox_ = list.get();
    setFocus(*this, list.get());
}

bool CGUIComboBox::moveSelection(s32 old, s32 wanted)
{
    setSelected(wanted);
    if (selected_ < 0)
        setSelected(0);
    if (selected_ >= s32(items_.size()))
        setSelected(s32(items_.size()) - 1);
    if (selected_ == old)
        return false;
    sendSelectionChangedEvent();
    return true;
}

bool CGUIComboBox::OnEvent(const SEvent& event)
{
    if (isEnabled())
        switch (event.EventType)
        {
        case EVENT_KEY_INPUT:
            return onKey(event);
        case EVENT_MOUSE_INPUT:
            return onMouse(event);
        case EVENT_GUI:
            return onGUIEvent(event);
        default:
            break;
        }
    return IGUIElement::OnEvent(event);
}

bool CGUIComboBox::onKey(const SEvent& event)
{
    const SEvent::SKeyInput& key = event.KeyInput;
    if (listBox_ && key.PressedDown && key.Key == KEY_ESCAPE)
    {
        openCloseMenu();
        return true;
    }
    if (key.Key == KEY_RETURN || key.Key == KEY_SPACE)
    {
        if (!key.PressedDown)
            openCloseMenu();
        listButton_->setPressed(!listBox_);
        return true;
    }
    if (!key.PressedDown)
        return IGUIElement::OnEvent(event);
    const s32 old = selected_, last = s32(items_.size()) - 1;
    s32 wanted;
    switch (key.Key)
    {
    case KEY_PAGE_UP:
    case KEY_HOME:
        wanted = 0;
        break;
    case KEY_PAGE_DOWN:
    case KEY_END:
        wanted = last;
        break;
    case KEY_UP:
        wanted = old - 1;
        break;
    case KEY_DOWN:
        wanted = old + 1;
        break;
    default:
        // Other keys (Tab, Shift) belong to somebody else and leave the selection alone.
        return IGUIElement::OnEvent(event);
    }
    moveSelection(old, wanted);
    return true;
}

bool CGUIComboBox::onMouse(const SEvent& event)
{
    const core::vector2di point(event.MouseInput.X, event.MouseInput.Y);
    switch (event.MouseInput.Event)
    {
    case MOUSE_LEFT_RELEASED:
        if (listBox_ && listBox_->getAbsolutePosition().isPointInside(point) &&
            RefPtr<IGUIListBox>(listBox_)->OnEvent(event))
            return true;
        openCloseMenu();
        return true;
    case MOUSE_LEFT_PRESSED:
        if (listBox_ && listBox_->isPointInside(point))
            RefPtr<IGUIListBox>(listBox_)->OnEvent(event);
        return true;
    case MOUSE_WHEEL:
    {
        const s32 old = selected_;
        if (moveSelection(old, event.MouseInput.Wheel >= 0.0f ? old - 1 : old + 1))
            return true;
        break;
    }
    default:
        break;
    }
    return IGUIElement::OnEvent(event);
}

bool CGUIComboBox::onGUIEvent(const SEvent& event)
{
    IGUIElement* caller = event.GUIEvent.Caller;
    switch (event.GUIEvent.EventType)
    {
    case GUI_EVENT_BUTTON_CLICKED:
        if (caller != listButton_.get())
            break;
        openCloseMenu();
        return true;
    case GUI_EVENT_FOCUS_LOST:
        if (listBox_ && (hasFocus(*listBox_) || (caller && caller->isDescendantOf(listBox_.get()))))
        {
            const IGUIElement* next = event.GUIEvent.Element;
            if (!next || !(next == this || next->isDescendantOf(this) || next->isDescendantOf(listBox_.get())))
                openCloseMenu();
        }
        break;
    case GUI_EVENT_LISTBOX_CHANGED:
    case GUI_EVENT_LISTBOX_SELECTED_AGAIN:
        if (caller != listBox_.get())
            return true;
        setSelected(listBox_->getSelected());
        if (selected_ < 0 || selected_ >= s32(items_.size()))
            setSelected(-1);
        openCloseMenu();
        sendSelectionChangedEvent();
        return true;
    default:
        break;
    }
    return IGUIElement::OnEvent(event);
}

void CGUIComboBox::draw()
{
    if (!visible_)
        return;
    const IGUIElement* focus = focusOf(*this);
    if (focus != lastFocus_)
    {
        hasFocus_ = focus && (focus == this || focus->isDescendantOf(this));
        lastFocus_ = focus;
    }
    if (IGUISkin* skin = skinOf(*this))
    {
        selectedText_->setBackgroundColor(skin->getColor(GUI_COLOR_HIGHLIGHT));
        EGUIDefaultColor text = GUI_COLOR_GRAY_TEXT;
        if (isEnabled())
            text = hasFocus_ ? GUI_COLOR_HIGHLIGHT_TEXT : GUI_COLOR_BUTTON_TEXT;
        selectedText_->setDrawBackground(isEnabled() && hasFocus_);
        selectedText_->setOverrideColor(skin->getColor(text));
        const video::SColor symbol =
            skin->getColor(isEnabled() ? GUI_COLOR_WINDOW_SYMBOL : GUI_COLOR_GRAY_WINDOW_SYMBOL);
        for (EGUIButtonState state : {GUI_BUTTON_STATE_UP, GUI_BUTTON_STATE_DOWN})
            listButton_->setSprite(state, s32(skin->getIcon(GUI_ICON_CURSOR_DOWN)), symbol);
        skin->draw3DSunkenPane(this, skin->getColor(GUI_COLOR_3D_HIGHLIGHT), true, true, absoluteRect_,
                               &absoluteClippingRect_);
    }
    IGUIElement::draw();
}

void CGUIComboBox::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addEnumValue("HTextAlign", horizontalAlignment_, GUIAlignmentNames);
    out->addEnumValue("VTextAlign", verticalAlignment_, GUIAlignmentNames);
    out->addInt("MaxSelectionRows", s32(maxSelectionRows_));
    out->addInt("Selected", selected_);
    out->addInt("ItemCount", s32(items_.size()));
    for (u32 i = 0; i < items_.size(); ++i)
        out->addStringW(indexedKey("Item", i, "Text").chars(), items_[i].name.chars());
}

void CGUIComboBox::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    setTextAlignment(EGUIAlignment(in->getEnumIndex("HTextAlign", GUIAlignmentNames)),
                     EGUIAlignment(in->getEnumIndex("VTextAlign", GUIAlignmentNames)));
    setMaxSelectionRows(u32(in->getInt("MaxSelectionRows")));
    clear();
    // An item needs its attribute, so the count cannot ask for more items than the file holds.
    const u32 count = u32(std::clamp<s64>(in->getInt("ItemCount"), 0, in->getAttributeCount()));
    for (u32 i = 0; i < count; ++i)
        addItem(in->getStringW(indexedKey("Item", i, "Text").chars()).chars(), 0);
    setSelected(in->getInt("Selected"));
}

} // namespace kel::gui
