/*
 * Tests the list box in a real environment with a fixed font, whose rows of 14 pixels make scroll
 * ranges, hit rows and draw positions easy to work out by hand. ListGui puts its list under an
 * EventLog, so the events the list posts are recorded in order and can be compared with the
 * selection. Input goes straight to OnEvent or through the environment as mouse and key events.
 * Letter search and repeated clicks depend on the time between inputs, so those tests set
 * SystemClock themselves before the steps that need it.
 */
#include "DialogFixtures.h"
#include "MenuFixtures.h"
#include "RoundTrip.h"

#include "gui/controls/CGUIComboBox.h"
#include "gui/views/CGUIListBox.h"
#include "kel/gui/IGUIButton.h"
#include "kel/gui/IGUICheckBox.h"
#include "kel/gui/IGUIColorSelectDialog.h"
#include "kel/gui/IGUIComboBox.h"
#include "kel/gui/IGUIEditBox.h"
#include "kel/gui/IGUIFileOpenDialog.h"
#include "kel/gui/IGUIListBox.h"
#include "kel/gui/IGUIScrollBar.h"
#include "kel/gui/IGUISpinBox.h"
#include "kel/gui/IGUITabControl.h"
#include "kel/gui/IGUITable.h"
#include "kel/gui/IGUITreeView.h"
#include "kel/gui/IGUIWindow.h"
#include "kel/io/IAttributes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace kel;
using namespace kel::gui;
using namespace kel::gui::testing;

namespace
{

/// The fixed font's glyphs, 20 pixels high.
class TallFont : public FixedFont
{
public:
    core::dimension2du getDimension(const wchar* text) const override
    {
        return {FixedFont::getDimension(text).Width, 20};
    }
};

// Rows are 14 high (the fixed font's 10 + 4); the list is 50 high at (0, 0).
struct ListGui : LogGui
{
    CGUIListBox* list = static_cast<CGUIListBox*>(environment->addListBox({0, 0, 100, 50}, log));

    void fill(std::initializer_list<const wchar*> texts)
    {
        for (const wchar* text : texts)
            list->addItem(text);
    }
    // Sends a character straight to the list, whatever holds the focus. The key code stays KEY_X,
    // so a match can only come from Char.
    bool typeKey(wchar c)
    {
        SEvent event = keyEvent(KEY_X);
        event.KeyInput.Char = c;
        return list->OnEvent(event);
    }
    std::wstring selectedText() const
    {
        return list->getSelected() < 0 ? L"<none>" : list->getListItem(u32(list->getSelected()));
    }
};

TEST(ListBox, MeasuresRowsAndShowsTheScrollBarOnlyWhenTheyDoNotFit)
{
    ListGui gui;
    EXPECT_EQ(gui.list->getSelected(), -1);
    EXPECT_EQ(gui.list->getItemHeight(), 14);
    IGUIScrollBar* bar = gui.list->getScrollBar();
    EXPECT_FALSE(bar->isVisible());
    gui.fill({L"a", L"b", L"c"});
    EXPECT_FALSE(bar->isVisible());
    gui.list->addItem(L"d");
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->getMax(), 56 - 50);
    EXPECT_EQ(bar->getSmallStep(), 14);
    EXPECT_EQ(bar->getLargeStep(), 28);
    gui.list->removeItem(0);
    EXPECT_FALSE(bar->isVisible());

    // The height follows a new skin font at the next draw, unless it was fixed.
    auto tall = makeRef<TallFont>();
    gui.environment->getSkin()->setFont(tall.get());
    gui.environment->drawAll();
    EXPECT_EQ(gui.list->getItemHeight(), 24);
    // A height set by hand wins: with the 10 pixel font back, a measured row would be 14 again.
    gui.list->setItemHeight(9);
    gui.environment->getSkin()->setFont(gui.font.get());
    gui.environment->drawAll();
    EXPECT_EQ(gui.list->getItemHeight(), 9);
}

TEST(ListBox, KeepsTheSelectionAPlainIndexAcrossItemChanges)
{
    ListGui gui;
    gui.fill({L"a", L"b", L"c", L"d"});
    gui.list->setSelected(2);
    // Removing a row before the selection lowers the index from 2 to 1, so "c" stays selected.
    gui.list->removeItem(0);
    EXPECT_EQ(gui.selectedText(), L"c");
    // Inserting does not raise it: the rows are now z, b, c, d, and index 1 names "b".
    gui.list->insertItem(0, L"z", -1);
    EXPECT_EQ(gui.selectedText(), L"b");
    EXPECT_EQ(gui.list->insertItem(70, L"end", -1), 4);
    // The index stays 1 while the rows change places, so the selection passes from "b" to "end".
    gui.list->swapItems(1, 4);
    EXPECT_EQ(gui.selectedText(), L"end");
    gui.list->removeItem(1);
    EXPECT_EQ(gui.list->getSelected(), -1);
    // With nothing selected, the removal must leave -1 alone and not lower it to -2.
    gui.list->removeItem(0);
    EXPECT_EQ(gui.list->getSelected(), -1);

    for (const s32 index : {-5, 3, 70})
    {
        // Three items are left, so 3 is the first index out of range. Selecting 1 first makes sure
        // that the -1 comes from the bad index and not from the round before.
        gui.list->setSelected(1);
        gui.list->setSelected(index);
        EXPECT_EQ(gui.list->getSelected(), -1) << index;
    }
    gui.list->setSelected(L"C");
    EXPECT_EQ(gui.list->getSelected(), -1);
    gui.list->setSelected(L"c");
    EXPECT_EQ(gui.selectedText(), L"c");
    EXPECT_TRUE(gui.log->entries.empty());
}

TEST(ListBox, MovesTheSelectionWithKeysAndReportsOnlyChanges)
{
    // Expected targets are held inside the list: Page Down from 8 of 10 gives 9, not 11, and Page
    // Up from 1 gives 0, not -2. Down with nothing selected starts at 0, and an empty list stays
    // at -1.
    struct SKeyCase
    {
        s32 items;
        s32 from;
        EKeyCode key;
        s32 to;
    };
    // The page keys move 50 / 14 = 3 rows.
    const SKeyCase cases[] = {
        {0, -1, KEY_DOWN, -1},     {5, 4, KEY_DOWN, 4},       {5, 0, KEY_UP, 0},       {5, -1, KEY_DOWN, 0},
        {10, 0, KEY_PAGE_DOWN, 3}, {10, 8, KEY_PAGE_DOWN, 9}, {10, 5, KEY_PAGE_UP, 2}, {10, 1, KEY_PAGE_UP, 0},
        {10, 5, KEY_HOME, 0},      {10, 5, KEY_END, 9},
    };
    for (const SKeyCase& c : cases)
        for (const bool moveOverSelect : {false, true})
        {
            LogGui gui;
            auto list = adopt(
                new CGUIListBox(gui.environment.get(), gui.log, -1, {0, 0, 100, 50}, true, false, moveOverSelect));
            for (s32 i = 0; i < c.items; ++i)
                list->addItem(L"x");
            list->setSelected(c.from);
            EXPECT_TRUE(list->OnEvent(keyEvent(c.key)));
            EXPECT_EQ(list->getSelected(), c.to) << c.key << " from " << c.from;
            // A key that leaves the index where it was reports nothing. With moveOverSelect the
            // selection moves as well, but without an event.
            const size_t events = c.to != c.from && !moveOverSelect ? 1 : 0;
            EXPECT_EQ(gui.log->entries.size(), events) << c.key << " from " << c.from;
        }

    // Return and Space report the selection again on release, also with nothing selected.
    ListGui gui;
    SEvent release = keyEvent(KEY_RETURN);
    release.KeyInput.PressedDown = false;
    EXPECT_TRUE(gui.list->OnEvent(release));
    EXPECT_EQ(gui.log->types(), std::vector{GUI_EVENT_LISTBOX_SELECTED_AGAIN});
}

TEST(ListBox, FindsItemsByTheirFirstLettersAndReportsTheNewSelection)
{
    ListGui gui;
    gui.fill({L"apple", L"banana", L"Berry", L"bean", L"cherry"});
    // -2 is neither an index nor the -1 for no selection, so the 1 found later proves that the
    // handler ran and that the list sets its selection before it posts the event.
    s32 seenInEvent = -2;
    gui.log->onEvent = [&](const SEvent&)
    {
        seenInEvent = gui.list->getSelected();
        return false;
    };
    gui.typeKey(L'b');
    EXPECT_EQ(gui.selectedText(), L"banana");
    EXPECT_EQ(seenInEvent, 1);
    // Control characters go on to the parent and leave the search as it was.
    SystemClock::setTime(10050);
    for (const wchar control : {L'\t', L'\r', L'\x1b', L'\b'})
        EXPECT_FALSE(gui.typeKey(control)) << s32(control);
    SystemClock::setTime(10100);
    // The search text is now "be", matched without regard to case. Had a control character joined
    // or cleared it, neither result would match an item.
    gui.typeKey(L'e');
    EXPECT_EQ(gui.selectedText(), L"Berry");
    // The selected item already begins with "be": it stays.
    SystemClock::setTime(10200);
    gui.typeKey(L'r');
    EXPECT_EQ(gui.selectedText(), L"Berry");

    // After a pause a new search starts; the same letter again steps through the items with it.
    SystemClock::setTime(11000);
    for (const wchar* expected : {L"bean", L"banana", L"Berry"})
    {
        // The search goes on after the selected item and wraps: "Berry" to "bean", round to
        // "banana", then "Berry". The letters are only 100 ms apart, yet they must not join to
        // "bb", which no item begins with.
        gui.typeKey(L'b');
        EXPECT_EQ(gui.selectedText(), expected);
        SystemClock::setTime(SystemClock::getTime() + 100);
    }
    SystemClock::setTime(12000);
    gui.typeKey(L'q');
    EXPECT_EQ(gui.selectedText(), L"Berry");
    // banana, Berry, bean, banana, Berry: the "r" and the "q" changed nothing and so add no event.
    EXPECT_EQ(gui.log->entries.size(), 5u);
}

// The desktop device gives Tab the character 9. Whatever holds the focus, Tab and Shift+Tab move it on.
TEST(ListBox, TabWithItsCharacterMovesTheFocusOnFromEveryFocusableKind)
{
    using Make = std::function<IGUIElement*(IGUIEnvironment&)>;
    const core::recti box(10, 10, 200, 100);
    const std::pair<const char*, Make> cases[] = {
        {"button", [&](IGUIEnvironment& gui) { return gui.addButton(box, nullptr, -1, L"b"); }},
        {"check box", [&](IGUIEnvironment& gui) { return gui.addCheckBox(false, box); }},
        {"edit box", [&](IGUIEnvironment& gui) { return gui.addEditBox(L"text", box); }},
        {"spin box", [&](IGUIEnvironment& gui) { return gui.addSpinBox(L"1", box)->getEditBox(); }},
        {"scroll bar", [&](IGUIEnvironment& gui) { return gui.addScrollBar(true, box); }},
        {"combo box",
         [&](IGUIEnvironment& gui)
         {
             IGUIComboBox* combo = gui.addComboBox(box);
             combo->addItem(L"one");
             return combo;
         }},
        {"open combo box",
         [&](IGUIEnvironment& gui) -> IGUIElement*
         {
             auto* combo = static_cast<CGUIComboBox*>(gui.addComboBox(box));
             combo->addItem(L"one");
             // The combo box opens on the release of Return, which goes to the focused element, so
             // the focus comes first. Tab then starts from the list that dropped down.
             gui.setFocus(combo);
             SEvent open = keyEvent(KEY_RETURN);
             open.KeyInput.PressedDown = false;
             gui.postEventFromUser(open);
             return combo->getListBox();
         }},
        {"list box",
         [&](IGUIEnvironment& gui)
         {
             IGUIListBox* list = gui.addListBox(box);
             list->addItem(L"tab");
             return list;
         }},
        {"table", [&](IGUIEnvironment& gui) { return gui.addTable(box); }},
        {"tree view", [&](IGUIEnvironment& gui) { return gui.addTreeView(box); }},
        {"tab control", [&](IGUIEnvironment& gui) { return gui.addTabControl(box); }},
        {"context menu", [&](IGUIEnvironment& gui) { return gui.addContextMenu(box); }},
        {"menu bar",
         [&](IGUIEnvironment& gui)
         {
             IGUIContextMenu* bar = gui.addMenu();
             bar->addItem(L"File", 1, true, true);
             return bar;
         }},
        {"window",
         [&](IGUIEnvironment& gui)
         {
             IGUIWindow* window = gui.addWindow(box);
             gui.addButton({20, 40, 60, 60}, window);
             return window;
         }},
        {"message box", [&](IGUIEnvironment& gui) { return gui.addMessageBox(L"m", L"text", false); }},
        {"colour dialog", [&](IGUIEnvironment& gui) { return gui.addColorSelectDialog(L"c", false); }},
        {"file dialog's list", [&](IGUIEnvironment& gui)
         { return childrenOfType<IGUIElement>(gui.addFileOpenDialog(L"f", false), GUI_ELEMENT_LIST_BOX).at(0); }},
    };
    for (const auto& [kind, make] : cases)
        for (const bool shift : {false, true})
        {
            FileGui gui;
            IGUIEnvironment& environment = *gui.environment;
            environment.addButton({300, 400, 350, 420}, nullptr, -1, L"peer");
            // The reference keeps the element alive for the comparisons below, even if losing the
            // focus takes it out of the tree.
            const RefPtr<IGUIElement> start(make(environment));
            environment.setFocus(start.get());
            ASSERT_EQ(environment.getFocus(), start.get()) << kind;
            SEvent tab = keyEvent(KEY_TAB, shift);
            // With its character Tab looks like typed text, which an edit box or a list's letter
            // search could take for itself.
            tab.KeyInput.Char = L'\t';
            EXPECT_TRUE(environment.postEventFromUser(tab)) << kind << (shift ? " Shift+Tab" : " Tab");
            EXPECT_NE(environment.getFocus(), start.get()) << kind << (shift ? " Shift+Tab" : " Tab");
            EXPECT_NE(environment.getFocus(), nullptr) << kind << (shift ? " Shift+Tab" : " Tab");
        }
}

TEST(ListBox, AClickReportsAChangeAndASecondOneSoonTheSameItemAgain)
{
    ListGui gui;
    gui.fill({L"a", L"b", L"c"});
    gui.click(20, 20);
    EXPECT_EQ(gui.selectedText(), L"b");
    SystemClock::setTime(10300);
    gui.click(20, 20);
    // 700 ms after the second click is too late for a repeat, so the click is reported as a change
    // although "b" stays selected.
    SystemClock::setTime(11000);
    gui.click(20, 20);
    // Below the last item the first is selected.
    gui.click(20, 48);
    EXPECT_EQ(gui.selectedText(), L"a");
    EXPECT_EQ(gui.log->types(), (std::vector{GUI_EVENT_LISTBOX_CHANGED, GUI_EVENT_LISTBOX_SELECTED_AGAIN,
                                             GUI_EVENT_LISTBOX_CHANGED, GUI_EVENT_LISTBOX_CHANGED}));

    // Dragging from one row to another selects on the way, and the release reports the change.
    gui.log->entries.clear();
    SystemClock::setTime(13000);
    gui.press(20, 5);
    SEvent drag = mouseEvent(MOUSE_MOVED, 20, 33);
    drag.MouseInput.ButtonStates = MOUSE_BUTTON_LEFT;
    gui.post(drag);
    EXPECT_EQ(gui.selectedText(), L"c");
    EXPECT_TRUE(gui.log->entries.empty());
    gui.release(20, 33);
    EXPECT_EQ(gui.log->types(), std::vector{GUI_EVENT_LISTBOX_CHANGED});
    // The clock has stood still since the release, so that release counts as the first click and
    // this one as the repeat.
    gui.click(20, 33);
    EXPECT_EQ(gui.log->types(), (std::vector{GUI_EVENT_LISTBOX_CHANGED, GUI_EVENT_LISTBOX_SELECTED_AGAIN}));
}

TEST(ListBox, ASecondClickSoonAcrossTheClocksWrapIsStillTheSameItemAgain)
{
    ListGui gui;
    gui.fill({L"a", L"b", L"c"});
    // Clicks 100 ms apart before the wrap, 300 ms apart across it, then 700 ms apart.
    for (u32 time : {0xFFFFFFFFu - 399u, 0xFFFFFFFFu - 299u, 0u, 700u})
    {
        // The gap must be an unsigned 32 bit difference: 0 - (0xFFFFFFFF - 299) wraps to 300,
        // which is still soon, while comparing the plain times would see the clock run backwards.
        SystemClock::setTime(time);
        gui.click(20, 20);
    }
    EXPECT_EQ(gui.log->types(), (std::vector{GUI_EVENT_LISTBOX_CHANGED, GUI_EVENT_LISTBOX_SELECTED_AGAIN,
                                             GUI_EVENT_LISTBOX_SELECTED_AGAIN, GUI_EVENT_LISTBOX_CHANGED}));
}

TEST(ListBox, TheWheelScrollsHalfARowAndADisabledListPassesEventsOn)
{
    ListGui gui;
    for (s32 i = 0; i < 20; ++i)
        gui.list->addItem(L"x");
    SEvent wheel = mouseEvent(MOUSE_WHEEL, 20, 20);
    wheel.MouseInput.Wheel = -1.0f;
    EXPECT_TRUE(gui.list->OnEvent(wheel));
    // Half of 14. Of the two steps up that follow, the first returns to 0 and the second is
    // stopped there.
    EXPECT_EQ(gui.list->getScrollBar()->getPos(), 7);
    wheel.MouseInput.Wheel = 1.0f;
    gui.list->OnEvent(wheel);
    gui.list->OnEvent(wheel);
    EXPECT_EQ(gui.list->getScrollBar()->getPos(), 0);

    gui.list->setEnabled(false);
    EXPECT_FALSE(gui.list->OnEvent(keyEvent(KEY_DOWN)));
    EXPECT_EQ(gui.list->getSelected(), -1);
}

TEST(ListBox, DrawsOnlyTheRowsInViewWithTheIconColumn)
{
    ListGui gui;
    for (s32 i = 0; i < 1000; ++i)
        gui.list->addItem(core::stringw(i).chars());
    // Selecting scrolls the row to the lower edge: row 500 ends at 501 * 14 = 7014, so the view
    // starts at 7014 - 50 = 6964, inside row 497. Rows 497 to 500 show; the limit of 6 leaves some
    // room at the edges.
    gui.list->setSelected(500);
    gui.font->drawn.clear();
    gui.environment->drawAll();
    ASSERT_FALSE(gui.font->drawn.empty());
    EXPECT_LE(gui.font->drawn.size(), 6u);
    EXPECT_EQ(gui.font->drawn.front().text, core::stringw(L"497"));

    // Icons come from the skin's bank and widen the text column of every item; without any bank they do not.
    IGUISkin* skin = gui.environment->getSkin();
    IGUISpriteBank* bank = gui.environment->addEmptySpriteBank("icons");
    bank->getPositions().push_back({0, 0, 7, 10});
    bank->getSprites().push_back({});
    bank->getSprites()[0].Frames.push_back({0, 0});
    skin->setSpriteBank(bank);
    const s32 file = 0;
    IGUIListBox* icons = gui.environment->addListBox({200, 0, 300, 50}, gui.log);
    icons->addItem(L"plain");
    icons->addItem(L"file", file);
    // The first list keeps the icon column it was created with. The second is created after the
    // skin's bank and the built-in font are gone, so it has no bank to take icons from.
    skin->setSpriteBank(nullptr);
    gui.environment->removeFont(gui.environment->getBuiltInFont());
    IGUIListBox* bare = gui.environment->addListBox({400, 0, 500, 50}, gui.log);
    bare->addItem(L"file", file);
    gui.font->drawn.clear();
    icons->draw();
    bare->draw();
    ASSERT_EQ(gui.font->drawn.size(), 3u);
    // 1 + 3 + 7 + 3 = 14, where 7 is the sprite's width, so both texts start at 214, with an icon
    // or without. The list without a bank leaves out the 7 and starts at 407.
    EXPECT_EQ(gui.font->drawn[0].position.UpperLeftCorner.X, 200 + 1 + 3 + 7 + 3);
    EXPECT_EQ(gui.font->drawn[1].position.UpperLeftCorner.X, 200 + 1 + 3 + 7 + 3);
    EXPECT_EQ(gui.font->drawn[2].position.UpperLeftCorner.X, 400 + 1 + 3 + 3);
}

TEST(ListBox, WritesItemsWithTheirColoursAndLimitsTheCountToTheFile)
{
    ListGui gui;
    gui.fill({L"one", L"two"});
    // A colour is written only where one is set, behind a flag that is written either way: of the
    // eight flags one is on, so ColTextHl1 is the only colour among the names.
    gui.list->setItemOverrideColor(1, GUI_LISTBOX_COLOR_TEXT_HIGHLIGHT, video::SColor(0xFF102030));
    auto out = adopt(io::createAttributes());
    gui.list->serializeAttributes(out.get());
    std::vector<std::string> names;
    for (u32 i = 0; i < out->getAttributeCount(); ++i)
        names.emplace_back(out->getAttributeName(s32(i)));
    const std::vector<std::string> tail = {"DrawBack",      "MoveOverSelect", "AutoScroll",    "ItemCount",
                                           "text0",         "UseColText0",    "UseColTextHl0", "UseColIcon0",
                                           "UseColIconHl0", "text1",          "UseColText1",   "UseColTextHl1",
                                           "ColTextHl1",    "UseColIcon1",    "UseColIconHl1"};
    ASSERT_GE(names.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - s64(tail.size()), names.end()), tail);

    IGUIListBox* copy = gui.environment->addListBox({0, 0, 10, 10});
    copy->deserializeAttributes(out.get());
    ASSERT_EQ(copy->getItemCount(), 2u);
    EXPECT_TRUE(copy->hasItemOverrideColor(1, GUI_LISTBOX_COLOR_TEXT_HIGHLIGHT));
    EXPECT_EQ(copy->getItemOverrideColor(1, GUI_LISTBOX_COLOR_TEXT_HIGHLIGHT), video::SColor(0xFF102030));
    EXPECT_FALSE(copy->hasItemOverrideColor(0, GUI_LISTBOX_COLOR_TEXT));
    EXPECT_EQ(copy->getItemOverrideColor(0, GUI_LISTBOX_COLOR_TEXT), video::SColor(0));
    EXPECT_EQ(copy->getIcon(0), -1);
    EXPECT_EQ(copy->getSelected(), -1);

    auto tiny = adopt(io::createAttributes());
    // The count is limited by what the attributes could describe. One attribute is there, so at
    // most one item may result, not two billion.
    tiny->addInt("ItemCount", 2000000000);
    copy->deserializeAttributes(tiny.get());
    EXPECT_LE(copy->getItemCount(), 1u);
}

TEST(ListBox, SurvivesAGUIFile)
{
    FileGui files;
    IGUIListBox* list = files.environment->addListBox({10, 10, 110, 60}, nullptr, 3, true);
    for (const wchar* text : {L"Alpha", L"\u0392\u03b7\u03c4\u03b1", L"\u4e09"})
        list->addItem(text);
    list->setItemOverrideColor(0, video::SColor(0xFF00FF00));
    list->setAutoScrollEnabled(false);
    files.expectRoundTrip();
    // The environment now holds the elements read back from the file, so the list is looked up
    // from the root and not through the old pointer.
    auto* loaded = dynamic_cast<IGUIListBox*>(files.environment->getRootGUIElement()->getChildren().front().get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::wstring(loaded->getListItem(1)), L"\u0392\u03b7\u03c4\u03b1");
    EXPECT_FALSE(loaded->isAutoScrollEnabled());
}

} // namespace
