/*
 * Throws 20000 pseudo-random key and mouse events at a screen of menus, a window, a spin box, a
 * combo box, a list box and a popup, while the event receiver sometimes removes or empties the
 * very element that is reporting. A screen is built under the log element, events are aimed mostly
 * at its visible elements, and every 500 steps it is replaced by another variant. Events, drawing
 * and the moving clock are interleaved, so stale pointers in the controls have many chances to
 * show.
 */
#include "MenuFixtures.h"

#include "kel/gui/IGUIComboBox.h"
#include "kel/gui/IGUIContextMenu.h"
#include "kel/gui/IGUIListBox.h"
#include "kel/gui/IGUISpinBox.h"
#include "kel/gui/IGUIWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace kel;
using namespace kel::gui;
using namespace kel::gui::testing;

namespace
{

// Walks depth first and lists a parent before its children; a hidden element hides its whole
// subtree from the list. The pointers are raw and hold no reference, so the list must be built
// anew for each event.
void collect(IGUIElement* element, std::vector<IGUIElement*>& out)
{
    for (const RefPtr<IGUIElement>& child : element->getChildren())
        if (child->isVisible())
        {
            out.push_back(child.get());
            collect(child.get(), out);
        }
}

// The seed picks the variant. With seed 5 the window's flag is true (5 % 3 == 2), the popup's
// close handling is value 1 (5 % 4) and Paste is disabled (5 is odd).
void buildScreen(IGUIEnvironment* e, IGUIElement* parent, u32 seed)
{
    IGUIContextMenu* bar = e->addMenu(parent);
    bar->addItem(L"File", 1, true, true);
    bar->addItem(L"Edit", 2, true, true);
    // getSubMenu works here because the items above were added with their last flag true, which
    // gives them a submenu.
    bar->getSubMenu(0)->addItem(L"Open", 10, true, false, false, true);
    bar->getSubMenu(0)->addItem(L"More", 11, true, true);
    bar->getSubMenu(0)->getSubMenu(1)->addItem(L"Deep", 12);
    bar->getSubMenu(1)->addItem(L"Off", 20, false);
    IGUIWindow* window = e->addWindow({20, 40, 320, 300}, seed % 3 == 2, L"Window", parent);
    e->addMenu(window)->addItem(L"View", 30, true, true);
    e->addSpinBox(L"1", {10, 50, 110, 70}, true, window)->setRange(-5.0f, 5.0f);
    IGUIComboBox* combo = e->addComboBox({120, 50, 260, 70}, window);
    IGUIListBox* list = e->addListBox({10, 80, 150, 200}, window, -1, true);
    for (s32 i = 0; i < 12; ++i)
    {
        combo->addItem(core::stringw(i).chars());
        list->addItem(core::stringw(i).chars());
    }
    IGUIContextMenu* popup = e->addContextMenu({350, 60, 351, 61}, parent);
    popup->setCloseHandling(EGUIContextMenuClose(seed % 4));
    popup->addItem(L"Cut", 40, true, true);
    popup->getSubMenu(0)->addItem(L"Inner", 41);
    popup->addSeparator();
    popup->addItem(L"Paste", 42, seed % 2 == 0);
}

TEST(RandomEvents, MenusListsAndBoxesSurviveAReceiverThatRemovesThem)
{
    LogGui gui;
    // A fixed seed makes a failing run repeat with the same events.
    std::mt19937 random(7);
    const auto pick = [&](u32 n) { return u32(random() % n); };
    gui.log->onEvent = [&](const SEvent& event)
    {
        IGUIElement* caller = event.GUIEvent.Caller;
        switch (pick(12))
        {
        case 0:
            // The log itself is spared: it is the parent of each screen and owns this handler.
            if (caller && caller != gui.log)
                caller->remove();
            return false;
        case 1:
            if (auto* list = dynamic_cast<IGUIListBox*>(caller))
                list->clear();
            if (auto* combo = dynamic_cast<IGUIComboBox*>(caller))
                combo->removeItem(pick(4));
            // The index may lie past the end: the window's menu has one item, while pick(3) goes
            // up to 2.
            if (auto* menu = dynamic_cast<IGUIContextMenu*>(caller))
                menu->removeItem(pick(3));
            return false;
        case 2:
            return true;
        default:
            return false;
        }
    };
    constexpr EKeyCode Keys[] = {KEY_UP,     KEY_DOWN,  KEY_HOME,   KEY_END, KEY_PAGE_UP, KEY_PAGE_DOWN,
                                 KEY_RETURN, KEY_SPACE, KEY_ESCAPE, KEY_TAB, KEY_X};
    for (u32 step = 0; step < 20000; ++step)
    {
        // Step 0 builds the first screen, and the seeds run from 0 to 39.
        if (step % 500 == 0)
        {
            // A fresh screen now and then, while the old one may still hold the focus or be open.
            while (!gui.log->getChildren().empty())
                gui.log->getChildren().back()->remove();
            buildScreen(gui.environment.get(), gui.log, step / 500);
        }
        SEvent event{};
        if (pick(4) == 0)
        {
            event = keyEvent(Keys[pick(std::size(Keys))]);
            event.KeyInput.PressedDown = pick(2) == 0;
            event.KeyInput.Char = pick(3) == 0 ? wchar(L'0' + pick(10)) : 0;
        }
        else
        {
            constexpr EMouseInputEvent Kinds[] = {MOUSE_LEFT_PRESSED, MOUSE_LEFT_RELEASED, MOUSE_MOVED, MOUSE_MOVED,
                                                  MOUSE_WHEEL};
            // Mostly at a point of some element, so that the controls see the mouse.
            std::vector<IGUIElement*> targets;
            collect(gui.log, targets);
            core::recti area(0, 0, 640, 480);
            if (!targets.empty() && pick(8) != 0)
                area = targets[pick(u32(targets.size()))]->getAbsolutePosition();
            // An area may have no width, and pick(0) would divide by zero; with 1 the point falls
            // on the left edge.
            const s32 x = area.UpperLeftCorner.X + s32(pick(u32(std::max(1, area.getWidth()))));
            const s32 y = area.UpperLeftCorner.Y + s32(pick(u32(std::max(1, area.getHeight()))));
            event = mouseEvent(Kinds[pick(std::size(Kinds))], x, y);
            // Chosen apart from the kind of event, so moves also arrive with a button held that
            // was never pressed.
            event.MouseInput.ButtonStates = pick(2) == 0 ? u32(MOUSE_BUTTON_LEFT) : 0u;
            event.MouseInput.Wheel = event.MouseInput.Event == MOUSE_WHEEL ? (pick(2) ? 1.0f : -1.0f) : 0.0f;
        }
        gui.post(event);
        // Steps of 0 to 299 put some clicks close together and others far apart.
        SystemClock::setTime(SystemClock::getTime() + pick(300));
        if (step % 50 == 0)
            gui.environment->drawAll();
    }
    // The run is judged by the sanitizers; the GUI still answers afterwards.
    gui.environment->drawAll();
    EXPECT_FALSE(gui.log->entries.empty());
}

} // namespace
