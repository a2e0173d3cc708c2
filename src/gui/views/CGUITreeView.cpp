/*
 * Shows a tree of nodes as rows in a framed, optionally scrolled box and turns mouse input into
 * selection, expansion and events for the parent element. No list of rows is stored: measuring,
 * drawing and hit testing each start at the root's first child and follow getNextVisible, so they
 * must agree on row order, itemHeight_ and indentWidth_. These metrics are refreshed in the
 * constructor and at the start of each draw of a visible view. A left press remembers the
 * selection, moves then change it without events, and the release toggles or selects and reports
 * the difference.
 */
#include "gui/views/CGUITreeView.h"

#include "gui/ElementEnvironment.h"
#include "gui/controls/CGUIScrollBar.h"
#include "gui/views/SunkenFrame.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUISkin.h"

#include <algorithm>

namespace kel::gui
{

namespace
{

// Picks the horizontal step per tree level from the row height. The result is odd and lies between
// 9 and 15: a height of 12 gives 11, 13 stays 13, and 20 gives 15. An odd step makes the expand
// box in draw() an odd number of pixels wide, so its plus sign has a true middle.
s32 indentFor(s32 itemHeight)
{
    if (itemHeight <= 8)
        return 9;
    if (itemHeight >= 16)
        return 15;
    return itemHeight % 2 ? itemHeight : itemHeight - 1;
}

} // namespace

// Builds the bars first, then the root, then the metrics, because recalculateItemHeight walks from
// root_ and sets the range of whichever bars exist.
CGUITreeView::CGUITreeView(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle,
                           bool clip, bool drawBackground, bool scrollBarVertical, bool scrollBarHorizontal)
    : IGUITreeView(GUI_ELEMENT_TREE_VIEW, environment, parent, id, rectangle),
      clip_(clip),
      drawBackground_(drawBackground)
{
    IGUISkin* skin = environment->getSkin();
    const s32 s = skin ? skin->getSize(GUI_SIZE_SCROLL_BAR_SIZE) : 16;
    const s32 w = relativeRect_.getWidth(), h = relativeRect_.getHeight();
    // The bars keep to the right and bottom edges when the view is resized, a view read from a file too.
    if (scrollBarVertical)
    {
        // With both bars, the vertical one stops above the horizontal one. A 200 by 100 view with
        // s = 16 gets a vertical bar at {184, 0, 200, 84} and a horizontal one at {0, 84, 184,
        // 100}.
        verticalBar_ = adopt<IGUIScrollBar>(
            new CGUIScrollBar(false, environment, this, 0, {w - s, 0, w, scrollBarHorizontal ? h - s : h}, !clip));
        verticalBar_->setAlignment(GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_UPPER_LEFT,
                                   GUI_ALIGNMENT_LOWER_RIGHT);
    }
    if (scrollBarHorizontal)
    {
        horizontalBar_ =
            adopt<IGUIScrollBar>(new CGUIScrollBar(true, environment, this, 1, {0, h - s, w - s, h}, !clip));
        horizontalBar_->setAlignment(GUI_ALIGNMENT_UPPER_LEFT, GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_LOWER_RIGHT,
                                     GUI_ALIGNMENT_LOWER_RIGHT);
    }
    for (IGUIScrollBar* bar : {verticalBar_.get(), horizontalBar_.get()})
        if (bar)
        {
            bar->setSubElement(true);
            bar->setPos(0);
        }
    // The root has no row of its own; the top-level nodes are its children. It has to be expanded,
    // because isVisible asks every ancestor: under a collapsed root each node would count as
    // hidden and mouseAction would drop the selection.
    root_ = adopt(new CGUITreeViewNode(this, nullptr));
    root_->setExpanded(true);
    recalculateItemHeight();
}

// The nodes clear selected_ through their owner pointer while they detach, so this has to happen
// here, before the members are destroyed.
CGUITreeView::~CGUITreeView()
{
    // Nodes the application still holds outlive the view: they must not point at it.
    root_->detach();
}

void CGUITreeView::setIconFont(IGUIFont* font)
{
    iconFont_ = font;
    // The row height only grows here. A null or smaller font leaves it alone until
    // recalculateItemHeight sees another default font and computes it afresh.
    if (font)
        itemHeight_ = std::max(itemHeight_, s32(font->getDimension(L" ").Height));
}

void CGUITreeView::setImageList(IGUIImageList* imageList)
{
    imageList_ = imageList;
    // Rows are kept at least one pixel taller than an image, so 16 pixel images in rows of 16
    // raise the height to 17.
    if (imageList && itemHeight_ <= imageList->getImageSize().Height)
        itemHeight_ = imageList->getImageSize().Height + 1;
}

// Rebuilds the row height only when the skin's default font is a different object, but refreshes
// the indent, the totals and the bar ranges on every call, since expanding, adding or deleting
// nodes changes the number of rows without telling the view.
void CGUITreeView::recalculateItemHeight()
{
    IGUISkin* skin = skinOf(*this);
    IGUIFont* font = skin ? skin->getFont(GUI_FONT_DEFAULT) : nullptr;
    if (font != font_.get())
    {
        font_ = font;
        // A font 12 pixels high gives rows of 16. Without a font the height starts at 0 and the
        // icon font or image list below may still raise it; if it stays 0, mouseAction skips the
        // hit test.
        itemHeight_ = font ? s32(font->getDimension(L"A").Height) + 4 : 0;
        if (iconFont_)
            itemHeight_ = std::max(itemHeight_, s32(iconFont_->getDimension(L" ").Height));
        if (imageList_ && imageList_->getImageSize().Height >= itemHeight_)
            itemHeight_ = imageList_->getImageSize().Height + 1;
    }
    indentWidth_ = indentFor(itemHeight_);

    s32 rows = 0;
    // Counts the rows that can be scrolled to. Children of collapsed nodes are passed over by
    // getNextVisible.
    for (IGUITreeViewNode* node = root_->getFirstChild(); node; node = node->getNextVisible())
        ++rows;
    // The width is not measured from the texts: the horizontal range is based on twice the width
    // of the view.
    totalItemWidth_ = 2 * absoluteRect_.getWidth();
    totalItemHeight_ = itemHeight_ * rows;
    // Each bar's range leaves out the room the other bar takes.
    const s32 s = skin ? skin->getSize(GUI_SIZE_SCROLL_BAR_SIZE) : 0;
    // For 20 rows of 16 in a view 100 high with a 16 pixel horizontal bar, the range is 320 - (100
    // - 16) = 236. When everything fits the difference is negative and the range becomes 0.
    if (verticalBar_)
        verticalBar_->setMax(std::max(0, totalItemHeight_ - (absoluteRect_.getHeight() - (horizontalBar_ ? s : 0))));
    if (horizontalBar_)
        horizontalBar_->setMax(std::max(0, totalItemWidth_ - (absoluteRect_.getWidth() - (verticalBar_ ? s : 0))));
}

// Reports an event about one node to the parent. getLastEventNode gives that node only while the
// parent handles the event; afterwards it is null again.
void CGUITreeView::send(EGUIEventType type, CGUITreeViewNode* node)
{
    // The handler may remove the view or delete the node, so both are held until lastEventNode_
    // has been reset.
    const RefPtr<IGUIElement> self(this);
    const RefPtr<CGUITreeViewNode> held(node);
    lastEventNode_ = node;
    sendToParent(type);
    lastEventNode_ = nullptr;
}

void CGUITreeView::mouseAction(s32 x, s32 y, bool onlyHover, CGUITreeViewNode* oldNode)
{
    // Several events may go out below, and members are read after each, so the view and the old
    // node are held for the whole call.
    const RefPtr<IGUIElement> self(this);
    const RefPtr<CGUITreeViewNode> old(oldNode);
    if (itemHeight_ != 0)
    {
        // Turns the screen position into a row index counted from the top of the scrolled content.
        // With rows of 16, the view's top at 100, a scroll of 32 and y = 141, this is (141 + 32 -
        // 100 - 1) / 16 = 4, the fifth row.
        const s32 row = (y + verticalPos() - absoluteRect_.UpperLeftCorner.Y - 1) / itemHeight_;
        IGUITreeViewNode* hit = row < 0 ? nullptr : root_->getFirstChild();
        // Steps down row by row; a point below the last row ends with a null hit and leaves the
        // selection as it is.
        for (s32 i = 0; hit && i < row; ++i)
            hit = hit->getNextVisible();
        if (auto* node = static_cast<CGUITreeViewNode*>(hit))
        {
            const s32 level = node->getLevel();
            const s32 dx = x - absoluteRect_.UpperLeftCorner.X + horizontalPos();
            // Top-level nodes have level 1. With an indent of 15 and a node of level 2, dx above
            // 30 selects the row, 16 to 29 toggles it if it has children, and anything else on the
            // row does nothing. A hover never toggles.
            if (dx > level * indentWidth_)
                selected_ = node;
            else if (!onlyHover && (level - 1) * indentWidth_ < dx && dx < level * indentWidth_ && node->hasChildren())
            {
                node->setExpanded(!node->getExpanded());
                // Sent after the flag has changed, so the new state decides which event it is.
                send(node->getExpanded() ? GUI_EVENT_TREEVIEW_NODE_EXPAND : GUI_EVENT_TREEVIEW_NODE_COLLAPSE, node);
            }
        }
    }
    // Collapsing a branch may hide the selected node. A hidden node does not stay selected, and on
    // a click the loss is reported below as a deselect.
    if (selected_ && !selected_->isVisible())
        selected_ = nullptr;
    if (onlyHover || !parent_ || selected_ == old.get())
        return;
    // A node taken out of the tree during an event is no longer this view's to deselect.
    if (old && old->getOwner() == this)
        send(GUI_EVENT_TREEVIEW_NODE_DESELECT, old.get());
    // selected_ is read again here because the handler of the deselect event may have changed or
    // cleared it.
    if (selected_)
        send(GUI_EVENT_TREEVIEW_NODE_SELECT, selected_);
}

// Passes the event to a bar whose rectangle contains the mouse. Returns true only if that bar took
// it, so that a refused event can still act on the rows.
bool CGUITreeView::offerToScrollBars(const SEvent& event)
{
    const core::vector2di point(event.MouseInput.X, event.MouseInput.Y);
    for (IGUIScrollBar* bar : {verticalBar_.get(), horizontalBar_.get()})
        if (bar && bar->getAbsolutePosition().isPointInside(point) && bar->OnEvent(event))
            return true;
    return false;
}

bool CGUITreeView::OnEvent(const SEvent& event)
{
    if (!isEnabled())
        return IGUIElement::OnEvent(event);
    if (event.EventType == EVENT_GUI)
    {
        if (event.GUIEvent.EventType == GUI_EVENT_FOCUS_LOST)
        {
            // Losing the focus ends a press in progress, so later moves no longer change the
            // selection.
            selecting_ = false;
            selectedAtPress_ = nullptr;
            return false;
        }
        // The view's own bars need no further handling, as their positions are read afresh when
        // drawing and hit testing. An absent bar is a null pointer and would equal a null Caller,
        // which the last test rules out.
        if (event.GUIEvent.EventType == GUI_EVENT_SCROLL_BAR_CHANGED &&
            (event.GUIEvent.Caller == verticalBar_.get() || event.GUIEvent.Caller == horizontalBar_.get()) &&
            event.GUIEvent.Caller)
            return true;
    }
    else if (event.EventType == EVENT_MOUSE_INPUT)
    {
        const s32 x = event.MouseInput.X, y = event.MouseInput.Y;
        switch (event.MouseInput.Event)
        {
        case MOUSE_LEFT_PRESSED:
            if (hasFocus(*this))
            {
                // While the view has the focus it may receive presses that lie outside its visible
                // part; those give the focus up and are left for others.
                if (!absoluteClippingRect_.isPointInside({x, y}))
                {
                    removeFocus(*this);
                    return false;
                }
                if (offerToScrollBars(event))
                    return true;
            }
            selecting_ = true;
            // Taken before any move can change selected_, so the release knows what was selected
            // when the click began.
            selectedAtPress_ = selected_;
            setFocus(*this, this);
            return true;
        case MOUSE_LEFT_RELEASED:
        {
            if (hasFocus(*this) && offerToScrollBars(event))
                return true;
            // Moves while the button was held changed the selection quietly; the click reports against
            // the selection it started with.
            const RefPtr<CGUITreeViewNode> old = selecting_ ? selectedAtPress_ : RefPtr<CGUITreeViewNode>(selected_);
            // The press is over before mouseAction sends events, so handlers find the state
            // already reset. The local reference keeps the node alive once selectedAtPress_ lets
            // go.
            selecting_ = false;
            selectedAtPress_ = nullptr;
            // Giving up the focus here must not take it from another element.
            if (hasFocus(*this))
                removeFocus(*this);
            mouseAction(x, y, false, old && old->getOwner() == this ? old.get() : nullptr);
            return true;
        }
        case MOUSE_MOVED:
            if (selecting_ && absoluteRect_.isPointInside({x, y}))
            {
                // As a hover this returns before any event is sent, so the old node passed here is
                // not reported.
                mouseAction(x, y, true, selected_);
                return true;
            }
            break;
        case MOUSE_WHEEL:
            // Bar positions are pixels of content: a negative wheel value scrolls 10 pixels down,
            // other values 10 up. The event counts as handled even without a bar.
            if (verticalBar_)
                verticalBar_->setPos(verticalBar_->getPos() + (event.MouseInput.Wheel < 0 ? 10 : -10));
            return true;
        default:
            break;
        }
    }
    return IGUIElement::OnEvent(event);
}

void CGUITreeView::draw()
{
    if (!visible_)
        return;
    // Done first so that nodes added, removed or expanded since the last draw, or a new skin font,
    // are reflected in the scroll positions and row sizes used below.
    recalculateItemHeight();
    IGUISkin* skin = skinOf(*this);
    if (!skin)
    {
        IGUIElement::draw();
        return;
    }
    // A null clip means no clipping to the visible area of the parents.
    const core::recti* clip = clip_ ? &absoluteClippingRect_ : nullptr;
    const core::recti& a = absoluteRect_;
    const s32 s = skin->getSize(GUI_SIZE_SCROLL_BAR_SIZE);
    const auto line = [&](const core::recti& r, const core::recti* lineClip)
    { skin->draw2DRectangle(this, skin->getColor(GUI_COLOR_3D_SHADOW), r, lineClip); };

    if (drawBackground_)
        skin->draw2DRectangle(this, skin->getColor(GUI_COLOR_3D_HIGHLIGHT), a, clip);
    drawSunkenFrame(*skin, this, a, clip);

    // The area inside the frame and beside the bars. Highlight, images and texts are clipped to it
    // so that they do not run over either.
    core::recti client(a.UpperLeftCorner.X + 1, a.UpperLeftCorner.Y + 1, a.LowerRightCorner.X,
                       a.LowerRightCorner.Y - 1);
    if (verticalBar_)
        client.LowerRightCorner.X -= s;
    if (horizontalBar_)
        client.LowerRightCorner.Y -= s;
    if (clip)
        client.clipAgainst(*clip);

    const s32 shift = horizontalPos();
    // The left and bottom zeros are placeholders: the bottom is set on the next line and the left
    // edge for each node by its level.
    core::recti row(0, a.UpperLeftCorner.Y - verticalPos(), a.LowerRightCorner.X - s - shift, 0);
    row.LowerRightCorner.Y = row.UpperLeftCorner.Y + itemHeight_;
    const s32 indent = indentWidth_;
    // Each node is held while its row is drawn: a call made from inside a draw call may remove it, and the walk
    // then goes on from what the node still holds.
    for (RefPtr<IGUITreeViewNode> node(root_->getFirstChild()); node; node = node->getNextVisible())
    {
        const s32 level = node->getLevel();
        // With the view at x = 10, an indent of 15, level 2 and no scrolling this is 10 + 1 + 30 =
        // 41. The expand box then covers 28 to 38, which is dx 18 to 28 in mouseAction and so
        // within its toggle range.
        row.UpperLeftCorner.X = a.UpperLeftCorner.X + 1 + level * indent - shift;
        const s32 h = row.getHeight();
        // Rows outside the view are skipped but still walked, because each one moves the position
        // of those after it.
        if (row.LowerRightCorner.Y >= a.UpperLeftCorner.Y && row.UpperLeftCorner.Y <= a.LowerRightCorner.Y)
        {
            const bool isSelected = node == selected_;
            if (isSelected)
                skin->draw2DRectangle(this, skin->getColor(GUI_COLOR_HIGHLIGHT), row, &client);
            if (node->hasChildren())
            {
                // The box is a square of indent - 4, centred in the row: an indent of 15 gives a
                // side of 11.
                const s32 d = indent - 4;
                const s32 y0 = row.UpperLeftCorner.Y + ((h - d) >> 1), y1 = y0 + d;
                const s32 x0 = row.UpperLeftCorner.X - indent + 2, x1 = row.UpperLeftCorner.X - 2;
                line({x0, y0, x1, y0 + 1}, clip);
                line({x0, y0, x0 + 1, y1}, clip);
                line({x1 - 1, y0, x1, y1}, clip);
                line({x0, y1 - 1, x1, y1}, clip);
                const video::SColor sign = skin->getColor(GUI_COLOR_BUTTON_TEXT);
                const s32 ym = y0 + ((y1 - y0) >> 1), xm = x0 + ((x1 - x0) >> 1);
                skin->draw2DRectangle(this, sign, {x0 + 2, ym, x1 - 2, ym + 1}, clip);
                // The horizontal stroke alone is a minus; the vertical one turns it into a plus
                // for a collapsed node.
                if (!node->getExpanded())
                    skin->draw2DRectangle(this, sign, {xm, y0 + 2, xm + 1, y1 - 2}, clip);
            }
            if (font_)
            {
                const video::SColor color = skin->getColor(!isEnabled() ? GUI_COLOR_GRAY_TEXT
                                                           : isSelected ? GUI_COLOR_HIGHLIGHT_TEXT
                                                                        : GUI_COLOR_BUTTON_TEXT);
                // A copy whose left edge moves right past each picture drawn, so whatever comes
                // next starts after it. The row itself must stay unchanged for the lines below.
                core::recti text = row;
                const auto imagePass = [&]
                {
                    if (!imageList_ || node->getImageIndex() < 0)
                        return;
                    // A selected node without an image of its own for that state keeps the normal
                    // one. A negative normal index has already ruled out both.
                    const s32 index = isSelected && node->getSelectedImageIndex() >= 0 ? node->getSelectedImageIndex()
                                                                                       : node->getImageIndex();
                    const core::dimension2di size = imageList_->getImageSize();
                    imageList_->draw(index, {text.UpperLeftCorner.X, text.UpperLeftCorner.Y + ((h - size.Height) >> 1)},
                                     &client);
                    // Only an image that was drawn takes room: one 16 pixels wide pushes the rest
                    // 19 to the right.
                    text.UpperLeftCorner.X += size.Width + 3;
                };
                const auto iconPass = [&]
                {
                    const wchar* icon = node->getIcon();
                    if (!iconFont_ || !icon || !*icon)
                        return;
                    iconFont_->draw(icon, text, color, false, true, &client);
                    text.UpperLeftCorner.X += s32(iconFont_->getDimension(icon).Width) + 3;
                };
                if (imageLeftOfIcon_)
                {
                    imagePass();
                    iconPass();
                }
                else
                {
                    iconPass();
                    imagePass();
                }
                font_->draw(node->getText(), text, color, false, true, &client);
            }
            if (linesVisible_)
            {
                const s32 ym = row.UpperLeftCorner.Y + (h >> 1);
                // This column lies under the middle of the parent's expand box. With an indent of
                // 15 it is 15 + 7 + 1 = 23 left of this row's start, and the parent's box, one
                // indent further left, has its middle there too.
                s32 x = row.UpperLeftCorner.X - indent - (indent >> 1) - 1;
                // The horizontal stub ends just before the box of a node with children, otherwise
                // just before the row's content.
                line({x, ym, node->hasChildren() ? row.UpperLeftCorner.X - indent : row.UpperLeftCorner.X - 2, ym + 1},
                     clip);
                IGUITreeViewNode* parent = node->getParent();
                // Top-level nodes get no vertical line, since the root they would join is not
                // drawn.
                if (parent && parent != root_.get())
                {
                    // A first child's line starts near its own row's top, below the parent's box.
                    // Later children reach half a row up to meet the line of the row above.
                    const s32 top = parent->getFirstChild() == node ? row.UpperLeftCorner.Y - ((h - indent) >> 1)
                                                                    : row.UpperLeftCorner.Y - (h >> 1);
                    line({x, top, x + 1, ym + 1}, clip);
                    IGUITreeViewNode* ancestor = parent;
                    // Continues the vertical lines of outer levels through this row. Each step
                    // moves one indent left and draws only if that ancestor has a later sibling to
                    // lead to. A node of level 3 takes one step, for its parent at level 2.
                    for (s32 i = 0; i < level - 2 && ancestor; ++i, ancestor = ancestor->getParent())
                    {
                        x -= indent;
                        if (ancestor->getNextSibling())
                            line({x, row.UpperLeftCorner.Y - (h >> 1), x + 1, ym + 1}, clip);
                    }
                }
            }
        }
        row.UpperLeftCorner.Y += itemHeight_;
        row.LowerRightCorner.Y += itemHeight_;
    }
    // Comes last, so what the base class draws lies over the rows.
    IGUIElement::draw();
}

} // namespace kel::gui
