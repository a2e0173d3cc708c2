/*
 * Exercises context menus: layout, item editing, highlighting and choosing with the mouse,
 * closing, nesting, saving and the focus rules that keep a popup open. Layout tests compare
 * rectangles computed from the fixed font; interaction tests move and release the mouse over known
 * rows and read the events logged by the menu's parent. A sub menu is a child element of its menu
 * that is also tied to an item, so several tests check the element tree as well as the item. Tests
 * that look into a menu after its removal hold a reference to it first.
 */
#include "CapturingLogger.h"
#include "MenuFixtures.h"
#include "RoundTrip.h"

#include "kel/gui/gui.h"

#include <gtest/gtest.h>

using namespace kel;
using namespace kel::gui;
using namespace kel::gui::testing;

namespace
{

TEST(ContextMenu, LaysItemsOutDownwardsAndSubMenusBesideThem)
{
    LogGui gui;
    IGUIContextMenu* empty = gui.environment->addContextMenu({10, 20, 11, 21}, gui.log);
    // Without items a menu is 100 wide and 10 high; only the corner of the rectangle passed in is
    // kept.
    EXPECT_EQ(empty->getRelativePosition(), core::recti(10, 20, 110, 30));

    // Glyphs are 6 wide and 10 high: "aaaaa" measures 30 x 10, "aaaa" 24 x 10.
    CGUIContextMenu* menu = menuOf(gui.environment->addContextMenu({0, 0, 10, 10}, gui.log));
    menu->addItem(L"aaaaa");
    menu->addSeparator();
    menu->addItem(L"aaaa");
    const s32 positions[] = {3, 13, 23};
    // An item is 40 wider than its text, 30 + 40 = 70 and 24 + 40 = 64, and a separator measures
    // 100 x 10.
    const core::dimension2du sizes[] = {{70, 10}, {100, 10}, {64, 10}};
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(menu->getItemPosition(i), positions[i]) << i;
        EXPECT_EQ(menu->getItemDimension(i), sizes[i]) << i;
    }
    // The width is the widest item's but at least 100. The height is 3 above the first item, three
    // rows of 10 and 5 below, 38 in all.
    EXPECT_EQ(menu->getRelativePosition(), core::recti(0, 0, 100, 38));
    menu->setItemText(2, L"aaaaaaaaaaaaaaa");
    // Fifteen letters give 15 * 6 + 40 = 130, the first item to exceed the minimum.
    EXPECT_EQ(menu->getRelativePosition().getWidth(), 130);

    // The screen is 640 wide: a sub menu that would pass its right edge opens on the left.
    struct SPlaceCase
    {
        s32 left;
        core::recti sub;
    };
    // A sub menu overlaps its menu by 5, so it starts at 100 - 5 = 95. From 400 it ends at 400 +
    // 95 + 100 = 595 and fits; from 500 it would end at 695, so its right edge goes to the menu's
    // left edge instead.
    for (const SPlaceCase& c : {SPlaceCase{400, {95, 3, 195, 13}}, SPlaceCase{500, {-100, 3, 0, 13}}})
    {
        IGUIContextMenu* parent = gui.environment->addContextMenu({c.left, 0, c.left + 1, 1}, gui.log);
        parent->addItem(L"a", 1, true, true);
        parent->getSubMenu(0)->setRelativePosition({0, 0, 100, 10});
        menuOf(parent)->recalculateSize();
        EXPECT_EQ(parent->getSubMenu(0)->getRelativePosition(), c.sub) << c.left;
    }
}

TEST(ContextMenu, ASubMenuGoesWhereItFitsAsItGrowsAndAsItsMenuMoves)
{
    LogGui gui;
    IGUIContextMenu* menu = gui.environment->addContextMenu({400, 0, 401, 1}, gui.log);
    menu->addItem(L"a", 1, true, true);
    IGUIContextMenu* sub = menu->getSubMenu(0);
    EXPECT_EQ(sub->getRelativePosition(), core::recti(95, 3, 195, 13));
    // 150 wide it would pass the screen's edge at 640: it opens on the left.
    sub->addItem(L"aaaaaaaaaaaaaaaaaaa");
    // Nineteen letters make it 19 * 6 + 40 = 154 wide, and 400 + 95 + 154 = 649 passes 640.
    EXPECT_EQ(sub->getRelativePosition(), core::recti(-154, 3, 0, 21));
    // Moving the menu places the sub menu again: from 100 it ends at 349, so it returns to the
    // right.
    menu->setRelativePosition({100, 0, 200, 20});
    EXPECT_EQ(sub->getRelativePosition(), core::recti(95, 3, 249, 21));
    // A menu whose sub menu opened on the left keeps it there as it grows downwards.
    menu->setRelativePosition({400, 0, 500, 20});
    menu->addItem(L"b");
    EXPECT_EQ(sub->getRelativePosition(), core::recti(-154, 3, 0, 21));
}

TEST(ContextMenu, ItemsAddedOneByOneAreLaidOutAsAllAtOnce)
{
    LogGui gui;
    IGUIContextMenu* menu = gui.environment->addContextMenu({40, 30, 41, 31}, gui.log);
    // The fourth text needs 18 * 6 + 40 = 148, more than the width of 100 before it, so the sub
    // menu already made for "bb" has to move right from 95 to 143 when that item arrives.
    const wchar* texts[] = {L"a", L"bb", nullptr, L"a much longer item", L"c", nullptr, L"dd"};
    for (u32 i = 0; i < std::size(texts); ++i)
        menu->addItem(texts[i], s32(i), true, i % 3 == 1);
    const core::recti appended = menu->getRelativePosition();
    std::vector<core::recti> subMenus;
    for (u32 i = 0; i < menu->getItemCount(); ++i)
        if (IGUIContextMenu* sub = menu->getSubMenu(i))
            subMenus.push_back(sub->getRelativePosition());

    // Changing a text lays the whole menu out again.
    menu->setItemText(0, L"a");
    EXPECT_EQ(menu->getRelativePosition(), appended);
    std::vector<core::recti> again;
    for (u32 i = 0; i < menu->getItemCount(); ++i)
        if (IGUIContextMenu* sub = menu->getSubMenu(i))
            again.push_back(sub->getRelativePosition());
    EXPECT_EQ(again, subMenus);
}

TEST(ContextMenu, InsertsFindsAndRemovesItemsWithTheirSubMenus)
{
    LogGui gui;
    IGUIContextMenu* menu = gui.environment->addContextMenu({0, 0, 10, 10}, gui.log);
    menu->addItem(L"a", 5);
    menu->addItem(L"b", 6, true, true);
    menu->addItem(L"c", 5);
    EXPECT_EQ(menu->addItem(L"d", 8), 3u);
    EXPECT_EQ(menu->insertItem(10, L"e", 9), 4u);
    EXPECT_EQ(menu->insertItem(0, L"f", 10), 0u);
    EXPECT_EQ(std::wstring(menu->getItemText(1)), L"a");
    EXPECT_EQ(menu->findItemWithCommandId(5), 1);
    // The second argument is where the search starts. The order is now f, a, b, c, d, e, so id 5
    // is found at 1, and from 2 onwards at 3.
    EXPECT_EQ(menu->findItemWithCommandId(5, 2), 3);
    EXPECT_EQ(menu->findItemWithCommandId(5, 70), -1);
    menu->addSeparator();
    EXPECT_EQ(menu->getItemCommandId(6), -1);
    EXPECT_EQ(menu->getItemText(60), nullptr);
    EXPECT_FALSE(menu->isItemEnabled(60));

    IGUIContextMenu* sub = menu->getSubMenu(2);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->getParent(), menu);
    EXPECT_FALSE(sub->isVisible());
    // Highlight the last item, then remove one above it: the same item stays highlighted.
    gui.move(50, menu->getAbsolutePosition().UpperLeftCorner.Y + 3 + 5 * 10 + 5);
    EXPECT_EQ(menu->getSelectedItem(), 5);
    // Removing "b" takes its sub menu out of the children too, so sub must not be used after this
    // line.
    menu->removeItem(2);
    EXPECT_EQ(menu->getSelectedItem(), 4);
    EXPECT_TRUE(menu->getChildren().empty());
    menu->removeItem(4);
    EXPECT_EQ(menu->getSelectedItem(), -1);

    menu->addItem(L"g", 11, true, true);
    EXPECT_EQ(menu->getChildren().size(), 1u);
    menu->removeAllItems();
    EXPECT_EQ(menu->getItemCount(), 0u);
    EXPECT_TRUE(menu->getChildren().empty());
}

// A menu at (100, 100): "open" (auto checking) at y 103, "off" (disabled) at 113, a separator at 123 and "sub"
// at 133, whose sub menu opens at x 195 with "inner" (id 7) at y 136.
struct OpenMenu : LogGui
{
    IGUIContextMenu* menu = environment->addContextMenu({100, 100, 101, 101}, log);
    IGUIContextMenu* sub;

    OpenMenu()
    {
        menu->addItem(L"open", 1, true, false, false, true);
        menu->addItem(L"off", 2, false);
        menu->addSeparator();
        menu->addItem(L"sub", 3, true, true);
        // The separator counts as an item, so "sub" has index 3.
        sub = menu->getSubMenu(3);
        sub->addItem(L"inner", 7);
    }
};

TEST(ContextMenu, ReportsTheChosenItemThenClosesAndRemovesItself)
{
    OpenMenu gui;
    EXPECT_TRUE(gui.environment->hasFocus(gui.menu));
    bool checkedWhenReported = false;
    // Reads the check mark during the report: an auto checking item has to change its state before
    // the event is sent, so that the receiver sees the new one.
    gui.log->onEvent = [&](const SEvent& event)
    {
        if (event.GUIEvent.EventType == GUI_EVENT_MENU_ITEM_SELECTED)
            checkedWhenReported = gui.menu->isItemChecked(0);
        // Returning false leaves the menu to close by its own handling.
        return false;
    };
    // Moving sets the highlight and the release chooses it; the default handling then removes the
    // menu.
    gui.move(150, 108);
    EXPECT_EQ(gui.menu->getSelectedItem(), 0);
    const RefPtr<IGUIContextMenu> held(gui.menu);
    gui.release(150, 108);
    EXPECT_TRUE(checkedWhenReported);
    EXPECT_EQ(gui.log->types(), (std::vector{GUI_EVENT_MENU_ITEM_SELECTED, GUI_EVENT_CLOSED}));
    EXPECT_EQ(gui.log->entries[0].caller, gui.menu);
    EXPECT_FALSE(gui.contains(gui.menu));
    EXPECT_EQ(gui.environment->getFocus(), nullptr);
}

TEST(ContextMenu, OpensSubMenusAndReportsTheirItems)
{
    OpenMenu gui;
    gui.move(150, 138);
    EXPECT_EQ(gui.menu->getSelectedItem(), 3);
    ASSERT_TRUE(gui.sub->isVisible());
    EXPECT_EQ(gui.sub->getAbsolutePosition().UpperLeftCorner, core::vector2di(195, 133));
    // Into the sub menu: the item that opened it stays highlighted; empty space of the menu keeps it too.
    gui.move(250, 140);
    EXPECT_EQ(gui.sub->getSelectedItem(), 0);
    EXPECT_EQ(gui.menu->getSelectedItem(), 3);
    gui.move(120, 140);
    EXPECT_EQ(gui.menu->getSelectedItem(), 3);

    // Releasing on an item that cannot be chosen keeps the menu open.
    for (const s32 y : {118, 128, 138})
    {
        // The rows hit are the disabled item, the separator and the item that only opens a sub
        // menu.
        gui.move(150, y);
        gui.release(150, y);
        EXPECT_TRUE(gui.contains(gui.menu)) << y;
        EXPECT_TRUE(gui.log->entries.empty()) << y;
    }
    // Moving to another item closes the sub menu; a disabled item is never highlighted.
    gui.move(150, 108);
    EXPECT_FALSE(gui.sub->isVisible());
    gui.move(150, 118);
    EXPECT_EQ(gui.menu->getSelectedItem(), -1);

    gui.move(150, 138);
    gui.move(250, 140);
    gui.release(250, 140);
    ASSERT_EQ(gui.log->types(), (std::vector{GUI_EVENT_MENU_ITEM_SELECTED, GUI_EVENT_CLOSED}));
    // The event names the sub menu that holds the item as its caller, so a receiver must look up
    // the item there and not in the outer menu.
    EXPECT_EQ(gui.log->entries[0].caller, gui.sub);
}

// A menu reached again through its own sub menus would open, close and draw itself without end.
TEST(ContextMenu, RefusesASubMenuThatWouldContainItsOwnMenu)
{
    // The menus are given as functions because each case builds a fresh OpenMenu, and the last
    // case has to add a menu level first.
    struct SCycleCase
    {
        const char* what;
        IGUIContextMenu* (*owner)(OpenMenu&);
        u32 item;
        IGUIContextMenu* (*given)(OpenMenu&);
    };
    const SCycleCase cases[] = {
        {"the menu under its own item", [](OpenMenu& gui) { return gui.menu; }, 0,
         [](OpenMenu& gui) { return gui.menu; }},
        {"the menu under an item of its sub menu", [](OpenMenu& gui) { return gui.sub; }, 0,
         [](OpenMenu& gui) { return gui.menu; }},
        {"the sub menu under its own item", [](OpenMenu& gui) { return gui.sub; }, 0,
         [](OpenMenu& gui) { return gui.sub; }},
        {"the menu two levels down",
         [](OpenMenu& gui)
         {
             gui.sub->addItem(L"deeper", 8, true, true);
             return gui.sub->getSubMenu(1);
         },
         0, [](OpenMenu& gui) { return gui.menu; }},
    };
    for (const SCycleCase& c : cases)
    {
        OpenMenu gui;
        gui.menu->addItem(L"spare", 9);
        IGUIContextMenu* owner = c.owner(gui);
        // Gives the owner an item 0 even where it starts out empty, as the third-level menu does;
        // otherwise the case would not reach a real item to refuse.
        owner->addItem(L"spare", 10);
        const IGUIContextMenu* before = owner->getSubMenu(c.item);
        test::CapturingLogger logger;
        owner->setSubMenu(c.item, c.given(gui));
        // A refusal leaves the item's earlier sub menu, or its lack of one, in place and logs one
        // warning.
        EXPECT_EQ(owner->getSubMenu(c.item), before) << c.what;
        EXPECT_EQ(logger.levels, std::vector{LOG_WARNING}) << c.what;

        // The menu still opens its sub menu under the mouse, draws, and reports a click.
        gui.move(150, 138);
        EXPECT_TRUE(gui.sub->isVisible()) << c.what;
        gui.environment->drawAll();
        gui.move(250, 140);
        gui.release(250, 140);
        EXPECT_EQ(gui.log->types(), (std::vector{GUI_EVENT_MENU_ITEM_SELECTED, GUI_EVENT_CLOSED})) << c.what;
    }

    // A menu that merely appears twice in the tree of sub menus closes no cycle, and is taken.
    OpenMenu gui;
    gui.menu->addItem(L"again", 4, true, true);
    test::CapturingLogger logger;
    // The item was made with a sub menu of its own, which this call replaces; gui.sub now hangs
    // below items 3 and 4.
    gui.menu->setSubMenu(4, gui.sub);
    EXPECT_EQ(gui.menu->getSubMenu(4), gui.sub);
    EXPECT_TRUE(logger.messages.empty());
}

TEST(ContextMenu, FollowsItsCloseHandlingUnlessTheReceiverKeepsIt)
{
    struct SCloseCase
    {
        s32 handling;
        bool keep;
        bool inTree, visible;
    };
    // Hide and remove are flags that can be combined, and a receiver that returns true for the
    // closing event cancels both.
    const SCloseCase cases[] = {
        {GUI_MENU_CLOSE_IGNORE, false, true, true},
        {GUI_MENU_CLOSE_REMOVE, false, false, true},
        {GUI_MENU_CLOSE_HIDE, false, true, false},
        {GUI_MENU_CLOSE_REMOVE | GUI_MENU_CLOSE_HIDE, false, false, false},
        {GUI_MENU_CLOSE_REMOVE | GUI_MENU_CLOSE_HIDE, true, true, true},
    };
    for (const SCloseCase& c : cases)
    {
        OpenMenu gui;
        gui.menu->setCloseHandling(EGUIContextMenuClose(c.handling));
        gui.log->onEvent = [&](const SEvent& event) { return c.keep && event.GUIEvent.EventType == GUI_EVENT_CLOSED; };
        const RefPtr<IGUIContextMenu> held(gui.menu);
        // A release outside closes without a selection.
        gui.release(10, 10);
        EXPECT_EQ(gui.log->types(), std::vector{GUI_EVENT_CLOSED}) << c.handling;
        EXPECT_EQ(gui.contains(gui.menu), c.inTree) << c.handling;
        EXPECT_EQ(gui.menu->isVisible(), c.visible) << c.handling;
        // The focus is given up in each case, even where the menu stays in the tree and visible.
        EXPECT_EQ(gui.environment->getFocus(), nullptr);
    }
}

TEST(ContextMenu, HidingClearsTheHighlightAndKeysGoToTheParent)
{
    OpenMenu gui;
    // Leaves the item highlighted and its sub menu open, so that hiding has both to reset.
    gui.move(150, 138);
    gui.menu->setVisible(false);
    gui.menu->setVisible(true);
    EXPECT_EQ(gui.menu->getSelectedItem(), -1);
    EXPECT_FALSE(gui.sub->isVisible());
    gui.log->onEvent = nullptr;
    // With no handler set on the log, Escape comes back unused and does not close the menu.
    EXPECT_FALSE(gui.menu->OnEvent(keyEvent(KEY_ESCAPE)));
    EXPECT_TRUE(gui.contains(gui.menu));
}

TEST(ContextMenu, WritesItemKeysAndTiesSubMenusAgainOnReading)
{
    FileGui files;
    IGUIContextMenu* menu = files.environment->addContextMenu({10, 10, 20, 20}, nullptr, 4);
    menu->addItem(L"first", 1, true, false, true, true);
    menu->addSeparator();
    menu->addItem(L"more", 2, false, true);
    menu->getSubMenu(2)->addItem(L"deep", 3);
    menu->setCloseHandling(GUI_MENU_CLOSE_HIDE);
    // A second menu read from the same file must not take the focus and close the first.
    files.environment->addContextMenu({300, 10, 310, 20}, nullptr, 5)->addItem(L"other");
    files.expectRoundTrip();

    const auto& top = files.environment->getRootGUIElement()->getChildren();
    ASSERT_EQ(top.size(), 2u);
    auto* loaded = dynamic_cast<IGUIContextMenu*>(top.front().get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getCloseHandling(), GUI_MENU_CLOSE_HIDE);
    ASSERT_EQ(loaded->getItemCount(), 3u);
    EXPECT_TRUE(loaded->isItemChecked(0));
    EXPECT_TRUE(loaded->getItemAutoChecking(0));
    EXPECT_EQ(loaded->getItemText(1), core::stringw(L""));
    EXPECT_FALSE(loaded->isItemEnabled(2));
    IGUIContextMenu* sub = loaded->getSubMenu(2);
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->isVisible());
    EXPECT_EQ(std::wstring(sub->getItemText(0)), L"deep");

    // Without "Enabled3" and "CommandID3" item 3 is enabled with id -1; a "ParentItem" beyond the items leaves
    // a sub menu a plain child.
    auto attributes = adopt(io::createAttributes());
    // The numbers in the keys count from 0. Reading into a menu that already has items replaces
    // them, and the old sub menu goes with them.
    attributes->addInt("ItemCount", 4);
    attributes->addStringW("Text0", L"early");
    attributes->addBool("IsSeparator1", true);
    attributes->addStringW("Text3", L"late");
    loaded->deserializeAttributes(attributes.get());
    EXPECT_TRUE(loaded->getChildren().empty());
    ASSERT_EQ(loaded->getItemCount(), 4u);
    EXPECT_TRUE(loaded->isItemEnabled(3));
    EXPECT_EQ(loaded->getItemCommandId(3), -1);
    EXPECT_EQ(loaded->getItemCommandId(1), -1);
    auto* orphan = files.environment->addGUIElement("contextMenu", loaded);
    auto stray = adopt(io::createAttributes());
    stray->addInt("ParentItem", 9);
    orphan->deserializeAttributes(stray.get());
    EXPECT_EQ(orphan->getParent(), loaded);
    EXPECT_EQ(loaded->getSubMenu(3), nullptr);
}

// What opens inside a popup and takes the focus as it is made, or later, keeps the popup open: the focus moves
// into the popup's own tree, which closes it only when it goes elsewhere.
TEST(ContextMenu, AnElementMadeInsideAPopupThatTakesTheFocusKeepsThePopup)
{
    using Add = std::function<IGUIElement*(IGUIEnvironment&, IGUIElement*)>;
    // Each entry makes one element below the given parent and returns it, so the loop below can
    // try it in any popup.
    const struct
    {
        const char* name;
        Add add;
    } adds[] = {
        {"message box", [](IGUIEnvironment& e, IGUIElement* p)
         { return e.addMessageBox(L"Sure?", L"Really?", false, MESSAGEBOX_FLAG_OK, p); }},
        {"modal message box", [](IGUIEnvironment& e, IGUIElement* p)
         { return e.addMessageBox(L"Sure?", L"Really?", true, MESSAGEBOX_FLAG_OK | MESSAGEBOX_FLAG_CANCEL, p); }},
        {"colour select dialog",
         [](IGUIEnvironment& e, IGUIElement* p) { return e.addColorSelectDialog(L"c", false, p); }},
        {"modal colour select dialog",
         [](IGUIEnvironment& e, IGUIElement* p) { return e.addColorSelectDialog(L"c", true, p); }},
        {"file open dialog", [](IGUIEnvironment& e, IGUIElement* p) { return e.addFileOpenDialog(L"f", false, p); }},
        {"modal file open dialog",
         [](IGUIEnvironment& e, IGUIElement* p) { return e.addFileOpenDialog(L"f", true, p); }},
        {"modal window",
         [](IGUIEnvironment& e, IGUIElement* p) {
             return e.addWindow({0, 0, 50, 50}, true, L"w", p);
         }},
        {"edit box",
         [](IGUIEnvironment& e, IGUIElement* p) {
             return e.addEditBox(L"e", {0, 0, 50, 20}, true, p);
         }},
        {"button",
         [](IGUIEnvironment& e, IGUIElement* p) {
             return e.addButton({0, 0, 50, 20}, p);
         }},
        {"context menu",
         [](IGUIEnvironment& e, IGUIElement* p) {
             return e.addContextMenu({0, 0, 50, 50}, p);
         }},
    };
    // Each popup with the focus in its own tree: a context menu, a context menu's open sub menu and a combo
    // box's open list.
    const struct
    {
        const char* name;
        std::function<IGUIElement*(LogGui&)> open;
    } popups[] = {
        {"context menu",
         [](LogGui& gui) {
             return gui.environment->addContextMenu({100, 100, 101, 101}, gui.log);
         }},
        {"sub menu",
         [](LogGui& gui)
         {
             IGUIContextMenu* menu = gui.environment->addContextMenu({100, 100, 101, 101}, gui.log);
             menu->addItem(L"sub", 1, true, true);
             // The first row spans y 103 to 113, so this highlights the item and opens its sub
             // menu.
             gui.move(150, 108);
             return menu->getSubMenu(0);
         }},
        {"combo box's list",
         [](LogGui& gui) -> IGUIElement*
         {
             IGUIComboBox* combo = gui.environment->addComboBox({10, 10, 110, 30}, gui.log);
             combo->addItem(L"one");
             gui.environment->setFocus(combo);
             gui.key(KEY_RETURN, false);
             // The list is found by its type among the combo's children; null means it did not
             // open, which the caller asserts against.
             for (const RefPtr<IGUIElement>& child : combo->getChildren())
                 if (child->getType() == GUI_ELEMENT_LIST_BOX)
                     return child.get();
             return nullptr;
         }},
    };
    for (const auto& popup : popups)
        for (const auto& entry : adds)
        {
            SCOPED_TRACE(std::string(entry.name) + " in a " + popup.name);
            LogGui gui;
            IGUIElement* parent = popup.open(gui);
            ASSERT_NE(parent, nullptr);
            // Climbs to the popup's outermost element, the one directly below gui.log: the outer
            // menu for a sub menu, the combo box for its list. Each popup must be opened below
            // gui.log for this loop to end.
            IGUIElement* top = parent;
            while (top->getParent() != gui.log)
                top = top->getParent();
            IGUIElement* made = entry.add(*gui.environment, parent);
            // If the popup has closed, parent and made may be gone with it, so this pair is given
            // up before either is used.
            if (!gui.contains(top))
            {
                ADD_FAILURE() << "the popup closed";
                continue;
            }
            ASSERT_NE(made, nullptr);
            // Descendant, not child, since a modal element sits inside a screen of its own.
            EXPECT_TRUE(made->isDescendantOf(parent));
            IGUIElement* focus = gui.environment->getFocus();
            ASSERT_NE(focus, nullptr);
            // The focus need not be on the new element; it is enough that it lies on the outermost
            // element or somewhere below it.
            EXPECT_TRUE(focus == top || focus->isDescendantOf(top));
            // A hidden sub menu stays in the tree, so being contained does not yet prove that it
            // is open.
            EXPECT_TRUE(parent->isVisible());
        }
}

} // namespace
