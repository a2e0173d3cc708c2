/*
 * Drives GUI windows through a test environment and checks layout, modality, dragging, closing,
 * focus, saving and drawing. Most tests build a LogGui, whose log element acts as the window's
 * parent: simulated mouse input goes in, and the window's position, its place in the tree and the
 * events recorded by the log are checked afterwards. Two tests use FileGui instead, to send a
 * whole element tree through a GUI file and look at what comes back. The last one creates the
 * software drivers directly and compares pixels. Each test builds its own environment, so no state
 * passes between them.
 */
#include "DialogFixtures.h"
#include "MenuFixtures.h"
#include "RoundTrip.h"

#include "kel/gui/IGUIButton.h"
#include "kel/gui/IGUICheckBox.h"
#include "kel/gui/IGUIComboBox.h"
#include "kel/gui/IGUIContextMenu.h"
#include "kel/gui/IGUIListBox.h"
#include "kel/gui/IGUISpinBox.h"
#include "kel/gui/IGUIWindow.h"
#include "kel/io/IAttributes.h"
#include "video/software/corvid/CCorvidVideoDriver.h"

#include <gtest/gtest.h>

using namespace kel;
using namespace kel::gui;
using namespace kel::gui::testing;

namespace
{

// A move with the left button held, which is what continues a drag. The button state has to be set
// by hand here; the plain moves sent by `gui.move` serve as the opposite case, which ends a drag.
SEvent dragTo(s32 x, s32 y)
{
    SEvent event = mouseEvent(MOUSE_MOVED, x, y);
    event.MouseInput.ButtonStates = MOUSE_BUTTON_LEFT;
    return event;
}

TEST(Window, PlacesItsTitleButtonsAndClientArea)
{
    LogGui gui;
    IGUIWindow* window = gui.environment->addWindow({10, 10, 210, 110}, false, L"Title", gui.log);
    EXPECT_EQ(std::wstring(window->getText()), L"Title");
    // Buttons of the skin's width 15, from the right edge leftwards, 2 apart.
    struct SButtonCase
    {
        IGUIButton* button;
        core::recti rect;
        bool visible;
        const wchar* tip;
    };
    // The rectangles are relative to the window, which is 200 wide. The close button ends 4 short
    // of the right edge, at 196, and starts at 196 - 15 = 181. The next one ends at 181 - 2 = 179
    // and starts at 164, and the last spans 147 to 162.
    const SButtonCase cases[] = {
        {window->getCloseButton(), {181, 3, 196, 18}, true, L"Close"},
        {window->getMaximizeButton(), {164, 3, 179, 18}, false, L"Restore"},
        {window->getMinimizeButton(), {147, 3, 162, 18}, false, L"Minimize"},
    };
    for (const SButtonCase& c : cases)
    {
        EXPECT_EQ(c.button->getRelativePosition(), c.rect);
        EXPECT_EQ(c.button->isVisible(), c.visible);
        EXPECT_TRUE(c.button->isSubElement());
        EXPECT_FALSE(c.button->isTabStop());
        EXPECT_EQ(c.button->getToolTipText(), core::stringw(c.tip));
    }
    EXPECT_TRUE(window->isTabGroup());
    EXPECT_TRUE(window->isTabStop());

    // The skin's frame and title bar take room; without a background the whole window is the client area.
    const core::recti client = window->getClientRect();
    // The exact insets depend on the skin, so these are bounds only. The rectangle is relative to
    // the window, hence the comparison with the width 200 and not with the screen coordinate 210.
    EXPECT_GT(client.UpperLeftCorner.Y, 10);
    EXPECT_GT(client.UpperLeftCorner.X, 0);
    EXPECT_LT(client.LowerRightCorner.X, 200);
    window->setDrawBackground(false);
    gui.environment->drawAll();
    EXPECT_EQ(window->getClientRect(), core::recti(0, 0, 200, 100));

    // Resizing keeps the buttons at the right edge.
    window->setRelativePosition({10, 10, 310, 110});
    // The window is now 300 wide, 100 more than before, so the close button moves from 181 to 281
    // and keeps its size.
    EXPECT_EQ(window->getCloseButton()->getRelativePosition(), core::recti(281, 3, 296, 18));
}

// The requested parent gets the modal screen as its child, and the screen in turn holds just the
// window. Code that walks up from a modal window therefore meets the screen before the parent it
// passed in.
TEST(Window, AModalWindowGoesIntoAModalScreenUnderItsParent)
{
    LogGui gui;
    IGUIWindow* plain = gui.environment->addWindow({0, 0, 100, 100});
    EXPECT_EQ(plain->getParent(), gui.environment->getRootGUIElement());
    IGUIWindow* modal = gui.environment->addWindow({0, 0, 100, 100}, true, nullptr, gui.log);
    IGUIElement* screen = modal->getParent();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getType(), GUI_ELEMENT_MODAL_SCREEN);
    EXPECT_EQ(screen->getParent(), gui.log);
    EXPECT_EQ(screen->getChildren().size(), 1u);
}

TEST(Window, IsDraggedInsideItsParentOnly)
{
    LogGui gui;
    IGUIWindow* window = gui.environment->addWindow({100, 100, 300, 200}, false, nullptr, gui.log);
    gui.press(150, 150);
    EXPECT_TRUE(gui.post(dragTo(160, 170)));
    // The window moves by the distance from the last drag point: (160, 170) - (150, 150) = (10,
    // 20), added to (100, 100).
    EXPECT_EQ(window->getAbsolutePosition().UpperLeftCorner, core::vector2di(110, 120));
    // On the parent's border line nothing moves, and the drag start stays where it was.
    EXPECT_TRUE(gui.post(dragTo(0, 170)));
    EXPECT_EQ(window->getAbsolutePosition().UpperLeftCorner, core::vector2di(110, 120));
    EXPECT_TRUE(gui.post(dragTo(170, 175)));
    // The step is measured from (160, 170), the last accepted point, giving (10, 5). Had the
    // refused move to x = 0 become the drag start, the window would have jumped by 170 to the
    // right.
    EXPECT_EQ(window->getAbsolutePosition().UpperLeftCorner, core::vector2di(120, 125));
    // Moving without the button ends the drag.
    gui.move(200, 200);
    gui.post(dragTo(210, 210));
    EXPECT_EQ(window->getAbsolutePosition().UpperLeftCorner, core::vector2di(120, 125));
    gui.release(210, 210);

    window->setDraggable(false);
    // The press is still consumed when dragging is off; just the following move has no effect.
    EXPECT_TRUE(gui.press(150, 150));
    gui.post(dragTo(180, 180));
    EXPECT_EQ(window->getAbsolutePosition().UpperLeftCorner, core::vector2di(120, 125));
}

// The parent is sent GUI_EVENT_CLOSED first, and its answer decides: true keeps the window, false
// lets it be removed. A fresh environment is built for each answer because one of the two runs
// destroys the window.
TEST(Window, TheCloseButtonAsksTheParentBeforeRemovingTheWindow)
{
    for (const bool keep : {true, false})
    {
        LogGui gui;
        IGUIWindow* window = gui.environment->addWindow({100, 100, 300, 200}, false, nullptr, gui.log);
        gui.log->onEvent = [&](const SEvent& event) { return keep && event.GUIEvent.EventType == GUI_EVENT_CLOSED; };
        // Copied before the click, since the click may remove the window together with its button.
        const core::recti close = window->getCloseButton()->getAbsolutePosition();
        gui.click(close.getCenter().X, close.getCenter().Y);
        // The closed event is the sole entry, so the close button's own click does not reach the
        // parent. The other title buttons differ: their clicks are passed on, as the second half
        // shows.
        EXPECT_EQ(gui.log->types(), std::vector{GUI_EVENT_CLOSED});
        EXPECT_EQ(gui.contains(window), keep);
    }

    LogGui gui;
    IGUIWindow* window = gui.environment->addWindow({100, 100, 300, 200}, false, nullptr, gui.log);
    IGUIButton* restore = window->getMaximizeButton();
    // This button starts hidden and must be shown before a click can land on it.
    restore->setVisible(true);
    const core::recti rect = restore->getAbsolutePosition();
    gui.click(rect.getCenter().X, rect.getCenter().Y);
    ASSERT_EQ(gui.log->types(), std::vector{GUI_EVENT_BUTTON_CLICKED});
    EXPECT_EQ(gui.log->entries[0].caller, restore);
    EXPECT_TRUE(gui.contains(window));
}

TEST(Window, FocusInsideBringsItToTheFrontAndADisabledWindowPassesEverythingOn)
{
    LogGui gui;
    IGUIWindow* back = gui.environment->addWindow({100, 100, 300, 200}, false, nullptr, gui.log);
    IGUICheckBox* box = gui.environment->addCheckBox(false, {10, 30, 100, 50}, back);
    // Added later, so it is in front of `back` until focus moves. The last child is the frontmost
    // one.
    gui.environment->addWindow({400, 100, 500, 200}, false, nullptr, gui.log);
    gui.environment->setFocus(box);
    EXPECT_EQ(gui.log->getChildren().back().get(), back);

    back->setEnabled(false);
    // Events are handed straight to the window from here on, bypassing the environment's own
    // choice of receiver, so the result is the window's own reaction to being disabled.
    EXPECT_FALSE(back->OnEvent(mouseEvent(MOUSE_LEFT_PRESSED, 150, 150)));
    back->OnEvent(dragTo(170, 170));
    EXPECT_EQ(back->getAbsolutePosition().UpperLeftCorner, core::vector2di(100, 100));
    gui.log->entries.clear();
    // On an enabled window this event would start the closing sequence. Disabled, the window stays
    // and the parent receives the click unchanged.
    back->OnEvent(makeGUIEvent(back->getCloseButton(), nullptr, GUI_EVENT_BUTTON_CLICKED));
    EXPECT_TRUE(gui.contains(back));
    EXPECT_EQ(gui.log->types(), std::vector{GUI_EVENT_BUTTON_CLICKED});
}

TEST(Window, SurvivesAGUIFileAndReadsMissingKeysAsOff)
{
    FileGui files;
    IGUIWindow* window = files.environment->addWindow({20, 20, 220, 120}, false, L"Settings", nullptr, 3);
    window->getMinimizeButton()->setVisible(true);
    window->setDraggable(false);
    files.environment->addCheckBox(true, {10, 30, 100, 50}, window, 4, L"Sound");
    files.environment->addWindow({300, 20, 400, 120}, true, L"Modal");
    files.expectRoundTrip();
    // The elements are fetched again from the root after the round trip instead of through
    // `window`, so the checks apply to the tree as it was loaded.
    const auto& top = files.environment->getRootGUIElement()->getChildren();
    ASSERT_EQ(top.size(), 2u);
    auto* loaded = dynamic_cast<IGUIWindow*>(top.front().get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->isDraggable());
    EXPECT_TRUE(loaded->getMinimizeButton()->isVisible());
    // The buttons are parts: not written, made again.
    EXPECT_EQ(loaded->getChildren().size(), 4u);
    EXPECT_EQ(top.back()->getType(), GUI_ELEMENT_MODAL_SCREEN);

    // An empty attribute set stands for a file with no keys at all. The minimize button was
    // visible until now, so its check shows that a missing key switches a setting off instead of
    // leaving it alone.
    auto bare = adopt(io::createAttributes());
    loaded->deserializeAttributes(bare.get());
    EXPECT_FALSE(loaded->isDraggable());
    EXPECT_FALSE(loaded->getDrawBackground());
    EXPECT_FALSE(loaded->getDrawTitlebar());
    for (IGUIButton* button : {loaded->getCloseButton(), loaded->getMinimizeButton(), loaded->getMaximizeButton()})
        EXPECT_FALSE(button->isVisible());
}

} // namespace

namespace
{

TEST(Window, HoldsMenusListsAndBoxesThroughAGUIFile)
{
    FileGui files;
    IGUIEnvironment* e = files.environment.get();
    IGUIWindow* window = e->addWindow({10, 10, 400, 300}, false, L"Everything", nullptr, 1);
    IGUIContextMenu* bar = e->addMenu(window, 2);
    bar->addItem(L"File", 10, true, true);
    // The File item was added with a submenu, which is what makes `getSubMenu(0)` usable here.
    bar->getSubMenu(0)->addItem(L"Quit", 11);
    IGUISpinBox* spin = e->addSpinBox(nullptr, {10, 60, 110, 80}, true, window, 3);
    spin->setRange(0.0f, 9.0f);
    spin->setValue(3.0f);
    e->addListBox({10, 90, 110, 190}, window, 4, true)->addItem(L"entry");
    e->addComboBox({120, 60, 220, 80}, window, 5)->addItem(L"choice");
    e->addContextMenu({250, 60, 260, 70}, window, 6)->addItem(L"popup");
    e->drawAll();
    files.expectRoundTrip();
    ASSERT_EQ(e->getRootGUIElement()->getChildren().size(), 1u);
    // Three title buttons plus the menu, spin box, list box, combo box and context menu. Parts
    // inside those five are not direct children and do not count.
    EXPECT_EQ(e->getRootGUIElement()->getChildren().front()->getChildren().size(), 3u + 5u);
}

TEST(Window, DrawnIntoATargetTextureItLooksAsOnTheScreen)
{
    // A texture of the screen's size, shown 1:1 on the screen, gives every pixel of the GUI drawn there.
    for (video::EDriverType type : {video::DRIVER_SOFTWARE, video::DRIVER_CORVID})
    {
        SCOPED_TRACE(type);
        // Declared before the driver, so it is destroyed after the driver that holds its address;
        // likewise the environment goes before the driver it draws with.
        NoPresenter presenter;
        SDeviceCreationParameters parameters;
        parameters.WindowSize = {640, 480};
        auto driver = adopt(type == video::DRIVER_SOFTWARE
                                ? video::createSoftwareDriver(parameters.WindowSize, false, nullptr, &presenter)
                                : video::createCorvidDriver(parameters, nullptr, &presenter));
        auto environment = adopt(createGUIEnvironment(nullptr, driver.get(), nullptr));
        IGUIWindow* window = environment->addWindow({40, 30, 600, 440}, false, L"Window into a texture");
        environment->addButton({20, 40, 200, 70}, window, -1, L"A button");
        environment->addCheckBox(true, {20, 90, 200, 110}, window, -1, L"A check box");
        environment->addListBox({220, 40, 540, 380}, window)->addItem(L"One item");

        const video::SColor black(255, 0, 0, 0);
        driver->beginScene(true, true, black, video::SExposedWindowData(), nullptr);
        environment->drawAll();
        // Taken before the next `beginScene` clears the frame buffer, as this picture is the
        // reference.
        auto direct = adopt(driver->createScreenShot(video::A8R8G8B8, video::RENDER_TARGET_FRAME_BUFFER));

        video::ITexture* target = driver->addRenderTargetTexture({640, 480}, "gui", video::A8R8G8B8);
        // The screen is cleared to blue while the texture is cleared to black like the reference.
        // A pixel that the texture fails to cover stays blue and is counted as different.
        driver->beginScene(true, true, video::SColor(255, 0, 0, 255), video::SExposedWindowData(), nullptr);
        ASSERT_TRUE(driver->setRenderTarget(target, true, true, black));
        environment->drawAll();
        // Returns to the screen without clearing it, so the blue background is still there when
        // the texture is drawn over it.
        ASSERT_TRUE(driver->setRenderTarget(nullptr, false, false, black));
        driver->draw2DImage(target, core::vector2di(0, 0));
        auto shown = adopt(driver->createScreenShot(video::A8R8G8B8, video::RENDER_TARGET_FRAME_BUFFER));

        // Mismatches are summed and checked once, so a failure reports one count instead of up to
        // 640 * 480 = 307200 messages.
        u32 differ = 0;
        for (u32 y = 0; y < 480; ++y)
            for (u32 x = 0; x < 640; ++x)
                differ += direct->getPixel(x, y) != shown->getPixel(x, y);
        EXPECT_EQ(differ, 0u);
    }
}

} // namespace
