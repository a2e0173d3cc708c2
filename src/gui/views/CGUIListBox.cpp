#include "gui/views/CGUIListBox.h"

#include "core/ClockTime.h"
#include "gui/ElementEnvironment.h"
#include "gui/IndexedKey.h"
#include "kel/core/SystemClock.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUISkin.h"
#include "kel/io/IAttributes.h"

#include <algorithm>
#include <utility>

namespace kel::gui
{

namespace
{

/// The default scroll bar width, for a list made without a skin.
constexpr s32 DefaultScrollBarSize = 14;

constexpr EGUIDefaultColor DefaultColors[GUI_LISTBOX_COLOR_COUNT] = {GUI_COLOR_BUTTON_TEXT, GUI_COLOR_HIGHLIGHT_TEXT,
                                                                     GUI_COLOR_ICON, GUI_COLOR_ICON_HIGHLIGHT};

struct SColorNames
{
    const c8* use;
    const c8* color;
};
constexpr SColorNames ColorNames[GUI_LISTBOX_COLOR_COUNT] = {
    {"UseColText", "ColText"}, {"UseColTextHl", "ColTextHl"}, {"UseColIcon", "ColIcon"}, {"UseColIconHl", "ColIconHl"}};

wchar foldASCII(wchar c) { return c >= L'A' && c <= L'Z' ? wchar(c - L'A' + L'a') : c; }

/// Whether `text` begins with `prefix`, A to Z matching a to z.
bool beginsWith(const core::stringw& text, const core::stringw& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (u32 i = 0; i < prefix.size(); ++i)
        if (foldASCII(text[i]) != foldASCII(prefix[i]))
            return false;
    return true;
}

} // namespace

CGUIListBox::CGUIListBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle,
                         bool clip, bool drawBackground, bool moveOverSelect)
    : IGUIListBox(GUI_ELEMENT_LIST_BOX, environment, parent, id, rectangle),
      drawBackground_(drawBackground),
      moveOverSelect_(moveOverSelect)
{
    // A combo box kept past its environment opens its list without one.
    IGUISkin* skin = skinOf(*this);
    const s32 s = skin ? skin->getSize(GUI_SIZE_SCROLL_BAR_SIZE) : DefaultScrollBarSize;
    const s32 w = relativeRect_.getWidth(), h = relativeRect_.getHeight();
    scrollBar_ = adopt(new CGUIScrollBar(false, environment, this, -1, {w - s, 0, w, h}, !clip));
    scrollBar_->setSubElement(true);
    scrollBar_->setTabStop(false);
    scrollBar_->setAlignment(GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_UPPER_LEFT,
                             GUI_ALIGNMENT_LOWER_RIGHT);
    scrollBar_->setVisible(false);
    scrollBar_->setPos(0);
    setNotClipped(!clip);
    setTabStop(true);
    setTabOrder(-1);
    updateAbsolutePosition();
}

const wchar* CGUIListBox::getListItem(u32 index) const { return valid(index) ? items_[index].text.chars() : nullptr; }

u32 CGUIListBox::addItem(const wchar* text, s32 icon)
{
    SListBoxItem item;
    item.text = text ? text : L"";
    item.icon = icon;
    items_.push_back(std::move(item));
    recalculateItemHeight();
    updateIconWidth(icon);
    return items_.size() - 1;
}

void CGUIListBox::removeItem(u32 index)
{
    if (!valid(index))
        return;
    if (selected_ == s32(index))
        selected_ = -1;
    else if (selected_ > s32(index))
    {
        --selected_;
        selectTime_ = SystemClock::getTime();
    }
    items_.erase(index);
    recalculateItemHeight();
}

s32 CGUIListBox::getItemAt(s32 x, s32 y) const
{
    const core::recti& box = absoluteRect_;
    if (x < box.UpperLeftCorner.X || x >= box.LowerRightCorner.X || y < box.UpperLeftCorner.Y ||
        y >= box.LowerRightCorner.Y || itemHeight_ == 0)
        return -1;
    const s32 index = (y - box.UpperLeftCorner.Y - 1 + scrollBar_->getPos()) / itemHeight_;
    return index >= 0 && index < s32(items_.size()) ? index : -1;
}

void CGUIListBox::clear()
{
    items_.clear();
    iconWidth_ = 0;
    selected_ = -1;
    scrollBar_->setPos(0);
    recalculateItemHeight();
}

void CGUIListBox::setSelected(s32 index)
{
    selected_ = u32(index) < items_.size() ? index : -1;
    selectTime_ = SystemClock::getTime();
    scrollToSelected();
}

void CGUIListBox::setSelected(const wchar* item)
{
    s32 index = -1;
    if (item)
        for (u32 i = 0; i < items_.size(); ++i)
            if (items_[i].text == item)
            {
                index = s32(i);
                break;
            }
    setSelected(index);
}

void CGUIListBox::setItemOverrideColor(u32 index, video::SColor color)
{
    for (s32 type = 0; type < GUI_LISTBOX_COLOR_COUNT; ++type)
        setItemOverrideColor(index, EGUIListBoxColor(type), color);
}

void CGUIListBox::setItemOverrideColor(u32 index, EGUIListBoxColor colorType, video::SColor color)
{
    if (valid(index) && validType(colorType))
        items_[index].colors[colorType] = {true, color};
}

void CGUIListBox::clearItemOverrideColor(u32 index)
{
    for (s32 type = 0; type < GUI_LISTBOX_COLOR_COUNT; ++type)
        clearItemOverrideColor(index, EGUIListBoxColor(type));
}

void CGUIListBox::clearItemOverrideColor(u32 index, EGUIListBoxColor colorType)
{
    if (valid(index) && validType(colorType))
        items_[index].colors[colorType].use = false;
}

bool CGUIListBox::hasItemOverrideColor(u32 index, EGUIListBoxColor colorType) const
{
    return valid(index) && validType(colorType) && items_[index].colors[colorType].use;
}

video::SColor CGUIListBox::getItemOverrideColor(u32 index, EGUIListBoxColor colorType) const
{
    return valid(index) && validType(colorType) ? items_[index].colors[colorType].color : video::SColor(0);
}

video::SColor CGUIListBox::getItemDefaultColor(EGUIListBoxColor colorType) const
{
    IGUISkin* skin = skinOf(*this);
    return skin && validType(colorType) ? skin->getColor(DefaultColors[colorType]) : video::SColor(0);
}

video::SColor CGUIListBox::colorOf(const SListBoxItem& item, EGUIListBoxColor type) const
{
    return item.colors[type].use ? item.colors[type].color : getItemDefaultColor(type);
}

void CGUIListBox::setItem(u32 index, const wchar* text, s32 icon)
{
    if (!valid(index))
        return;
    items_[index].text = text ? text : L"";
    items_[index].icon = icon;
    recalculateItemHeight();
    updateIconWidth(icon);
}

s32 CGUIListBox::insertItem(u32 index, const wchar* text, s32 icon)
{
    SListBoxItem item;
    item.text = text ? text : L"";
    item.icon = icon;
    index = std::min(index, items_.size());
    items_.insert(item, index);
    recalculateItemHeight();
    updateIconWidth(icon);
    return s32(index);
}

void CGUIListBox::swapItems(u32 index1, u32 index2)
{
    if (valid(index1) && valid(index2))
        std::swap(items_[index1], items_[index2]);
}

void CGUIListBox::setItemHeight(s32 height)
{
    itemHeight_ = height;
    itemHeightFixed_ = true;
}

void CGUIListBox::recalculateItemHeight()
{
    IGUISkin* skin = skinOf(*this);
    IGUIFont* font = skin ? skin->getFont(GUI_FONT_DEFAULT) : nullptr;
    if (font != font_.get())
    {
        font_ = font;
        if (!itemHeightFixed_)
            itemHeight_ = font ? s32(font->getDimension(L"A").Height) + 4 : 0;
    }
    totalHeight_ = s32(std::clamp<s64>(s64(itemHeight_) * items_.size(), INT32_MIN, INT32_MAX));
    const s32 h = absoluteRect_.getHeight();
    scrollBar_->setMax(std::max(0, totalHeight_ - h));
    const s32 step = std::max(itemHeight_, 1);
    scrollBar_->setSmallStep(step);
    scrollBar_->setLargeStep(2 * step);
    scrollBar_->setVisible(totalHeight_ > h);
}

void CGUIListBox::updateAbsolutePosition()
{
    IGUIElement::updateAbsolutePosition();
    // The constructor places the element before its scroll bar exists.
    if (scrollBar_)
        recalculateItemHeight();
}

void CGUIListBox::scrollToSelected()
{
    if (!autoScroll_)
        return;
    const s32 top = selected_ >= 0 ? selected_ * itemHeight_ : totalHeight_;
    const s32 pos = scrollBar_->getPos();
    const s32 room = absoluteRect_.getHeight() - itemHeight_;
    const s32 d = top - pos;
    if (d < 0)
        scrollBar_->setPos(pos + d);
    else if (d > room)
        scrollBar_->setPos(pos + d - room);
}

void CGUIListBox::notify(EGUIEventType type)
{
    const RefPtr<IGUIElement> self(this);
    sendToParent(type);
}

void CGUIListBox::selectItemAt(s32 y, bool hoverOnly)
{
    const u32 now = SystemClock::getTime();
    const s32 old = selected_;
    selected_ = getItemAt(absoluteRect_.UpperLeftCorner.X, y);
    if (selected_ == -1 && !items_.empty())
        selected_ = 0;
    scrollToSelected();
    // A span, not a sum of times: it stays right across the clock's wrap.
    const bool again = selected_ == old && core::millisecondsSince(selectTime_, now) < 500;
    selectTime_ = now;
    if (!hoverOnly)
        notify(again ? GUI_EVENT_LISTBOX_SELECTED_AGAIN : GUI_EVENT_LISTBOX_CHANGED);
}

void CGUIListBox::updateIconWidth(s32 icon)
{
    if (!iconBank_ || icon < 0 || u32(icon) >= iconBank_->getSprites().size())
        return;
    const SGUISprite& sprite = iconBank_->getSprites()[u32(icon)];
    if (sprite.Frames.empty())
        return;
    const u32 rect = sprite.Frames[0].rectNumber;
    if (rect < iconBank_->getPositions().size())
        iconWidth_ = std::max(iconWidth_, iconBank_->getPositions()[rect].getWidth());
}

bool CGUIListBox::OnEvent(const SEvent& event)
{
    if (isEnabled())
        switch (event.EventType)
        {
        case EVENT_MOUSE_INPUT:
            if (onMouse(event.MouseInput))
                return true;
            break;
        case EVENT_KEY_INPUT:
            if (onKey(event.KeyInput))
                return true;
            break;
        case EVENT_GUI:
            if (event.GUIEvent.EventType == GUI_EVENT_FOCUS_LOST && event.GUIEvent.Caller == this)
                selecting_ = false;
            if (event.GUIEvent.EventType == GUI_EVENT_SCROLL_BAR_CHANGED && event.GUIEvent.Caller == scrollBar_.get())
                return true;
            break;
        default:
            break;
        }
    return IGUIElement::OnEvent(event);
}

bool CGUIListBox::onMouse(const SEvent::SMouseInput& mouse)
{
    const core::vector2di point(mouse.X, mouse.Y);
    switch (mouse.Event)
    {
    case MOUSE_LEFT_PRESSED:
        selecting_ = true;
        pressSelected_ = selected_;
        pressSelectTime_ = selectTime_;
        return true;
    case MOUSE_LEFT_RELEASED:
    {
        const bool fromPress = std::exchange(selecting_, false);
        if (!isPointInside(point))
            return true;
        // Moving with the button held selected silently: the click is judged against the press.
        if (fromPress && !moveOverSelect_)
        {
            selected_ = pressSelected_;
            selectTime_ = pressSelectTime_;
        }
        selectItemAt(point.Y, false);
        return true;
    }
    case MOUSE_MOVED:
        if ((selecting_ || moveOverSelect_) && isPointInside(point))
        {
            selectItemAt(point.Y, true);
            return true;
        }
        return false;
    case MOUSE_WHEEL:
        scrollBar_->setPos(scrollBar_->getPos() + (-itemHeight_ * (mouse.Wheel < 0.0f ? -1 : 1)) / 2);
        return true;
    default:
        return false;
    }
}

bool CGUIListBox::onKey(const SEvent::SKeyInput& key)
{
    if (!key.PressedDown)
    {
        if (key.Key != KEY_RETURN && key.Key != KEY_SPACE)
            return false;
        notify(GUI_EVENT_LISTBOX_SELECTED_AGAIN);
        return true;
    }
    const s32 page = itemHeight_ > 0 ? absoluteRect_.getHeight() / itemHeight_ : 1;
    const s32 old = selected_;
    s64 next;
    switch (key.Key)
    {
    case KEY_DOWN:
        next = s64(old) + 1;
        break;
    case KEY_UP:
        next = s64(old) - 1;
        break;
    case KEY_HOME:
        next = 0;
        break;
    case KEY_END:
        next = s64(items_.size()) - 1;
        break;
    case KEY_PAGE_DOWN:
        next = s64(old) + page;
        break;
    case KEY_PAGE_UP:
        next = s64(old) - page;
        break;
    default:
        // Control characters (Tab's 9, Return's 13, Escape's 27) are no part of a name: they go on, so that Tab
        // can move the focus.
        if (key.Char < 32)
            return false;
        typeAhead(key.Char);
        return true;
    }
    next = std::max<s64>(next, 0);
    next = std::min<s64>(next, s64(items_.size()) - 1);
    selected_ = s32(next);
    scrollToSelected();
    if (selected_ != old && !selecting_ && !moveOverSelect_)
        notify(GUI_EVENT_LISTBOX_CHANGED);
    return true;
}

void CGUIListBox::typeAhead(wchar c)
{
    const u32 now = SystemClock::getTime();
    if (now - lastKeyTime_ > 499)
        keyBuffer_ = core::stringw(&c, 1);
    else if (!(keyBuffer_.size() == 1 && keyBuffer_[0] == c))
        keyBuffer_.append(c);
    lastKeyTime_ = now;

    const s32 start = selected_;
    if (start >= 0 && keyBuffer_.size() >= 2 && beginsWith(items_[u32(start)].text, keyBuffer_))
        return;
    const s32 count = s32(items_.size());
    for (s32 k = 0; k < count; ++k)
    {
        // From the item after the selection round to the selection itself.
        const s32 m = start < 0 ? k : (start + 1 + k) % count;
        if (!beginsWith(items_[u32(m)].text, keyBuffer_))
            continue;
        const bool changed = m != selected_;
        setSelected(m);
        // The selection moves first, so the receiver reads the new item.
        if (changed && !selecting_ && !moveOverSelect_)
            notify(GUI_EVENT_LISTBOX_CHANGED);
        return;
    }
}

void CGUIListBox::draw()
{
    if (!isVisible())
        return;
    recalculateItemHeight();
    IGUISkin* skin = skinOf(*this);
    if (!skin)
        return;
    const core::recti& box = absoluteRect_;
    const s32 right = scrollBar_->isVisible() ? box.LowerRightCorner.X - skin->getSize(GUI_SIZE_SCROLL_BAR_SIZE)
                                              : box.LowerRightCorner.X;
    core::recti clip(box.UpperLeftCorner.X + 1, box.UpperLeftCorner.Y + 1, right, box.LowerRightCorner.Y - 1);
    clip.clipAgainst(absoluteClippingRect_);
    skin->draw3DSunkenPane(this, skin->getColor(GUI_COLOR_3D_HIGHLIGHT), true, drawBackground_, box,
                           &absoluteClippingRect_);

    const s32 pos = scrollBar_->getPos();
    const u32 now = SystemClock::getTime();
    // Rows above the view are skipped by division, and the walk stops below it.
    const u32 first = itemHeight_ > 0 ? u32(std::max(0, pos / itemHeight_ - 1)) : 0;
    for (u32 i = first; i < items_.size(); ++i)
    {
        const s32 top = box.UpperLeftCorner.Y - pos + s32(i) * itemHeight_;
        const core::recti r(box.UpperLeftCorner.X + 1, top, right, top + itemHeight_);
        if (r.UpperLeftCorner.Y > box.LowerRightCorner.Y)
            break;
        if (r.LowerRightCorner.Y < box.UpperLeftCorner.Y)
            continue;
        const bool selected = s32(i) == selected_;
        if (selected)
            skin->draw2DRectangle(this, skin->getColor(GUI_COLOR_HIGHLIGHT), r, &clip);
        // A call made from inside a draw call may change the items: each is taken anew after one.
        if (!font_ || i >= items_.size())
            continue;
        if (iconBank_ && items_[i].icon >= 0)
            iconBank_->draw2DSprite(
                u32(items_[i].icon),
                {r.UpperLeftCorner.X + 3 + iconWidth_ / 2, r.UpperLeftCorner.Y + r.getHeight() / 2}, &clip,
                colorOf(items_[i], selected ? GUI_LISTBOX_COLOR_ICON_HIGHLIGHT : GUI_LISTBOX_COLOR_ICON),
                selected ? selectTime_ : 0, selected ? now : 0, false, true);
        if (!font_ || i >= items_.size())
            continue;
        core::recti text = r;
        text.UpperLeftCorner.X += 3 + iconWidth_ + 3;
        font_->draw(items_[i].text, text,
                    colorOf(items_[i], selected ? GUI_LISTBOX_COLOR_TEXT_HIGHLIGHT : GUI_LISTBOX_COLOR_TEXT), false,
                    true, &clip);
    }
    IGUIElement::draw();
}

bool CGUIListBox::getColorAttributeNames(EGUIListBoxColor type, const c8*& useName, const c8*& colorName)
{
    if (!validType(type))
        return false;
    useName = ColorNames[type].use;
    colorName = ColorNames[type].color;
    return true;
}

void CGUIListBox::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addBool("DrawBack", drawBackground_);
    out->addBool("MoveOverSelect", moveOverSelect_);
    out->addBool("AutoScroll", autoScroll_);
    out->addInt("ItemCount", s32(items_.size()));
    for (u32 i = 0; i < items_.size(); ++i)
    {
        out->addStringW(indexedKey("text", i).chars(), items_[i].text.chars());
        for (s32 type = 0; type < GUI_LISTBOX_COLOR_COUNT; ++type)
        {
            const c8 *useName, *colorName;
            getColorAttributeNames(EGUIListBoxColor(type), useName, colorName);
            const SListBoxItemColor& color = items_[i].colors[type];
            out->addBool(indexedKey(useName, i).chars(), color.use);
            if (color.use)
                out->addColor(indexedKey(colorName, i).chars(), color.color);
        }
    }
}

void CGUIListBox::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    clear();
    drawBackground_ = in->getBool("DrawBack");
    moveOverSelect_ = in->getBool("MoveOverSelect");
    autoScroll_ = in->getBool("AutoScroll");
    IGUIElement::deserializeAttributes(in, options);
    // An item needs its attributes, so the count cannot ask for more items than the file holds.
    const u32 count = u32(std::clamp<s64>(in->getInt("ItemCount"), 0, in->getAttributeCount()));
    for (u32 i = 0; i < count; ++i)
    {
        addItem(in->getStringW(indexedKey("text", i).chars()).chars(), -1);
        for (s32 type = 0; type < GUI_LISTBOX_COLOR_COUNT; ++type)
        {
            const c8 *useName, *colorName;
            getColorAttributeNames(EGUIListBoxColor(type), useName, colorName);
            SListBoxItemColor& color = items_[i].colors[type];
            color.use = in->getBool(indexedKey(useName, i).chars());
            if (color.use)
                color.color = in->getColor(indexedKey(colorName, i).chars());
        }
    }
}

} // namespace kel::gui
