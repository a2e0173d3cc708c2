/*
 * Sends long pseudo-random streams of mouse and key events through a GUI while a handler of the
 * GUI's own events removes, empties or adds elements in the middle of their delivery. One test
 * fills the root with elements from the default factory and lets a user event receiver do the
 * damage; the other builds screens of menus, lists and boxes below a logging element whose
 * callback does it. Within a test, input and handler draw from one seeded generator, so one draw
 * more or less changes everything that follows. Few things are asserted: mainly the run has to end
 * without a crash or a sanitizer report.
 */
#include "MenuFixtures.h"

#include "kel/gui/IGUIComboBox.h"
#include "kel/gui/IGUIContextMenu.h"
#include "kel/gui/IGUIElementFactory.h"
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

/// The visible elements below `element`, depth first.
void collectVisible(IGUIElement* element, std::vector<IGUIElement*>& out)
{
    // A hidden child takes its whole subtree out of the result, since the walk does not go below
    // it. The pointers are borrowed and hold good until something is removed.
    for (const RefPtr<IGUIElement>& child : element->getChildren())
        if (child->isVisible())
        {
            out.push_back(child.get());
            collectVisible(child.get(), out);
        }
}

/// Takes the GUI events of the whole tree and, now and then, removes the element that sent one, or another
/// one, or builds a new one, while the event is still on its way.
class Vandal : public IEventReceiver
{
public:
    // Both references are kept, so the environment and the generator must outlive the receiver.
    // The generator is the caller's, and each draw here moves the caller's sequence on too.
    Vandal(IGUIEnvironment& environment, std::mt19937& random) : environment_(environment), random_(random) {}

    bool OnEvent(const SEvent& event) override
    {
        // Mouse and key events are turned down before a number is drawn, so they are not counted.
        if (event.EventType != EVENT_GUI)
            return false;
        ++events;
        // Three of the eight outcomes act and five do nothing: a draw of 0 removes the caller, a
        // draw of 3 to 7 leaves the tree as it is.
        switch (random_() % 8)
        {
        case 0:
            if (IGUIElement* caller = event.GUIEvent.Caller; caller && caller != environment_.getRootGUIElement())
            {
                // This may destroy the caller, so nothing after it reads the pointer again.
                caller->remove();
                ++removals;
            }
            break;
        case 1:
            // The list includes the root, which is spared because the whole tree hangs from it.
            // The victim may also be an ancestor of the sender, and then the sender's branch goes
            // while its event is under way.
            if (IGUIElement* victim = anyElement(); victim && victim != environment_.getRootGUIElement())
            {
                victim->remove();
                ++removals;
            }
            break;
        case 2:
            addSome(anyElement());
            break;
        default:
            break;
        }
        // A new draw, independent of what was done above: about one event in four is reported as
        // handled.
        return random_() % 4 == 0;
    }

    /// One element of each kind the factories know, under `parent` (the root when null).
    void addSome(IGUIElement* parent)
    {
        IGUIElementFactory* factory = environment_.getDefaultGUIElementFactory();
        const s32 kinds = factory->getCreatableTypeCount();
        // The remainder needs at least one creatable type.
        const c8* name = factory->getCreatableTypeName(s32(random_() % u32(kinds)));
        if (IGUIElement* element = environment_.addGUIElement(name, parent))
        {
            // A modal screen takes all input while it has a visible child, and goes with its last one.
            if (element->getType() == GUI_ELEMENT_MODAL_SCREEN)
                element = environment_.addGUIElement("button", element);
            // For a modal screen, `element` is by now the button inside it, which gets the
            // rectangle and the texts. The right edge reaches 599 + 20 + 199 = 818 at most and the
            // lower one 439 + 10 + 99 = 548.
            const s32 x = s32(random_() % 600), y = s32(random_() % 440);
            element->setRelativePosition({x, y, x + 20 + s32(random_() % 200), y + 10 + s32(random_() % 100)});
            element->setText(L"Some text\nand a second line");
            element->setToolTipText(L"a tip");
        }
    }

    // Collects the tree anew on each call, since an older list could hold removed elements. The
    // root is in the list, so the remainder is not taken by zero.
    IGUIElement* anyElement()
    {
        std::vector<IGUIElement*> all;
        collect(environment_.getRootGUIElement(), all);
        return all[random_() % all.size()];
    }

    // Unlike collectVisible, this takes the starting element too and goes through hidden ones.
    static void collect(IGUIElement* element, std::vector<IGUIElement*>& into)
    {
        into.push_back(element);
        for (const auto& child : element->getChildren())
            collect(child.get(), into);
    }

    u32 events = 0;
    // Counts calls of remove, not elements lost: a removed branch counts once.
    u32 removals = 0;

private:
    IGUIEnvironment& environment_;
    std::mt19937& random_;
};

// Checks that each child names as its parent the element that lists it, down to the leaves. The
// first mismatch gives false; an element without children is whole.
bool treeIsWhole(const IGUIElement* element)
{
    for (const auto& child : element->getChildren())
        if (child->getParent() != element || !treeIsWhole(child.get()))
            return false;
    return true;
}

TEST(GUIStress, RandomInputOnAFullGUIWithAReceiverThatRemovesWhatItHears)
{
    ControlGui gui;
    std::mt19937 random(20261228);
    Vandal vandal(*gui.environment, random);
    // Set before the first elements are built, so that events sent while building reach it as
    // well.
    gui.environment->setUserEventReceiver(&vandal);
    for (int i = 0; i < 60; ++i)
        vandal.addSome(nullptr);

    const EKeyCode keys[] = {KEY_RETURN, KEY_SPACE, KEY_ESCAPE, KEY_TAB,       KEY_LEFT,   KEY_RIGHT, KEY_UP,
                             KEY_DOWN,   KEY_HOME,  KEY_END,    KEY_BACKSPACE, KEY_DELETE, KEY_A,     KEY_PAGE_DOWN};
    u32 time = 1000;
    for (int i = 0; i < 100000; ++i)
    {
        SEvent event{};
        if (random() % 3 == 0)
        {
            event = keyEvent(keys[random() % std::size(keys)], random() % 4 == 0, random() % 6 == 0);
            // keyEvent gives a press; about a third become releases here, with no matching press
            // needed. The letter is drawn apart from the key, so KEY_LEFT may carry a 'q'.
            event.KeyInput.PressedDown = random() % 3 != 0;
            event.KeyInput.Char = wchar(L'a' + random() % 26);
        }
        else
        {
            static const EMouseInputEvent kinds[] = {MOUSE_MOVED, MOUSE_LEFT_PRESSED, MOUSE_LEFT_RELEASED, MOUSE_WHEEL,
                                                     MOUSE_RIGHT_PRESSED};
            // x runs from -10 to 649 and y from -10 to 489, so some points have negative
            // coordinates.
            event = mouseEvent(kinds[random() % std::size(kinds)], s32(random() % 660) - 10, s32(random() % 500) - 10);
            event.MouseInput.Wheel = random() % 2 ? 1.0f : -1.0f;
            // Drawn apart from the kind of event: a press may report no button held, and a move
            // may report one.
            event.MouseInput.ButtonStates = random() % 2 ? u32(MOUSE_BUTTON_LEFT) : 0u;
        }
        gui.post(event);
        if (i % 100 == 0)
        {
            // The clock moves just here, so a hundred events share one time. The 1000 rounds take
            // it from 1000 to 38000.
            time += 37;
            SystemClock::setTime(time);
            gui.environment->drawAll();
            // Counts direct children of the root. Without new ones the removals could leave later
            // events little to hit.
            if (gui.environment->getRootGUIElement()->getChildren().size() < 20)
                for (int k = 0; k < 10; ++k)
                    vandal.addSome(nullptr);
        }
    }
    // A receiver that heard or removed nothing would pass the tree check below without testing
    // anything.
    EXPECT_GT(vandal.events, 1000u);
    EXPECT_GT(vandal.removals, 100u);
    EXPECT_TRUE(treeIsWhole(gui.environment->getRootGUIElement()));
    // The receiver is declared after the GUI and so destroyed before it; it is taken away first,
    // so that events during the teardown cannot reach it.
    gui.environment->setUserEventReceiver(nullptr);
}

// The seed picks the variant and repeats after 12. Seed 5 sets the window's flag (5 % 3 is 2),
// takes close handling 1, disables "Paste", sets the message box's flag and leaves the colour
// dialog's off.
void buildScreen(IGUIEnvironment* e, IGUIElement* parent, u32 seed)
{
    IGUIContextMenu* bar = e->addMenu(parent);
    bar->addItem(L"File", 1, true, true);
    bar->addItem(L"Edit", 2, true, true);
    // getSubMenu takes the place of an item, not its id: 0 is "File", whose id is 1. The item must
    // have been added with a submenu first.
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
    e->addMessageBox(L"Box", L"Sure?", seed % 2 == 1,
                     MESSAGEBOX_FLAG_OK | MESSAGEBOX_FLAG_CANCEL | MESSAGEBOX_FLAG_YES | MESSAGEBOX_FLAG_NO, parent);
    e->addColorSelectDialog(L"Colour", seed % 3 == 1, parent);
}

TEST(RandomEvents, MenusListsAndBoxesSurviveAReceiverThatRemovesThem)
{
    LogGui gui;
    std::mt19937 random(7);
    // Gives 0 to n - 1, so n must not be zero. The event handler and the loop below both draw
    // through it.
    const auto pick = [&](u32 n) { return u32(random() % n); };
    gui.log->onEvent = [&](const SEvent& event)
    {
        IGUIElement* caller = event.GUIEvent.Caller;
        switch (pick(12))
        {
        case 0:
            // The logging element is spared because later screens are built below it.
            if (caller && caller != gui.log)
                caller->remove();
            return false;
        case 1:
            if (auto* list = dynamic_cast<IGUIListBox*>(caller))
                list->clear();
            if (auto* combo = dynamic_cast<IGUIComboBox*>(caller))
                combo->removeItem(pick(4));
            // The place may lie past the end: the "Edit" submenu starts with one item, so 1 and 2
            // name none.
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
        // True at step 0 too, so a screen stands before the first event; 20000 steps give seeds 0
        // to 39. The loop asks for the list again each time, as a removal changes it.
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
            // Moves are listed twice and make up two fifths of the mouse events.
            constexpr EMouseInputEvent Kinds[] = {MOUSE_LEFT_PRESSED, MOUSE_LEFT_RELEASED, MOUSE_MOVED, MOUSE_MOVED,
                                                  MOUSE_WHEEL};
            // Mostly at a point of some element, so that the controls see the mouse.
            std::vector<IGUIElement*> targets;
            // Collected for each mouse event, because the last one may have removed elements; the
            // pointers are not used after the post.
            collectVisible(gui.log, targets);
            core::recti area(0, 0, 640, 480);
            if (!targets.empty() && pick(8) != 0)
                area = targets[pick(u32(targets.size()))]->getAbsolutePosition();
            // The lower bound of 1 keeps the remainder from being taken by zero: an element
            // without width gives its left edge, one from 20 to 320 gives 20 to 319.
            const s32 x = area.UpperLeftCorner.X + s32(pick(u32(std::max(1, area.getWidth()))));
            const s32 y = area.UpperLeftCorner.Y + s32(pick(u32(std::max(1, area.getHeight()))));
            event = mouseEvent(Kinds[pick(std::size(Kinds))], x, y);
            event.MouseInput.ButtonStates = pick(2) == 0 ? u32(MOUSE_BUTTON_LEFT) : 0u;
            event.MouseInput.Wheel = event.MouseInput.Event == MOUSE_WHEEL ? (pick(2) ? 1.0f : -1.0f) : 0.0f;
        }
        gui.post(event);
        // Steps of 0 to 299 vary the gap between two events, which matters to whatever measures
        // time.
        SystemClock::setTime(SystemClock::getTime() + pick(300));
        if (step % 50 == 0)
            gui.environment->drawAll();
    }
    // The run is judged by the sanitizers; the GUI still answers afterwards.
    gui.environment->drawAll();
    EXPECT_FALSE(gui.log->entries.empty());
}

} // namespace
