#pragma once

#include "kel/core/SColor.h"
#include "kel/gui/IGUIElement.h"

namespace kel::gui
{

/// What a click on a column's header does.
enum EGUIColumnOrdering : s32
{
    /// Only makes the column active.
    GUI_COLUMN_ORDERING_NONE = 0,
    /// Asks the parent to order the rows with `GUI_EVENT_TABLE_HEADER_CHANGED`.
    GUI_COLUMN_ORDERING_CUSTOM,
    GUI_COLUMN_ORDERING_ASCENDING,
    GUI_COLUMN_ORDERING_DESCENDING,
    /// Each click toggles between ascending and descending.
    GUI_COLUMN_ORDERING_ASCENDING_DESCENDING,
    /// The number of kinds; not a kind.
    GUI_COLUMN_ORDERING_COUNT,
};

/// The names GUI files store for `EGUIColumnOrdering`, followed by a null entry.
inline constexpr const c8* GUIColumnOrderingNames[] = {"none",    "custom",         "ascend",
                                                       "descend", "ascend_descend", nullptr};

/// How the rows are ordered by the active column.
enum EGUIOrderingMode : s32
{
    GUI_ORDERING_NONE = 0,
    GUI_ORDERING_ASCENDING,
    GUI_ORDERING_DESCENDING,
    /// The number of modes; not a mode.
    GUI_ORDERING_COUNT,
};

/// The names GUI files store for `EGUIOrderingMode`, followed by a null entry.
inline constexpr const c8* GUIOrderingModeNames[] = {"none", "ascending", "descending", nullptr};

/// Bits of `IGUITable::setDrawFlags`.
enum EGUITableDrawFlags : s32
{
    /// A line under every row.
    GUI_TABLE_DRAW_ROWS = 1,
    /// A line at the left edge of every column.
    GUI_TABLE_DRAW_COLUMNS = 2,
    /// The selected row is filled with the highlight colour.
    GUI_TABLE_DRAW_ACTIVE_ROW = 4,
};

/// A grid of text cells under a header of named columns, with one selected row, one active column by which
/// the rows can be ordered, columns whose widths the mouse can drag, and scroll bars for what does not fit.
/// Selections by the mouse are reported with `GUI_EVENT_TABLE_CHANGED` or `GUI_EVENT_TABLE_SELECTED_AGAIN`,
/// header changes with `GUI_EVENT_TABLE_HEADER_CHANGED`. Indices out of range change nothing.
class IGUITable : public IGUIElement
{
public:
    using IGUIElement::IGUIElement;

    /// Inserts a column at `index`, or appends it for -1 or an index past the end; its width fits the caption.
    /// Memory that runs out throws `std::bad_alloc`, with the table as it was; so do `addRow` and
    /// `setCellText`.
    virtual void addColumn(const wchar* caption, s32 index = -1) = 0;
    virtual void removeColumn(u32 index) = 0;
    virtual s32 getColumnCount() const = 0;
    /// Makes the column active and, with `doOrder`, orders the rows by its ordering kind. False outside the
    /// columns.
    virtual bool setActiveColumn(s32 index, bool doOrder = false) = 0;
    /// -1 when there is none.
    virtual s32 getActiveColumn() const = 0;
    virtual EGUIOrderingMode getActiveColumnOrdering() const = 0;
    /// Pixels; never below the caption's width and padding.
    virtual void setColumnWidth(u32 index, u32 width) = 0;
    /// 0 outside the columns.
    virtual u32 getColumnWidth(u32 index) const = 0;
    virtual void setResizableColumns(bool resizable) = 0;
    virtual bool hasResizableColumns() const = 0;
    /// Sets what a header click does; orders nothing by itself.
    virtual void setColumnOrdering(u32 index, EGUIColumnOrdering mode) = 0;
    /// -1 when no row is selected.
    virtual s32 getSelected() const = 0;
    /// An index outside the rows selects none; no event.
    virtual void setSelected(s32 index) = 0;
    virtual s32 getRowCount() const = 0;
    /// Inserts an empty row at `index`, or at the end past it; returns where it went. The selection stays a
    /// plain index.
    virtual u32 addRow(u32 index) = 0;
    virtual void removeRow(u32 index) = 0;
    virtual void clearRows() = 0;
    /// The selection follows a moved row.
    virtual void swapRows(u32 rowIndexA, u32 rowIndexB) = 0;
    /// Orders the rows stably by character codes of the column (-1: the active one); the selection follows.
    virtual void orderRows(s32 columnIndex = -1, EGUIOrderingMode mode = GUI_ORDERING_NONE) = 0;
    /// Sets the text; the colour follows the skin unless the application chose one.
    virtual void setCellText(u32 rowIndex, u32 columnIndex, const core::stringw& text) = 0;
    /// Sets the text and fixes its colour.
    virtual void setCellText(u32 rowIndex, u32 columnIndex, const core::stringw& text, video::SColor color) = 0;
    /// User data, neither owned nor saved.
    virtual void setCellData(u32 rowIndex, u32 columnIndex, void* data) = 0;
    virtual void setCellColor(u32 rowIndex, u32 columnIndex, video::SColor color) = 0;
    /// The whole text, not the shortened one; null outside the table.
    virtual const wchar* getCellText(u32 rowIndex, u32 columnIndex) const = 0;
    virtual void* getCellData(u32 rowIndex, u32 columnIndex) const = 0;
    /// Removes every row and column.
    virtual void clear() = 0;
    /// A combination of `EGUITableDrawFlags`.
    virtual void setDrawFlags(s32 flags) = 0;
    virtual s32 getDrawFlags() const = 0;
    /// Measures the rows again with the skin's font and places the scroll bars.
    virtual void refreshControls() = 0;
    /// Shows, hides and places the scroll bars for the current content.
    virtual void checkScrollbars() = 0;
};

} // namespace kel::gui
