#pragma once

#include "kel/gui/IGUIElement.h"

namespace kel::gui
{

/// A field showing one selected item out of a list (each item a text and a number of the application's),
/// which drops down a list of all items on demand. Every change the user makes, with the list, the keys or the
/// wheel, is reported to the parent with `GUI_EVENT_COMBO_BOX_CHANGED`, also when the same item is chosen
/// again; the setters send nothing. `getText` is the selected item's text, null when none is selected.
class IGUIComboBox : public IGUIElement
{
public:
    using IGUIElement::IGUIElement;

    virtual u32 getItemCount() const = 0;
    /// Null when `index` is not below the count.
    virtual const wchar* getItem(u32 index) const = 0;
    /// 0 when `index` is not below the count.
    virtual u32 getItemData(u32 index) const = 0;
    /// The first item with the number; -1 when none.
    virtual s32 getIndexForItemData(u32 data) const = 0;
    /// Appends an item (null gives an empty text); the first item added to an empty selection is selected.
    /// Returns its index. The number is not saved in GUI files. Memory that runs out throws `std::bad_alloc`,
    /// with the box as it was.
    virtual u32 addItem(const wchar* text, u32 data = 0) = 0;
    /// Removing the selected item clears the selection; an item above it keeps the same item selected.
    virtual void removeItem(u32 index) = 0;
    virtual void clear() = 0;
    /// -1 when nothing is selected.
    virtual s32 getSelected() const = 0;
    /// -1 clears the selection; other indexes outside the items change nothing.
    virtual void setSelected(s32 index) = 0;
    /// How the selected text sits in the field.
    virtual void setTextAlignment(EGUIAlignment horizontal, EGUIAlignment vertical) = 0;
    /// The most rows the drop-down list shows at once; an open list is made again with the new height.
    virtual void setMaxSelectionRows(u32 max) = 0;
    virtual u32 getMaxSelectionRows() const = 0;
};

} // namespace kel::gui
