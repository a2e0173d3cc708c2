/*
 * Declares a table element that keeps its columns and rows itself and scrolls them with two bars
 * of its own. Columns hold caption, width and ordering mode; rows hold cells in column order, so
 * one column index serves both. Row height and total size are cached, renewed by the recalculate
 * methods and read by bar layout, drawing and hit tests. An index of -1 stands for no selection,
 * no active column or no column being resized.
 */
#pragma once

#include "kel/gui/IGUIFont.h"
#include "kel/gui/IGUIScrollBar.h"
#include "kel/gui/IGUITable.h"

#include <vector>

namespace kel::gui
{

// Code that adds or removes an entry in columns_ must do the same in the items of every row,
// because cell() checks the column against columns_ alone.
class CGUITable : public IGUITable
{
public:
    CGUITable(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle, bool clip,
              bool drawBack, bool moveOverSelect);
    ~CGUITable() override;

    void addColumn(const wchar* caption, s32 index = -1) override;
    void removeColumn(u32 index) override;
    s32 getColumnCount() const override { return s32(columns_.size()); }
    bool setActiveColumn(s32 index, bool doOrder = false) override;
    s32 getActiveColumn() const override { return activeColumn_; }
    EGUIOrderingMode getActiveColumnOrdering() const override { return currentOrdering_; }
    void setColumnWidth(u32 index, u32 width) override;
    // Gives 0 for a column that does not exist, which a real column of width 0 gives too.
    u32 getColumnWidth(u32 index) const override { return index < columns_.size() ? columns_[index].width : 0; }
    void setResizableColumns(bool resizable) override { resizableColumns_ = resizable; }
    bool hasResizableColumns() const override { return resizableColumns_; }
    void setColumnOrdering(u32 index, EGUIColumnOrdering mode) override;
    s32 getSelected() const override { return selected_; }
    void setSelected(s32 index) override;
    s32 getRowCount() const override { return s32(rows_.size()); }
    u32 addRow(u32 index) override;
    void removeRow(u32 index) override;
    void clearRows() override;
    void swapRows(u32 rowIndexA, u32 rowIndexB) override;
    // The default mode does no sorting, so a caller has to pass ascending or descending; -1 takes
    // the active column.
    void orderRows(s32 columnIndex = -1, EGUIOrderingMode mode = GUI_ORDERING_NONE) override;
    void setCellText(u32 rowIndex, u32 columnIndex, const core::stringw& text) override;
    void setCellText(u32 rowIndex, u32 columnIndex, const core::stringw& text, video::SColor color) override;
    void setCellData(u32 rowIndex, u32 columnIndex, void* data) override;
    void setCellColor(u32 rowIndex, u32 columnIndex, video::SColor color) override;
    const wchar* getCellText(u32 rowIndex, u32 columnIndex) const override;
    void* getCellData(u32 rowIndex, u32 columnIndex) const override;
    void clear() override;
    void setDrawFlags(s32 flags) override { drawFlags_ = flags; }
    s32 getDrawFlags() const override { return drawFlags_; }
    void refreshControls() override;
    void checkScrollbars() override;

    bool OnEvent(const SEvent& event) override;
    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    /// The text a cell of `cellWidth` pixels shows: cut to fit, with "..." when cut.
    void breakText(const core::stringw& text, core::stringw& brokenText, u32 cellWidth);
    /// The shortened text of a cell as drawn; empty outside the table.
    core::stringw getBrokenCellText(u32 rowIndex, u32 columnIndex) const;

private:
    struct STableCell
    {
        core::stringw text;
        // Derived from text, column width, padding and font; it has to be made again when one of
        // them changes.
        core::stringw brokenText;
        bool isOverrideColor = false;
        // While isOverrideColor is false this is only a copy of the skin's colour, which draw()
        // renews.
        video::SColor color{0};
        void* data = nullptr;
    };
    struct STableRow
    {
        std::vector<STableCell> items;
    };
    struct STableColumn
    {
        core::stringw name;
        u32 width = 0;
        EGUIColumnOrdering orderingMode = GUI_COLUMN_ORDERING_NONE;
    };

    // Null when either index is out of range.
    STableCell* cell(u32 rowIndex, u32 columnIndex);
    const STableCell* cell(u32 rowIndex, u32 columnIndex) const;
    /// Gives the cell `text` and its shortened form; false, with nothing changed, outside the table.
    bool replaceCellText(u32 rowIndex, u32 columnIndex, const core::stringw& text);
    void recalculateHeights();
    void recalculateWidths();
    u32 captionWidth(const core::stringw& name) const;
    void send(EGUIEventType type);
    /// A hidden bar scrolls nothing.
    s32 verticalPos() const;
    s32 horizontalPos() const;
    void selectRowAt(s32 y, bool onlyHover);
    bool selectColumnHeader(s32 x, s32 y);
    bool dragColumnStart(s32 x, s32 y);
    bool dragColumnUpdate(s32 x);
    bool offerToScrollBars(const SEvent& event);

    std::vector<STableColumn> columns_;
    std::vector<STableRow> rows_;
    // Kept to notice a change of font: recalculateHeights() renews itemHeight_ only when the
    // skin's font differs from this one.
    RefPtr<IGUIFont> font_;
    RefPtr<IGUIScrollBar> verticalBar_;
    RefPtr<IGUIScrollBar> horizontalBar_;
    bool clip_;
    bool drawBack_;
    bool moveOverSelect_;
    bool selecting_ = false;
    s32 currentResizedColumn_ = -1;
    // Mouse x at the last resize step, not at the start of the drag.
    s32 resizeStart_ = 0;
    bool resizableColumns_ = true;
    // Height of a row and also of the header; 0 while there is no font.
    s32 itemHeight_ = 0;
    s32 totalItemHeight_ = 0;
    // Sum of the column widths, pinned to the s32 range; dragColumnStart() uses it to find the
    // right edge of the last column.
    s32 totalItemWidth_ = 0;
    s32 selected_ = -1;
    s32 cellHeightPadding_ = 2;
    s32 cellWidthPadding_ = 5;
    s32 activeColumn_ = -1;
    // One direction for the whole table, not one per column.
    EGUIOrderingMode currentOrdering_ = GUI_ORDERING_NONE;
    s32 drawFlags_ = GUI_TABLE_DRAW_ROWS | GUI_TABLE_DRAW_COLUMNS | GUI_TABLE_DRAW_ACTIVE_ROW;
};

} // namespace kel::gui
