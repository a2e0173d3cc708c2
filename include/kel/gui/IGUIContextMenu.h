#pragma once

#include "kel/gui/IGUIElement.h"

namespace kel::gui
{

/// What a context menu does with itself once it reported `GUI_EVENT_CLOSED` and nobody used the event up; a
/// bit set, so both may be chosen (hidden first, then removed).
enum EGUIContextMenuClose : s32
{
    GUI_MENU_CLOSE_IGNORE = 0,
    /// Leaves its parent, which normally destroys it.
    GUI_MENU_CLOSE_REMOVE = 1,
    GUI_MENU_CLOSE_HIDE = 2,
};

/// A vertical popup list of text items and separators; a text item has a command id, an enabled flag, a check
/// mark that the menu may toggle on each selection, and optionally a sub menu that opens beside it while it is
/// highlighted. A chosen item is reported with `GUI_EVENT_MENU_ITEM_SELECTED` (the caller's `getSelectedItem`
/// names it); when the menu loses the focus it reports `GUI_EVENT_CLOSED` and then follows its close handling.
/// The menu has no keyboard control. Indexes at or beyond the item count are ignored by the setters and give
/// false, -1 or null.
class IGUIContextMenu : public IGUIElement
{
public:
    using IGUIElement::IGUIElement;

    virtual void setCloseHandling(EGUIContextMenuClose onClose) = 0;
    virtual EGUIContextMenuClose getCloseHandling() const = 0;
    virtual u32 getItemCount() const = 0;
    /// Appends an item; a null text makes a separator. Returns its index. Memory that runs out throws
    /// `std::bad_alloc`, with the menu as it was; so do `insertItem` and `addSeparator`.
    virtual u32 addItem(const wchar* text, s32 commandId = -1, bool enabled = true, bool hasSubMenu = false,
                        bool checked = false, bool autoChecking = false) = 0;
    /// Inserts the item at `index`, or appends it when `index` is not below the count. Returns its index.
    virtual u32 insertItem(u32 index, const wchar* text, s32 commandId = -1, bool enabled = true,
                           bool hasSubMenu = false, bool checked = false, bool autoChecking = false) = 0;
    /// The first index from `startIndex` on with the command id; -1 when none.
    virtual s32 findItemWithCommandId(s32 commandId, u32 startIndex = 0) const = 0;
    virtual void addSeparator() = 0;
    virtual const wchar* getItemText(u32 index) const = 0;
    /// Null empties the text.
    virtual void setItemText(u32 index, const wchar* text) = 0;
    virtual bool isItemEnabled(u32 index) const = 0;
    virtual void setItemEnabled(u32 index, bool enabled) = 0;
    virtual void setItemChecked(u32 index, bool checked) = 0;
    virtual bool isItemChecked(u32 index) const = 0;
    /// Also removes the item's sub menu from this menu's children.
    virtual void removeItem(u32 index) = 0;
    virtual void removeAllItems() = 0;
    /// The highlighted item, -1 for none.
    virtual s32 getSelectedItem() const = 0;
    virtual s32 getItemCommandId(u32 index) const = 0;
    virtual void setItemCommandId(u32 index, s32 id) = 0;
    /// Not held for the caller.
    virtual IGUIContextMenu* getSubMenu(u32 index) const = 0;
    virtual void setItemAutoChecking(u32 index, bool autoChecking) = 0;
    virtual bool getItemAutoChecking(u32 index) const = 0;
    /// The element that gets this menu tree's events instead of the parent; not held, so it must outlive the
    /// menu or be unset.
    virtual void setEventParent(IGUIElement* parent) = 0;
    /// Ties a menu made by the environment to the item (null unties it) and hides it; the element tree stays
    /// as it is.
    virtual void setSubMenu(u32 index, IGUIContextMenu* menu) = 0;
};

} // namespace kel::gui
