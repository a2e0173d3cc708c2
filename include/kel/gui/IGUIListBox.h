#pragma once

#include "kel/core/SColor.h"
#include "kel/gui/IGUIElement.h"

namespace kel::gui
{

class IGUISpriteBank;

/// The colours an item of a list box may override.
enum EGUIListBoxColor : s32
{
    /// The text of an item that is not selected.
    GUI_LISTBOX_COLOR_TEXT = 0,
    GUI_LISTBOX_COLOR_TEXT_HIGHLIGHT,
    GUI_LISTBOX_COLOR_ICON,
    GUI_LISTBOX_COLOR_ICON_HIGHLIGHT,
    /// The number of colour types; not a type.
    GUI_LISTBOX_COLOR_COUNT
};

/// A framed, scrolling column of text items, each with an optional icon, of which at most one is selected.
/// The user selects with the mouse, the cursor, Page and Home/End keys, or by typing the beginning of an
/// item's text; selections by the user are reported to the parent with `GUI_EVENT_LISTBOX_CHANGED`, a second
/// click on the same item soon after with `GUI_EVENT_LISTBOX_SELECTED_AGAIN`, as is Return or Space. The
/// setters send nothing. Indexes at or beyond the item count are ignored, or answered with null, -1, false or
/// a colour of 0.
class IGUIListBox : public IGUIElement
{
public:
    using IGUIElement::IGUIElement;

    virtual u32 getItemCount() const = 0;
    virtual const wchar* getListItem(u32 index) const = 0;
    /// Appends an item without an icon (null gives an empty text); returns its index. Memory that runs out
    /// throws `std::bad_alloc`, with the list as it was; so do the other `addItem` and `insertItem`.
    virtual u32 addItem(const wchar* text) = 0;
    /// `icon` is a sprite of the list's sprite bank, -1 for none.
    virtual u32 addItem(const wchar* text, s32 icon) = 0;
    /// An item above the selected one moves the selection with it.
    virtual void removeItem(u32 index) = 0;
    /// The item under the screen point, -1 for none.
    virtual s32 getItemAt(s32 x, s32 y) const = 0;
    virtual s32 getIcon(u32 index) const = 0;
    /// Held; null for none.
    virtual void setSpriteBank(IGUISpriteBank* bank) = 0;
    virtual void clear() = 0;
    /// -1 when nothing is selected.
    virtual s32 getSelected() const = 0;
    /// An index outside the items clears the selection; scrolls the item into view when auto scroll is on.
    virtual void setSelected(s32 index) = 0;
    /// Selects the first item with exactly this text, or nothing.
    virtual void setSelected(const wchar* item) = 0;
    virtual void setAutoScrollEnabled(bool scroll) = 0;
    virtual bool isAutoScrollEnabled() const = 0;
    /// Overrides all four colours of the item.
    virtual void setItemOverrideColor(u32 index, video::SColor color) = 0;
    virtual void setItemOverrideColor(u32 index, EGUIListBoxColor colorType, video::SColor color) = 0;
    /// Back to the skin's colours; the overriding colours stay stored.
    virtual void clearItemOverrideColor(u32 index) = 0;
    virtual void clearItemOverrideColor(u32 index, EGUIListBoxColor colorType) = 0;
    virtual bool hasItemOverrideColor(u32 index, EGUIListBoxColor colorType) const = 0;
    /// The stored colour, in use or not; 0 when none was ever set.
    virtual video::SColor getItemOverrideColor(u32 index, EGUIListBoxColor colorType) const = 0;
    /// The skin's colour for the type; 0 without a skin.
    virtual video::SColor getItemDefaultColor(EGUIListBoxColor colorType) const = 0;
    /// Replaces text and icon and keeps the colours.
    virtual void setItem(u32 index, const wchar* text, s32 icon) = 0;
    /// Inserts the item so that it gets `index`, or appends it when `index` is past the end; returns its index.
    /// The selected index stays, so it then names the item before.
    virtual s32 insertItem(u32 index, const wchar* text, s32 icon) = 0;
    /// Exchanges the two items; the selected index stays.
    virtual void swapItems(u32 index1, u32 index2) = 0;
    /// Fixes the row height in pixels, also across font changes; the scroll range follows at the next update.
    virtual void setItemHeight(s32 height) = 0;
    virtual void setDrawBackground(bool draw) = 0;
};

} // namespace kel::gui
