/*
 * Holds the table's data and does its sorting, text shortening, scroll bar layout, saving and
 * loading. Changes to the number of rows or the widths of columns end in recalculateHeights() or
 * recalculateWidths(), which renew the total size and call checkScrollbars() to show, range and
 * place the bars. Rows keep one cell per column, so inserting or erasing a column has to be
 * repeated in the rows. Cells carry a full text and a shortened one from breakText(), which
 * depends on font, padding and column width. Sorting and swapping carry the selection along with
 * its row.
 */
#include "gui/views/CGUITable.h"

#include "gui/ElementEnvironment.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUISkin.h"
#include "kel/io/IAttributes.h"

#include <algorithm>
#include <limits>
#include <new>
#include <numeric>

namespace kel::gui
{

namespace
{

// A file may claim rows without giving any cells; beyond this many such rows it is not believed.
constexpr u32 MaxRowsWithoutColumns = 65536;
// Sizes a file may give; beyond them the pixel arithmetic of a row would overflow.
constexpr s32 MaxColumnWidth = 1 << 20;
constexpr s32 MaxPadding = 4096;

/// Room for one more element, grown by doubling as an insert would grow it.
template <class T>
void roomForOneMore(std::vector<T>& elements)
{
    // An empty vector gets room for 4, a full one of 8 grows to 16. Reserving just one more place
    // could reallocate on each call.
    if (elements.size() == elements.capacity())
        elements.reserve(std::max<size_t>(4, 2 * elements.size()));
}

// Pins a 64-bit sum to the s32 range instead of letting it wrap: 3000000000 becomes 2147483647, so
// a huge table still counts as larger than its view.
s32 saturated(s64 value)
{
    return s32(std::clamp<s64>(value, std::numeric_limits<s32>::min(), std::numeric_limits<s32>::max()));
}

// Column 2 with the suffix "width" gives "Column2width". Writing and reading both build their keys
// here, so a change to the format makes earlier saved tables unreadable.
core::stringc columnKey(u32 column, const c8* suffix)
{
    return core::stringc("Column").appendUnsigned(column).append(suffix);
}

// Row 3, column 1 and the suffix "text" give "Row3cell1text".
core::stringc cellKey(u32 row, u32 column, const c8* suffix)
{
    return core::stringc("Row").appendUnsigned(row).append("cell").appendUnsigned(column).append(suffix);
}

} // namespace

CGUITable::CGUITable(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle, bool clip,
                     bool drawBack, bool moveOverSelect)
    : IGUITable(GUI_ELEMENT_TABLE, environment, parent, id, rectangle),
      clip_(clip),
      drawBack_(drawBack),
      moveOverSelect_(moveOverSelect)
{
    // Walks the addresses of the two members so that one body fills both. The rectangle is only a
    // placeholder, as checkScrollbars() places a bar when it shows it.
    for (RefPtr<IGUIScrollBar>* bar : {&verticalBar_, &horizontalBar_})
    {
        *bar = environment->addScrollBar(bar == &horizontalBar_, {0, 0, 100, 100}, this, -1);
        // A bar may be missing, which is why the other methods test these pointers before using
        // them.
        if (*bar)
        {
            (*bar)->setNotClipped(false);
            (*bar)->setSubElement(true);
        }
    }
    // Fetches the font, and with it the row height, and hides both bars until there is something
    // to scroll.
    refreshControls();
}

CGUITable::~CGUITable() = default;

CGUITable::STableCell* CGUITable::cell(u32 rowIndex, u32 columnIndex)
{
    // The column is checked against columns_, not against the row's own items, so this relies on
    // every row having one cell per column. The result points into a vector and is stale once rows
    // or columns are added or removed.
    return rowIndex < rows_.size() && columnIndex < columns_.size() ? &rows_[rowIndex].items[columnIndex] : nullptr;
}

const CGUITable::STableCell* CGUITable::cell(u32 rowIndex, u32 columnIndex) const
{
    return const_cast<CGUITable*>(this)->cell(rowIndex, columnIndex);
}

u32 CGUITable::captionWidth(const core::stringw& name) const
{
    // Measures with the cached font_, so the width is 0 until recalculateHeights() has found a
    // font.
    return font_ ? font_->getDimension(name.chars()).Width : 0;
}

void CGUITable::send(EGUIEventType type)
{
    // A handler of the event may drop the last other reference to the table; this one keeps it
    // alive until the call returns. Callers that use members afterwards need a reference of their
    // own.
    const RefPtr<IGUIElement> self(this);
    sendToParent(type);
}

void CGUITable::addColumn(const wchar* caption, s32 index)
{
    STableColumn column;
    column.name = caption ? caption : L"";
    // Caption, padding on both sides and 15 pixels more: a caption of 40 with the default padding
    // of 5 gives 65.
    column.width = captionWidth(column.name) + u32(2 * cellWidthPadding_) + 15;
    // A negative index, or one at or past the end, appends the column.
    const size_t at = index < 0 || index >= s32(columns_.size()) ? columns_.size() : size_t(index);
    // The room for the column in the table and in every row comes first: memory that runs out for it leaves the
    // table as it was, and the inserts that follow need no more.
    roomForOneMore(columns_);
    for (STableRow& row : rows_)
        roomForOneMore(row.items);
    columns_.insert(columns_.begin() + ptrdiff_t(at), std::move(column));
    for (STableRow& row : rows_)
        row.items.insert(row.items.begin() + ptrdiff_t(at), STableCell());
    // The old active column and bar positions are noted before the layout below can change them,
    // as the undo needs them. The first column added to an empty table becomes the active one.
    const s32 active = activeColumn_;
    if (activeColumn_ == -1)
        activeColumn_ = 0;
    IGUIScrollBar* const bars[] = {verticalBar_.get(), horizontalBar_.get()};
    core::recti places[2];
    for (u32 i = 0; i < 2; ++i)
        if (bars[i])
            places[i] = bars[i]->getRelativePosition();
    try
    {
        // From here memory can still run out, because laying out the bars goes through other
        // elements.
        recalculateWidths();
    }
    catch (const std::bad_alloc&)
    {
        // The scroll bars could not follow: the column goes again, and they are set for the table as it was,
        // where they were (a bar that is hidden again is not placed).
        columns_.erase(columns_.begin() + ptrdiff_t(at));
        for (STableRow& row : rows_)
            row.items.erase(row.items.begin() + ptrdiff_t(at));
        // Data and active column go back before the second layout, so that it measures the table
        // without the new column.
        activeColumn_ = active;
        try
        {
            for (u32 i = 0; i < 2; ++i)
                if (bars[i])
                    bars[i]->setRelativePosition(places[i]);
            recalculateWidths();
        }
        catch (const std::bad_alloc&) // the bars stay as the failed layout left them
        {
        }
        // The inner handler has ended by now, so this passes on the first failure and not one from
        // the undo.
        throw;
    }
}

void CGUITable::removeColumn(u32 index)
{
    if (index < columns_.size())
    {
        columns_.erase(columns_.begin() + index);
        for (STableRow& row : rows_)
            row.items.erase(row.items.begin() + index);
        // A removed active column, or one that moved left, falls back to column 0, or to -1 when
        // none remain. With column 2 active, removing column 1 activates 0; with column 0 active,
        // removing column 2 changes nothing.
        if (activeColumn_ >= s32(index))
            activeColumn_ = columns_.empty() ? -1 : 0;
    }
    recalculateWidths();
}

bool CGUITable::setActiveColumn(s32 index, bool doOrder)
{
    if (index < 0 || index >= s32(columns_.size()))
        return false;
    // Up to two events go out below, and members are used between them, so the table has to
    // outlive the first handler.
    const RefPtr<IGUIElement> self(this);
    const s32 old = activeColumn_;
    activeColumn_ = index;
    if (doOrder)
    {
        switch (columns_[u32(index)].orderingMode)
        {
        // The table does no sorting of its own here: the event tells the parent to do it, and
        // GUI_ORDERING_NONE makes the orderRows() call below return without effect.
        case GUI_COLUMN_ORDERING_CUSTOM:
            currentOrdering_ = GUI_ORDERING_NONE;
            send(GUI_EVENT_TABLE_HEADER_CHANGED);
            break;
        case GUI_COLUMN_ORDERING_ASCENDING:
            currentOrdering_ = GUI_ORDERING_ASCENDING;
            break;
        case GUI_COLUMN_ORDERING_DESCENDING:
            currentOrdering_ = GUI_ORDERING_DESCENDING;
            break;
        // Toggles on each call: ascending turns to descending, anything else to ascending. The
        // state is shared by all columns, so moving from a column sorted ascending starts the next
        // one descending.
        case GUI_COLUMN_ORDERING_ASCENDING_DESCENDING:
            currentOrdering_ =
                currentOrdering_ == GUI_ORDERING_ASCENDING ? GUI_ORDERING_DESCENDING : GUI_ORDERING_ASCENDING;
            break;
        default:
            currentOrdering_ = GUI_ORDERING_NONE;
        }
        // Asks for the active column again instead of using index, since a handler of the event
        // above may have changed it.
        orderRows(getActiveColumn(), currentOrdering_);
    }
    // Sent only on a change of column, and after sorting, so the handler sees the rows in their
    // new order.
    if (index != old)
        send(GUI_EVENT_TABLE_HEADER_CHANGED);
    return true;
}

void CGUITable::setColumnWidth(u32 index, u32 width)
{
    if (index < columns_.size())
    {
        STableColumn& column = columns_[index];
        // A column cannot become narrower than its caption with padding: caption 40 and padding 5
        // turn a request for 20 into 50. This also keeps the padding that breakText() subtracts
        // from exceeding the width.
        column.width = std::max(width, captionWidth(column.name) + u32(2 * cellWidthPadding_));
        // The shortened texts were made for the old width and are stored, not worked out while
        // drawing, so each cell of the column needs a new one.
        for (STableRow& row : rows_)
            breakText(row.items[index].text, row.items[index].brokenText, column.width);
    }
    recalculateWidths();
}

void CGUITable::setColumnOrdering(u32 index, EGUIColumnOrdering mode)
{
    if (index < columns_.size())
        columns_[index].orderingMode = mode;
}

// Any index outside the rows, not just -1, clears the selection. No event is sent.
void CGUITable::setSelected(s32 index) { selected_ = index >= 0 && index < s32(rows_.size()) ? index : -1; }

u32 CGUITable::addRow(u32 index)
{
    // An index past the end appends: addRow(100) on a table of 3 rows inserts at 3 and returns 3,
    // so callers should go on with the returned index.
    index = std::min(index, u32(rows_.size()));
    STableRow row;
    // The row gets its cells before it joins the table, which keeps the one cell per column rule
    // that cell() depends on.
    row.items.resize(columns_.size());
    rows_.insert(rows_.begin() + index, std::move(row));
    recalculateHeights();
    return index;
}

void CGUITable::removeRow(u32 index)
{
    if (index >= rows_.size())
        return;
    rows_.erase(rows_.begin() + index);
    // If the selection now lies past the end it moves to the last row, and to -1 when that was the
    // only one.
    if (selected_ >= s32(rows_.size()))
        selected_ = s32(rows_.size()) - 1;
    recalculateHeights();
}

void CGUITable::clearRows()
{
    selected_ = -1;
    rows_.clear();
    if (verticalBar_)
        verticalBar_->setPos(0);
    recalculateHeights();
}

void CGUITable::swapRows(u32 rowIndexA, u32 rowIndexB)
{
    if (rowIndexA >= rows_.size() || rowIndexB >= rows_.size())
        return;
    std::swap(rows_[rowIndexA], rows_[rowIndexB]);
    // The selection stays with the row's content, not with its position.
    if (selected_ == s32(rowIndexA))
        selected_ = s32(rowIndexB);
    else if (selected_ == s32(rowIndexB))
        selected_ = s32(rowIndexA);
}

// Sorts a list of row numbers by cell text and then moves the rows into that order, so comparisons
// move no cells. Any mode other than ascending or descending leaves the rows as they are.
void CGUITable::orderRows(s32 columnIndex, EGUIOrderingMode mode)
{
    if (columnIndex == -1)
        columnIndex = getActiveColumn();
    if (columnIndex < 0 || columnIndex >= s32(columns_.size()) ||
        (mode != GUI_ORDERING_ASCENDING && mode != GUI_ORDERING_DESCENDING))
        return;
    const u32 column = u32(columnIndex);
    std::vector<u32> order(rows_.size());
    std::iota(order.begin(), order.end(), 0u);
    const auto textOf = [&](u32 row) -> const core::stringw& { return rows_[row].items[column].text; };
    // Descending swaps the operands instead of reversing an ascending result, so rows with equal
    // text keep their present order in both directions.
    if (mode == GUI_ORDERING_ASCENDING)
        std::stable_sort(order.begin(), order.end(), [&](u32 a, u32 b) { return textOf(a) < textOf(b); });
    else
        std::stable_sort(order.begin(), order.end(), [&](u32 a, u32 b) { return textOf(b) < textOf(a); });
    std::vector<STableRow> sorted;
    sorted.reserve(rows_.size());
    // Starting from the old value keeps -1 as it is, since no row number matches it.
    s32 selected = selected_;
    for (u32 i = 0; i < order.size(); ++i)
    {
        // Each old row number occurs once in the list, so no row is moved from twice. Texts c, a,
        // b sorted ascending give the order 1, 2, 0; a selection on row 0 becomes 2.
        sorted.push_back(std::move(rows_[order[i]]));
        if (s32(order[i]) == selected_)
            selected = s32(i);
    }
    rows_ = std::move(sorted);
    selected_ = selected;
}

bool CGUITable::replaceCellText(u32 rowIndex, u32 columnIndex, const core::stringw& text)
{
    STableCell* c = cell(rowIndex, columnIndex);
    if (!c)
        return false;
    // Both texts are made before the cell takes them: memory that runs out leaves the cell as it was.
    core::stringw full = text;
    // Starts from the present shortened text because breakText() leaves its output alone when
    // there is no font.
    core::stringw broken = c->brokenText;
    breakText(full, broken, columns_[columnIndex].width);
    c->text = std::move(full);
    c->brokenText = std::move(broken);
    return true;
}

void CGUITable::setCellText(u32 rowIndex, u32 columnIndex, const core::stringw& text)
{
    if (!replaceCellText(rowIndex, columnIndex, text))
        return;
    if (IGUISkin* skin = skinOf(*this))
        cell(rowIndex, columnIndex)->color = skin->getColor(GUI_COLOR_BUTTON_TEXT);
}

void CGUITable::setCellText(u32 rowIndex, u32 columnIndex, const core::stringw& text, video::SColor color)
{
    if (!replaceCellText(rowIndex, columnIndex, text))
        return;
    STableCell* c = cell(rowIndex, columnIndex);
    c->color = color;
    // Without this mark draw() would replace the colour with the skin's button text colour.
    c->isOverrideColor = true;
}

void CGUITable::setCellData(u32 rowIndex, u32 columnIndex, void* data)
{
    // The table only keeps the pointer. It does not free what it points to, and
    // serializeAttributes() does not write it.
    if (STableCell* c = cell(rowIndex, columnIndex))
        c->data = data;
}

void CGUITable::setCellColor(u32 rowIndex, u32 columnIndex, video::SColor color)
{
    if (STableCell* c = cell(rowIndex, columnIndex))
    {
        c->color = color;
        c->isOverrideColor = true;
    }
}

const wchar* CGUITable::getCellText(u32 rowIndex, u32 columnIndex) const
{
    const STableCell* c = cell(rowIndex, columnIndex);
    // Null means a position outside the table, which sets it apart from a cell with empty text.
    return c ? c->text.chars() : nullptr;
}

core::stringw CGUITable::getBrokenCellText(u32 rowIndex, u32 columnIndex) const
{
    const STableCell* c = cell(rowIndex, columnIndex);
    return c ? c->brokenText : core::stringw();
}

void* CGUITable::getCellData(u32 rowIndex, u32 columnIndex) const
{
    const STableCell* c = cell(rowIndex, columnIndex);
    return c ? c->data : nullptr;
}

void CGUITable::clear()
{
    selected_ = -1;
    rows_.clear();
    columns_.clear();
    activeColumn_ = -1;
    for (IGUIScrollBar* bar : {verticalBar_.get(), horizontalBar_.get()})
        if (bar)
            bar->setPos(0);
    // Heights come first, since they refresh the font and row height that the layout in both calls
    // uses.
    recalculateHeights();
    recalculateWidths();
}

void CGUITable::recalculateHeights()
{
    totalItemHeight_ = 0;
    IGUISkin* skin = skinOf(*this);
    IGUIFont* font = skin ? skin->getFont(GUI_FONT_DEFAULT) : nullptr;
    // The row height is worked out only when the font object changes. Code that changes
    // cellHeightPadding_ must therefore reset font_ to have it take effect, as
    // deserializeAttributes() does.
    if (font != font_.get())
    {
        font_ = font;
        // A font 14 pixels high with the default padding of 2 gives rows of 18. Without a font the
        // height is 0, which selection and drawing check before dividing.
        itemHeight_ = font ? s32(font->getDimension(L"A").Height) + 2 * cellHeightPadding_ : 0;
    }
    // Multiplied in 64 bits, so the product cannot wrap before it is pinned.
    totalItemHeight_ = saturated(s64(rows_.size()) * itemHeight_);
    checkScrollbars();
}

void CGUITable::recalculateWidths()
{
    s64 total = 0;
    for (const STableColumn& column : columns_)
        total += column.width;
    totalItemWidth_ = saturated(total);
    checkScrollbars();
}

void CGUITable::refreshControls()
{
    updateAbsolutePosition();
    // Hiding the bars first makes checkScrollbars() treat a bar it shows as new, which sends its
    // position back to 0.
    for (IGUIScrollBar* bar : {verticalBar_.get(), horizontalBar_.get()})
        if (bar)
            bar->setVisible(false);
    recalculateHeights();
    recalculateWidths();
}

void CGUITable::checkScrollbars()
{
    IGUISkin* skin = skinOf(*this);
    if (!skin || !verticalBar_ || !horizontalBar_)
        return;
    const s32 s = skin->getSize(GUI_SIZE_SCROLL_BAR_SIZE);
    // Read before setVisible() below overwrites it; it tells a bar that has just appeared from one
    // that was already there.
    const bool wasVertical = verticalBar_->isVisible(), wasHorizontal = horizontalBar_->isVisible();
    const core::recti& a = absoluteRect_;
    const s32 clientWidth = a.LowerRightCorner.X - (a.UpperLeftCorner.X + 1);
    // Leaves out the header, one row high, and two border pixels: an element 100 high with rows of
    // 18 has 80 left. draw() starts its row area at the same height.
    const s32 clientHeight = a.LowerRightCorner.Y - (a.UpperLeftCorner.Y + itemHeight_ + 2);

    // Both visibilities first, then each range with the room the other bar takes.
    bool horizontal = clientWidth < totalItemWidth_;
    const bool vertical = clientHeight - (horizontal ? s : 0) < totalItemHeight_;
    // A vertical bar takes width and may force a horizontal one. With bars of 16, a 100 by 50 view
    // and content of 90 by 60, the width fits at first, the height does not, and the remaining 84
    // is then too narrow for 90. No second look at the vertical bar is needed, as it is already
    // on.
    if (vertical && !horizontal)
        horizontal = clientWidth - s < totalItemWidth_;
    verticalBar_->setVisible(vertical);
    horizontalBar_->setVisible(horizontal);
    // The range is the part of the content that does not fit: in that example 90 - 84 = 6 across
    // and 60 - 34 = 26 down.
    if (horizontal)
        horizontalBar_->setMax(std::max(0, totalItemWidth_ - (clientWidth - (vertical ? s : 0))));
    if (vertical)
        verticalBar_->setMax(std::max(0, totalItemHeight_ - (clientHeight - (horizontal ? s : 0))));

    const s32 w = relativeRect_.getWidth(), h = relativeRect_.getHeight();
    if (vertical)
    {
        // A bar that stays visible keeps its position, so adding a row does not make the view
        // jump.
        if (!wasVertical)
            verticalBar_->setPos(0);
        // With both bars shown, each stops short of the corner where they would overlap.
        verticalBar_->setRelativePosition({w - s, 1, w - 1, horizontal ? h - s - 1 : h - 1});
    }
    if (horizontal)
    {
        if (!wasHorizontal)
            horizontalBar_->setPos(0);
        horizontalBar_->setRelativePosition({1, h - s, vertical ? w - s - 1 : w - 1, h - 1});
    }
}

void CGUITable::breakText(const core::stringw& text, core::stringw& brokenText, u32 cellWidth)
{
    IGUISkin* skin = skinOf(*this);
    IGUIFont* font = skin ? skin->getFont(GUI_FONT_DEFAULT) : nullptr;
    // Without a font nothing can be measured, and brokenText keeps what the caller put in.
    if (!font || !font_)
        return;
    const u32 maxLength = cellWidth - u32(2 * cellWidthPadding_);
    const u32 maxLengthDots = maxLength - font->getDimension(L"...").Width;
    core::stringw line, lineDots;
    bool cut = false, dotsTaken = false;
    u32 pos = 0;
    for (const wchar c : text)
    {
        // A cell shows one line, so a line break ends the text: in a wide column "one", a break
        // and "two" show as "one...".
        if (c == L'\n')
        {
            cut = true;
            break;
        }
        // getDimension() takes a terminated string, so the character is wrapped in one.
        const wchar single[2] = {c, 0};
        pos += font->getDimension(single).Width;
        if (pos > maxLength)
        {
            cut = true;
            break;
        }
        if (font->getDimension((line + c).chars()).Width > maxLengthDots)
        {
            lineDots = line;
            dotsTaken = true;
        }
        line += c;
    }
    // Cut before the dots had to take room: what fitted so far stands before them.
    brokenText = cut ? (dotsTaken ? lineDots : line) + L"..." : line;
}

// Writes the counts first and then one entry per property, under the keys deserializeAttributes()
// reads. Selection, active column, shortened texts and cell data are not written.
void CGUITable::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addInt("ColumnCount", s32(columns_.size()));
    for (u32 i = 0; i < columns_.size(); ++i)
    {
        out->addStringW(columnKey(i, "name").chars(), columns_[i].name.chars());
        out->addInt(columnKey(i, "width").chars(), s32(columns_[i].width));
        out->addEnumValue(columnKey(i, "OrderingMode").chars(), columns_[i].orderingMode, GUIColumnOrderingNames);
    }
    out->addInt("RowCount", s32(rows_.size()));
    for (u32 i = 0; i < rows_.size(); ++i)
        for (u32 c = 0; c < rows_[i].items.size(); ++c)
        {
            const STableCell& item = rows_[i].items[c];
            out->addStringW(cellKey(i, c, "text").chars(), item.text.chars());
            out->addColor(cellKey(i, c, "color").chars(), item.color);
            out->addColor(cellKey(i, c, "IsOverrideColor").chars(), video::SColor(item.isOverrideColor ? 1 : 0));
        }
    out->addBool("Clip", clip_);
    out->addBool("DrawBack", drawBack_);
    out->addBool("MoveOverSelect", moveOverSelect_);
    out->addBool("ResizableColumns", resizableColumns_);
    out->addInt("CellWidthPadding", cellWidthPadding_);
    out->addInt("CellHeightPadding", cellHeightPadding_);
    out->addEnumValue("CurrentOrdering", currentOrdering_, GUIOrderingModeNames);
    out->addInt("DrawFlags", drawFlags_);
}

void CGUITable::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    // Counts are believed only as far as the container could hold their entries.
    const u32 present = in->getAttributeCount();
    // Negative counts become 0 before the cast, which would otherwise make them huge. A claim of
    // 1000000 columns in a container of 40 attributes is cut to 40.
    const u32 columnCount = std::min(u32(std::max(in->getInt("ColumnCount"), 0)), present);
    columns_.clear();
    for (u32 i = 0; i < columnCount; ++i)
    {
        STableColumn column;
        column.name = in->getStringW(columnKey(i, "name").chars());
        column.width = u32(std::clamp(in->getInt(columnKey(i, "width").chars()), 0, MaxColumnWidth));
        const s32 mode = in->getEnumIndex(columnKey(i, "OrderingMode").chars(), GUIColumnOrderingNames);
        // An index of zero or below, as for a name that is not in the list, gives no ordering.
        column.orderingMode = mode > 0 ? EGUIColumnOrdering(mode) : GUI_COLUMN_ORDERING_NONE;
        columns_.push_back(column);
    }
    // With 100 attributes and 4 columns at most 25 rows are read, so the cells cannot outnumber
    // the attributes. The case of no columns is split off to avoid dividing by zero.
    const u32 rowLimit = columnCount == 0 ? MaxRowsWithoutColumns : present / columnCount;
    const u32 rowCount = std::min(u32(std::max(in->getInt("RowCount"), 0)), rowLimit);
    rows_.clear();
    rows_.resize(rowCount);
    for (u32 i = 0; i < rowCount; ++i)
        for (u32 c = 0; c < columnCount; ++c)
        {
            STableCell item;
            item.text = in->getStringW(cellKey(i, c, "text").chars());
            item.color = in->getColor(cellKey(i, c, "color").chars());
            item.isOverrideColor = in->getBool(cellKey(i, c, "IsOverrideColor").chars());
            rows_[i].items.push_back(std::move(item));
        }
    itemHeight_ = totalItemHeight_ = totalItemWidth_ = 0;
    // Forces recalculateHeights(), reached through refreshControls(), to work out the row height
    // anew with the padding read below.
    font_ = nullptr;
    clip_ = in->getBool("Clip");
    drawBack_ = in->getBool("DrawBack");
    moveOverSelect_ = in->getBool("MoveOverSelect");
    // Column and row numbers from before the load may no longer exist, so a drag in progress and
    // the selection are dropped.
    currentResizedColumn_ = -1;
    resizeStart_ = 0;
    resizableColumns_ = in->getBool("ResizableColumns");
    selected_ = -1;
    cellWidthPadding_ = std::clamp(in->getInt("CellWidthPadding"), 0, MaxPadding);
    cellHeightPadding_ = std::clamp(in->getInt("CellHeightPadding"), 0, MaxPadding);
    activeColumn_ = -1;
    selecting_ = false;
    const s32 ordering = in->getEnumIndex("CurrentOrdering", GUIOrderingModeNames);
    currentOrdering_ = ordering > 0 ? EGUIOrderingMode(ordering) : GUI_ORDERING_NONE;
    drawFlags_ = in->getInt("DrawFlags");
    // Has to follow the padding and precede the loop below: it sets font_, without which
    // breakText() does nothing.
    refreshControls();
    // Shortened with the padding and font just read.
    for (STableRow& row : rows_)
        for (u32 c = 0; c < columnCount; ++c)
            breakText(row.items[c].text, row.items[c].brokenText, columns_[c].width);
}

} // namespace kel::gui
