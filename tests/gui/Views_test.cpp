/*
 * Checks the tab control, table, tree view and mesh viewer through their public interfaces, with a
 * fixed-width font that makes pixel positions predictable. An event log sits under the root
 * element as the parent of most controls, so the events a control sends arrive there as short
 * strings, which a test takes and compares after each action. Small fixtures add a ready table or
 * tree on top of that log. Mouse input is either posted through the environment, which finds its
 * target, or handed straight to a control when the return value matters. The mesh viewer has a
 * recording driver instead, and a last test saves and reloads all the views together.
 */
#include "ControlFixtures.h"

#include "gui/views/CGUITable.h"
#include "gui/views/CGUITreeView.h"
#include "kel/gui/IGUIButton.h"
#include "kel/gui/IGUIMeshViewer.h"
#include "kel/gui/IGUIScrollBar.h"
#include "kel/gui/IGUITab.h"
#include "kel/gui/IGUITabControl.h"
#include "kel/gui/IGUITable.h"
#include "kel/gui/IGUITreeView.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/CFrameListMesh.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/video/SMaterial.h"

#include <gtest/gtest.h>

using namespace kel;
using namespace kel::gui;
using namespace kel::gui::testing;

namespace
{

/// Writes each GUI event as "<type>" or, for tree view events, "<type>:<node text>".
class EventLog : public IGUIElement
{
public:
    // As large as the 640 x 480 screen and placed at the origin, so coordinates inside a control's
    // parent equal screen coordinates in these tests.
    EventLog(IGUIEnvironment* environment, IGUIElement* parent)
        : IGUIElement(GUI_ELEMENT_ELEMENT, environment, parent, -1, {0, 0, 640, 480})
    {
    }
    // Events numbered up to GUI_EVENT_LEFT are dropped, so that focus and hover changes don't
    // clutter the expected lists. Returning false means a control sees its event as not handled.
    bool OnEvent(const SEvent& event) override
    {
        if (event.EventType != EVENT_GUI || event.GUIEvent.EventType <= GUI_EVENT_LEFT)
            return false;
        std::string entry = std::to_string(event.GUIEvent.EventType);
        if (event.GUIEvent.Caller->getType() == GUI_ELEMENT_TREE_VIEW)
        {
            // The text is read before onEvent runs, because that handler may delete the node.
            const IGUITreeViewNode* node = static_cast<IGUITreeView*>(event.GUIEvent.Caller)->getLastEventNode();
            entry += ":";
            // Each character is narrowed to one byte, so node texts in logged tests should be
            // plain ASCII. An event without a node is written with "?".
            for (const wchar* c = node ? node->getText() : L"?"; *c; ++c)
                entry += char(*c);
        }
        entries.push_back(entry);
        if (onEvent)
            onEvent(event);
        return false;
    }
    // Empties the list as it returns it, so each call covers just the events since the call
    // before.
    std::vector<std::string> take() { return std::exchange(entries, {}); }

    std::vector<std::string> entries;
    std::function<void(const SEvent&)> onEvent;
};

struct ViewGui : ControlGui
{
    // The adopted reference ends with this line; the root element's own reference keeps the log
    // alive, and the raw pointer is good as long as the log stays in the tree.
    EventLog* log = adopt(new EventLog(environment.get(), environment->getRootGUIElement())).get();
};

using Log = std::vector<std::string>;

// Captions of 3 glyphs make buttons of 18 + 20 pixels, laid out from x = 2.
TEST(TabControl, ClicksOnButtonsChangeThePageOnceAndBoundariesBelongLeft)
{
    ViewGui gui;
    IGUITabControl* tabs = gui.environment->addTabControl({0, 0, 300, 100}, gui.log);
    IGUITab* one = tabs->addTab(L"One");
    IGUITab* two = tabs->addTab(L"Two");
    EXPECT_EQ(tabs->getActiveTab(), 0);
    EXPECT_TRUE(one->isVisible());
    EXPECT_FALSE(two->isVisible());
    EXPECT_EQ(two->getNumber(), 1);
    EXPECT_TRUE(gui.log->take().empty()) << "the first tab becomes active quietly";

    // The first button spans x = 2 to 40 and the second 40 to 78. The shared 40 goes to the left
    // one, 79 is past both, and y = 60 is below the row of buttons.
    EXPECT_EQ(tabs->getTabAt(40, 10), 0);
    EXPECT_EQ(tabs->getTabAt(41, 10), 1);
    EXPECT_EQ(tabs->getTabAt(79, 10), -1);
    EXPECT_EQ(tabs->getTabAt(41, 60), -1);

    EXPECT_TRUE(gui.click(50, 10));
    EXPECT_EQ(gui.log->take(), Log{"20"});
    EXPECT_TRUE(two->isVisible());
    EXPECT_FALSE(one->isVisible());
    gui.click(50, 10);
    EXPECT_TRUE(gui.log->take().empty()) << "the active tab again";

    // Choosing the tab that is already active succeeds without an event; an index outside 0 to 1
    // fails and changes nothing.
    EXPECT_TRUE(tabs->setActiveTab(1));
    EXPECT_FALSE(tabs->setActiveTab(2));
    EXPECT_FALSE(tabs->setActiveTab(-1));
    EXPECT_TRUE(gui.log->take().empty());
    // Handed straight to the control to see its return values: the point is on no button, so the
    // press is taken but the release is not.
    EXPECT_TRUE(tabs->OnEvent(mouseEvent(MOUSE_LEFT_PRESSED, 200, 80))) << "a press is always used";
    EXPECT_FALSE(tabs->OnEvent(mouseEvent(MOUSE_LEFT_RELEASED, 200, 80)));
}

TEST(TabControl, RemovingAndInsertingKeepTheActivePage)
{
    ViewGui gui;
    IGUITabControl* tabs = gui.environment->addTabControl({0, 0, 300, 100}, gui.log);
    IGUITab* pages[3] = {tabs->addTab(L"A"), tabs->addTab(L"B"), tabs->addTab(L"C")};
    tabs->setActiveTab(1);
    EXPECT_EQ(gui.log->take(), Log{"20"});

    // Inserting at 0 moves A, B and C to 1, 2 and 3. The active index must move along from 1 to 2,
    // or the control would switch from B to A.
    IGUITab* inserted = tabs->insertTab(0, L"New");
    EXPECT_EQ(tabs->getActiveTab(), 2) << "still names B";
    EXPECT_TRUE(pages[1]->isVisible());
    EXPECT_FALSE(inserted->isVisible());
    EXPECT_EQ(pages[2]->getNumber(), 3);
    // Four tabs exist now, so index 5 is beyond the end and is refused.
    EXPECT_EQ(tabs->insertTab(5, L"far"), nullptr);

    // Keeps B alive on its own account while its removal from the tab row is examined.
    const RefPtr<IGUITab> held(pages[1]);
    // The order was New, A, B, C. C slides from 3 into the freed 2, so the active index stays the
    // same while the page behind it changes.
    tabs->removeTab(2);
    EXPECT_EQ(held->getParent(), tabs) << "the page stays, for its caller";
    EXPECT_TRUE(held->isVisible());
    EXPECT_EQ(tabs->getTabCount(), 3);
    EXPECT_EQ(tabs->getActiveTab(), 2) << "the nearest tab, C";
    EXPECT_TRUE(pages[2]->isVisible());
    EXPECT_EQ(pages[2]->getNumber(), 2);

    // With New, A, C left, index 2 is the last; nothing slides into its place, so the active index
    // steps back to 1, which is A.
    tabs->removeTab(2);
    EXPECT_EQ(tabs->getActiveTab(), 1) << "the last one went: the one before it";
    EXPECT_TRUE(pages[0]->isVisible());
    tabs->clear();
    EXPECT_EQ(tabs->getActiveTab(), -1);
    EXPECT_EQ(tabs->getTabCount(), 0);
    // Leaving the tab row does not take a page out of the control's children. Whoever wants it
    // gone must call remove on it.
    for (IGUITab* page : pages)
        EXPECT_EQ(page->getParent(), tabs);
    EXPECT_EQ(inserted->getParent(), tabs);
    // Pages became active through removals above, yet no event was sent for that.
    EXPECT_TRUE(gui.log->take().empty());
}

TEST(TabControl, ARemovedPageIsItsCallersToTouchAndRemove)
{
    ViewGui gui;
    IGUITabControl* tabs = gui.environment->addTabControl({0, 0, 300, 100}, gui.log);
    IGUITab* left = tabs->addTab(L"A");
    IGUITab* right = tabs->addTab(L"B");
    // The application drops the page it leaves, from the handler told of the change.
    gui.log->onEvent = [&](const SEvent& event)
    {
        // The null test makes the handler do its work once, since the pointer is cleared after the
        // page is removed.
        if (event.GUIEvent.EventType != GUI_EVENT_TAB_CHANGED || !left)
            return;
        // Runs while the control is still handling the click that sent the event. Removing A
        // shifts B from 1 to 0, so an index kept by the control from before the event would be out
        // of date.
        tabs->removeTab(left->getNumber());
        EXPECT_EQ(left->getParent(), tabs);
        left->setText(L"gone");
        left->remove();
        left = nullptr;
    };
    // Captions of one glyph give buttons of 6 + 20 = 26 pixels: A spans 2 to 28 and B 28 to 54, so
    // x = 50 hits B.
    gui.click(50, 10);
    EXPECT_EQ(gui.log->take(), Log{"20"});
    ASSERT_EQ(tabs->getTabCount(), 1);
    EXPECT_EQ(tabs->getTab(0), right);
    EXPECT_EQ(tabs->getActiveTab(), 0);
    EXPECT_TRUE(right->isVisible());

    IGUITab* pages[2] = {tabs->addTab(L"C"), tabs->addTab(L"D")};
    // After this the tab row is empty but the pages are still children; the loop and the call
    // below it remove them one by one.
    tabs->clear();
    for (IGUITab* page : pages)
        page->remove();
    right->remove();
    for (const RefPtr<IGUIElement>& child : tabs->getChildren())
        EXPECT_TRUE(child->isSubElement()) << "only the scroll buttons stay";
    gui.environment->drawAll();
}

TEST(TabControl, ExistingTabsTakeTheirNumbers)
{
    ViewGui gui;
    IGUITabControl* tabs = gui.environment->addTabControl({0, 0, 300, 100}, gui.log);
    IGUITab* third = gui.environment->addTab({0, 0, 10, 10}, tabs);
    // In an empty control the number 3 is honoured by leaving slots 0 to 2 empty. They count as
    // tabs, but getTab returns null for them, and the first real page becomes the active one.
    third->setNumber(3);
    tabs->addTab(third);
    EXPECT_EQ(tabs->getTabCount(), 4);
    EXPECT_EQ(tabs->getTab(0), nullptr);
    EXPECT_EQ(tabs->getActiveTab(), 3);

    IGUITab* rival = gui.environment->addTab({0, 0, 10, 10}, tabs);
    // A taken number is not refused: the newcomer gets slot 3 and the page there moves on to 4.
    rival->setNumber(3);
    tabs->addTab(rival);
    EXPECT_EQ(tabs->getTab(3), rival);
    EXPECT_EQ(tabs->getTab(4), third);
    EXPECT_EQ(third->getNumber(), 4);

    IGUITab* wild = gui.environment->addTab({0, 0, 10, 10}, tabs);
    wild->setNumber(-7);
    tabs->addTab(wild);
    EXPECT_EQ(wild->getNumber(), 5) << "a number below -1 counts as -1: at the end";
    IGUITab* far = gui.environment->addTab({0, 0, 10, 10}, tabs);
    // A number this large would ask for billions of empty slots, so it is treated as the end
    // instead. The total of 7 is three empty slots and four pages.
    far->setNumber(0x7FFFFFFF);
    tabs->addTab(far);
    EXPECT_EQ(far->getNumber(), 6) << "nor does a huge number make room for itself";
    EXPECT_EQ(tabs->getTabCount(), 7);
}

TEST(TabControl, ABottomRowMovesThePagesUpAndOverflowShowsTheScrollButtons)
{
    ViewGui gui;
    IGUITabControl* tabs = gui.environment->addTabControl({0, 0, 120, 100}, gui.log, false, true);
    // Set before the first page is added, so that the page is laid out above the row: one pixel in
    // from the left, top and right, and ending 2 pixels above the row's height.
    tabs->setTabVerticalAlignment(GUI_ALIGNMENT_LOWER_RIGHT);
    IGUITab* page = tabs->addTab(L"First");
    EXPECT_EQ(page->getRelativePosition(), core::recti(1, 1, 119, 100 - tabs->getTabHeight() - 2));
    // Counts the visible sub-elements; pages are not sub-elements, so they don't count.
    const auto scrollButtonsShown = [&]
    {
        return std::count_if(tabs->getChildren().begin(), tabs->getChildren().end(),
                             [](const RefPtr<IGUIElement>& c) { return c->isSubElement() && c->isVisible(); });
    };
    EXPECT_EQ(scrollButtonsShown(), 0);
    // The buttons need 50 + 56 + 50 = 156 pixels once all three are there, more than the 120 of
    // the control; First alone ended at 52.
    tabs->addTab(L"Second");
    tabs->addTab(L"Third");
    EXPECT_EQ(scrollButtonsShown(), 2);
    gui.environment->drawAll();
}

TEST(TabControl, ScrollButtonsMoveTheFirstShownTab)
{
    ViewGui gui;
    IGUITabControl* tabs = gui.environment->addTabControl({0, 0, 120, 100}, gui.log);
    for (const wchar* caption : {L"First", L"Second", L"Third"})
        tabs->addTab(caption);
    // The two scroll buttons are found as sub-elements, in child order: the first goes back, the
    // second forward.
    std::vector<IGUIElement*> buttons;
    for (const RefPtr<IGUIElement>& child : tabs->getChildren())
        if (child->isSubElement())
            buttons.push_back(child.get());
    ASSERT_EQ(buttons.size(), 2u);
    ASSERT_TRUE(buttons[0]->isVisible());
    // Sends the click event as if the button had reported it, so the test does not depend on where
    // the button lies.
    const auto press = [&](IGUIElement* button)
    { return tabs->OnEvent(makeGUIEvent(button, nullptr, GUI_EVENT_BUTTON_CLICKED)); };
    EXPECT_EQ(tabs->getTabAt(10, 10), 0);
    EXPECT_TRUE(press(buttons[1]));
    EXPECT_EQ(tabs->getTabAt(10, 10), 1);
    // More presses than there are tabs, to run into the stop at either end.
    for (s32 i = 0; i < 5; ++i)
        press(buttons[1]);
    EXPECT_LE(tabs->getTabAt(10, 10), 2) << "never past the last tab";
    for (s32 i = 0; i < 5; ++i)
        press(buttons[0]);
    EXPECT_EQ(tabs->getTabAt(10, 10), 0);
    // Scrolling changes which tab is shown first, not which is active, so nothing is reported.
    EXPECT_TRUE(gui.log->take().empty());

    tabs->setEnabled(false);
    EXPECT_FALSE(tabs->OnEvent(mouseEvent(MOUSE_LEFT_PRESSED, 10, 10))) << "a disabled control passes input on";
}

TEST(TabControl, TheLineOfABottomRowEndsAtTheControlsEdge)
{
    ViewGui gui;
    IGUITabControl* tabs = gui.environment->addTabControl({10, 10, 210, 110}, gui.log);
    tabs->setTabVerticalAlignment(GUI_ALIGNMENT_LOWER_RIGHT);
    // Forgets what was drawn earlier, so the list holds the rectangles of this one draw call.
    gui.driver->rectangles.clear();
    tabs->draw();
    const video::SColor dark = gui.environment->getSkin()->getColor(GUI_COLOR_3D_DARK_SHADOW);
    // In screen coordinates, 110 being the control's lower edge. The line is one pixel high and
    // must run from 10 to 210, the full width of the control.
    const s32 lineY = 110 - tabs->getTabHeight() - 2;
    bool found = false;
    for (const auto& [color, area] : gui.driver->rectangles)
    {
        EXPECT_LE(area.LowerRightCorner.X, 210);
        found |= color == dark && area == core::recti(10, lineY, 210, lineY + 1);
    }
    EXPECT_TRUE(found);
}

struct TableGui : ViewGui
{
    // The base class is complete before this initializer runs, so its environment and log can be
    // used here.
    IGUITable* table = gui().environment->addTable({0, 0, 200, 200}, log);
    ViewGui& gui() { return *this; }

    // Appends a row for each text and writes column 0, so the table needs a column before this is
    // called.
    void fill(std::initializer_list<const wchar*> texts)
    {
        for (const wchar* text : texts)
            table->setCellText(table->addRow(u32(table->getRowCount())), 0, text);
    }
    // Joins the cells of a column from top to bottom with a bar after each, so one comparison
    // covers both content and order.
    std::wstring column(u32 index = 0) const
    {
        std::wstring all;
        for (s32 row = 0; row < table->getRowCount(); ++row)
            all += std::wstring(table->getCellText(u32(row), index)) + L"|";
        return all;
    }
};

TEST(Table, OrdersStablyByCharacterCodeAndTheSelectionFollows)
{
    TableGui t;
    t.table->addColumn(L"Name");
    t.table->addColumn(L"Tag");
    EXPECT_EQ(t.table->getActiveColumn(), 0);
    t.fill({L"b", L"a", L"B", L"ab", L"abc", L"a"});
    // The second column holds each row's first position, which shows where rows with equal texts
    // went.
    for (u32 row = 0; row < 6; ++row)
        t.table->setCellText(row, 1, core::stringw(s32(row)));
    t.table->setSelected(0);
    t.table->orderRows(0, GUI_ORDERING_ASCENDING);
    // Capital B (66) comes before small a (97) by code. The selected row b moves from 0 to 5 and
    // the selection goes with it.
    EXPECT_EQ(t.column(), L"B|a|a|ab|abc|b|");
    EXPECT_EQ(t.column(1), L"2|1|5|3|4|0|") << "equal texts keep their order";
    EXPECT_EQ(t.table->getSelected(), 5);
    // Column -1 means the active column, here 0. The two rows with "a" stay in the order 1, 5
    // although the sort is descending, so the rows can't simply be reversed.
    t.table->orderRows(-1, GUI_ORDERING_DESCENDING);
    EXPECT_EQ(t.column(1), L"0|4|3|1|5|2|");
    EXPECT_EQ(t.table->getSelected(), 0);
    t.table->swapRows(0, 3);
    EXPECT_EQ(t.table->getSelected(), 3);

    // Rows are numbered 0 to 5, so this removes nothing. Removing the selected last row afterwards
    // moves the selection to the new last row, 4.
    t.table->removeRow(6);
    EXPECT_EQ(t.table->getRowCount(), 6);
    t.table->setSelected(5);
    t.table->removeRow(5);
    EXPECT_EQ(t.table->getSelected(), 4);

    t.table->removeColumn(7);
    EXPECT_EQ(t.table->getActiveColumn(), 0) << "nothing removed, nothing reset";
    t.table->setActiveColumn(1);
    t.table->removeColumn(0);
    EXPECT_EQ(t.table->getActiveColumn(), 0);
    t.table->clear();
    EXPECT_EQ(t.table->getActiveColumn(), -1);
    EXPECT_EQ(t.table->getSelected(), -1);
}

TEST(Table, HeaderClicksOrderAndSignalAndEdgesResize)
{
    TableGui t;
    t.table->addColumn(L"Name"); // 24 + 10 + 15 = 49 wide: from x = 1 to 50
    t.table->addColumn(L"Age");  // 18 + 25 = 43 wide: to 93
    EXPECT_EQ(t.table->getColumnWidth(0), 49u);
    t.fill({L"b", L"c", L"a"});
    // In this mode a click on the header sorts upwards, and the next click on the same column
    // sorts downwards.
    t.table->setColumnOrdering(0, GUI_COLUMN_ORDERING_ASCENDING_DESCENDING);
    t.click(10, 5);
    EXPECT_EQ(t.column(), L"a|b|c|");
    EXPECT_EQ(t.table->getActiveColumnOrdering(), GUI_ORDERING_ASCENDING);
    t.click(10, 5);
    EXPECT_EQ(t.column(), L"c|b|a|");
    EXPECT_TRUE(t.log->take().empty()) << "the active column did not change";

    // A custom column is left for the receiver to sort: the table reports no ordering of its own.
    // One click on it gives two events of type 25.
    t.table->setColumnOrdering(1, GUI_COLUMN_ORDERING_CUSTOM);
    t.click(70, 5);
    EXPECT_EQ(t.log->take(), (Log{"25", "25"}));
    EXPECT_EQ(t.table->getActiveColumnOrdering(), GUI_ORDERING_NONE);

    // A press within the grab zone of the first edge (50) drags it; the width stops at the caption.
    t.post(mouseEvent(MOUSE_LEFT_PRESSED, 45, 5));
    // The move is measured from the press: 65 - 45 = 20, and 49 + 20 = 69.
    t.post(mouseEvent(MOUSE_MOVED, 65, 5));
    EXPECT_EQ(t.table->getColumnWidth(0), 69u);
    // 45 pixels to the left would leave a width of 4, so it stops at 24 + 10 = 34, the caption
    // with its padding.
    t.post(mouseEvent(MOUSE_MOVED, 0, 5));
    EXPECT_EQ(t.table->getColumnWidth(0), 34u);
    t.release(0, 5);
    EXPECT_EQ(t.table->getActiveColumn(), 1) << "the drag sorted nothing";

    t.table->setResizableColumns(false);
    // The edge is now at 1 + 34 = 35, so x = 30 is 5 pixels from it, just as 45 was from 50.
    t.click(30, 5);
    EXPECT_EQ(t.table->getActiveColumn(), 0) << "without resizing the same press sorts";
}

TEST(Table, ClicksSelectRowsWithChangedAndSelectedAgain)
{
    // Rows are 14 high below a 14 high header: row 0 from y = 16.
    TableGui t;
    t.table->addColumn(L"Name");
    t.table->setSelected(0);
    // The selection stays -1, and an unchanged selection is reported as 26, not as 24, the event
    // for a changed one.
    t.click(20, 40);
    EXPECT_EQ(t.table->getSelected(), -1) << "an empty table selects nothing";
    EXPECT_EQ(t.log->take(), Log{"26"});

    t.fill({L"a", L"b", L"c"});
    // (40 - 16) / 14 = 1 in whole numbers. At y = 190 the same sum gives 12, which is held to row
    // 2, and 195 then finds row 2 selected already.
    t.click(20, 40);
    EXPECT_EQ(t.table->getSelected(), 1);
    t.click(20, 190);
    EXPECT_EQ(t.table->getSelected(), 2) << "below the last row: the last row";
    t.click(20, 195);
    EXPECT_EQ(t.log->take(), (Log{"24", "24", "26"}));

    // The rows fit, so the vertical bar is hidden: the wheel moves nothing and clicks ignore it.
    t.post(
        []
        {
            SEvent e = mouseEvent(MOUSE_WHEEL, 20, 40);
            e.MouseInput.Wheel = -1;
            return e;
        }());
    t.click(20, 40);
    EXPECT_EQ(t.table->getSelected(), 1);

    // A release outside still selects by its height and gives the focus up.
    t.post(mouseEvent(MOUSE_LEFT_PRESSED, 20, 20));
    EXPECT_EQ(t.environment->getFocus(), t.table);
    // Given straight to the table, because x = 400 lies outside it. The height alone decides the
    // row.
    t.table->OnEvent(mouseEvent(MOUSE_LEFT_RELEASED, 400, 40));
    EXPECT_EQ(t.table->getSelected(), 1);
    EXPECT_EQ(t.environment->getFocus(), nullptr);
    IGUIElement* other = t.environment->addButton({300, 300, 320, 320}, t.log);
    t.environment->setFocus(other);
    // The table may give up the focus it holds itself, but must not clear it when another element
    // has it.
    t.table->OnEvent(mouseEvent(MOUSE_LEFT_RELEASED, 400, 40));
    EXPECT_EQ(t.environment->getFocus(), other) << "another element's focus stays";
}

TEST(Table, ScrollBarsLeaveRoomForEachOther)
{
    TableGui t;
    const s32 s = t.environment->getSkin()->getSize(GUI_SIZE_SCROLL_BAR_SIZE);
    t.table->addColumn(L"Name");
    // Columns that fit only while no vertical bar is shown.
    t.table->setColumnWidth(0, u32(199 - s / 2));
    for (s32 i = 0; i < 20; ++i)
        t.fill({L"row"});
    IGUIScrollBar* vertical = nullptr;
    IGUIScrollBar* horizontal = nullptr;
    for (const RefPtr<IGUIElement>& child : t.table->getChildren())
    {
        // The cast relies on the table having no children but its scroll bars; the two are told
        // apart by their shape.
        auto* bar = static_cast<IGUIScrollBar*>(child.get());
        (bar->getRelativePosition().getWidth() < bar->getRelativePosition().getHeight() ? vertical : horizontal) = bar;
    }
    ASSERT_TRUE(vertical && horizontal);
    EXPECT_TRUE(vertical->isVisible());
    ASSERT_TRUE(horizontal->isVisible());
    // The header with its 2 extra pixels and the horizontal bar both take height from the rows.
    // Leaving out s would make the range too short, and the last row would stay hidden.
    const s32 clientHeight = 200 - (14 + 2) - s;
    EXPECT_EQ(vertical->getMax(), 20 * 14 - clientHeight) << "the last row can be reached";
    EXPECT_EQ(horizontal->getMax(), s32(t.table->getColumnWidth(0)) - (199 - s));
}

TEST(Table, CellTextsAreCutWithDots)
{
    // Glyphs are 6 wide and "..." 18: in a 40 pixel cell with padding 5, 30 pixels hold 5 glyphs.
    struct SCase
    {
        const wchar* text;
        const wchar* shown;
    } cases[] = {
        {L"abcde", L"abcde"},  {L"abcdef", L"abcd..."}, {L"abcdefgh", L"abcd..."},
        {L"ab\ncd", L"ab..."}, {L"\nx", L"..."},
    };
    TableGui t;
    t.table->addColumn(L"N");
    t.table->setColumnWidth(0, 40);
    t.fill({L""});
    for (const SCase& c : cases)
    {
        t.table->setCellText(0, 0, c.text);
        // The shortened text is asked of the concrete class; the cell itself keeps the full text.
        EXPECT_EQ(std::wstring(static_cast<CGUITable*>(t.table)->getBrokenCellText(0, 0).chars()), c.shown);
        EXPECT_STREQ(t.table->getCellText(0, 0), c.text);
    }
}

TEST(Table, AttributesKeepWideTextsAndBelieveNoHugeCounts)
{
    TableGui t;
    t.table->addColumn(L"Όνομα");
    t.table->addColumn(L"名前");
    t.table->setColumnOrdering(1, GUI_COLUMN_ORDERING_DESCENDING);
    t.fill({L"Ελληνικά", L"中文"});
    t.table->setCellColor(1, 1, video::SColor(0xFF102030));
    t.table->setDrawFlags(GUI_TABLE_DRAW_ROWS);
    auto attributes = adopt(io::createAttributes(nullptr));
    t.table->serializeAttributes(attributes.get());
    // Fixes the order in the file: the override flag of the first cell comes third after the row
    // count, with two other attributes between them.
    EXPECT_EQ(attributes->findAttributeIndex("Row0cell0IsOverrideColor") - attributes->findAttributeIndex("RowCount"),
              3);

    IGUITable* copy = t.environment->addTable({0, 0, 10, 10});
    copy->deserializeAttributes(attributes.get());
    EXPECT_EQ(copy->getColumnCount(), 2);
    EXPECT_EQ(copy->getColumnWidth(1), t.table->getColumnWidth(1));
    EXPECT_STREQ(copy->getCellText(1, 0), L"中文");
    EXPECT_EQ(copy->getDrawFlags(), GUI_TABLE_DRAW_ROWS);
    // The active column is not taken over from the attributes: the first table has column 0
    // active, the copy none.
    EXPECT_EQ(copy->getActiveColumn(), -1);
    EXPECT_EQ(copy->getActiveColumnOrdering(), GUI_ORDERING_NONE);
    // Writing the copy out again also compares settings that the checks above don't read directly,
    // such as the cell colour and the ordering mode.
    auto again = adopt(io::createAttributes(nullptr));
    copy->serializeAttributes(again.get());
    for (const c8* key : {"Column0name", "Column1OrderingMode", "Row1cell1color", "Row1cell1IsOverrideColor",
                          "Row0cell0IsOverrideColor", "CellWidthPadding"})
        EXPECT_STREQ(again->getStringW(key).chars(), attributes->getStringW(key).chars()) << key;

    // Holds the counts without a single column or cell entry, so the counts alone must not decide
    // how much is allocated.
    auto hostile = adopt(io::createAttributes(nullptr));
    hostile->addInt("ColumnCount", 0x7FFFFFFF);
    hostile->addInt("RowCount", 0x7FFFFFFF);
    copy->deserializeAttributes(hostile.get());
    EXPECT_LE(copy->getColumnCount(), 2);
    EXPECT_LE(copy->getRowCount(), 1);

    // Sizes that would overflow the pixel arithmetic are held to the largest sensible ones.
    auto huge = adopt(io::createAttributes(nullptr));
    huge->addInt("ColumnCount", 3);
    for (const c8* key : {"Column0width", "Column1width", "Column2width", "CellWidthPadding", "CellHeightPadding"})
        huge->addInt(key, 0x7FFFFFFF);
    huge->addInt("RowCount", 1);
    copy->deserializeAttributes(huge.get());
    // Uses the last of the three columns, so that the drawing below has to add up all the widths
    // before it.
    copy->setCellText(0, 2, L"text");
    t.environment->drawAll();
    // 2 to the power of 20 is the cap; three such columns together are about 3.1 million pixels,
    // well inside 32 bits.
    EXPECT_EQ(copy->getColumnWidth(0), 1u << 20);
    IGUITabControl* tabs = t.environment->addTabControl({0, 0, 100, 100});
    auto tall = adopt(io::createAttributes(nullptr));
    // The tab row's height goes through the same kind of sums; adding a page and drawing it puts
    // them to use.
    tall->addInt("TabHeight", 0x7FFFFFFF);
    tabs->deserializeAttributes(tall.get());
    tabs->addTab(L"page");
    t.environment->drawAll();
}

struct TreeGui : ViewGui
{
    // The members are initialized from top to bottom and each needs one above it: the view, then
    // a, its child a1, and last b. All nodes start collapsed, so a is row 0 and b row 1.
    IGUITreeView* tree = environment->addTreeView({0, 0, 200, 200}, log);
    IGUITreeViewNode* a = tree->getRoot()->addChildBack(L"a");
    IGUITreeViewNode* a1 = a->addChildBack(L"a1");
    IGUITreeViewNode* b = tree->getRoot()->addChildBack(L"b");
    s32 height() const { return static_cast<CGUITreeView*>(tree)->getItemHeight(); }
    s32 indent() const { return static_cast<CGUITreeView*>(tree)->getIndentWidth(); }
    /// The middle of row `row`, `column` indents from the left.
    void clickRow(s32 row, s32 x) { click(x, 1 + row * height() + height() / 2); }
};

TEST(TreeView, ClicksExpandSelectAndCollapseInThatOrder)
{
    TreeGui t;
    t.tree->draw();
    EXPECT_GE(t.height(), 14);
    // A top-level node has its box in the first indent and its text after it; each deeper level
    // moves both by one more indent.
    const s32 box = t.indent() / 2, text = t.indent() + 5;
    t.clickRow(0, box);
    EXPECT_EQ(t.log->take(), Log{"29:a"});
    EXPECT_TRUE(t.a->getExpanded());
    EXPECT_EQ(t.tree->getSelected(), nullptr);

    // With a expanded, a1 is row 1 and b moves down to row 2. Its text starts one indent further
    // to the right.
    t.clickRow(1, 2 * t.indent() + 5);
    EXPECT_EQ(t.log->take(), Log{"28:a1"});
    t.clickRow(1, 2 * t.indent() + 5);
    EXPECT_TRUE(t.log->take().empty()) << "the selected node again";
    t.clickRow(2, box);
    EXPECT_TRUE(t.log->take().empty()) << "b has no box";
    t.clickRow(5, text);
    EXPECT_TRUE(t.log->take().empty()) << "below the last row";
    EXPECT_EQ(t.tree->getSelected(), t.a1);

    // Collapsing hides the selected a1, which costs it the selection. The collapse (30) is
    // reported before the lost selection (27).
    t.clickRow(0, box);
    EXPECT_EQ(t.log->take(), (Log{"30:a", "27:a1"}));
    EXPECT_EQ(t.tree->getSelected(), nullptr);
}

TEST(TreeView, ADragReportsAgainstTheSelectionAtThePress)
{
    TreeGui t;
    t.tree->draw();
    const s32 x = t.indent() + 5;
    t.b->setSelected(true);
    t.post(mouseEvent(MOUSE_LEFT_PRESSED, x, 1 + t.height() / 2));
    EXPECT_EQ(t.tree->getSelected(), t.b) << "a press selects nothing";
    // A move with the button down selects the row under it, but reports nothing before the
    // release.
    t.post(mouseEvent(MOUSE_MOVED, x, 1 + t.height() / 2));
    EXPECT_EQ(t.tree->getSelected(), t.a);
    t.post(mouseEvent(MOUSE_MOVED, x, 1 + t.height() + t.height() / 2));
    t.release(x, 1 + t.height() + t.height() / 2);
    EXPECT_EQ(t.tree->getSelected(), t.b);
    EXPECT_TRUE(t.log->take().empty()) << "back where it started";

    t.post(mouseEvent(MOUSE_LEFT_PRESSED, x, 1 + t.height() + t.height() / 2));
    t.post(mouseEvent(MOUSE_MOVED, x, 1 + t.height() / 2));
    t.release(x, 1 + t.height() / 2);
    // On release the view compares the selection with the one at the press and reports the old
    // node first, then the new one.
    EXPECT_EQ(t.log->take(), (Log{"27:b", "28:a"}));
}

TEST(TreeView, RowsAndTheirBoxesFollowTheHorizontalBar)
{
    ViewGui gui;
    IGUITreeView* tree = gui.environment->addTreeView({0, 0, 200, 200}, gui.log, -1, false, true, true);
    IGUITreeViewNode* a = tree->getRoot()->addChildBack(L"a");
    a->addChildBack(L"a1");
    tree->draw();
    const s32 height = static_cast<CGUITreeView*>(tree)->getItemHeight();
    const s32 indent = static_cast<CGUITreeView*>(tree)->getIndentWidth();
    for (const RefPtr<IGUIElement>& child : tree->getChildren())
        if (child->getID() == 1)
            static_cast<IGUIScrollBar*>(child.get())->setPos(indent);
    gui.click(indent / 2 + 1, 1 + height / 2);
    EXPECT_EQ(tree->getSelected(), a) << "the box moved left by the bar's position";
    EXPECT_FALSE(a->getExpanded());
}

TEST(TreeView, AReceiverMayDeleteTheNodesItIsToldAbout)
{
    TreeGui t;
    t.tree->draw();
    t.a1->setSelected(true);
    t.a->setExpanded(true);
    // Clears the tree from inside the collapse event, while the deselection of a1 is still to be
    // reported. The nodes in the fixture must not be used after the click, as the tree has let go
    // of them.
    t.log->onEvent = [&](const SEvent&) { t.tree->getRoot()->clearChildren(); };
    t.clickRow(0, t.indent() / 2);
    EXPECT_EQ(t.log->take(), Log{"30:a"}) << "the deleted selection is not reported";
    EXPECT_EQ(t.tree->getSelected(), nullptr);
    EXPECT_FALSE(t.tree->getRoot()->hasChildren());
}

/// As the fixed font, with lines of a chosen height.
class TallFont : public FixedFont
{
public:
    explicit TallFont(u32 lineHeight) : lineHeight_(lineHeight) {}
    // The width still comes from the fixed font; the height alone is replaced.
    core::dimension2du getDimension(const wchar* text) const override
    {
        return {FixedFont::getDimension(text).Width, lineHeight_};
    }

private:
    u32 lineHeight_;
};

TEST(TreeView, ItemHeightsAndIndents)
{
    // A font whose text is h - 4 high gives rows of h.
    const std::pair<s32, s32> cases[] = {{8, 9},   {9, 9},   {10, 9},  {11, 11}, {12, 11},
                                         {13, 13}, {14, 13}, {15, 15}, {16, 15}};
    for (const auto& [height, indent] : cases)
    {
        ViewGui gui;
        // The font is set in the skin before the view is made, so the view measures its first
        // height with it.
        auto font = makeRef<TallFont>(u32(height - 4));
        gui.environment->getSkin()->setFont(font.get());
        auto tree =
            adopt(new CGUITreeView(gui.environment.get(), nullptr, -1, {0, 0, 100, 100}, true, false, false, false));
        EXPECT_EQ(tree->getItemHeight(), height);
        EXPECT_EQ(tree->getIndentWidth(), indent) << height;
    }
    ViewGui gui;
    auto tree =
        adopt(new CGUITreeView(gui.environment.get(), nullptr, -1, {0, 0, 100, 100}, true, false, false, false));
    // One image of height 16, taller than the text, so that the image decides the row height.
    struct SImages : IGUIImageList
    {
        void draw(s32, const core::vector2di&, const core::recti*) override {}
        s32 getImageCount() const override { return 1; }
        core::dimension2di getImageSize() const override { return {4, 16}; }
    };
    // The list's only other reference ends with this statement, so the view must hold its own for
    // the drawing that follows.
    tree->setImageList(makeRef<SImages>().get());
    tree->draw();
    // 16 + 1 = 17. The indent stays at 15 although 17 is odd, which shows its upper limit.
    EXPECT_EQ(tree->getItemHeight(), 17);
    EXPECT_EQ(tree->getIndentWidth(), 15);
}

TEST(TreeView, BarsKeepToTheEdgesWhenResized)
{
    ViewGui gui;
    IGUITreeView* tree = gui.environment->addTreeView({0, 0, 100, 100}, gui.log, -1, false, true, true);
    // Growing by different amounts in width and height shows a bar that kept its old place: its
    // corner would still be at 100.
    tree->setRelativePosition({0, 0, 300, 150});
    for (const RefPtr<IGUIElement>& child : tree->getChildren())
    {
        const core::recti& r = child->getRelativePosition();
        EXPECT_TRUE(r.LowerRightCorner.X == 300 || r.LowerRightCorner.Y == 150)
            << r.LowerRightCorner.X << "," << r.LowerRightCorner.Y;
    }
}

TEST(TreeViewNode, ChildrenSiblingsAndTheWalkInDisplayOrder)
{
    TreeGui t;
    IGUITreeViewNode* root = t.tree->getRoot();
    IGUITreeViewNode* a2 = t.a->addChildBack(L"a2");
    IGUITreeViewNode* a0 = t.a->insertChildBefore(t.a1, L"a0");
    // b is a child of the root, not of a, so it can't mark a place among a's children.
    EXPECT_EQ(t.a->insertChildAfter(t.b, L"x"), nullptr);
    EXPECT_EQ(t.a->getChildCount(), 3u);
    EXPECT_EQ(a0->getNextSibling(), t.a1);
    EXPECT_EQ(a2->getPrevSibling(), t.a1);
    EXPECT_EQ(a2->getNextSibling(), nullptr);
    EXPECT_EQ(a2->getLevel(), 2);
    EXPECT_TRUE(root->isRoot());
    EXPECT_EQ(root->getLevel(), 0);

    // The first child can't go up nor the last one down. The two moves after that swap a1 with a0
    // and back, which leaves a0, a1, a2 for the walks below.
    EXPECT_FALSE(t.a->moveChildUp(a0));
    EXPECT_FALSE(t.a->moveChildDown(a2));
    EXPECT_TRUE(t.a->moveChildUp(t.a1));
    EXPECT_EQ(t.a->getFirstChild(), t.a1);
    EXPECT_EQ(t.a1->getNextSibling(), a0);
    EXPECT_TRUE(t.a->moveChildDown(t.a1));
    EXPECT_EQ(t.a->getFirstChild(), a0);

    // Follows getNextVisible from the first row, which passes over everything below a collapsed
    // node.
    const auto walk = [&]
    {
        std::wstring rows;
        for (IGUITreeViewNode* n = root->getFirstChild(); n; n = n->getNextVisible())
            rows += std::wstring(n->getText()) + L" ";
        return rows;
    };
    EXPECT_EQ(walk(), L"a b ");
    EXPECT_FALSE(t.a1->isVisible());
    t.a->setExpanded(true);
    IGUITreeViewNode* deep = t.a1->addChildBack(L"deep");
    EXPECT_EQ(walk(), L"a a0 a1 a2 b ");
    t.a1->setExpanded(true);
    EXPECT_EQ(walk(), L"a a0 a1 deep a2 b ");
    // a1 itself stays expanded, yet deep is hidden: a single collapsed ancestor is enough.
    t.a->setExpanded(false);
    EXPECT_FALSE(deep->isVisible());

    deep->setSelected(true);
    // Deselecting a node that isn't selected must leave the selection of another one alone.
    t.b->setSelected(false);
    EXPECT_EQ(t.tree->getSelected(), deep);
    // Keeps a1, and through it deep, alive after the deletion; without it the checks below would
    // read freed nodes.
    const RefPtr<IGUITreeViewNode> held(t.a1);
    EXPECT_TRUE(t.a->deleteChild(t.a1));
    EXPECT_FALSE(t.a->deleteChild(t.a1));
    EXPECT_EQ(t.tree->getSelected(), nullptr) << "the selection left with its subtree";
    EXPECT_EQ(held->getParent(), nullptr);
    // The whole subtree loses its owner, not just the deleted node. That is why selecting deep
    // later can't reach the view.
    EXPECT_EQ(deep->getOwner(), nullptr);
    EXPECT_EQ(held->getNextSibling(), nullptr);
    deep->setSelected(true);
    EXPECT_EQ(t.tree->getSelected(), nullptr);

    t.b->setText(nullptr);
    EXPECT_STREQ(t.b->getText(), L"");
    const RefPtr<IGUIElement> data = makeRef<EventLog>(t.environment.get(), nullptr);
    // Set twice with the same object, which must still be held afterwards.
    t.b->setData2(data.get());
    t.b->setData2(data.get());
    EXPECT_EQ(t.b->getData2(), data.get());
}

TEST(TreeViewNode, HeldNodesOutliveTheirView)
{
    // Declared outside the block, so it outlives the whole GUI, not just the view.
    RefPtr<IGUITreeViewNode> held;
    {
        TreeGui t;
        held = t.a1;
        t.a1->setSelected(true);
        t.tree->remove();
    }
    EXPECT_EQ(held->getOwner(), nullptr);
    EXPECT_FALSE(held->getSelected());
    // The node has no view left to tell, so this must do nothing rather than follow an old
    // pointer.
    held->setSelected(true);
}

/// Records the calls a mesh viewer makes.
class MeshDriver : public ImageDriver
{
public:
    void setViewPort(const core::rect<s32>& area) override
    {
        viewPort = area;
        log.push_back("viewport");
    }
    const core::rect<s32>& getViewPort() const override { return viewPort; }
    // Just the world matrix is kept; the other transformations are of no interest to the test.
    void setTransform(video::ETransformationState state, const core::matrix4& matrix) override
    {
        if (state == video::TRANSFORM_WORLD)
            world = matrix;
    }
    void setMaterial(const video::SMaterial& m) override { material = m; }
    void drawVertexPrimitiveList(const void*, u32 vertexCount, const void*, u32 primitiveCount, video::EVertexType,
                                 video::EPrimitiveType type, video::EIndexType) override
    {
        log.push_back("draw " + std::to_string(vertexCount) + " " + std::to_string(primitiveCount) + " " +
                      std::to_string(type));
    }

    core::recti viewPort{0, 0, 640, 480};
    // Starts as zero, not identity, so an identity found after drawing was set by the viewer.
    core::matrix4 world = core::matrix4::zero();
    video::SMaterial material;
    std::vector<std::string> log;
};

TEST(MeshViewer, DrawsTheFrameOfTheClockInItsViewportAndRestoresTheDriver)
{
    auto driver = makeRef<MeshDriver>();
    auto environment = adopt(createGUIEnvironment(nullptr, driver.get(), nullptr));
    IGUIMeshViewer* viewer = environment->addMeshViewer({10, 20, 110, 100}, nullptr, 3, L"view");
    EXPECT_STREQ(viewer->getText(), L"view");
    environment->drawAll();
    EXPECT_TRUE(driver->log.empty()) << "without a mesh only the frame";

    auto mesh = makeRef<scene::CFrameListMesh>();
    for (u32 frame = 0; frame < 10; ++frame)
    {
        auto buffer = makeRef<scene::CMeshBuffer<video::SVertex>>();
        // The sizes differ from frame to frame, so the logged draw call tells which one was used.
        // The index counts leave a remainder of 2 when divided by 3, which must be cut off.
        buffer->vertices.setSize(frame + 3);
        buffer->indices.setSize(3 * frame + 2);
        auto frameMesh = makeRef<scene::CMesh>();
        frameMesh->addMeshBuffer(buffer.get());
        mesh->addMesh(frameMesh.get());
    }
    viewer->setMesh(mesh.get());
    // Setting the same mesh again must not lose it.
    viewer->setMesh(mesh.get());
    video::SMaterial material;
    material.Thickness = 7.0f;
    viewer->setMaterial(material);
    // Changes the local material after it was handed over; the viewer must still draw with 7. The
    // change made through getMaterial, in contrast, must take effect.
    material.Thickness = 9.0f;
    viewer->getMaterial().Wireframe = true;

    // The clock is stopped so that it can't run on between being set and being read by the
    // drawing.
    SystemClock::stopTimer();
    // 1099 / 20 = 54 and 54 % 10 = 4. Frame 4 has 7 vertices and 14 indices, which make 4
    // triangles. The added 19 is the last moment before frame 5.
    SystemClock::setTime(1000 + 4 * 20 + 19);
    environment->drawAll();
    SystemClock::startTimer();
    EXPECT_EQ(driver->log, (std::vector<std::string>{"viewport", "draw 7 4 6", "viewport"}))
        << "frame (time / 20) % 10, index count / 3 triangles";
    // The second viewport call must put back the area the driver had before.
    EXPECT_EQ(driver->viewPort, core::recti(0, 0, 640, 480));
    EXPECT_EQ(driver->world, core::matrix4());
    EXPECT_EQ(driver->material.Thickness, 7.0f);
    EXPECT_TRUE(driver->material.Wireframe);
    viewer->setMesh(nullptr);
    EXPECT_EQ(viewer->getMesh(), nullptr);
}

TEST(ViewFiles, EveryViewSurvivesSaveClearLoadSave)
{
    ControlGui gui;
    auto fileSystem = adopt(io::createFileSystem());
    // A second environment is made because saving needs a file system; it draws with the fixture's
    // driver.
    auto environment = adopt(createGUIEnvironment(fileSystem.get(), gui.driver.get(), nullptr));
    IGUITabControl* tabs = environment->addTabControl({10, 10, 300, 200}, nullptr, true, false, 4);
    tabs->addTab(L"Ελληνικά")->setBackgroundColor(video::SColor(0xFF203040));
    IGUITab* second = tabs->addTab(L"中文");
    second->setTextColor(video::SColor(0xFF00FF00));
    environment->addCheckBox(true, {5, 5, 80, 20}, second, -1, L"inside");
    // Chosen to differ from the state a new control starts in, where the first tab is active, so a
    // lost setting shows.
    tabs->setActiveTab(1);
    tabs->setTabMaxWidth(80);
    IGUITable* table = environment->addTable({0, 210, 300, 400}, nullptr, 5, true);
    table->addColumn(L"名前");
    table->addColumn(L"Τιμή");
    table->setColumnOrdering(0, GUI_COLUMN_ORDERING_ASCENDING_DESCENDING);
    table->addRow(0);
    table->setCellText(0, 0, L"漢字", video::SColor(0xFF112233));
    table->setCellText(0, 1, L"ένα");
    table->setActiveColumn(0, true);
    IGUITreeView* tree = environment->addTreeView({310, 10, 500, 200}, nullptr, 6, true, true, true);
    tree->getRoot()->addChildBack(L"node");
    environment->addMeshViewer({310, 210, 500, 400}, nullptr, 7, L"Ansicht");
    IGUITabControl* bottom = environment->addTabControl({0, 410, 200, 470});
    bottom->setTabVerticalAlignment(GUI_ALIGNMENT_LOWER_RIGHT);
    bottom->addTab(L"x");

    const auto save = [&]
    {
        // A buffer of 131072 bytes is written from the start and then cut to the position reached,
        // so the zeros behind the file don't enter the comparison.
        std::string bytes(1 << 17, '\0');
        auto file = adopt(fileSystem->openMemoryWriteFile(bytes.data(), s32(bytes.size()), "gui.xml", false));
        EXPECT_TRUE(environment->saveGUI(file.get()));
        bytes.resize(size_t(file->getPos()));
        return bytes;
    };
    const std::string first = save();
    // The pointers to the controls made above are of no use from here on; the loaded control is
    // looked up by its ID instead.
    environment->clear();
    auto file = adopt(fileSystem->openMemoryReadFile(first.data(), s32(first.size()), "gui.xml", false));
    ASSERT_TRUE(environment->loadGUI(file.get()));
    // Equal files show that whatever is written is also read back, including the views that have
    // no checks of their own below.
    EXPECT_EQ(save(), first);
    auto* loaded = static_cast<IGUITabControl*>(environment->getRootGUIElement()->getElementFromId(4));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getTabCount(), 2);
    EXPECT_EQ(loaded->getActiveTab(), 1);
    EXPECT_STREQ(loaded->getTab(0)->getText(), L"Ελληνικά");
}

} // namespace
