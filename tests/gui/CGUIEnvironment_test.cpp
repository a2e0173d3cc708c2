/*
 * Drives a GUI environment through its public interface and checks focus, hover, tab order,
 * ownership and what happens when callbacks remove elements or release the environment itself.
 * Many tests build a Gui, whose recording elements write what they are told into one shared log;
 * the test posts events, takes the log and compares it whole, so the order of the notifications
 * counts as much as their presence. Others release the environment and its driver in a set order,
 * or from inside a call, and then go on using an element, skin or factory they still hold a
 * reference to.
 */
#include "DialogFixtures.h"
#include "GUIFixtures.h"
#include "MemoryFiles.h"

#include "kel/core/SystemRandom.h"
#include "kel/gui/IGUIButton.h"
#include "kel/gui/IGUICheckBox.h"
#include "kel/gui/IGUIColorSelectDialog.h"
#include "kel/gui/IGUIComboBox.h"
#include "kel/gui/IGUIContextMenu.h"
#include "kel/gui/IGUIEditBox.h"
#include "kel/gui/IGUIElementFactory.h"
#include "kel/gui/IGUIFileOpenDialog.h"
#include "kel/gui/IGUIImage.h"
#include "kel/gui/IGUIInOutFader.h"
#include "kel/gui/IGUIListBox.h"
#include "kel/gui/IGUIMeshViewer.h"
#include "kel/gui/IGUIScrollBar.h"
#include "kel/gui/IGUISpinBox.h"
#include "kel/gui/IGUIStaticText.h"
#include "kel/gui/IGUITab.h"
#include "kel/gui/IGUITabControl.h"
#include "kel/gui/IGUITable.h"
#include "kel/gui/IGUIToolBar.h"
#include "kel/gui/IGUITreeView.h"
#include "kel/gui/IGUIWindow.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IFileSystem.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kel;
using namespace kel::gui;
using namespace kel::gui::testing;
using Log = std::vector<std::string>;

namespace
{

// The environment's initialiser reads driver, so driver has to be declared first. Members are
// destroyed in reverse order, which also lets the environment go before this struct's reference to
// the driver.
struct Gui
{
    RefPtr<ScreenDriver> driver = makeRef<ScreenDriver>();
    // The create call hands its reference to the caller, so adopt takes it over without counting a
    // second one.
    RefPtr<IGUIEnvironment> environment = adopt(createGUIEnvironment(nullptr, driver.get(), nullptr));
    Log log;

    // The local reference ends on return, so the pointer handed out is kept alive by the parent
    // alone and dangles once the parent lets the element go, unless something else holds it. A
    // null parent means the root.
    RecordingElement* add(const std::string& name, const core::recti& rect, IGUIElement* parent = nullptr)
    {
        auto element = adopt(new RecordingElement(environment.get(), parent ? parent : root(), name, rect, log));
        return element.get();
    }
    IGUIElement* root() { return environment->getRootGUIElement(); }
    bool post(const SEvent& event) { return environment->postEventFromUser(event); }
    // Empties the log while returning it, so each comparison sees only what was recorded since the
    // one before.
    Log take() { return std::exchange(log, {}); }
};

// Notes the type of each event that reaches the application and answers with result. The default
// of true makes the application count as having handled the event.
class UserReceiver : public IEventReceiver
{
public:
    bool OnEvent(const SEvent& event) override
    {
        events.push_back(event.EventType);
        return result;
    }
    std::vector<EEventType> events;
    bool result = true;
};

TEST(CGUIEnvironment, ClicksMoveTheFocusAndHoverFollowsTheMouse)
{
    Gui gui;
    RecordingElement* a = gui.add("a", {0, 0, 50, 50});
    gui.add("b", {100, 0, 150, 50});

    // The hover is worked out from the position in the press itself, so a is hovered without any
    // earlier move, then gets the focus, then the mouse event. It does not absorb that event,
    // hence the false.
    EXPECT_FALSE(gui.post(mouseEvent(MOUSE_LEFT_PRESSED, 10, 10)));
    EXPECT_EQ(gui.take(), (Log{"a:hovered", "a:focused", "a:mouse"}));
    EXPECT_EQ(gui.environment->getFocus(), a);

    // While a holds the focus, b is hovered but sees no mouse events.
    gui.post(mouseEvent(MOUSE_MOVED, 110, 10));
    EXPECT_EQ(gui.take(), (Log{"a:left", "b:hovered", "a:mouse"}));
    gui.post(mouseEvent(MOUSE_LEFT_PRESSED, 110, 10));
    // The old focus is told of its loss before the new one is asked. There is no hover entry,
    // because the move before already made b the hovered element.
    EXPECT_EQ(gui.take(), (Log{"a:lost", "b:focused", "b:mouse"}));

    // A click on empty space clears the focus and goes to the root, which keeps mouse events to itself.
    UserReceiver user;
    // With true, the focus-lost event of b would come back as absorbed, and absorbing that event
    // is how a focus is kept.
    user.result = false;
    gui.environment->setUserEventReceiver(&user);
    EXPECT_FALSE(gui.post(mouseEvent(MOUSE_LEFT_PRESSED, 300, 300)));
    EXPECT_EQ(gui.take(), (Log{"b:left", "b:lost"}));
    EXPECT_EQ(gui.environment->getFocus(), nullptr);
    EXPECT_EQ(gui.environment->getHovered(), gui.root());
    EXPECT_EQ(user.events, (std::vector<EEventType>{EVENT_GUI, EVENT_GUI})); // the two GUI events of b
}

// A handler refuses by absorbing the event: true for "focused" declines the focus, true for "focus
// lost" holds on to it.
TEST(CGUIEnvironment, EitherSideMayRefuseTheFocus)
{
    Gui gui;
    RecordingElement* a = gui.add("a", {0, 0, 50, 50});
    RecordingElement* b = gui.add("b", {100, 0, 150, 50});
    gui.environment->setFocus(a);
    b->onEvent = [](const SEvent& e) { return e.EventType == EVENT_GUI && e.GUIEvent.EventType == GUI_EVENT_FOCUSED; };
    gui.take();

    // The click then goes to the old focus, not the element clicked.
    gui.post(mouseEvent(MOUSE_LEFT_PRESSED, 110, 10));
    // a is told of the loss before b is asked, so "a:lost" is logged although a ends up keeping
    // the focus, and no second "a:focused" follows to correct it.
    EXPECT_EQ(gui.take(), (Log{"b:hovered", "a:lost", "b:focused", "a:mouse"}));
    EXPECT_EQ(gui.environment->getFocus(), a);

    a->onEvent = [](const SEvent& e)
    { return e.EventType == EVENT_GUI && e.GUIEvent.EventType == GUI_EVENT_FOCUS_LOST; };
    // a now absorbs its focus-lost event, so the removal fails and the focus stays until the next
    // call.
    EXPECT_FALSE(gui.environment->removeFocus(a));
    EXPECT_TRUE(gui.environment->removeFocus(b)); // not the focus: cleared without an event
    EXPECT_EQ(gui.environment->getFocus(), nullptr);
    // One entry for two removals: it comes from the refused one, which shows that the second
    // really sent nothing.
    EXPECT_EQ(gui.take(), (Log{"a:lost"}));
}

TEST(CGUIEnvironment, TabCyclesThroughTheOrdersAndGroups)
{
    Gui gui;
    std::vector<RecordingElement*> stops;
    for (int i = 0; i < 6; ++i)
    {
        // All six share one rectangle, since only the tab order decides where Tab goes.
        stops.push_back(gui.add(std::to_string(i), {0, 0, 1, 1}));
        stops.back()->setTabStop(true);
        // Order and index are the same number, so stops[n] is the element with order n.
        stops.back()->setTabOrder(i);
    }
    // Posts one Tab press and reports where the focus is afterwards, so every expectation below
    // depends on the focus left by the step before it.
    const auto tab = [&](bool shift, bool control = false)
    {
        gui.post(keyEvent(KEY_TAB, shift, control));
        return gui.environment->getFocus();
    };
    EXPECT_EQ(tab(false), stops[0]); // no focus: the lowest order
    gui.environment->setFocus(stops[5]);
    // No stop has an order above 5, so the search starts again at the lowest. Shift goes the other
    // way: from 0 it wraps to 5.
    EXPECT_EQ(tab(false), stops[0]); // wraps around
    EXPECT_EQ(tab(true), stops[5]);
    EXPECT_EQ(tab(false, true), nullptr); // no tab group below the root: the root, so no focus

    // A focus that uses Tab itself keeps it.
    gui.environment->setFocus(stops[2]);
    // Set after the focus is given, and only for key input. The absorbed key makes post return
    // true, and the focus stays on 2 instead of moving on to 3.
    stops[2]->onEvent = [](const SEvent& e) { return e.EventType == EVENT_KEY_INPUT; };
    EXPECT_TRUE(gui.post(keyEvent(KEY_TAB)));
    EXPECT_EQ(gui.environment->getFocus(), stops[2]);
}

TEST(CGUIEnvironment, GuiEventsReachTheApplicationUnlessTheRootSendsThem)
{
    Gui gui;
    UserReceiver user;
    gui.environment->setUserEventReceiver(&user);
    RecordingElement* a = gui.add("a", {0, 0, 50, 50});
    RecordingElement* inner = gui.add("inner", {0, 0, 10, 10}, a);
    SEvent event{};
    event.EventType = EVENT_GUI;
    event.GUIEvent.Caller = inner;
    event.GUIEvent.EventType = GUI_EVENT_BUTTON_CLICKED;
    // The event is given to a, climbs to the root and from there to the receiver, whose true comes
    // back down as the result.
    EXPECT_TRUE(a->OnEvent(event));
    event.GUIEvent.Caller = gui.root();
    // With the root as caller the receiver is not asked, so the result is false and the list still
    // holds only the first event.
    EXPECT_FALSE(gui.root()->OnEvent(event));
    EXPECT_EQ(user.events, std::vector<EEventType>{EVENT_GUI});
}

TEST(CGUIEnvironment, DrawAllFollowsTheScreenSize)
{
    Gui gui;
    RecordingElement* corner = gui.add("corner", {600, 440, 640, 480});
    // All four edges are tied to the lower right corner, so the element shifts by the change in
    // screen size and keeps its own: 600 - 320 = 280 and 440 - 240 = 200, which takes the screen
    // as 640 by 480 before the change.
    corner->setAlignment(GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_LOWER_RIGHT,
                         GUI_ALIGNMENT_LOWER_RIGHT);
    gui.driver->size_ = {320, 240};
    // Nothing tells the environment of the new size; drawAll has to notice it by itself and lay
    // the elements out again.
    gui.environment->drawAll();
    EXPECT_EQ(corner->getAbsolutePosition(), core::recti(280, 200, 320, 240));
}

TEST(CGUIEnvironment, TheFactoryTableKnowsEveryTypeName)
{
    Gui gui;
    IGUIElementFactory* factory = gui.environment->getDefaultGUIElementFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->getCreatableTypeCount(), 25);
    // The valid indices are 0 to 24. Past the end, the type lookup falls back to the plain element
    // and the name lookup gives null.
    EXPECT_EQ(factory->getCreatableType(30), GUI_ELEMENT_ELEMENT);
    EXPECT_EQ(factory->getCreatableTypeName(25), nullptr);
    EXPECT_STREQ(factory->getCreatableTypeName(GUI_ELEMENT_TREE_VIEW), "treeview");
    // The plain element cannot be made by name, and a name has to match in case too: "spinBox"
    // below works as spelled, "Button" does not.
    EXPECT_EQ(gui.environment->addGUIElement("element"), nullptr);
    EXPECT_EQ(gui.environment->addGUIElement("Button"), nullptr);

    // Built with the defaults of the table, before a file's keys are read into it.
    IGUIElement* spinBox = gui.environment->addGUIElement("spinBox");
    ASSERT_NE(spinBox, nullptr);
    EXPECT_STREQ(spinBox->getText(), L"0.0");
}

// Handlers that remove themselves, their neighbours or everything while they are called.
TEST(CGUIEnvironment, ElementsMayRemoveElementsWhileTheyAreCalled)
{
    Gui gui;
    RecordingElement* self = gui.add("self", {0, 0, 50, 50});
    // Returning false accepts the focus, so self becomes the focus at the moment it leaves the
    // tree. From then on the root no longer keeps it alive.
    self->onEvent = [self](const SEvent& e)
    {
        if (e.EventType == EVENT_GUI && e.GUIEvent.EventType == GUI_EVENT_FOCUSED)
            self->remove();
        return false;
    };
    gui.post(mouseEvent(MOUSE_LEFT_PRESSED, 10, 10));
    EXPECT_TRUE(gui.root()->getChildren().empty());
    gui.post(mouseEvent(MOUSE_MOVED, 200, 200)); // the removed focus still gets this, then lets go
    gui.environment->removeFocus(nullptr);

    RecordingElement* clearer = gui.add("clearer", {0, 0, 50, 50});
    gui.add("other", {0, 0, 50, 50}, clearer);
    // Clears the whole tree from inside a handler, so both clearer and the child that passed the
    // event up leave the tree while their calls are still running.
    clearer->onEvent = [&gui](const SEvent& e)
    {
        if (e.EventType == EVENT_MOUSE_INPUT)
            gui.environment->clear();
        return true;
    };
    // The point lies outside the 50 by 50 elements, so this press lands on empty space and clears
    // nothing.
    gui.post(mouseEvent(MOUSE_LEFT_PRESSED, 60, 60));
    gui.post(mouseEvent(MOUSE_LEFT_PRESSED, 5, 5)); // "other" on top gets it, passes it up to "clearer"
    EXPECT_TRUE(gui.root()->getChildren().empty());
}

// Clearing and destroying the environment both release the root's children from the last to the first, and
// each child its own children first to last.
TEST(CGUIEnvironment, ClearAndDestructionReleaseTheChildrenLastFirst)
{
    // Both ways have to give the same order, so the expected list is shared and destroy is printed
    // to tell which of them failed.
    for (const bool destroy : {false, true})
    {
        // Declared before gui because the elements write into it as they are released, so it has
        // to outlive them.
        std::vector<s32> released;
        Gui gui;
        // Drops its own reference at once, as Gui::add does, so that letting go by the parent is
        // what releases the element.
        const auto note = [&](IGUIElement* parent, s32 id)
        { return adopt(new ReleaseNotingElement(gui.environment.get(), parent, id, released)).get(); };
        note(gui.root(), 1);
        IGUIElement* middle = note(gui.root(), 2);
        note(gui.root(), 3);
        for (s32 id = 21; id <= 23; ++id)
            note(middle, id);
        if (destroy)
            gui.environment = nullptr;
        else
            gui.environment->clear();
        // The root's children go 3, 2, 1. Element 2 notes itself first and then lets go of 21, 22
        // and 23, so those come between 2 and 1.
        EXPECT_EQ(released, (std::vector<s32>{3, 2, 21, 22, 23, 1})) << destroy;
    }
}

// Checks the element and, by recursion, everything below it. The type name in the message tells
// which inner part still points to the wrong environment.
void expectEnvironmentBelow(const IGUIElement* element, const IGUIEnvironment* environment)
{
    EXPECT_EQ(element->getEnvironment(), environment) << element->getTypeName();
    for (const RefPtr<IGUIElement>& child : element->getChildren())
        expectEnvironmentBelow(child.get(), environment);
}

// An element moved into another GUI's tree, or made by one GUI under another's element, works in that GUI with
// all that it holds, and the GUI it came from may go first.
TEST(CGUIEnvironment, AnElementInAnotherGUIsTreeTakesThatGUI)
{
    Gui from, to;
    IGUIWindow* window = from.environment->addWindow({10, 10, 300, 200}, false, L"moved");
    IGUIComboBox* combo = from.environment->addComboBox({10, 30, 100, 50}, window);
    combo->addItem(L"one");
    combo->addItem(L"two");
    // The page is a child of the tab control, not of the window, so the change of environment has
    // to reach further down than the window's direct children.
    from.environment->addTabControl({10, 60, 280, 190}, window)->addTab(L"page");
    from.environment->addEditBox(L"text", {120, 30, 200, 50}, true, window);
    // Made by one environment under a parent in the other: the parent decides, so the button
    // belongs to the second GUI from the start.
    IGUIElement* made = from.environment->addButton({0, 0, 20, 20}, to.root());
    to.root()->addChild(window);
    // Released before any event is posted, so whatever the moved elements still took from the old
    // GUI would show up in the clicks and drawing below.
    from.environment = nullptr;

    expectEnvironmentBelow(to.root(), to.environment.get());
    EXPECT_EQ(made->getEnvironment(), to.environment.get());
    // The window sits at (10, 10), so its combo box covers 20 to 110 by 40 to 60 and its edit box
    // 130 to 210 by 40 to 60. The points hit the combo box, the area just below it and the edit
    // box.
    for (const core::vector2di at : {core::vector2di(50, 50), core::vector2di(50, 70), core::vector2di(150, 50)})
    {
        to.post(mouseEvent(MOUSE_LEFT_PRESSED, at.X, at.Y));
        to.post(mouseEvent(MOUSE_LEFT_RELEASED, at.X, at.Y));
        to.environment->drawAll();
    }
    // Checked again because a click may have added elements, and those have to belong to the
    // second GUI as well.
    expectEnvironmentBelow(to.root(), to.environment.get());
}

// The skin and the default factory that an application keeps work, or refuse, after the GUI and its driver are
// gone.
TEST(CGUIEnvironment, WhatTheApplicationKeepsOutlivesTheGUIAndItsDriver)
{
    auto driver = makeRef<ScreenDriver>();
    auto environment = adopt(createGUIEnvironment(nullptr, driver.get(), nullptr));
    // The getters only lend their objects. Building a RefPtr from the raw pointer takes a
    // reference of its own, which keeps the skin and the factory past the environment.
    const RefPtr<IGUISkin> skin(environment->getSkin());
    const RefPtr<IGUIElementFactory> factory(environment->getDefaultGUIElementFactory());
    environment = nullptr;
    driver = nullptr;

    skin->draw3DSunkenPane(nullptr, video::SColor(255, 10, 20, 30), false, true, {0, 0, 50, 20});
    skin->draw2DRectangle(nullptr, video::SColor(255, 10, 20, 30), {0, 0, 50, 20});
    // Making an element needs the environment, so both calls return null. Looking up a name needs
    // only the factory's table and still works.
    EXPECT_EQ(factory->addGUIElement("button"), nullptr);
    EXPECT_EQ(factory->addGUIElement(GUI_ELEMENT_WINDOW), nullptr);
    EXPECT_STREQ(factory->getCreatableTypeName(GUI_ELEMENT_WINDOW), "window");
}

// Every kind of element that the add calls and the default factory make, kept by the application past its GUI
// and driver: it draws nothing, answers from what it has, refuses what needs its GUI and goes without touching
// what is gone.
TEST(CGUIEnvironment, AnElementKeptPastItsGUIAndDriverTouchesNothingFreed)
{
    using Make = std::function<IGUIElement*(IGUIEnvironment&)>;
    // The makers capture this by reference, which holds because they are only called within this
    // test.
    const core::recti at(10, 10, 200, 120);
    std::vector<std::pair<std::string, Make>> kinds = {
        {"button", [&](IGUIEnvironment& e) { return e.addButton(at, nullptr, -1, L"b", L"tip"); }},
        {"scrollBar", [&](IGUIEnvironment& e) { return e.addScrollBar(true, at); }},
        {"image", [&](IGUIEnvironment& e) { return e.addImage(at); }},
        {"checkBox", [&](IGUIEnvironment& e) { return e.addCheckBox(true, at, nullptr, -1, L"c"); }},
        {"staticText", [&](IGUIEnvironment& e) { return e.addStaticText(L"some words", at, true, true); }},
        {"editBox", [&](IGUIEnvironment& e) { return e.addEditBox(L"text", at); }},
        {"inOutFader", [&](IGUIEnvironment& e) { return e.addInOutFader(&at); }},
        {"modalScreen",
         [&](IGUIEnvironment& e)
         {
             IGUIElement* screen = e.addModalScreen();
             // Gives the screen a child to hold, since a modal screen ends itself when its last
             // child goes.
             e.addButton(at, screen);
             return screen;
         }},
        {"toolBar",
         [&](IGUIEnvironment& e)
         {
             IGUIToolBar* bar = e.addToolBar();
             bar->addButton(-1, L"tool");
             return bar;
         }},
        {"window", [&](IGUIEnvironment& e) { return e.addWindow(at, false, L"w"); }},
        {"modalWindow", [&](IGUIEnvironment& e) { return e.addWindow(at, true, L"w"); }},
        {"messageBox", [&](IGUIEnvironment& e)
         { return e.addMessageBox(L"caption", L"text", true, MESSAGEBOX_FLAG_OK | MESSAGEBOX_FLAG_CANCEL); }},
        {"colorSelectDialog", [&](IGUIEnvironment& e) { return e.addColorSelectDialog(L"colour"); }},
        {"fileOpenDialog", [&](IGUIEnvironment& e) { return e.addFileOpenDialog(L"open", false); }},
        {"listBox",
         [&](IGUIEnvironment& e)
         {
             IGUIListBox* list = e.addListBox(at);
             list->addItem(L"one");
             list->setSelected(0);
             return list;
         }},
        {"contextMenu",
         [&](IGUIEnvironment& e)
         {
             IGUIContextMenu* menu = e.addContextMenu(at);
             menu->addItem(L"item", -1, true, true);
             return menu;
         }},
        {"menu",
         [&](IGUIEnvironment& e)
         {
             IGUIContextMenu* menu = e.addMenu();
             // The last argument asks for a submenu, without which the next line would have
             // nothing to add its item to.
             menu->addItem(L"file", -1, true, true);
             menu->getSubMenu(0)->addItem(L"open");
             return menu;
         }},
        {"comboBox",
         [&](IGUIEnvironment& e)
         {
             IGUIComboBox* combo = e.addComboBox(at);
             combo->addItem(L"one");
             return combo;
         }},
        {"spinBox", [&](IGUIEnvironment& e) { return e.addSpinBox(L"1", at); }},
        {"tabControl",
         [&](IGUIEnvironment& e)
         {
             IGUITabControl* tabs = e.addTabControl(at);
             tabs->addTab(L"page");
             return tabs;
         }},
        {"tab", [&](IGUIEnvironment& e) { return e.addTab(at); }},
        {"table",
         [&](IGUIEnvironment& e)
         {
             IGUITable* table = e.addTable(at, nullptr, -1, true);
             table->addColumn(L"column");
             // The column and the row have to exist before the text of cell (0, 0) can be set.
             table->addRow(0);
             table->setCellText(0, 0, L"cell");
             return table;
         }},
        {"treeView",
         [&](IGUIEnvironment& e)
         {
             IGUITreeView* tree = e.addTreeView(at, nullptr, -1, true);
             tree->getRoot()->addChildBack(L"node")->setSelected(true);
             return tree;
         }},
        {"meshViewer", [&](IGUIEnvironment& e) { return e.addMeshViewer(at); }},
    };
    // The factory makes every kind before the plain element and the root.
    for (s32 type = 0; type < GUI_ELEMENT_ELEMENT; ++type)
        kinds.emplace_back(std::string("factory ") + GUIElementTypeNames[type], [type](IGUIEnvironment& e)
                           { return e.getDefaultGUIElementFactory()->addGUIElement(EGUIElementType(type)); });

    // Taken out of the tree by the application first, or released from it by the GUI as it goes.
    for (const auto& [name, make] : kinds)
        for (const bool takenOut : {false, true})
        {
            SCOPED_TRACE(name + (takenOut ? " taken out" : ""));
            auto fileSystem = adopt(io::createFileSystem());
            // Declared before the driver that is given its address, so it is destroyed after it.
            NoPresenter presenter;
            auto driver = adopt(video::createSoftwareDriver({320, 240}, false, fileSystem.get(), &presenter));
            auto environment = adopt(createGUIEnvironment(fileSystem.get(), driver.get(), nullptr));
            // Takes a reference of its own; the pointer from the maker belongs to the element's
            // parent. This reference is what keeps the element after its GUI.
            RefPtr<IGUIElement> kept(make(*environment));
            ASSERT_TRUE(kept) << name;
            // With the focus on the element, the environment may hold it outside the tree too when
            // it goes.
            environment->setFocus(kept.get());
            environment->drawAll();
            if (takenOut)
                kept->remove();
            environment = nullptr;
            driver = nullptr;

            // Holds in both runs: even an element taken out, which the tree no longer leads to,
            // has to learn that its environment is gone.
            EXPECT_EQ(kept->getEnvironment(), nullptr);
            kept->draw();
            kept->OnPostRender(100);
            kept->updateAbsolutePosition();
            EXPECT_NE(kept->getTypeName(), nullptr);
            kept->getText();
            kept->isEnabled();
            auto attributes = adopt(io::createAttributes());
            // The same attributes are written and read back, so reading meets the keys this kind
            // of element wrote itself.
            kept->serializeAttributes(attributes.get());
            kept->deserializeAttributes(attributes.get());
            // The results are ignored: the handlers only have to get through a click, a move and
            // two keys without a GUI to turn to.
            for (const SEvent& event : {mouseEvent(MOUSE_LEFT_PRESSED, 20, 20), mouseEvent(MOUSE_LEFT_RELEASED, 20, 20),
                                        mouseEvent(MOUSE_MOVED, 30, 30), keyEvent(KEY_TAB), keyEvent(KEY_RETURN)})
                kept->OnEvent(event);
            // The calls that make parts of an element make them without a GUI.
            if (auto* menu = dynamic_cast<IGUIContextMenu*>(kept.get()))
                menu->addItem(L"late", -1, true, true);
            if (auto* tabs = dynamic_cast<IGUITabControl*>(kept.get()))
                tabs->addTab(L"late");
            if (auto* bar = dynamic_cast<IGUIToolBar*>(kept.get()))
                bar->addButton(-1, L"late");
            if (auto* combo = dynamic_cast<IGUIComboBox*>(kept.get()))
                combo->addItem(L"late");
            // Drawn once more, now with the parts added after the GUI was gone. In the taken-out
            // run, the remove that follows is the second one and has no parent to leave.
            kept->draw();
            kept->remove();
        }
}

// A modal screen ends itself when it loses its last child; adding that child again must not end it.
TEST(CGUIEnvironment, AModalScreensChildAddedAgainStays)
{
    Gui gui;
    IGUIElement* modal = gui.environment->addModalScreen(nullptr);
    RecordingElement* dialog = gui.add("dialog", {0, 0, 10, 10}, modal);
    modal->addChild(dialog);
    // Stops the test here if the screen has ended itself, since front() on an empty list is
    // undefined.
    ASSERT_EQ(gui.root()->getChildren().size(), 1u);
    EXPECT_EQ(gui.root()->getChildren().front(), modal);
    EXPECT_EQ(dialog->getParent(), modal);
    EXPECT_EQ(modal->getChildren().size(), 1u);
    // Adding a child to a modal screen also gives that child the focus.
    EXPECT_EQ(gui.environment->getFocus(), dialog);
}

// What a modal screen refuses as a child (its own ancestor) is given no focus.
TEST(CGUIEnvironment, AModalScreenGivesNoFocusToAChildItRefuses)
{
    Gui gui;
    RecordingElement* panel = gui.add("panel", {0, 0, 100, 100});
    IGUIElement* modal = gui.environment->addModalScreen(panel);
    gui.add("dialog", {0, 0, 10, 10}, modal);
    // The chain is root, panel, modal, so accepting either one would close a loop in the tree. The
    // cast gives both entries one type, which the braced list needs.
    for (IGUIElement* ancestor : {static_cast<IGUIElement*>(panel), gui.root()})
    {
        modal->addChild(ancestor);
        EXPECT_EQ(modal->getParent(), panel);
        EXPECT_EQ(gui.environment->getFocus(), nullptr);
    }
}

TEST(CGUIEnvironment, RandomEventsWithRemovingHandlersAreSafe)
{
    Gui gui;
    // A fixed seed gives the same sequence on each run, so a failure can be repeated.
    SystemRandom::reset(7);
    std::vector<RecordingElement*> alive;
    // Tops the root up to six elements, each with one child. The handlers keep removing elements,
    // so without this the tree would soon be empty and the events would meet nothing.
    const auto grow = [&]
    {
        while (gui.root()->getChildren().size() < 6)
        {
            // Elements start below 300 and are 80 wide, so they end at 379 at most, while the
            // events below reach 399 and can also miss everything.
            const s32 x = SystemRandom::rand() % 300;
            const s32 y = SystemRandom::rand() % 300;
            RecordingElement* e = gui.add("e", {x, y, x + 80, y + 80});
            RecordingElement* child = gui.add("c", {5, 5, 40, 40}, e);
            child->setSubElement(SystemRandom::rand() % 2 == 0);
            for (RecordingElement* r : {e, child})
            {
                r->setTabStop(true);
                r->setTabOrder(-1);
                // r is a raw pointer, which works because only r itself calls this handler.
                // Several branches set off further events, so handlers can run inside one another.
                r->onEvent = [&gui, r](const SEvent&)
                {
                    switch (SystemRandom::rand() % 8)
                    {
                    case 0:
                        // This may give up the last reference from the tree, so the branch returns
                        // at once without reading r again.
                        r->remove();
                        return true;
                    case 1:
                        // The first child may be r itself, its parent or a neighbour. Nested
                        // handlers can have emptied the root, so it is checked before front().
                        if (!gui.root()->getChildren().empty())
                            gui.root()->getChildren().front()->remove();
                        return false;
                    case 2:
                        // An r already removed has no parent, and setting a null focus clears it.
                        gui.environment->setFocus(r->getParent());
                        return false;
                    case 3:
                        // A removed element can still be called, for instance while it holds the
                        // focus, so the parent may be null.
                        if (r->getParent())
                            r->getParent()->bringToFront(r);
                        return true;
                    default:
                        return SystemRandom::rand() % 2 == 0;
                    }
                };
            }
        }
    };
    for (int i = 0; i < 100000; ++i)
    {
        grow();
        // Nobody reads the log here, and over 100000 rounds it would only grow.
        gui.log.clear();
        const s32 x = SystemRandom::rand() % 400;
        const s32 y = SystemRandom::rand() % 400;
        switch (SystemRandom::rand() % 4)
        {
        case 0:
            gui.post(mouseEvent(MOUSE_LEFT_PRESSED, x, y));
            break;
        case 1:
            gui.post(mouseEvent(MOUSE_MOVED, x, y));
            break;
        case 2:
            // The coordinates double as key states: x = 12, y = 7 gives Shift+Tab without Control,
            // y = 10 adds Control.
            gui.post(keyEvent(KEY_TAB, x % 2 == 0, y % 5 == 0));
            break;
        default:
            gui.environment->drawAll();
        }
    }
    gui.environment->clear();
    EXPECT_TRUE(gui.root()->getChildren().empty());
}

using Hook = std::function<void()>;

/// An element of the application: its focus events, its attributes and its end run a hook.
class HookElement : public IGUIElement
{
public:
    // Passing the root as parent puts the element into the tree, so the environment holds it
    // besides the caller.
    HookElement(IGUIEnvironment* environment, Hook whenAsked)
        : IGUIElement(GUI_ELEMENT_ELEMENT, environment, environment->getRootGUIElement(), -1, {0, 0, 10, 10}),
          hook_(std::move(whenAsked))
    {
    }
    ~HookElement() override
    {
        if (onDestroy)
            hook_();
    }
    bool OnEvent(const SEvent& event) override
    {
        // The hook runs before the base class handles the event, so the rest of the call already
        // runs with the application's reference gone. serializeAttributes keeps the same order.
        if (event.EventType == EVENT_GUI && event.GUIEvent.EventType == GUI_EVENT_FOCUS_LOST)
            hook_();
        return IGUIElement::OnEvent(event);
    }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override
    {
        hook_();
        IGUIElement::serializeAttributes(out, options);
    }
    // Off unless a test wants the end of the element to be the trigger; otherwise the destructor
    // leaves the hook alone.
    bool onDestroy = false;

private:
    Hook hook_;
};

/// A factory that knows no type, runs a hook whenever it is asked and tells when it is destroyed.
class HookElementFactory : public IGUIElementFactory
{
public:
    HookElementFactory(Hook whenAsked, bool& destroyed) : hook_(std::move(whenAsked)), gone_(destroyed) {}
    ~HookElementFactory() override { gone_ = true; }
    IGUIElement* addGUIElement(EGUIElementType, IGUIElement*) override { return ask(); }
    IGUIElement* addGUIElement(const c8*, IGUIElement*) override { return ask(); }
    s32 getCreatableTypeCount() const override { return 0; }
    EGUIElementType getCreatableType(s32) const override { return GUI_ELEMENT_COUNT; }
    const c8* getCreatableTypeName(s32) const override { return nullptr; }
    const c8* getTypeName(EGUIElementType) const override { return nullptr; }

private:
    // Both addGUIElement overloads end here. Null says the type is unknown, and by then the hook
    // has already run inside the environment's call.
    IGUIElement* ask()
    {
        hook_();
        return nullptr;
    }
    Hook hook_;
    // Refers to the caller's flag, which has to outlive the factory because the destructor writes
    // to it.
    bool& gone_;
};

// The application's last reference to a GUI environment may go in an element or a factory that one of its calls
// asked: the call ends without touching what was freed, and the environment goes when it returns.
TEST(CGUIEnvironment, TheLastReferenceDroppedInsideACallEndsTheEnvironmentAfterIt)
{
    using Call = std::function<void(IGUIEnvironment&, HookElement&)>;
    // Each call reaches the hook by its own path: a lost focus, a factory asked for a name,
    // attributes being saved, or an element destroyed.
    const std::pair<const char*, Call> calls[] = {
        {"setFocus", [](IGUIEnvironment& e, HookElement&) { e.setFocus(nullptr); }},
        {"removeFocus", [](IGUIEnvironment& e, HookElement& element) { e.removeFocus(&element); }},
        {"addGUIElement", [](IGUIEnvironment& e, HookElement&) { EXPECT_EQ(e.addGUIElement("none"), nullptr); }},
        {"saveGUI",
         [](IGUIEnvironment& e, HookElement&)
         {
             kel::test::BufferWriteFile file("gui.xml");
             EXPECT_TRUE(e.saveGUI(&file));
         }},
        {"clear",
         [](IGUIEnvironment& e, HookElement& element)
         {
             // Has to be set before clear, which releases the element and so runs the hook from
             // its destructor.
             element.onDestroy = true;
             e.clear();
         }},
    };
    auto driver = makeRef<ScreenDriver>();
    auto fileSystem = adopt(io::createFileSystem());
    for (const auto& [what, call] : calls)
    {
        SCOPED_TRACE(what);
        // Held as a raw pointer because the hook gives up this one reference itself; a RefPtr
        // would drop it a second time.
        IGUIEnvironment* environment = createGUIEnvironment(fileSystem.get(), driver.get(), nullptr);
        int drops = 0;
        const Hook dropLast = [&]
        {
            // The hook can run more than once in a case, for example on saving and again on a lost
            // focus, but there is only one reference to give up.
            if (drops++ == 0)
                environment->drop();
        };
        bool gone = false;
        // The temporary reference ends with this statement, leaving the environment as the
        // factory's only owner. That is why gone turning true shows that the environment itself
        // was destroyed.
        environment->registerGUIElementFactory(makeRef<HookElementFactory>(dropLast, gone).get());
        auto element = adopt(new HookElement(environment, dropLast));
        // The setFocus and removeFocus cases need the element to hold the focus, or there would be
        // no loss to run the hook.
        ASSERT_TRUE(environment->setFocus(element.get()));
        // Taken before the reference is given up; it stays valid until the call because the tree
        // still holds the element.
        HookElement& held = *element;
        element = nullptr; // the environment holds it alone
        call(*environment, held);
        EXPECT_GE(drops, 1);
        EXPECT_TRUE(gone);
        // Only if the hook never ran is the reference still here to be released; otherwise
        // environment already points to freed memory.
        if (drops == 0)
            environment->drop();
    }
}

} // namespace
