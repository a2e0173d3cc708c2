/*
 * Exercises the combo box through its item calls, keys, wheel, mouse and drop-down list. A shared
 * fixture places one combo below an event-logging parent, so tests can compare the selection with
 * the reports that reached the parent. Selecting by code stays silent, while a choice by key,
 * wheel or mouse sends a change event. The list box exists only while it is open, so it is fetched
 * from the combo again after each step.
 */
#include "MenuFixtures.h"
#include "RoundTrip.h"

#include "gui/controls/CGUIComboBox.h"
#include "kel/gui/IGUIComboBox.h"
#include "kel/gui/IGUIListBox.h"

#include <gtest/gtest.h>

#include <string>

using namespace kel;
using namespace kel::gui;
using namespace kel::gui::testing;

namespace
{

// A combo box at (10, 10) .. (110, 30); list rows are 14 high (the fixed font's 10 + 4).
struct ComboGui : LogGui
{
    CGUIComboBox* combo = static_cast<CGUIComboBox*>(environment->addComboBox({10, 10, 110, 30}, log));

    // Item i shows its number as text and carries 100 + i as data, so text, index and data stay
    // distinguishable after removals.
    void fill(s32 count)
    {
        for (s32 i = 0; i < count; ++i)
            combo->addItem(core::stringw(i).chars(), u32(100 + i));
    }
    // getText is null while nothing is selected, and a wide string must not be built from null.
    std::wstring text() const { return combo->getText() ? combo->getText() : L"<null>"; }
};

TEST(ComboBox, SelectsTheFirstItemAndKeepsTheShownItemWhenOthersGo)
{
    ComboGui gui;
    EXPECT_EQ(gui.combo->getText(), nullptr);
    gui.fill(4);
    EXPECT_EQ(gui.combo->getSelected(), 0);
    EXPECT_EQ(gui.text(), L"0");
    EXPECT_EQ(gui.combo->getItemData(2), 102u);
    EXPECT_EQ(gui.combo->getIndexForItemData(103), 3);
    EXPECT_EQ(gui.combo->getIndexForItemData(7), -1);
    EXPECT_EQ(gui.combo->getItem(9), nullptr);

    gui.combo->setSelected(2);
    // Removing item 0 shifts the selected "2" from index 2 to 1. Removing index 2 then takes "3"
    // and leaves the selection alone, while removing index 1 takes the selected item itself and
    // clears the selection.
    gui.combo->removeItem(0);
    EXPECT_EQ(gui.combo->getSelected(), 1);
    EXPECT_EQ(gui.text(), L"2");
    gui.combo->removeItem(2);
    EXPECT_EQ(gui.text(), L"2");
    gui.combo->removeItem(1);
    EXPECT_EQ(gui.combo->getSelected(), -1);
    EXPECT_EQ(gui.combo->getText(), nullptr);
    gui.combo->setSelected(5);
    gui.combo->setSelected(-2);
    EXPECT_EQ(gui.combo->getSelected(), -1);
    EXPECT_TRUE(gui.log->entries.empty());
}

TEST(ComboBox, SelectionKeysStayInsideTheItemsAndOtherKeysPassOn)
{
    struct SKeyCase
    {
        s32 items, from;
        EKeyCode key;
        s32 to;
        bool used;
    };
    // Selection keys that cannot move any further are still used up, even with no items; Tab and
    // Shift are passed on. With nothing selected, Down goes to item 0.
    const SKeyCase cases[] = {
        {3, 2, KEY_DOWN, 2, true},     {3, 0, KEY_UP, 0, true},    {3, 0, KEY_DOWN, 1, true},
        {3, 2, KEY_HOME, 0, true},     {3, 0, KEY_END, 2, true},   {3, 1, KEY_PAGE_UP, 0, true},
        {0, -1, KEY_DOWN, -1, true},   {0, -1, KEY_END, -1, true}, {3, -1, KEY_TAB, -1, false},
        {3, -1, KEY_SHIFT, -1, false}, {3, -1, KEY_DOWN, 0, true},
    };
    for (const SKeyCase& c : cases)
    {
        ComboGui gui;
        gui.fill(c.items);
        gui.combo->setSelected(c.from);
        EXPECT_EQ(gui.combo->OnEvent(keyEvent(c.key)), c.used) << c.key;
        EXPECT_EQ(gui.combo->getSelected(), c.to) << c.key;
        // A key that leaves the selection where it was must not send a change event.
        const size_t events = c.to != c.from ? 1 : 0;
        EXPECT_EQ(gui.log->entries.size(), events) << c.key;
    }

    ComboGui gui;
    gui.fill(3);
    SEvent wheel = mouseEvent(MOUSE_WHEEL, 50, 20);
    wheel.MouseInput.Wheel = -1.0f;
    EXPECT_TRUE(gui.combo->OnEvent(wheel));
    EXPECT_EQ(gui.combo->getSelected(), 1);
    wheel.MouseInput.Wheel = 1.0f;
    gui.combo->OnEvent(wheel);
    // Unlike the keys, a wheel step that changes nothing is returned as unused.
    EXPECT_FALSE(gui.combo->OnEvent(wheel));
    EXPECT_EQ(gui.combo->getSelected(), 0);
    EXPECT_EQ(gui.log->entries.size(), 2u);
}

TEST(ComboBox, OpensAListOfAtMostTheRowsAndUpwardsNearTheBottom)
{
    struct SOpenCase
    {
        s32 items;
        s32 height;
    };
    // Rows are 14 high: 12 items are cut to 5 rows, 5 * 14 = 70, 3 items take 42, and an empty
    // list still gets one row of 14.
    for (const SOpenCase c : {SOpenCase{12, 70}, SOpenCase{3, 42}, SOpenCase{0, 14}})
    {
        ComboGui gui;
        gui.fill(c.items);
        gui.click(100, 20);
        IGUIListBox* list = gui.combo->getListBox();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getAbsolutePosition(), core::recti(10, 30, 110, 30 + c.height)) << c.items;
        EXPECT_TRUE(gui.environment->hasFocus(list));
        EXPECT_EQ(list->getItemCount(), u32(c.items));
    }

    ComboGui gui;
    gui.combo->setRelativePosition({10, 450, 110, 470});
    gui.fill(12);
    gui.click(100, 460);
    ASSERT_NE(gui.combo->getListBox(), nullptr);
    // Opened downwards the 70 high list would run from 470 to 540, past the screen's bottom at
    // 480, so it ends at the combo's top edge and starts at 450 - 70 = 380.
    EXPECT_EQ(gui.combo->getListBox()->getAbsolutePosition(), core::recti(10, 380, 110, 450));

    // A new row count rebuilds an open list.
    gui.combo->setMaxSelectionRows(2);
    ASSERT_NE(gui.combo->getListBox(), nullptr);
    EXPECT_EQ(gui.combo->getListBox()->getAbsolutePosition().getHeight(), 28);
    EXPECT_TRUE(gui.environment->hasFocus(gui.combo->getListBox()));
}

TEST(ComboBox, PickingFromTheListReportsAndClosesIt)
{
    ComboGui gui;
    gui.fill(5);
    gui.click(100, 20);
    ASSERT_NE(gui.combo->getListBox(), nullptr);
    EXPECT_EQ(gui.combo->getListBox()->getSelected(), 0);
    // The list starts at y 30, so y 63 is 5 pixels into the row of item 2.
    gui.click(50, 30 + 2 * 14 + 5);
    EXPECT_EQ(gui.combo->getListBox(), nullptr);
    EXPECT_EQ(gui.combo->getSelected(), 2);
    EXPECT_EQ(gui.text(), L"2");
    EXPECT_EQ(gui.log->types(), std::vector{GUI_EVENT_COMBO_BOX_CHANGED});
    EXPECT_TRUE(gui.environment->hasFocus(gui.combo));

    // The same item again is reported again.
    SystemClock::setTime(20000);
    gui.click(100, 20);
    gui.click(50, 30 + 2 * 14 + 5);
    EXPECT_EQ(gui.log->entries.size(), 2u);

    // Escape, the button and a focus elsewhere close the list without a report.
    gui.click(100, 20);
    gui.post(keyEvent(KEY_ESCAPE));
    EXPECT_EQ(gui.combo->getListBox(), nullptr);
    gui.click(100, 20);
    gui.click(100, 20);
    EXPECT_EQ(gui.combo->getListBox(), nullptr);
    gui.click(100, 20);
    IGUIElement* other = gui.environment->addButton({300, 300, 350, 330}, gui.log);
    gui.environment->setFocus(other);
    EXPECT_EQ(gui.combo->getListBox(), nullptr);
    EXPECT_EQ(gui.log->entries.size(), 2u);
}

TEST(ComboBox, SurvivesAGUIFileWithoutItsItemData)
{
    FileGui files;
    IGUIComboBox* combo = files.environment->addComboBox({10, 10, 110, 30}, nullptr, 6);
    for (const wchar* text : {L"Low", L"Medium", L"High"})
        combo->addItem(text, 42);
    combo->setSelected(1);
    combo->setTextAlignment(GUI_ALIGNMENT_CENTER, GUI_ALIGNMENT_LOWER_RIGHT);
    combo->setMaxSelectionRows(7);
    files.expectRoundTrip();
    auto* loaded = dynamic_cast<IGUIComboBox*>(files.environment->getRootGUIElement()->getChildren().front().get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getItemCount(), 3u);
    EXPECT_EQ(loaded->getSelected(), 1);
    EXPECT_EQ(std::wstring(loaded->getText()), L"Medium");
    EXPECT_EQ(loaded->getMaxSelectionRows(), 7u);
    // All three items were given 42, so 0 shows that the data is not kept in the file.
    EXPECT_EQ(loaded->getItemData(0), 0u);
    // The button and the text are parts: not written, made again.
    EXPECT_EQ(loaded->getChildren().size(), 2u);
}

} // namespace
