/*
 * Tests the menu bar: the layout of its items and sub menus, the mouse handling, the refusal of
 * menu cycles, and saving and loading. The fixed font gives the items known places, so the mouse
 * tests aim at plain coordinates. BarGui builds a bar with two sub menus under an EventLog, which
 * records the selections in order. A press on the bar opens a sub menu and takes the focus, a move
 * switches between them, and a release on an enabled item selects it and closes the menu.
 */
#include "CapturingLogger.h"
#include "MenuFixtures.h"
#include "RoundTrip.h"

#include "kel/gui/IGUIContextMenu.h"
#include "kel/gui/IGUIWindow.h"

#include <gtest/gtest.h>

using namespace kel;
using namespace kel::gui;
using namespace kel::gui::testing;

namespace
{

TEST(MenuBar, LaysItemsOutAcrossTheParent)
{
    LogGui gui;
    CGUIContextMenu* bar = menuOf(gui.environment->addMenu(gui.log));
    EXPECT_EQ(bar->getType(), GUI_ELEMENT_MENU);
    EXPECT_STREQ(bar->getTypeName(), "menu");
    // The fixed font's "A" is 10 high, so the bar is 15 high; "aaaaaa" is 36 wide and "aaaa" 24.
    bar->addItem(L"aaaaaa");
    bar->addSeparator();
    bar->addItem(L"aaaa");
    EXPECT_EQ(bar->getRelativePosition(), core::recti(0, 0, 640, 15));
    EXPECT_EQ(bar->getItemPosition(0), 0);
    // 20 wider than the text: 36 + 20 = 56, and 24 + 20 = 44 for the other. The separator is item
    // 1 and takes no width, so item 2 starts at 56.
    EXPECT_EQ(bar->getItemDimension(0).Width, 56u);
    EXPECT_EQ(bar->getItemPosition(2), 56);
    EXPECT_EQ(bar->getItemDimension(2).Width, 44u);

    gui.log->setRelativePosition({0, 0, 300, 200});
    EXPECT_EQ(bar->getRelativePosition(), core::recti(0, 0, 300, 15));

    // Inside a window the bar starts at the client area and still reaches the window's right edge.
    IGUIWindow* window = gui.environment->addWindow({50, 50, 250, 150}, false, nullptr, gui.log);
    IGUIContextMenu* inner = gui.environment->addMenu(window);
    const core::recti client = window->getClientRect();
    // Positions are relative to the window, which is 250 - 50 = 200 wide, so 200 is its right
    // edge.
    EXPECT_EQ(inner->getRelativePosition(),
              core::recti(client.UpperLeftCorner.X, client.UpperLeftCorner.Y, 200, client.UpperLeftCorner.Y + 15));
}

TEST(MenuBar, SubMenusDropBelowTheirItemAndKeepTheirWidth)
{
    LogGui gui;
    CGUIContextMenu* bar = menuOf(gui.environment->addMenu(gui.log));
    bar->addItem(L"aaaaaa", 1, true, true);
    bar->addItem(L"aaaa", 2, true, true);
    CGUIContextMenu* sub = menuOf(bar->getSubMenu(1));
    sub->addItem(L"x");
    // Its own layout's width, whichever of the two was laid out last.
    const core::recti below(56, 15, 56 + 100, 15 + 18);
    EXPECT_EQ(sub->getRelativePosition(), below);
    // Laying the bar out again and again must neither add to the size nor give the sub menu the
    // bar's full width.
    for (s32 layout = 0; layout < 3; ++layout)
        bar->recalculateSize();
    EXPECT_EQ(sub->getRelativePosition(), below);
    sub->setVisible(true);
    gui.environment->drawAll();
    EXPECT_EQ(sub->getRelativePosition(), below);
}

// A bar with "aaaaaa" (0 .. 56) and "aaaa" (56 .. 100), each with a sub menu: the first holds "one" (id 11,
// y 18 .. 28) and "off" (disabled, y 28 .. 38), the second "two".
struct BarGui : LogGui
{
    IGUIContextMenu* bar = environment->addMenu(log);
    IGUIContextMenu* first;
    IGUIContextMenu* second;

    // An item added with true as its last argument gets an empty sub menu, which can be fetched by
    // the item's index at once.
    BarGui()
    {
        bar->addItem(L"aaaaaa", 1, true, true);
        bar->addItem(L"aaaa", 2, true, true);
        first = bar->getSubMenu(0);
        first->addItem(L"one", 11);
        first->addItem(L"off", 12, false);
        second = bar->getSubMenu(1);
        second->addItem(L"two", 21);
    }
};

TEST(MenuBar, OpensFollowsAndClosesWithTheMouse)
{
    BarGui gui;
    gui.press(10, 5);
    EXPECT_TRUE(gui.environment->hasFocus(gui.bar));
    EXPECT_TRUE(gui.first->isVisible());
    EXPECT_EQ(gui.first->getAbsolutePosition().UpperLeftCorner, core::vector2di(0, 15));
    gui.release(10, 5);
    EXPECT_TRUE(gui.first->isVisible());

    // x 70 is in the second item, so with one sub menu open a move alone is enough to switch.
    gui.move(70, 5);
    EXPECT_FALSE(gui.first->isVisible());
    EXPECT_TRUE(gui.second->isVisible());
    EXPECT_EQ(gui.bar->getSelectedItem(), 1);
    // Past the last item the last one stays highlighted.
    gui.move(300, 5);
    EXPECT_EQ(gui.bar->getSelectedItem(), 1);

    gui.press(70, 5);
    EXPECT_FALSE(gui.second->isVisible());
    EXPECT_EQ(gui.bar->getSelectedItem(), -1);
    EXPECT_FALSE(gui.environment->hasFocus(gui.bar));
    // After the press on the open item the bar is idle again, and moving over it neither
    // highlights nor opens. Opening and closing alone report nothing to the log.
    gui.release(70, 5);
    gui.move(10, 5);
    EXPECT_EQ(gui.bar->getSelectedItem(), -1);
    EXPECT_FALSE(gui.first->isVisible());
    EXPECT_TRUE(gui.log->entries.empty());
}

TEST(MenuBar, ReleasingOnASubMenuItemSelectsItAndClosesEverything)
{
    BarGui gui;
    gui.press(10, 5);
    // y 33 is on "off": a release on a disabled item selects nothing and leaves the menu open for
    // another choice.
    gui.move(20, 33);
    gui.release(20, 33);
    EXPECT_TRUE(gui.first->isVisible());
    EXPECT_TRUE(gui.log->entries.empty());

    gui.move(20, 23);
    EXPECT_EQ(gui.first->getSelectedItem(), 0);
    gui.release(20, 23);
    ASSERT_EQ(gui.log->types(), std::vector{GUI_EVENT_MENU_ITEM_SELECTED});
    // The event names the sub menu that holds the item, not the bar.
    EXPECT_EQ(gui.log->entries[0].caller, gui.first);
    EXPECT_FALSE(gui.first->isVisible());
    EXPECT_FALSE(gui.environment->hasFocus(gui.bar));
    // The bar never closes or removes itself.
    EXPECT_TRUE(gui.contains(gui.bar));
    EXPECT_TRUE(gui.bar->isVisible());
    // With its menu closed and the focus gone, the bar does not take the key.
    EXPECT_FALSE(gui.bar->OnEvent(keyEvent(KEY_DOWN)));
}

TEST(MenuBar, RefusesItselfAsTheSubMenuOfItsOwnSubMenus)
{
    BarGui gui;
    gui.first->addItem(L"more", 13, true, true);
    IGUIContextMenu* deeper = gui.first->getSubMenu(2);
    deeper->addItem(L"back");
    test::CapturingLogger logger;
    // Either call would make the bar its own descendant, directly below "first" or one level
    // deeper. Each is refused with a warning, and the item stays without a sub menu, so "one" can
    // still be selected below.
    gui.first->setSubMenu(0, gui.bar);
    deeper->setSubMenu(0, gui.bar);
    EXPECT_EQ(gui.first->getSubMenu(0), nullptr);
    EXPECT_EQ(deeper->getSubMenu(0), nullptr);
    EXPECT_EQ(logger.levels, (std::vector{LOG_WARNING, LOG_WARNING}));

    // The bar still takes the focus, opens and reports.
    gui.press(10, 5);
    EXPECT_TRUE(gui.environment->hasFocus(gui.bar));
    gui.move(20, 23);
    gui.release(20, 23);
    EXPECT_EQ(gui.log->types(), std::vector{GUI_EVENT_MENU_ITEM_SELECTED});
}

TEST(MenuBar, SurvivesAGUIFileWithItsSubMenus)
{
    FileGui files;
    IGUIContextMenu* bar = files.environment->addMenu(nullptr, 8);
    bar->addItem(L"File", 1, true, true);
    bar->addItem(L"Edit", 2, true, true);
    bar->getSubMenu(0)->addItem(L"Open", 10);
    bar->getSubMenu(0)->addSeparator();
    bar->getSubMenu(0)->addItem(L"Recent", 11, true, true);
    // Separators count as items, so "Recent" has index 2.
    bar->getSubMenu(0)->getSubMenu(2)->addItem(L"a.txt", 12);
    bar->getSubMenu(1)->addItem(L"Undo", 20, false);
    // Open, as while its item is highlighted: it is written closed, as reading it gives it back.
    bar->getSubMenu(0)->setVisible(true);
    files.environment->drawAll();
    files.expectRoundTrip();

    auto* loaded = dynamic_cast<IGUIContextMenu*>(files.environment->getRootGUIElement()->getChildren().front().get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getType(), GUI_ELEMENT_MENU);
    ASSERT_NE(loaded->getSubMenu(0), nullptr);
    ASSERT_NE(loaded->getSubMenu(0)->getSubMenu(2), nullptr);
    EXPECT_EQ(std::wstring(loaded->getSubMenu(0)->getSubMenu(2)->getItemText(0)), L"a.txt");
    EXPECT_FALSE(loaded->getSubMenu(1)->isItemEnabled(0));
    EXPECT_FALSE(loaded->getSubMenu(0)->isVisible());
}

} // namespace
