/*
 * Tests the message box: how it sizes and centres itself, which keys and clicks answer it, and how
 * it comes through attributes and a GUI file. Button sizes and texts are read from the skin, so
 * those expectations follow it. In the input tests the boxes go under an EventLog, which records
 * the answers they post. An answer takes the box out of its parent, so a test that looks at the
 * box afterwards holds a reference to it first.
 */
#include "MenuFixtures.h"
#include "RoundTrip.h"

#include "kel/gui/EMessageBoxFlags.h"
#include "kel/gui/IGUIButton.h"
#include "kel/gui/IGUIImage.h"
#include "kel/gui/IGUIStaticText.h"
#include "kel/gui/IGUIWindow.h"
#include "kel/io/IAttributes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kel;
using namespace kel::gui;
using namespace kel::gui::testing;

namespace
{

/// The box's buttons, left to right.
std::vector<IGUIButton*> buttonsOf(IGUIWindow* box)
{
    // The close button is a button child too and has to be left out. The order of the children
    // need not be the order on screen, so the rest is sorted by left edge. The pointers are
    // borrowed and last only as long as the box keeps its buttons.
    std::vector<IGUIButton*> buttons;
    for (const RefPtr<IGUIElement>& child : box->getChildren())
        if (child->getType() == GUI_ELEMENT_BUTTON && child.get() != box->getCloseButton())
            buttons.push_back(static_cast<IGUIButton*>(child.get()));
    std::sort(buttons.begin(), buttons.end(),
              [](IGUIButton* a, IGUIButton* b)
              { return a->getRelativePosition().UpperLeftCorner.X < b->getRelativePosition().UpperLeftCorner.X; });
    return buttons;
}

// Finds the first direct child of the type, or null; deeper elements are not searched. The cast is
// not checked, so T has to fit the type asked for.
template <class T>
T* childOfType(IGUIElement* parent, EGUIElementType type)
{
    for (const RefPtr<IGUIElement>& child : parent->getChildren())
        if (child->getType() == type)
            return static_cast<T*>(child.get());
    return nullptr;
}

TEST(MessageBox, SizesItselfToItsContentAndCentresInItsParent)
{
    LogGui gui;
    IGUISkin* skin = gui.environment->getSkin();
    const s32 bw = skin->getSize(GUI_SIZE_BUTTON_WIDTH), gap = skin->getSize(GUI_SIZE_WINDOW_BUTTON_WIDTH);
    // The added 64 must not bring up a further button: only OK and Cancel are expected below.
    IGUIWindow* box = gui.environment->addMessageBox(L"Caption", L"Hello", false,
                                                     MESSAGEBOX_FLAG_OK | MESSAGEBOX_FLAG_CANCEL | 64, gui.log, 7);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getType(), GUI_ELEMENT_MESSAGE_BOX);
    EXPECT_EQ(box->getParent(), gui.log);
    EXPECT_EQ(std::wstring(box->getText()), L"Caption");
    EXPECT_EQ(box->getID(), 7);

    const core::recti at = box->getRelativePosition();
    EXPECT_EQ(at.UpperLeftCorner.X, (640 - at.getWidth()) / 2);
    EXPECT_EQ(at.UpperLeftCorner.Y, (480 - at.getHeight()) / 2);

    // OK then Cancel, a title-bar button's width apart; the rightmost takes the focus.
    const std::vector<IGUIButton*> buttons = buttonsOf(box);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(std::wstring(buttons[0]->getText()), skin->getDefaultText(GUI_TEXT_MESSAGE_BOX_OKAY));
    EXPECT_EQ(std::wstring(buttons[1]->getText()), skin->getDefaultText(GUI_TEXT_MESSAGE_BOX_CANCEL));
    EXPECT_EQ(buttons[0]->getRelativePosition().getWidth(), bw);
    EXPECT_EQ(buttons[1]->getRelativePosition().UpperLeftCorner.X,
              buttons[0]->getRelativePosition().UpperLeftCorner.X + bw + gap);
    EXPECT_EQ(gui.environment->getFocus(), buttons[1]);
    // The buttons stand centred below the text, inside the box.
    const s32 left = buttons[0]->getRelativePosition().UpperLeftCorner.X;
    const s32 right = at.getWidth() - buttons[1]->getRelativePosition().LowerRightCorner.X;
    // An odd remainder cannot be split evenly, so the margins may differ by one pixel.
    EXPECT_LE(std::abs(left - right), 1);
    auto* text = childOfType<IGUIStaticText>(box, GUI_ELEMENT_STATIC_TEXT);
    ASSERT_NE(text, nullptr);
    EXPECT_LT(text->getRelativePosition().LowerRightCorner.Y, buttons[0]->getRelativePosition().UpperLeftCorner.Y);
    // Only the close button of the title bar is left among the children.
    EXPECT_EQ(box->getMaximizeButton()->getParent(), nullptr);
    // The box still returns both buttons, detached instead of gone, so asking for their parent is
    // valid.
    EXPECT_EQ(box->getMinimizeButton()->getParent(), nullptr);

    // Without buttons the band below the text keeps its height.
    IGUIWindow* bare = gui.environment->addMessageBox(nullptr, L"Hello", false, 0, gui.log);
    EXPECT_TRUE(buttonsOf(bare).empty());
    EXPECT_EQ(bare->getRelativePosition().getHeight(), at.getHeight());

    // A short text gets the skin's least width plus its margin; of the two height limits the maximum wins.
    skin->setSize(GUI_SIZE_MESSAGE_BOX_MIN_TEXT_WIDTH, 300);
    skin->setSize(GUI_SIZE_MESSAGE_BOX_MIN_TEXT_HEIGHT, 50);
    skin->setSize(GUI_SIZE_MESSAGE_BOX_MAX_TEXT_HEIGHT, 30);
    IGUIWindow* limited = gui.environment->addMessageBox(nullptr, L"Hi", false, MESSAGEBOX_FLAG_OK, gui.log);
    // 300 + 6 of margin is 306. The least height of 50 contradicts the greatest of 30, and 30
    // wins.
    const core::recti limitedText =
        childOfType<IGUIStaticText>(limited, GUI_ELEMENT_STATIC_TEXT)->getRelativePosition();
    EXPECT_EQ(limitedText.getWidth(), 306);
    EXPECT_EQ(limitedText.getHeight(), 30);
    skin->setSize(GUI_SIZE_MESSAGE_BOX_MIN_TEXT_WIDTH, 0);
    skin->setSize(GUI_SIZE_MESSAGE_BOX_MIN_TEXT_HEIGHT, 0);
    skin->setSize(GUI_SIZE_MESSAGE_BOX_MAX_TEXT_HEIGHT, 99999);

    // A modal box goes into a modal screen; without a skin there is none.
    IGUIWindow* modal = gui.environment->addMessageBox(nullptr, L"Hello", true, MESSAGEBOX_FLAG_OK, gui.log);
    EXPECT_EQ(modal->getParent()->getType(), GUI_ELEMENT_MODAL_SCREEN);
    // Comes last, as the environment has no skin from here on.
    gui.environment->setSkin(nullptr);
    EXPECT_EQ(gui.environment->addMessageBox(nullptr, L"Hello"), nullptr);
}

TEST(MessageBox, AnIconTallerThanTheTextCentresTheTextBesideIt)
{
    LogGui gui;
    auto tall = makeRef<SizedTexture>("tall", core::dimension2du(32, 200));
    IGUIWindow* box =
        gui.environment->addMessageBox(nullptr, L"Hi", false, MESSAGEBOX_FLAG_OK, gui.log, -1, tall.get());
    auto* icon = childOfType<IGUIImage>(box, GUI_ELEMENT_IMAGE);
    auto* text = childOfType<IGUIStaticText>(box, GUI_ELEMENT_STATIC_TEXT);
    ASSERT_NE(icon, nullptr);
    const core::recti i = icon->getRelativePosition(), t = text->getRelativePosition();
    EXPECT_EQ(i.getHeight(), 200);
    EXPECT_LT(i.LowerRightCorner.X, t.UpperLeftCorner.X);
    // The icon keeps the texture's 200 pixels and stands left of the text, which starts below the
    // icon's top by half the difference between the two heights.
    EXPECT_EQ(t.UpperLeftCorner.Y - i.UpperLeftCorner.Y, (200 - t.getHeight()) / 2);

    // Reading another texture shows it; reading none removes the icon.
    auto other = makeRef<SizedTexture>("other", core::dimension2du(16, 16));
    auto attributes = adopt(io::createAttributes(nullptr));
    // Writing the whole state first and then changing Texture alone keeps the other settings as
    // they were when it is read back.
    box->serializeAttributes(attributes.get());
    attributes->setTexture("Texture", other.get());
    box->deserializeAttributes(attributes.get());
    // Reading may replace the image element, so the old pointer is not used again.
    icon = childOfType<IGUIImage>(box, GUI_ELEMENT_IMAGE);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getImage(), other.get());
    EXPECT_EQ(icon->getRelativePosition().getHeight(), 16);
    attributes->setTexture("Texture", nullptr);
    box->deserializeAttributes(attributes.get());
    EXPECT_EQ(childOfType<IGUIImage>(box, GUI_ELEMENT_IMAGE), nullptr);
}

TEST(MessageBox, KeysAnswerOnlyOnTheReleaseOfTheKeyThatArmedAButton)
{
    struct SKey
    {
        EKeyCode key;
        bool down;
    };
    // One run: the keys are pressed and released in order, and events holds the answers the parent
    // must have seen; empty means that the box is still there.
    struct SCase
    {
        const char* name;
        s32 flags;
        bool closeVisible;
        std::vector<SKey> keys;
        std::vector<EGUIEventType> events;
    };
    const s32 all = MESSAGEBOX_FLAG_OK | MESSAGEBOX_FLAG_CANCEL | MESSAGEBOX_FLAG_YES | MESSAGEBOX_FLAG_NO;
    // A press arms an answer and only the release of that same key gives it. Escape works through
    // the Cancel button or, without one, through a visible close button; with neither it does
    // nothing. Pressing Escape over a held Return drops both, so neither release answers.
    const SCase cases[] = {
        {"return", all, true, {{KEY_RETURN, true}, {KEY_RETURN, false}}, {GUI_EVENT_MESSAGEBOX_OK}},
        {"escape", all, true, {{KEY_ESCAPE, true}, {KEY_ESCAPE, false}}, {GUI_EVENT_MESSAGEBOX_CANCEL}},
        {"yes", all, true, {{KEY_Y, true}, {KEY_Y, false}}, {GUI_EVENT_MESSAGEBOX_YES}},
        {"no", all, true, {{KEY_N, true}, {KEY_N, false}}, {GUI_EVENT_MESSAGEBOX_NO}},
        {"Y pressed, Return released", all, true, {{KEY_Y, true}, {KEY_RETURN, false}}, {}},
        {"Y without a yes button", MESSAGEBOX_FLAG_OK, true, {{KEY_Y, true}, {KEY_Y, false}}, {}},
        {"escape through the close button",
         MESSAGEBOX_FLAG_OK,
         true,
         {{KEY_ESCAPE, true}, {KEY_ESCAPE, false}},
         {GUI_EVENT_MESSAGEBOX_CANCEL}},
        {"escape with the close button hidden",
         MESSAGEBOX_FLAG_OK,
         false,
         {{KEY_ESCAPE, true}, {KEY_ESCAPE, false}},
         {}},
        {"escape takes back a pressed return",
         all,
         true,
         {{KEY_RETURN, true}, {KEY_ESCAPE, true}, {KEY_ESCAPE, false}, {KEY_RETURN, false}},
         {}},
        {"a release without a press", all, true, {{KEY_RETURN, false}}, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogGui gui;
        IGUIWindow* box = gui.environment->addMessageBox(nullptr, L"Sure?", false, c.flags, gui.log);
        box->getCloseButton()->setVisible(c.closeVisible);
        // A new box with buttons has given the focus to one of them; here the box itself gets it,
        // so the keys reach it directly.
        gui.environment->setFocus(box);
        // The answer removes the box from its parent. Without this reference the checks after the
        // keys could read a box that no longer exists.
        const RefPtr<IGUIElement> held(box);
        for (const SKey& k : c.keys)
            gui.key(k.key, k.down);
        EXPECT_EQ(gui.log->types(), c.events);
        // An answer hides the box, clears the focus and removes it.
        EXPECT_EQ(box->getParent() == nullptr, !c.events.empty());
        if (!c.events.empty())
        {
            EXPECT_FALSE(box->isVisible());
            EXPECT_EQ(gui.log->entries[0].caller, box);
            EXPECT_EQ(gui.environment->getFocus(), nullptr);
        }
    }
}

TEST(MessageBox, ClicksAnswerAndTheCloseButtonCancels)
{
    LogGui gui;
    IGUIWindow* box =
        gui.environment->addMessageBox(nullptr, L"Sure?", false, MESSAGEBOX_FLAG_YES | MESSAGEBOX_FLAG_NO, gui.log);
    const RefPtr<IGUIElement> held(box);
    // Index 1 is No, to the right of Yes. The place is read before the click, since the answer
    // removes the box.
    const core::recti no = buttonsOf(box)[1]->getAbsolutePosition();
    gui.click(no.getCenter().X, no.getCenter().Y);
    EXPECT_EQ(gui.log->types(), std::vector<EGUIEventType>{GUI_EVENT_MESSAGEBOX_NO});
    EXPECT_EQ(box->getParent(), nullptr);

    gui.log->entries.clear();
    IGUIWindow* other = gui.environment->addMessageBox(nullptr, L"Sure?", false, MESSAGEBOX_FLAG_OK, gui.log);
    const core::recti close = other->getCloseButton()->getAbsolutePosition();
    gui.click(close.getCenter().X, close.getCenter().Y);
    EXPECT_EQ(gui.log->types(), std::vector<EGUIEventType>{GUI_EVENT_MESSAGEBOX_CANCEL});
    // contains only compares addresses, so it may be given a box that is already gone; no
    // reference is held to this one.
    EXPECT_FALSE(gui.contains(other));
}

TEST(MessageBox, SurvivesAGUIFile)
{
    FileGui gui;
    gui.environment->addMessageBox(L"Κείμενο", L"消息 with a longer text that wraps over more than one line", true,
                                   MESSAGEBOX_FLAG_YES | MESSAGEBOX_FLAG_NO | 32);
    // A box without caption and text must come through as well as the long, wrapping one above.
    gui.environment->addMessageBox(nullptr, nullptr, false, MESSAGEBOX_FLAG_CANCEL, nullptr, 3);
    gui.expectRoundTrip();

    // One modal screen, not one more per load.
    IGUIElement* root = gui.environment->getRootGUIElement();
    // The modal screen with the first box in it, and the second box directly under the root.
    ASSERT_EQ(root->getChildren().size(), 2u);
    IGUIElement* screen = root->getChildren().front().get();
    ASSERT_EQ(screen->getType(), GUI_ELEMENT_MODAL_SCREEN);
    auto* box = static_cast<IGUIWindow*>(screen->getChildren().front().get());
    ASSERT_EQ(box->getType(), GUI_ELEMENT_MESSAGE_BOX);
    ASSERT_EQ(buttonsOf(box).size(), 2u);
    EXPECT_EQ(std::wstring(buttonsOf(box)[0]->getText()),
              gui.environment->getSkin()->getDefaultText(GUI_TEXT_MESSAGE_BOX_YES));
}

} // namespace
