#include "ControlFixtures.h"

#include "kel/gui/IGUIElementFactory.h"

#include <gtest/gtest.h>

#include <random>

using namespace kel;
using namespace kel::gui;
using namespace kel::gui::testing;

namespace
{

/// Takes the GUI events of the whole tree and, now and then, removes the element that sent one, or another
/// one, or builds a new one, while the event is still on its way.
class Vandal : public IEventReceiver
{
public:
    Vandal(IGUIEnvironment& environment, std::mt19937& random) : environment_(environment), random_(random) {}

    bool OnEvent(const SEvent& event) override
    {
        if (event.EventType != EVENT_GUI)
            return false;
        ++events;
        switch (random_() % 8)
        {
        case 0:
            if (IGUIElement* caller = event.GUIEvent.Caller; caller && caller != environment_.getRootGUIElement())
            {
                caller->remove();
                ++removals;
            }
            break;
        case 1:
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
        return random_() % 4 == 0;
    }

    /// One element of each kind the factories know, under `parent` (the root when null).
    void addSome(IGUIElement* parent)
    {
        IGUIElementFactory* factory = environment_.getDefaultGUIElementFactory();
        const s32 kinds = factory->getCreatableTypeCount();
        const c8* name = factory->getCreatableTypeName(s32(random_() % u32(kinds)));
        if (IGUIElement* element = environment_.addGUIElement(name, parent))
        {
            // A modal screen takes all input while it has a visible child, and goes with its last one.
            if (element->getType() == GUI_ELEMENT_MODAL_SCREEN)
                element = environment_.addGUIElement("button", element);
            const s32 x = s32(random_() % 600), y = s32(random_() % 440);
            element->setRelativePosition({x, y, x + 20 + s32(random_() % 200), y + 10 + s32(random_() % 100)});
            element->setText(L"Some text\nand a second line");
            element->setToolTipText(L"a tip");
        }
    }

    IGUIElement* anyElement()
    {
        std::vector<IGUIElement*> all;
        collect(environment_.getRootGUIElement(), all);
        return all[random_() % all.size()];
    }

    static void collect(IGUIElement* element, std::vector<IGUIElement*>& into)
    {
        into.push_back(element);
        for (const auto& child : element->getChildren())
            collect(child.get(), into);
    }

    u32 events = 0;
    u32 removals = 0;

private:
    IGUIEnvironment& environment_;
    std::mt19937& random_;
};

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
            event.KeyInput.PressedDown = random() % 3 != 0;
            event.KeyInput.Char = wchar(L'a' + random() % 26);
        }
        else
        {
            static const EMouseInputEvent kinds[] = {MOUSE_MOVED, MOUSE_LEFT_PRESSED, MOUSE_LEFT_RELEASED, MOUSE_WHEEL,
                                                     MOUSE_RIGHT_PRESSED};
            event = mouseEvent(kinds[random() % std::size(kinds)], s32(random() % 660) - 10, s32(random() % 500) - 10);
            event.MouseInput.Wheel = random() % 2 ? 1.0f : -1.0f;
            event.MouseInput.ButtonStates = random() % 2 ? u32(MOUSE_BUTTON_LEFT) : 0u;
        }
        gui.post(event);
        if (i % 100 == 0)
        {
            time += 37;
            SystemClock::setTime(time);
            gui.environment->drawAll();
            if (gui.environment->getRootGUIElement()->getChildren().size() < 20)
                for (int k = 0; k < 10; ++k)
                    vandal.addSome(nullptr);
        }
    }
    EXPECT_GT(vandal.events, 1000u);
    EXPECT_GT(vandal.removals, 100u);
    EXPECT_TRUE(treeIsWhole(gui.environment->getRootGUIElement()));
    gui.environment->setUserEventReceiver(nullptr);
}

} // namespace
