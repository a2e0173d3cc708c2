/*
 * Keeps a list of menu items, lays them out from top to bottom in the skin's menu font, draws them
 * and turns mouse events into a highlight, open sub menus and a selection event. Changes that
 * affect sizes go through recalculateSize() or, for an appended item, layoutAppended(); drawing
 * and hit tests then read the stored positions. Mouse moves lead to highlight() and left releases
 * to sendClick(), and both pass the point to an open sub menu first, so the menu with the focus
 * serves the whole tree. highlighted_ links the two: a click selects the item that the last move
 * left there.
 */
#include "gui/controls/CGUIContextMenu.h"

#include "core/reaches.h"
#include "gui/ElementEnvironment.h"
#include "gui/IndexedKey.h"
#include "kel/core/Logging.h"
#include "kel/core/SystemClock.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUISkin.h"
#include "kel/gui/IGUISpriteBank.h"
#include "kel/io/IAttributes.h"

#include <algorithm>
#include <new>

namespace kel::gui
{

CGUIContextMenu::CGUIContextMenu(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                                 const core::recti& rectangle, bool getFocus, bool allowFocus)
    : CGUIContextMenu(GUI_ELEMENT_CONTEXT_MENU, environment, parent, id, rectangle, getFocus, allowFocus)
{
}

// The rectangle mainly gives the corner: with a menu font, the layout below replaces its size by
// one that fits the items.
CGUIContextMenu::CGUIContextMenu(EGUIElementType type, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                                 const core::recti& rectangle, bool getFocus, bool allowFocus)
    : IGUIContextMenu(type, environment, parent, id, rectangle),
      position_(rectangle.UpperLeftCorner),
      allowFocus_(allowFocus),
      laidOutWidth_(rectangle.getWidth())
{
    // The menu's own layout, also for the base part of a bar.
    CGUIContextMenu::recalculateSize();
    if (getFocus)
        setFocus(*this, this);
    // A sub menu is a child of its menu but lies beside it, outside the parent's rectangle, so it
    // must not be cut to that rectangle.
    setNotClipped(true);
}

u32 CGUIContextMenu::addItem(const wchar* text, s32 commandId, bool enabled, bool hasSubMenu, bool checked,
                             bool autoChecking)
{
    return insertItem(getItemCount(), text, commandId, enabled, hasSubMenu, checked, autoChecking);
}

// Returns the index the item really got, which is the item count for an index past the end. The
// call either succeeds as a whole or throws std::bad_alloc with the item taken out again.
u32 CGUIContextMenu::insertItem(u32 index, const wchar* text, s32 commandId, bool enabled, bool hasSubMenu,
                                bool checked, bool autoChecking)
{
    SGUIMenuItem item;
    item.text = text ? text : L"";
    // Only null text makes a separator; an empty string makes an ordinary item without a label.
    item.isSeparator = !text;
    item.enabled = enabled;
    item.checked = checked;
    item.autoChecking = autoChecking;
    item.commandId = commandId;
    if (hasSubMenu)
    {
        // The 100 by 100 rectangle is provisional. The new menu is not in items_ yet, so it is
        // first placed beside its item by the layout further down.
        item.subMenu = adopt(new CGUIContextMenu(getEnvironment(), this, commandId, {0, 0, 100, 100}, false, false));
        item.subMenu->setVisible(false);
    }
    // Decided before the insert, which makes the list longer. With 3 items, index 3 and index 99
    // both append, and both become 3.
    const bool appended = index >= items_.size();
    index = std::min(index, items_.size());
    bool inserted = false;
    try
    {
        items_.insert(item, index);
        // Tells the handler whether the insert or the layout after it ran out of memory; only in
        // the second case is there an item to erase.
        inserted = true;
        if (!appended || !layoutAppended())
            recalculateSize();
    }
    catch (const std::bad_alloc&)
    {
        // Memory that runs out fails the whole call: the item and its sub menu go again, and the menu is laid
        // out as it was.
        if (item.subMenu)
            removeChild(item.subMenu.get());
        if (inserted)
        {
            items_.erase(index);
            relayoutAfterFailure();
        }
        throw;
    }
    return index;
}

// Called while an exception is being handled, so a second std::bad_alloc stops here and the caller
// still gets the first one.
void CGUIContextMenu::relayoutAfterFailure()
{
    try
    {
        recalculateSize();
    }
    catch (const std::bad_alloc&) // the items stay valid where the last layout left them
    {
    }
}

// To walk through several items with the same id, pass the last result plus 1 as startIndex; a
// start past the end gives -1. Separators made by addSeparator() carry the id -1, so a search for
// -1 finds them.
s32 CGUIContextMenu::findItemWithCommandId(s32 commandId, u32 startIndex) const
{
    for (u32 i = startIndex; i < items_.size(); ++i)
        if (items_[i].commandId == commandId)
            return s32(i);
    return -1;
}

void CGUIContextMenu::addSeparator() { addItem(nullptr, -1, true, false, false, false); }

// Null means a bad index. A separator gives an empty string, because insertItem() stores one in
// place of null text.
const wchar* CGUIContextMenu::getItemText(u32 index) const
{
    return valid(index) ? items_[index].text.chars() : nullptr;
}

// Null text only empties the label here: unlike in insertItem(), it does not turn the item into a
// separator, nor does new text turn a separator into an item.
void CGUIContextMenu::setItemText(u32 index, const wchar* text)
{
    if (!valid(index))
        return;
    items_[index].text = text ? text : L"";
    // Without this, measure() would hand the layout the size of the old text.
    items_[index].measured = false;
    recalculateSize();
}

bool CGUIContextMenu::isItemEnabled(u32 index) const { return valid(index) && items_[index].enabled; }

// No new layout is needed, since the state changes the colours and the hit tests but no sizes.
void CGUIContextMenu::setItemEnabled(u32 index, bool enabled)
{
    if (valid(index))
        items_[index].enabled = enabled;
}

void CGUIContextMenu::setItemChecked(u32 index, bool checked)
{
    if (valid(index))
        items_[index].checked = checked;
}

bool CGUIContextMenu::isItemChecked(u32 index) const { return valid(index) && items_[index].checked; }

// A sub menu attached through setSubMenu() may have another parent. Such a menu is only let go,
// while a child of this menu is removed from it as well.
void CGUIContextMenu::removeItem(u32 index)
{
    if (!valid(index))
        return;
    // The sub menu goes with its item, so it is neither drawn nor saved any more.
    if (CGUIContextMenu* sub = items_[index].subMenu.get(); sub && sub->getParent() == this)
        removeChild(sub);
    items_.erase(index);
    // Keeps the highlight on the same item. With item 4 highlighted, removing item 2 moves the
    // highlight to 3, removing item 4 clears it and removing item 6 leaves it alone.
    if (highlighted_ == s32(index))
        highlighted_ = -1;
    else if (highlighted_ > s32(index))
        --highlighted_;
    recalculateSize();
}

// The children are removed while items_ still names them; once the list is cleared there would be
// no way to tell which children were sub menus.
void CGUIContextMenu::removeAllItems()
{
    for (SGUIMenuItem& item : items_)
        if (CGUIContextMenu* sub = item.subMenu.get(); sub && sub->getParent() == this)
            removeChild(sub);
    items_.clear();
    highlighted_ = -1;
    recalculateSize();
}

// A result of -1 is ambiguous: the index may be bad, or the item may simply have no id of its own.
s32 CGUIContextMenu::getItemCommandId(u32 index) const { return valid(index) ? items_[index].commandId : -1; }

void CGUIContextMenu::setItemCommandId(u32 index, s32 id)
{
    if (valid(index))
        items_[index].commandId = id;
}

IGUIContextMenu* CGUIContextMenu::getSubMenu(u32 index) const
{
    return valid(index) ? items_[index].subMenu.get() : nullptr;
}

void CGUIContextMenu::setItemAutoChecking(u32 index, bool autoChecking)
{
    if (valid(index))
        items_[index].autoChecking = autoChecking;
}

bool CGUIContextMenu::getItemAutoChecking(u32 index) const { return valid(index) && items_[index].autoChecking; }

// Goes down through all sub menus attached at the time of the call. One that is attached later
// keeps its own event parent, and without one it reports to its parent element.
void CGUIContextMenu::setEventParent(IGUIElement* parent)
{
    eventParent_ = parent;
    for (SGUIMenuItem& item : items_)
        if (item.subMenu)
            item.subMenu->setEventParent(parent);
}

// Null, or a menu of another class, fails the cast and so detaches the item's present sub menu. A
// menu counts as reaching itself, so attaching a menu to itself is refused too.
void CGUIContextMenu::setSubMenu(u32 index, IGUIContextMenu* menu)
{
    if (!valid(index))
        return;
    auto* sub = dynamic_cast<CGUIContextMenu*>(menu);
    // A menu that opens into this one again would open, close and draw itself without end.
    if (sub && sub->reaches(this))
    {
        Logging::log("Could not set the sub menu, because it would lead back to its own menu", LOG_WARNING);
        return;
    }
    items_[index].subMenu = sub;
    if (sub)
    {
        sub->setVisible(false);
        // From here on the menu lives by its owner's focus. It no longer closes itself on a loss
        // of focus, and it uses up the event that would give it the focus.
        sub->allowFocus_ = false;
        // A menu built with the default arguments took the focus in its constructor, so the focus
        // may have to move to the owner.
        if (focusOf(*this) == sub)
            setFocus(*this, this);
    }
    recalculateSize();
}

bool CGUIContextMenu::reaches(const CGUIContextMenu* menu) const
{
    return core::reaches<CGUIContextMenu>(this, menu,
                                          [](const CGUIContextMenu& current, auto visit)
                                          {
                                              for (const SGUIMenuItem& item : current.items_)
                                                  if (item.subMenu)
                                                      visit(item.subMenu.get());
                                          });
}

bool CGUIContextMenu::isAnySubMenuVisible() const
{
    return std::any_of(items_.begin(), items_.end(),
                       [](const SGUIMenuItem& item) { return item.subMenu && item.subMenu->isVisible(); });
}

// Each setVisible(false) closes the sub menus of that menu in turn, so the whole tree below this
// one is shut.
void CGUIContextMenu::closeAllSubMenus()
{
    for (SGUIMenuItem& item : items_)
        if (item.subMenu)
            item.subMenu->setVisible(false);
}

void CGUIContextMenu::setVisible(bool visible)
{
    highlighted_ = -1;
    // Restarts the time from which draw() animates the icons of the highlighted item.
    changeTime_ = SystemClock::getTime();
    closeAllSubMenus();
    visible_ = visible;
}

IGUIFont* CGUIContextMenu::menuFont() const
{
    IGUISkin* skin = skinOf(*this);
    return skin ? skin->getFont(GUI_FONT_MENU) : nullptr;
}

// The font must not be null. The sizes kept in the items all belong to one font, so another font
// makes every one of them out of date, not just this item's.
core::dimension2du CGUIContextMenu::measure(SGUIMenuItem& item, IGUIFont* font)
{
    if (font != measureFont_.get())
    {
        // Holding a reference keeps the old font alive, so a new font cannot turn up at the same
        // address and pass for it in the comparison above.
        measureFont_ = font;
        for (SGUIMenuItem& each : items_)
            each.measured = false;
    }
    if (!item.measured)
    {
        item.textSize = font->getDimension(item.text.chars());
        item.measured = true;
    }
    return item.textSize;
}

// With texts of 50x16 and 80x16 and a separator between them, the items start at 3, 19 and 29, and
// y ends at 45. The menu becomes 80 + 40 = 120 wide and 45 + 5 = 50 high. An empty menu is 100 by
// 10.
void CGUIContextMenu::recalculateSize()
{
    IGUIFont* font = menuFont();
    if (!font || deferLayout_)
        return;
    s32 width = 100, height = 10, y = 3;
    if (!items_.empty())
    {
        for (SGUIMenuItem& item : items_)
        {
            item.position = y;
            if (item.isSeparator)
            {
                // As wide as the narrowest menu, so a separator never has to widen it.
                item.dimension = {100, 10};
                y += 10;
                continue;
            }
            const core::dimension2du text = measure(item, font);
            // Room for the check mark on the left and the sub menu arrow on the right.
            item.dimension = {text.Width + 40, text.Height};
            width = std::max(width, s32(text.Width) + 40);
            y += s32(text.Height);
        }
        // The extra 5 is the bottom margin. The lower limit of 10 only matters when the texts have
        // next to no height.
        height = std::max(y + 5, 10);
    }
    // Stored before the sub menus are placed, because placeSubMenu() measures from this width.
    laidOutWidth_ = width;
    const core::vector2di corner = relativeRect_.UpperLeftCorner;
    setRelativePosition({corner.X, corner.Y, corner.X + width, corner.Y + height});

    // Needed even when the menu has not moved: updateAbsolutePosition() looks at the left edge and
    // the screen only, not at a new width or new item offsets.
    placeSubMenus();
    // The end without the bottom margin, which is where layoutAppended() puts the next item. The
    // -1 for an empty menu sends the first item through the full layout.
    laidOutEnd_ = items_.empty() ? -1 : y;

    // Where a sub menu goes depends on its size (whether it fits on the right), so the menu that owns it places
    // it again; otherwise its place would depend on whether its items or its owner's were laid out last.
    if (auto* owner = dynamic_cast<CGUIContextMenu*>(parent_))
        owner->placeSubMenuOf(this);
}

void CGUIContextMenu::placeSubMenuOf(const CGUIContextMenu* menu)
{
    // Goes on after a match, since the same menu may be attached to more than one item; the last
    // of them then decides its place.
    for (SGUIMenuItem& item : items_)
        if (item.subMenu.get() == menu)
            placeSubMenu(item);
}

void CGUIContextMenu::placeSubMenus()
{
    placedFor_ = placement();
    for (SGUIMenuItem& item : items_)
        placeSubMenu(item);
}

// Packs two horizontal coordinates into one vector so that a single comparison covers both; Y is
// not a height here. A menu moved straight up or down gives the same value, and its sub menus keep
// their side.
core::vector2di CGUIContextMenu::placement() const
{
    const IGUIElement* root = rootOf(*this);
    return {absoluteRect_.UpperLeftCorner.X, root ? root->getAbsolutePosition().LowerRightCorner.X : 0};
}

void CGUIContextMenu::updateAbsolutePosition()
{
    IGUIElement::updateAbsolutePosition();
    // Only a move matters: a menu that grows downwards keeps its sub menus where they are.
    if (placement() != placedFor_)
        placeSubMenus();
}

// The rectangles are relative to this menu, and on the right the two menus overlap by 5. Take a
// menu 120 wide, a sub menu 100 wide and a screen that ends at 800. With the left edge at 500 the
// sub menu would end at 715, so it goes to 115..215. With the left edge at 600 it would end at
// 815, so it opens on the left at -100..0.
void CGUIContextMenu::placeSubMenu(SGUIMenuItem& item)
{
    if (!item.subMenu)
        return;
    IGUIElement* root = rootOf(*this);
    const core::recti& sub = item.subMenu->getAbsolutePosition();
    const s32 width = laidOutWidth_, w2 = sub.getWidth(), h2 = sub.getHeight(), y = item.position;
    core::recti place(width - 5, y, width - 5 + w2, y + h2);
    // No room on the right of the screen: open on the left.
    if (root && root->getAbsolutePosition().LowerRightCorner.X < width - 5 + w2 + absoluteRect_.UpperLeftCorner.X)
        place = core::recti(-w2, y, 0, y + h2);
    item.subMenu->setRelativePosition(place);
}

// An item appended below the others changes nothing above it: while it is no wider than the menu, it is laid out
// alone, so that filling a long menu costs one step an item.
bool CGUIContextMenu::layoutAppended()
{
    IGUIFont* font = menuFont();
    // Only for the plain menu, whose items run downwards, and only on top of a finished layout
    // that had items.
    if (getType() != GUI_ELEMENT_CONTEXT_MENU || !font || deferLayout_ || laidOutEnd_ < 0)
        return false;
    SGUIMenuItem& item = items_.getLast();
    // For a separator, 60 + 40 is exactly the least menu width of 100, so it always passes the
    // width check below.
    const core::dimension2du text = item.isSeparator ? core::dimension2du(60, 10) : measure(item, font);
    if (s32(text.Width) + 40 > laidOutWidth_)
        return false;
    item.position = laidOutEnd_;
    item.dimension = item.isSeparator ? core::dimension2du(100, 10) : core::dimension2du(text.Width + 40, text.Height);
    laidOutEnd_ += s32(item.dimension.Height);
    const core::vector2di corner = relativeRect_.UpperLeftCorner;
    // The same margin and lower limit as in recalculateSize(), so both ways give the same height.
    // The width stays, so the owner of this menu need not choose a side for it again.
    setRelativePosition({corner.X, corner.Y, corner.X + laidOutWidth_, corner.Y + std::max(laidOutEnd_ + 5, 10)});
    placeSubMenu(item);
    return true;
}

// The index is not checked. The rectangle spans the full width of the menu, so a point beside a
// short text still hits its item.
core::recti CGUIContextMenu::getItemHighlightRect(u32 item, const core::recti& absoluteRect) const
{
    const s32 top = absoluteRect.UpperLeftCorner.Y + items_[item].position;
    return {absoluteRect.UpperLeftCorner.X, top, absoluteRect.LowerRightCorner.X,
            top + s32(items_[item].dimension.Height)};
}

core::recti CGUIContextMenu::getItemTextRect(u32 item, const core::recti& absoluteRect) const
{
    core::recti rect = getItemHighlightRect(item, absoluteRect);
    // Half of the 40 that the layout adds to the text width lies here, as room for the check mark.
    rect.UpperLeftCorner.X += 20;
    return rect;
}

// An open sub menu is asked first, so it also wins in the strip where it overlaps its owner. A hit
// inside it highlights the owner's item as well, which keeps the whole path to the pointer lit.
bool CGUIContextMenu::highlight(const core::vector2di& point, bool canOpenSubMenu)
{
    if (!isEnabled())
        return false;
    s32 openItem = -1;
    for (u32 i = 0; i < items_.size(); ++i)
    {
        CGUIContextMenu* sub = items_[i].subMenu.get();
        if (items_[i].enabled && sub && sub->isVisible())
        {
            if (sub->highlight(point, canOpenSubMenu))
            {
                highlighted_ = s32(i);
                changeTime_ = SystemClock::getTime();
                return true;
            }
            // Remembered so that the item of the open sub menu stays highlighted when the pointer
            // is over neither menu.
            openItem = s32(i);
            break;
        }
    }
    for (u32 i = 0; i < items_.size(); ++i)
        if (items_[i].enabled && getItemHighlightRect(i, absoluteRect_).isPointInside(point))
        {
            highlighted_ = s32(i);
            changeTime_ = SystemClock::getTime();
            // At most one sub menu stays open, that of the item just hit. Showing one that is
            // already open clears its highlight and closes the menus below it, so moving back to
            // the owner's item folds up the deeper levels.
            for (u32 j = 0; j < items_.size(); ++j)
                if (CGUIContextMenu* sub = items_[j].subMenu.get())
                {
                    if (j != i)
                        sub->setVisible(false);
                    else if (canOpenSubMenu)
                        sub->setVisible(true);
                }
            return true;
        }
    highlighted_ = openItem;
    return false;
}

u32 CGUIContextMenu::sendClick(const core::vector2di& point)
{
    // The receiver may remove this menu.
    const RefPtr<IGUIElement> self(this);
    for (const SGUIMenuItem& item : items_)
        if (item.subMenu && item.subMenu->isVisible())
        {
            // The extra reference keeps the sub menu alive during its call, even if the receiver
            // of the event drops the item that holds it. A result of 0 means the click missed it,
            // and this menu is tried next.
            if (const u32 result = RefPtr<CGUIContextMenu>(item.subMenu)->sendClick(point))
                return result;
            break;
        }
    if (!isPointInside(point))
        return 0;
    if (highlighted_ < 0 || u32(highlighted_) >= items_.size())
    {
        // A disabled item is never highlighted, yet a click on it hit an item that cannot be chosen.
        for (u32 i = 0; i < items_.size(); ++i)
            if (!items_[i].enabled && getItemHighlightRect(i, absoluteRect_).isPointInside(point))
                return 2;
        return 0;
    }
    SGUIMenuItem& item = items_[u32(highlighted_)];
    // Nothing is sent for these, and the 2 makes OnEvent() keep the focus, so the menu stays open.
    if (!item.enabled || item.isSeparator || item.subMenu)
        return 2;
    // Switched before the event goes out, so the receiver already reads the new state.
    if (item.autoChecking)
        item.checked = !item.checked;
    // Must come last: the receiver may remove items or the whole menu, and then `item` is no
    // longer valid.
    if (IGUIElement* to = receiver())
        to->OnEvent(makeGUIEvent(this, nullptr, GUI_EVENT_MENU_ITEM_SELECTED));
    return 1;
}

void CGUIContextMenu::close()
{
    // The receiver is used, not remembered: a parent may go away before the menu does.
    const RefPtr<IGUIElement> self(this);
    IGUIElement* to = receiver();
    // A receiver that returns true has dealt with the closing itself, and the menu is neither
    // hidden nor removed.
    if (to && to->OnEvent(makeGUIEvent(this, nullptr, GUI_EVENT_CLOSED)))
        return;
    if (closeHandling_ & GUI_MENU_CLOSE_HIDE)
        setVisible(false);
    if (closeHandling_ & GUI_MENU_CLOSE_REMOVE)
        remove();
}

bool CGUIContextMenu::OnEvent(const SEvent& event)
{
    if (!isEnabled())
        return IGUIElement::OnEvent(event);
    if (event.EventType == EVENT_GUI && event.GUIEvent.Caller == this)
    {
        // The element that gets the focus next. Focus passing to a child of this menu does not
        // close it.
        const IGUIElement* next = event.GUIEvent.Element;
        if (event.GUIEvent.EventType == GUI_EVENT_FOCUS_LOST && (!next || !next->isDescendantOf(this)) && allowFocus_)
        {
            close();
            return false;
        }
        if (event.GUIEvent.EventType == GUI_EVENT_FOCUSED && !allowFocus_)
            return true;
    }
    else if (event.EventType == EVENT_MOUSE_INPUT)
    {
        const core::vector2di point(event.MouseInput.X, event.MouseInput.Y);
        switch (event.MouseInput.Event)
        {
        case MOUSE_LEFT_RELEASED:
        {
            const RefPtr<IGUIElement> self(this);
            const u32 result = sendClick(point);
            // A selection or a miss gives up the focus, and its loss is what leads to close(). The
            // focus is checked again because the receiver may have moved it during the click.
            if (result != 2 && hasFocus(*this))
                removeFocus(*this);
            return true;
        }
        // Sub menus do not hold the focus, so they are highlighted through the menu that does, not
        // by moves they get themselves.
        case MOUSE_MOVED:
            if (hasFocus(*this))
                highlight(point, true);
            return true;
        case MOUSE_LEFT_PRESSED:
            return true;
        default:
            break;
        }
    }
    return IGUIElement::OnEvent(event);
}

// The stored font starts out null, so the first draw with a font lays the menu out once more, even
// if the constructor already did.
bool CGUIContextMenu::followFont()
{
    IGUIFont* font = menuFont();
    if (font == lastFont_.get())
        return false;
    lastFont_ = font;
    recalculateSize();
    return true;
}

void CGUIContextMenu::draw()
{
    IGUISkin* skin = skinOf(*this);
    if (!visible_ || !skin)
        return;
    // Must run before the drawing, as it can change the menu's size and the item positions used
    // below.
    followFont();
    // Held for the draw: a call made from inside one of its draw calls may let go of the font.
    const RefPtr<IGUIFont> font = lastFont_;
    IGUISpriteBank* sprites = skin->getSpriteBank();
    skin->draw3DMenuPane(this, absoluteRect_, nullptr);
    const u32 now = SystemClock::getTime();
    const core::recti& box = absoluteRect_;
    for (u32 i = 0; i < items_.size(); ++i)
    {
        const SGUIMenuItem& item = items_[i];
        if (item.isSeparator)
        {
            // Two lines, each one pixel high, a dark one and a light one below it. For a menu at Y
            // 100 and a separator at offset 19 they lie at 122 and 123.
            const s32 y = box.UpperLeftCorner.Y + item.position + 3;
            core::recti line(box.UpperLeftCorner.X + 5, y, box.LowerRightCorner.X - 5, y + 1);
            skin->draw2DRectangle(this, skin->getColor(GUI_COLOR_3D_SHADOW), line, nullptr);
            line += core::vector2di(0, 1);
            skin->draw2DRectangle(this, skin->getColor(GUI_COLOR_3D_HIGHLIGHT), line, nullptr);
            continue;
        }
        const core::recti r = getItemTextRect(i, box);
        const bool lit = s32(i) == highlighted_;
        // A call made from inside a draw call may change the items: what is needed of this one is taken first.
        const bool enabled = item.enabled, checked = item.checked, hasSubMenu = item.subMenu != nullptr;
        if (lit && enabled)
            skin->draw2DRectangle(
                this, skin->getColor(GUI_COLOR_HIGHLIGHT),
                {box.UpperLeftCorner.X + 5, r.UpperLeftCorner.Y, box.LowerRightCorner.X - 5, r.LowerRightCorner.Y},
                nullptr);
        const video::SColor color = skin->getColor(!enabled ? GUI_COLOR_GRAY_TEXT
                                                   : lit    ? GUI_COLOR_HIGHLIGHT_TEXT
                                                            : GUI_COLOR_BUTTON_TEXT);
        // The index is tested again because the calls above may have shortened the list.
        if (font && i < items_.size())
            font->draw(items_[i].text, r, color, false, true, nullptr);
        const s32 middle = (r.UpperLeftCorner.Y + r.LowerRightCorner.Y) / 2;
        const auto icon = [&](EGUIDefaultIcon which, s32 x)
        {
            // Only the highlighted item passes real times, so its icon runs from the moment of the
            // highlight; the others get 0 for both.
            sprites->draw2DSprite(skin->getIcon(which), {x, middle}, nullptr, color, lit ? changeTime_ : 0,
                                  lit ? now : 0, lit, true);
        };
        // The centre of the arrow lies about 7.5 inside the right edge: for an edge at 220, (440 -
        // 15) / 2 gives 212. The check mark below uses the same sum from the left edge of the
        // text.
        if (hasSubMenu && sprites)
            icon(GUI_ICON_CURSOR_RIGHT, (2 * r.LowerRightCorner.X - 15) / 2);
        if (checked && sprites)
            icon(GUI_ICON_CHECK_BOX_CHECKED, (2 * r.UpperLeftCorner.X - 15) / 2);
    }
    IGUIElement::draw();
}

void CGUIContextMenu::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addPosition2d("Position", position_);
    if (parent_ && (parent_->getType() == GUI_ELEMENT_CONTEXT_MENU || parent_->getType() == GUI_ELEMENT_MENU))
        if (const auto* menu = dynamic_cast<const IGUIContextMenu*>(parent_))
        {
            u32 index = 0;
            // When no item opens this menu, the index ends at the item count, which setSubMenu()
            // ignores on reading.
            while (index < menu->getItemCount() && menu->getSubMenu(index) != this)
                ++index;
            out->addInt("ParentItem", s32(index));
            // A sub menu is open only while its item is highlighted, which the file does not hold; reading ties
            // it to its item again, and that closes it.
            if (index < menu->getItemCount())
                out->setBool("Visible", false);
        }
    out->addInt("CloseHandling", s32(closeHandling_));
    out->addInt("ItemCount", s32(items_.size()));
    for (u32 i = 0; i < items_.size(); ++i)
    {
        const SGUIMenuItem& item = items_[i];
        out->addBool(indexedKey("IsSeparator", i).chars(), item.isSeparator);
        // Nothing more is written for a separator, and the reader asks for nothing more either.
        if (item.isSeparator)
            continue;
        out->addStringW(indexedKey("Text", i).chars(), item.text.chars());
        out->addInt(indexedKey("CommandID", i).chars(), item.commandId);
        out->addBool(indexedKey("Enabled", i).chars(), item.enabled);
        out->addBool(indexedKey("Checked", i).chars(), item.checked);
        out->addBool(indexedKey("AutoChecking", i).chars(), item.autoChecking);
    }
}

// A sub menu ties itself to its owner by the index in ParentItem, so the owner's items must have
// been read before. An index with no item behind it changes nothing.
void CGUIContextMenu::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    position_ = in->getPosition2d("Position");
    if (parent_ && (parent_->getType() == GUI_ELEMENT_CONTEXT_MENU || parent_->getType() == GUI_ELEMENT_MENU))
        if (auto* menu = dynamic_cast<IGUIContextMenu*>(parent_))
            menu->setSubMenu(u32(in->getInt("ParentItem")), this);
    closeHandling_ = EGUIContextMenuClose(in->getInt("CloseHandling"));
    removeAllItems();
    // Each item needs at least one attribute, so the count cannot ask for more than the file holds.
    const u32 count = u32(std::clamp<s64>(in->getInt("ItemCount"), 0, in->getAttributeCount()));
    // Takes the given default when a key is absent, so an item written with fewer attributes still
    // loads as an enabled, unchecked item with the id -1.
    const auto read = [in](const core::stringc& key, auto missing, auto get)
    { return in->hasAttribute(key.chars()) ? get(key.chars()) : missing; };
    const auto readBool = [&](const c8* prefix, u32 i, bool missing)
    { return read(indexedKey(prefix, i), missing, [in](const c8* key) { return in->getBool(key); }); };
    deferLayout_ = true;
    for (u32 i = 0; i < count; ++i)
    {
        if (readBool("IsSeparator", i, false))
        {
            addSeparator();
            continue;
        }
        const core::stringw text = in->getStringW(indexedKey("Text", i).chars());
        const s32 id = read(indexedKey("CommandID", i), -1, [in](const c8* key) { return in->getInt(key); });
        // No sub menu is asked for here: a saved one is an element of its own and attaches itself
        // through ParentItem.
        addItem(text.chars(), id, readBool("Enabled", i, true), false, readBool("Checked", i, false),
                readBool("AutoChecking", i, false));
    }
    // Must be cleared before the call below, which would otherwise return without laying anything
    // out.
    deferLayout_ = false;
    recalculateSize();
}

} // namespace kel::gui
