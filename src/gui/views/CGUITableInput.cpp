/*
 * Draws the table and turns mouse input into selection, sorting, column resizing and scrolling.
 * Drawing and hit tests work from the same figures: the absolute rectangle, itemHeight_ for header
 * and rows, the column widths, and the scroll positions. Between events OnEvent() keeps two
 * states, selecting_ after a left press and currentResizedColumn_ while a column edge is dragged;
 * a release or a lost focus ends both. Choosing a row reports to the parent, and choosing a header
 * goes through setActiveColumn(), which may sort the rows.
 */
#include "gui/views/CGUITable.h"

#include "gui/ElementEnvironment.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUISkin.h"
#include "kel/video/IVideoDriver.h"

#include <algorithm>

namespace kel::gui
{

s32 CGUITable::verticalPos() const { return verticalBar_ && verticalBar_->isVisible() ? verticalBar_->getPos() : 0; }

s32 CGUITable::horizontalPos() const
{
    return horizontalBar_ && horizontalBar_->isVisible() ? horizontalBar_->getPos() : 0;
}

void CGUITable::draw()
{
    if (!visible_)
        return;
    video::IVideoDriver* driver = driverOf(*this);
    IGUISkin* skin = skinOf(*this);
    // Held for the draw: a call made from inside one of its draw calls may let go of the skin's font.
    const RefPtr<IGUIFont> font(skin ? skin->getFont(GUI_FONT_DEFAULT) : nullptr);
    // A font can only have come from a skin, so this check covers the skin as well and it is used
    // below without another.
    if (!font || !driver)
        return;
    const s32 s = skin->getSize(GUI_SIZE_SCROLL_BAR_SIZE);
    const core::recti& a = absoluteRect_;
    core::recti table(a.UpperLeftCorner.X + 1, a.UpperLeftCorner.Y + 1, a.LowerRightCorner.X, a.LowerRightCorner.Y);
    if (verticalBar_ && verticalBar_->isVisible())
        table.LowerRightCorner.X -= s;
    if (horizontalBar_ && horizontalBar_->isVisible())
        table.LowerRightCorner.Y -= s;
    const s32 headerBottom = table.UpperLeftCorner.Y + itemHeight_;
    // Rows are clipped to the area under the header, so a row scrolled halfway out does not paint
    // over the captions.
    core::recti clientClip(table.UpperLeftCorner.X, headerBottom + 1, table.LowerRightCorner.X,
                           table.LowerRightCorner.Y);
    clientClip.clipAgainst(absoluteClippingRect_);

    skin->draw3DSunkenPane(this, skin->getColor(GUI_COLOR_3D_HIGHLIGHT), true, drawBack_, a, &absoluteClippingRect_);

    const s32 rowLeft = table.UpperLeftCorner.X - horizontalPos();
    const s32 rowRight = table.UpperLeftCorner.X + totalItemWidth_ - horizontalPos();
    const bool enabled = isEnabled();
    // Rows above the view are skipped by division, not walked.
    const s32 firstRowTop = headerBottom + 1 - verticalPos();
    s32 first = 0;
    // With the table's top at 0, rows of 20 and a scroll position of 210, row 0 starts at -188 and
    // drawing begins at row 168 / 20 = 8. The test for a positive height also keeps the division
    // from dividing by zero.
    if (itemHeight_ > 0 && firstRowTop + itemHeight_ < a.UpperLeftCorner.Y)
        first = (a.UpperLeftCorner.Y - firstRowTop - itemHeight_) / itemHeight_;
    for (u32 i = u32(std::max(first, 0)); i < rows_.size(); ++i)
    {
        const s32 top = firstRowTop + s32(i) * itemHeight_;
        const core::recti row(rowLeft, top, rowRight, top + itemHeight_);
        // Later rows lie lower still, so none of them can be visible.
        if (row.UpperLeftCorner.Y > a.LowerRightCorner.Y)
            break;
        // The division rounds down and may start one row early: in the example row 8 ends at -8
        // and is skipped here.
        if (row.LowerRightCorner.Y < a.UpperLeftCorner.Y)
            continue;
        if (drawFlags_ & GUI_TABLE_DRAW_ROWS)
            driver->draw2DRectangle(skin->getColor(GUI_COLOR_3D_SHADOW),
                                    {rowLeft, row.LowerRightCorner.Y - 1, rowRight, row.LowerRightCorner.Y},
                                    &clientClip);
        const bool isSelected = s32(i) == selected_;
        if (isSelected && (drawFlags_ & GUI_TABLE_DRAW_ACTIVE_ROW))
            driver->draw2DRectangle(skin->getColor(GUI_COLOR_HIGHLIGHT), row, &clientClip);
        s32 pos = rowLeft;
        // A call made from inside a draw call may change the rows and columns: each cell is taken anew.
        for (u32 c = 0; c < columns_.size() && i < rows_.size() && c < rows_[i].items.size(); ++c)
        {
            STableCell& item = rows_[i].items[c];
            const s32 width = s32(columns_[c].width);
            const core::recti text(pos + cellWidthPadding_, row.UpperLeftCorner.Y, pos + width - cellWidthPadding_,
                                   row.LowerRightCorner.Y);
            video::SColor color;
            if (isSelected)
                color = skin->getColor(enabled ? GUI_COLOR_HIGHLIGHT_TEXT : GUI_COLOR_GRAY_TEXT);
            else
            {
                // Taken from the skin on each draw, so cells without a colour of their own follow
                // a change of skin.
                if (!item.isOverrideColor)
                    item.color = skin->getColor(GUI_COLOR_BUTTON_TEXT);
                color = enabled ? item.color : skin->getColor(GUI_COLOR_GRAY_TEXT);
            }
            font->draw(item.brokenText, text, color, false, true, &clientClip);
            // Uses the width read before the draw call, as the column may be gone by now.
            pos += width;
        }
    }

    // Unlike clientClip this includes the header, which the captions and header buttons need.
    core::recti tableClip = table;
    tableClip.clipAgainst(absoluteClippingRect_);
    // Starts from the scrolled left edge again, so the captions move sideways together with their
    // cells.
    s32 pos = rowLeft;
    for (u32 c = 0; c < columns_.size(); ++c)
    {
        const s32 width = s32(columns_[c].width);
        skin->draw3DButtonPaneStandard(this, {pos, table.UpperLeftCorner.Y, pos + width, headerBottom}, &tableClip);
        if (drawFlags_ & GUI_TABLE_DRAW_COLUMNS)
            driver->draw2DRectangle(skin->getColor(GUI_COLOR_3D_SHADOW),
                                    {pos, clientClip.UpperLeftCorner.Y, pos + 1, clientClip.LowerRightCorner.Y},
                                    &tableClip);
        // A call made from inside a draw call may change the columns: the column is taken anew after one.
        if (c >= columns_.size())
            break;
        font->draw(columns_[c].name, {pos + cellWidthPadding_, table.UpperLeftCorner.Y, pos + width, headerBottom},
                   skin->getColor(enabled ? GUI_COLOR_BUTTON_TEXT : GUI_COLOR_GRAY_TEXT), false, true, &tableClip);
        // Only ascending order shows the up arrow; descending and no ordering both show the down
        // arrow.
        if (s32(c) == activeColumn_)
            skin->drawIcon(this, currentOrdering_ == GUI_ORDERING_ASCENDING ? GUI_ICON_CURSOR_UP : GUI_ICON_CURSOR_DOWN,
                           {pos + width - cellWidthPadding_ - 5, table.UpperLeftCorner.Y + 7}, 0, 0, false, &tableClip);
        pos += width;
    }
    // Fills the header from the last column to the right edge of the table.
    skin->draw3DButtonPaneStandard(this, {pos, table.UpperLeftCorner.Y, table.LowerRightCorner.X, headerBottom},
                                   &tableClip);
    // Comes last so that child elements, the scroll bars among them, are drawn over the table.
    IGUIElement::draw();
}

bool CGUITable::offerToScrollBars(const SEvent& event)
{
    // Without the focus the table offers nothing, and the press or release goes on to be handled
    // as one on the table.
    if (!hasFocus(*this))
        return false;
    const core::vector2di point(event.MouseInput.X, event.MouseInput.Y);
    for (IGUIScrollBar* bar : {verticalBar_.get(), horizontalBar_.get()})
        if (bar && bar->isVisible() && bar->getAbsolutePosition().isPointInside(point) && bar->OnEvent(event))
            return true;
    return false;
}

bool CGUITable::OnEvent(const SEvent& event)
{
    if (!isEnabled())
        return IGUIElement::OnEvent(event);
    if (event.EventType == EVENT_GUI)
    {
        // The button release may go to another element once the focus is lost, so selecting and
        // resizing end here. The event still goes on to the base class.
        if (event.GUIEvent.EventType == GUI_EVENT_FOCUS_LOST)
        {
            selecting_ = false;
            currentResizedColumn_ = -1;
        }
        else if (event.GUIEvent.EventType == GUI_EVENT_SCROLL_BAR_CHANGED && event.GUIEvent.Caller &&
                 (event.GUIEvent.Caller == verticalBar_.get() || event.GUIEvent.Caller == horizontalBar_.get()))
            return true;
        return IGUIElement::OnEvent(event);
    }
    if (event.EventType != EVENT_MOUSE_INPUT)
        return IGUIElement::OnEvent(event);

    const s32 x = event.MouseInput.X, y = event.MouseInput.Y;
    // The header is told by height alone; selectColumnHeader() and dragColumnStart() check the x
    // position.
    const bool inHeader = y <= absoluteRect_.UpperLeftCorner.Y + itemHeight_;
    switch (event.MouseInput.Event)
    {
    case MOUSE_MOVED:
        if (currentResizedColumn_ >= 0)
            dragColumnUpdate(x);
        // Rows follow the pointer after a left press, or without one if moveOverSelect_ is set.
        // Either way the parent is told.
        if ((selecting_ || moveOverSelect_) && absoluteRect_.isPointInside({x, y}))
        {
            selectRowAt(y, false);
            return true;
        }
        break;
    case MOUSE_WHEEL:
        // Only the direction of the wheel counts, with a step of 10 for each event. The event is
        // used up even when there is nothing to scroll.
        if (verticalBar_ && verticalBar_->isVisible())
            verticalBar_->setPos(verticalBar_->getPos() + (event.MouseInput.Wheel < 0 ? 10 : -10));
        return true;
    case MOUSE_LEFT_PRESSED:
        if (offerToScrollBars(event))
            return true;
        // Tried before selecting the header, because the zone around a column edge overlaps the
        // captions: a press there resizes and does not sort.
        if (resizableColumns_ && inHeader && dragColumnStart(x, y))
        {
            setFocus(*this, this);
            return true;
        }
        if (inHeader && selectColumnHeader(x, y))
            return true;
        // The press only starts selecting; the row is chosen by the moves that follow or by the
        // release.
        selecting_ = true;
        setFocus(*this, this);
        return true;
    case MOUSE_LEFT_RELEASED:
        // Cleared before anything below can return, so a release over a scroll bar or outside the
        // table ends a drag too.
        currentResizedColumn_ = -1;
        selecting_ = false;
        // Giving up the focus here must not take it from another element.
        if (!absoluteRect_.isPointInside({x, y}) && hasFocus(*this))
            removeFocus(*this);
        if (offerToScrollBars(event))
            return true;
        selectRowAt(y, false);
        return true;
    default:
        break;
    }
    return IGUIElement::OnEvent(event);
}

// Turns a height on screen into a row number. With the table's top at 0, rows of 20 and no
// scrolling, y = 65 gives (65 - 20 - 1) / 20 = 2. Positions in the header are ignored, and a click
// below the last row selects that row.
void CGUITable::selectRowAt(s32 y, bool onlyHover)
{
    if (!skinOf(*this) || y < absoluteRect_.UpperLeftCorner.Y + itemHeight_)
        return;
    const s32 old = selected_;
    // The height is 0 without a font; the selection then stays where it was instead of dividing by
    // zero.
    if (itemHeight_ != 0)
        selected_ = (y - absoluteRect_.UpperLeftCorner.Y - itemHeight_ - 1 + verticalPos()) / itemHeight_;
    if (selected_ >= s32(rows_.size()))
        selected_ = s32(rows_.size()) - 1;
    else if (selected_ < 0)
        selected_ = 0;
    // An empty table has no row to select; the clamp above must not invent one.
    if (rows_.empty())
        selected_ = -1;
    // Sent last, when selected_ is final, since a handler may change the table or let go of it.
    if (parent_ && !onlyHover)
        send(selected_ == old ? GUI_EVENT_TABLE_SELECTED_AGAIN : GUI_EVENT_TABLE_CHANGED);
}

bool CGUITable::selectColumnHeader(s32 x, s32 y)
{
    if (y > absoluteRect_.UpperLeftCorner.Y + itemHeight_)
        return false;
    s32 pos = absoluteRect_.UpperLeftCorner.X + 1 - horizontalPos();
    for (u32 c = 0; c < columns_.size(); ++c)
    {
        const s32 width = s32(columns_[c].width);
        // The left edge belongs to the column and the right edge to the next one: with the table
        // at x = 0 and widths 50 and 80, x = 51 falls in the second column.
        if (pos <= x && x < pos + width)
        {
            // The handler may change the columns, so the loop ends here without looking at them
            // again.
            setActiveColumn(s32(c), true);
            return true;
        }
        pos += width;
    }
    return false;
}

bool CGUITable::dragColumnStart(s32 x, s32 y)
{
    if (!resizableColumns_ || y > absoluteRect_.UpperLeftCorner.Y + itemHeight_)
        return false;
    // Begins at the right edge of the last column and steps left, so where the zones of narrow
    // columns overlap, the column further right wins.
    s32 edge = absoluteRect_.UpperLeftCorner.X + 1 - horizontalPos() + totalItemWidth_;
    for (s32 c = s32(columns_.size()) - 1; c >= 0; --c)
    {
        // The edge can be grabbed from 12 pixels before it to 11 after it. With the table at x = 0
        // and widths 50 and 80 the edges are 131 and 51, so x = 45 takes column 0.
        if (edge - 12 <= x && x <= edge + 11)
        {
            resizeStart_ = x;
            currentResizedColumn_ = c;
            return true;
        }
        edge -= s32(columns_[u32(c)].width);
    }
    return false;
}

bool CGUITable::dragColumnUpdate(s32 x)
{
    // Columns may have been removed or resizing switched off during the drag, so the index is
    // checked at each step.
    if (!resizableColumns_ || currentResizedColumn_ < 0 || currentResizedColumn_ >= s32(columns_.size()))
    {
        currentResizedColumn_ = -1;
        return false;
    }
    const u32 column = u32(currentResizedColumn_);
    // Adds the movement since the last step: from 100 to 107, a width of 80 becomes 87. A negative
    // result is raised to 0, as it would turn into a huge unsigned width, and setColumnWidth()
    // then applies the minimum for the caption.
    setColumnWidth(column, u32(std::max(0, x - resizeStart_ + s32(columns_[column].width))));
    // The width already contains this movement; without a new start the next step would add it
    // again.
    resizeStart_ = x;
    return false;
}

} // namespace kel::gui
