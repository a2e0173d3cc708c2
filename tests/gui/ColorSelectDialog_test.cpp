/*
 * Drives the colour dialog through its spin boxes, buttons, mouse drags, drawn picture and saved
 * form. Conversion cases fill spin boxes directly and then send a change event by hand, because
 * the box named as its sender decides whether RGB or HSL is the source. The other tests act
 * through the mouse, rendered frames or a GUI file round trip, and read the outcome from the
 * dialog, its parent's event log or the pixels.
 */
#include "CapturingLogger.h"
#include "DialogFixtures.h"
#include "MenuFixtures.h"
#include "RoundTrip.h"

#include "kel/gui/IGUIButton.h"
#include "kel/gui/IGUIColorSelectDialog.h"
#include "kel/gui/IGUIImage.h"
#include "kel/gui/IGUISpinBox.h"

#include <gtest/gtest.h>

#include <array>

using namespace kel;
using namespace kel::gui;
using namespace kel::gui::testing;

namespace
{

// The values index the list returned by spinsOf, so they must keep the order in which the dialog
// holds its boxes.
enum ESpin
{
    A,
    R,
    G,
    B,
    H,
    S,
    L
};

std::vector<IGUISpinBox*> spinsOf(IGUIColorSelectDialog* dialog)
{
    return childrenOfType<IGUISpinBox>(dialog, GUI_ELEMENT_SPIN_BOX);
}

TEST(ColorSelectDialog, ConvertsBetweenRGBAndHSL)
{
    struct SCase
    {
        const char* name;
        std::vector<std::pair<ESpin, f32>> set;
        ESpin sender;
        std::array<f32, 7> expected; // A, R, G, B, H, S, L
    };
    // An R, G or A sender takes RGB as the source and rewrites HSL; an H, S or L sender goes the
    // other way. The source boxes keep what was set, so hue 360 stays 360 while giving red, but
    // grey from RGB resets hue 200 to 0. Half luminance without saturation is 255 / 2 = 127.5,
    // expected as 128; back again, 128 / 255 is about 50.2% and is expected as 50.
    const SCase cases[] = {
        {"red", {{R, 255}}, R, {0, 255, 0, 0, 0, 100, 50}},
        {"green from hue 120", {{H, 120}, {S, 100}, {L, 50}}, H, {0, 0, 255, 0, 120, 100, 50}},
        {"hue 360 is hue 0", {{H, 360}, {S, 100}, {L, 50}}, S, {0, 255, 0, 0, 360, 100, 50}},
        {"grey drops the hue", {{H, 200}, {S, 40}, {R, 128}, {G, 128}, {B, 128}}, G, {0, 128, 128, 128, 0, 0, 50}},
        {"luminance 0 is black", {{H, 200}, {S, 100}, {R, 9}, {L, 0}}, L, {0, 0, 0, 0, 200, 100, 0}},
        {"luminance 100 is white", {{H, 200}, {S, 100}, {L, 100}}, L, {0, 255, 255, 255, 200, 100, 100}},
        {"alpha recomputes the hue", {{B, 255}, {H, 7}, {A, 9}}, A, {9, 0, 0, 255, 240, 100, 50}},
        {"no saturation is grey", {{H, 90}, {S, 0}, {L, 50}}, L, {0, 128, 128, 128, 90, 0, 50}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogGui gui;
        IGUIColorSelectDialog* dialog = gui.environment->addColorSelectDialog(nullptr, false, gui.log);
        const std::vector<IGUISpinBox*> spins = spinsOf(dialog);
        ASSERT_EQ(spins.size(), 7u);
        for (auto [which, value] : c.set)
            spins[which]->setValue(value);
        EXPECT_TRUE(dialog->OnEvent(makeGUIEvent(spins[c.sender], nullptr, GUI_EVENT_SPINBOX_CHANGED)));
        for (size_t i = 0; i < 7; ++i)
            EXPECT_EQ(spins[i]->getValue(), c.expected[i]) << "spin box " << i;
        const video::SColor color = dialog->getColor();
        EXPECT_EQ(color, video::SColor(u32(c.expected[A]), u32(c.expected[R]), u32(c.expected[G]), u32(c.expected[B])));
        EXPECT_EQ(dialog->getColorHSL().Hue, c.expected[H]);
        EXPECT_TRUE(gui.log->entries.empty());
    }

    // A spin box that is not one of the seven is used up and changes nothing.
    LogGui gui;
    IGUIColorSelectDialog* dialog = gui.environment->addColorSelectDialog(nullptr, false, gui.log);
    IGUISpinBox* stranger = gui.environment->addSpinBox(L"5", {0, 0, 40, 20}, true, gui.log);
    // Red 255 alone would convert to saturation 100, as in the first case above, so a saturation
    // of 0 shows that neither setValue nor the foreign event started a conversion.
    spinsOf(dialog)[R]->setValue(255);
    EXPECT_TRUE(dialog->OnEvent(makeGUIEvent(stranger, nullptr, GUI_EVENT_SPINBOX_CHANGED)));
    EXPECT_EQ(dialog->getColorHSL().Saturation, 0.f);
}

TEST(ColorSelectDialog, ButtonsReportToTheParentAndRemoveTheDialog)
{
    struct SCase
    {
        const char* name;
        size_t button; // in the dialog's child order: close first, then after bringing to front cancel, OK
        EGUIEventType event;
    };
    // The index selects from byOrder below, so 0 is OK, 1 is Cancel and 2 is close. Cancel and
    // close share one event, and the event types are those named for the file dialog.
    for (const SCase c : {SCase{"OK", 0, GUI_EVENT_FILE_SELECTED}, SCase{"Cancel", 1, GUI_EVENT_FILE_DIALOG_CANCELLED},
                          SCase{"close", 2, GUI_EVENT_FILE_DIALOG_CANCELLED}})
    {
        SCOPED_TRACE(c.name);
        LogGui gui;
        IGUIColorSelectDialog* dialog = gui.environment->addColorSelectDialog(L"Colour", false, gui.log);
        // The 350 x 300 dialog is centred: margins of 145 and 90 on both sides add up to 640 x
        // 480.
        EXPECT_EQ(dialog->getRelativePosition(), core::recti(145, 90, 495, 390));
        std::vector<IGUIButton*> buttons = childrenOfType<IGUIButton>(dialog, GUI_ELEMENT_BUTTON);
        ASSERT_EQ(buttons.size(), 3u);
        // Close, Cancel, OK in child order; OK and Cancel by their places.
        IGUIButton* byOrder[] = {buttons[2], buttons[1], buttons[0]};
        EXPECT_EQ(byOrder[0]->getRelativePosition(), core::recti(270, 30, 340, 50));
        EXPECT_EQ(byOrder[1]->getRelativePosition(), core::recti(270, 55, 340, 75));
        // The click takes the dialog out of the tree, so this reference keeps it alive for the
        // checks that follow.
        const RefPtr<IGUIElement> held(dialog);
        const core::recti area = byOrder[c.button]->getAbsolutePosition();
        gui.click(area.getCenter().X, area.getCenter().Y);
        EXPECT_EQ(gui.log->types(), std::vector<EGUIEventType>{c.event});
        EXPECT_EQ(gui.log->entries[0].caller, dialog);
        EXPECT_EQ(dialog->getParent(), nullptr);
    }
}

TEST(ColorSelectDialog, DragsInsideItsParentOnly)
{
    LogGui gui;
    IGUIColorSelectDialog* dialog = gui.environment->addColorSelectDialog(nullptr, false, gui.log);
    EXPECT_EQ(gui.environment->getFocus(), nullptr) << "it does not take the focus by itself";
    // (150, 250) lies on the dialog's own area, left of the spin boxes.
    gui.press(150, 250);
    EXPECT_EQ(gui.environment->getFocus(), dialog);
    // The pointer moves by (10, 5) from the press, which takes the corner from (145, 90) to (155,
    // 95).
    gui.move(160, 255);
    EXPECT_EQ(dialog->getRelativePosition().UpperLeftCorner, core::vector2di(155, 95));
    gui.move(0, 300);
    EXPECT_EQ(dialog->getRelativePosition().UpperLeftCorner, core::vector2di(155, 95)) << "on the border line";
    // The refused move must not become the new drag origin. Measured from the last accepted point
    // (160, 255) the step is 10, giving x 165; measured from x 0 it would be 170.
    gui.move(170, 255);
    EXPECT_EQ(dialog->getRelativePosition().UpperLeftCorner, core::vector2di(165, 95));
    gui.release(170, 255);
    EXPECT_EQ(gui.environment->getFocus(), nullptr);
    gui.move(200, 255);
    EXPECT_EQ(dialog->getRelativePosition().UpperLeftCorner, core::vector2di(165, 95));
}

TEST(ColorSelectDialog, TheRingIsBuiltOnceAndTheMarkerFollowsTheHue)
{
    SoftwareGui gui;
    u32 textures = gui.driver->getTextureCount();
    IGUIColorSelectDialog* first;
    {
        test::CapturingLogger logger;
        first = gui.environment->addColorSelectDialog(nullptr, false);
        EXPECT_TRUE(logger.saw("#colorring"));
        EXPECT_EQ(gui.driver->getTextureCount(), textures + 1);
    }
    {
        test::CapturingLogger logger;
        IGUIColorSelectDialog* second = gui.environment->addColorSelectDialog(nullptr, false);
        EXPECT_FALSE(logger.saw("#colorring"));
        EXPECT_EQ(gui.driver->getTextureCount(), textures + 1);
        second->remove();
    }

    auto* ring = childrenOfType<IGUIImage>(first, GUI_ELEMENT_IMAGE).at(0);
    ASSERT_NE(ring->getImage(), nullptr);
    EXPECT_EQ(ring->getImage()->getOriginalSize(), core::dimension2du(128, 128));
    const core::vector2di centre = ring->getAbsolutePosition().UpperLeftCorner + core::vector2di(64, 64);
    // Searches the 9 x 9 pixels around a point, leaving a few pixels of play for where the
    // marker's white lands.
    const auto whiteNear = [](video::IImage* frame, core::vector2di at)
    {
        for (s32 y = at.Y - 4; y <= at.Y + 4; ++y)
            for (s32 x = at.X - 4; x <= at.X + 4; ++x)
                if (frame->getPixel(u32(x), u32(y)).color == 0xFFFFFFFF)
                    return true;
        return false;
    };
    // Hue 0 (red) at the top, growing clockwise: hue 90 at the right, 180 (cyan) at the bottom.
    RefPtr<video::IImage> frame = gui.frame();
    const auto near = [&](video::SColor pixel, u32 r, u32 g, u32 b)
    {
        // Subtracts the smaller from the larger, since an unsigned difference would wrap below
        // zero.
        const auto close = [](u32 a, u32 e) { return (a > e ? a - e : e - a) <= 8; };
        return close(pixel.getRed(), r) && close(pixel.getGreen(), g) && close(pixel.getBlue(), b);
    };
    // Colours are read 50 pixels from the centre, outside the marker's search area, which spans 40
    // to 48 along the axis.
    const video::SColor top = frame->getPixel(u32(centre.X), u32(centre.Y - 50));
    const video::SColor right = frame->getPixel(u32(centre.X + 50), u32(centre.Y));
    const video::SColor bottom = frame->getPixel(u32(centre.X), u32(centre.Y + 50));
    EXPECT_TRUE(near(top, 255, 0, 0)) << std::hex << top.color;
    EXPECT_TRUE(near(right, 128, 255, 0)) << std::hex << right.color;
    EXPECT_TRUE(near(bottom, 0, 255, 255)) << std::hex << bottom.color;
    EXPECT_TRUE(whiteNear(frame.get(), centre + core::vector2di(0, -44)));
    EXPECT_FALSE(whiteNear(frame.get(), centre + core::vector2di(44, 0)));

    // No change event is sent here: the marker follows the spin box's value at the next drawn
    // frame.
    spinsOf(first)[H]->setValue(90);
    frame = gui.frame();
    EXPECT_FALSE(whiteNear(frame.get(), centre + core::vector2di(0, -44)));
    EXPECT_TRUE(whiteNear(frame.get(), centre + core::vector2di(44, 0)));
}

TEST(ColorSelectDialog, SurvivesAGUIFileWithoutNestingModalScreens)
{
    FileGui gui;
    gui.environment->addColorSelectDialog(L"Χρώμα 颜色", true);
    gui.environment->addColorSelectDialog(nullptr, false, nullptr, 4);
    gui.expectRoundTrip();
    // The second trip starts from elements that were themselves read from a file, so a modal
    // screen added on each reading would show up as an extra level below.
    gui.expectRoundTrip();

    IGUIElement* root = gui.environment->getRootGUIElement();
    ASSERT_EQ(root->getChildren().size(), 2u);
    IGUIElement* screen = root->getChildren().front().get();
    ASSERT_EQ(screen->getType(), GUI_ELEMENT_MODAL_SCREEN);
    ASSERT_EQ(screen->getChildren().size(), 1u);
    IGUIElement* dialog = screen->getChildren().front().get();
    EXPECT_EQ(dialog->getType(), GUI_ELEMENT_COLOR_SELECT_DIALOG);
    EXPECT_EQ(std::wstring(dialog->getText()), L"Χρώμα 颜色");
    EXPECT_EQ(childrenOfType<IGUISpinBox>(dialog, GUI_ELEMENT_SPIN_BOX).size(), 7u);

    // A modal dialog asked for inside a modal screen gets no second screen.
    IGUIColorSelectDialog* inner = gui.environment->addColorSelectDialog(nullptr, true, screen);
    EXPECT_EQ(inner->getParent(), screen);
}

} // namespace
