/*
 * Checks the edit box by driving it with key and mouse events and then reading its text, its line
 * table, the events it sent and the strings handed to the font. Events reach the focused box
 * through the environment. The box is a child of a recording element, so what it reports can be
 * read back as a short string such as "MC". That log is shared by the boxes of one GUI and emptied
 * by reading, so a test takes it before the step it wants to judge. The last test swaps in an
 * in-memory clipboard and repeats itself under two locales.
 */
#include "ControlFixtures.h"

#include "gui/controls/CGUIEditBox.h"
#include "kel/core/IOSServices.h"
#include "kel/gui/IGUIEditBox.h"
#include "kel/io/IAttributes.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace kel;
using namespace kel::gui;
using namespace kel::gui::testing;

namespace
{

/// Records the edit events in the order they come.
class EditEvents : public IGUIElement
{
public:
    EditEvents(IGUIEnvironment* environment, IGUIElement* parent)
        : IGUIElement(GUI_ELEMENT_ELEMENT, environment, parent, -1, {0, 0, 640, 480})
    {
    }
    bool OnEvent(const SEvent& event) override
    {
        // The range test relies on the edit box events lying side by side in the enum; whatever in
        // that range is neither ENTER nor CHANGED is logged as M.
        if (event.EventType == EVENT_GUI && event.GUIEvent.EventType >= GUI_EVENT_EDITBOX_ENTER &&
            event.GUIEvent.EventType <= GUI_EVENT_EDITBOX_MARKING_CHANGED)
            events.push_back(event.GUIEvent.EventType == GUI_EVENT_EDITBOX_ENTER     ? 'E'
                             : event.GUIEvent.EventType == GUI_EVENT_EDITBOX_CHANGED ? 'C'
                                                                                     : 'M');
        return false;
    }
    // Reading empties the log, so the next check sees only what came after this one.
    std::string take() { return std::exchange(events, {}); }
    std::string events;
};

struct EditGui : ControlGui
{
    // The temporary reference ends with this line; the raw pointer stays good because the root
    // element holds its child. The environment comes from the base, which is built before this
    // member.
    EditEvents* events = adopt(new EditEvents(environment.get(), environment->getRootGUIElement())).get();

    CGUIEditBox* box(const wchar* text, const core::recti& rect = {0, 0, 200, 30})
    {
        auto* edit = static_cast<CGUIEditBox*>(environment->addEditBox(text, rect, false, events));
        environment->setFocus(edit);
        // Drops whatever creating and focusing the box reported, so tests start from an empty log.
        events->take();
        return edit;
    }
    void press(EKeyCode code, wchar c = 0, bool shift = false, bool control = false)
    {
        SEvent event = keyEvent(code, shift, control);
        event.KeyInput.Char = c;
        post(event);
    }
    void type(const wchar* text)
    {
        // Every character goes out under the same key code, as without Control only Char decides
        // what is inserted.
        for (const wchar* c = text; *c; ++c)
            press(KEY_X, *c);
    }
};

std::vector<std::wstring> linesOf(const CGUIEditBox* box)
{
    std::vector<std::wstring> lines;
    for (const core::stringw& line : box->getLines())
        lines.emplace_back(line.chars());
    return lines;
}

TEST(EditBox, BreaksLinesAndFoldsCarriageReturnLineFeed)
{
    EditGui gui;
    CGUIEditBox* box = gui.box(L"ab\r\ncd");
    // Puts the cursor behind the d, at 6; once the pair is folded the text is only 5 long, so the
    // cursor has to move back by one.
    gui.press(KEY_END);
    box->setMultiLine(true);
    EXPECT_STREQ(box->getText(), L"ab\rcd");
    EXPECT_EQ(linesOf(box), (std::vector<std::wstring>{L"ab", L"cd"}));
    EXPECT_EQ(box->getLineStarts()[1], 3);
    gui.type(L"!");
    EXPECT_STREQ(box->getText(), L"ab\rcd!") << "the cursor moved with the folded pair";

    // 'aaa' fits a box 24 + 6 wide, 'aaa bb' does not; the space belongs to no line.
    CGUIEditBox* wrapped = gui.box(L"aaa bbb", {0, 0, 30, 30});
    wrapped->setWordWrap(true);
    EXPECT_EQ(linesOf(wrapped), (std::vector<std::wstring>{L"aaa", L"bbb"}));
    // The space at index 3 is skipped, so the second line starts at 4.
    EXPECT_EQ(wrapped->getLineStarts()[1], 4);
}

TEST(EditBox, TypingReplacesTheMarkingWithinTheLimit)
{
    EditGui gui;
    CGUIEditBox* box = gui.box(L"abcdefg");
    gui.press(KEY_HOME);
    gui.press(KEY_RIGHT);
    gui.press(KEY_RIGHT);
    // From position 2 this marks 2 to 5, "cde", which the x below replaces.
    for (int i = 0; i < 3; ++i)
        gui.press(KEY_RIGHT, 0, true);
    gui.events->take();
    gui.type(L"x");
    EXPECT_STREQ(box->getText(), L"abxfg");
    EXPECT_EQ(gui.events->take(), "MC") << "the marking event comes first";
    gui.type(L"y");
    EXPECT_STREQ(box->getText(), L"abxyfg") << "the cursor stood after the x";

    box->setText(L"abc");
    box->setMax(3);
    gui.press(KEY_END);
    gui.events->take();
    gui.type(L"d");
    EXPECT_STREQ(box->getText(), L"abc");
    EXPECT_EQ(gui.events->take(), "C") << "a refused character still reports";
    gui.press(KEY_LEFT, 0, true);
    // Marks "bc", 3 back to 1. Replacing two characters by one leaves a length of 2, under the
    // limit of 3.
    gui.press(KEY_LEFT, 0, true);
    gui.type(L"z");
    EXPECT_STREQ(box->getText(), L"az") << "a full box takes a character that replaces a marking";

    // A limit of 0 means no limit, so all six letters are stored before the new limit cuts them to
    // three.
    box->setMax(0);
    box->setText(L"abcdef");
    box->setMax(3);
    EXPECT_STREQ(box->getText(), L"abc");
}

TEST(EditBox, MarkingKeysKeepTheirAnchor)
{
    EditGui gui;
    CGUIEditBox* box = gui.box(L"hello");
    gui.press(KEY_HOME);
    gui.press(KEY_RIGHT);
    gui.press(KEY_RIGHT);
    gui.press(KEY_RIGHT);
    gui.press(KEY_LEFT, 0, true);
    gui.press(KEY_LEFT, 0, true);
    gui.type(L"_");
    EXPECT_STREQ(box->getText(), L"h_lo") << "marked from 3 back to 1";

    box->setText(L"hello");
    gui.press(KEY_HOME);
    gui.press(KEY_RIGHT);
    gui.press(KEY_RIGHT);
    gui.press(KEY_END, 0, true, true);
    gui.type(L"!");
    EXPECT_STREQ(box->getText(), L"he!");
    box->setText(L"hello");
    gui.press(KEY_HOME);
    gui.press(KEY_RIGHT);
    gui.press(KEY_RIGHT);
    gui.press(KEY_HOME, 0, true, true);
    gui.type(L"!");
    EXPECT_STREQ(box->getText(), L"!llo");
    // Control+A marks the whole text, and the letter carried by the event is not inserted.
    gui.press(KEY_A, L'a', false, true);
    gui.type(L"new");
    EXPECT_STREQ(box->getText(), L"new");

    // Down after two lines up with Shift shrinks the marking towards its anchor.
    box->setMultiLine(true);
    box->setText(L"abc\nabc\nabc");
    // The cursor goes to 11, then 10, which is column 2 of the last line. Two lines up reach 6 and
    // 2, and Down returns to 6, so "c\nab" is marked.
    gui.press(KEY_END, 0, false, true);
    gui.press(KEY_LEFT);
    gui.press(KEY_UP, 0, true);
    gui.press(KEY_UP, 0, true);
    gui.press(KEY_DOWN, 0, true);
    gui.type(L"#");
    EXPECT_STREQ(box->getText(), L"abc\nab#c") << "the marking ran from 10 to 6";
}

TEST(EditBox, LinesAreWalkedToTheirEnds)
{
    EditGui gui;
    CGUIEditBox* box = gui.box(L"ab\nabcdef", {0, 0, 200, 60});
    box->setMultiLine(true);
    gui.press(KEY_END, 0, false, true);
    // Leaves the cursor at 8, column 5 of the second line, while the line above has only two
    // characters.
    gui.press(KEY_LEFT);
    gui.press(KEY_UP);
    gui.type(L"|");
    EXPECT_STREQ(box->getText(), L"ab|\nabcdef") << "up onto a shorter line goes to its end";

    box->setText(L"ab\n\ncd");
    gui.press(KEY_HOME, 0, false, true);
    gui.press(KEY_DOWN);
    gui.press(KEY_END);
    gui.type(L"|");
    EXPECT_STREQ(box->getText(), L"ab\n|\ncd") << "End on an empty line stays on it";
}

TEST(EditBox, ReturnBackAndDeleteReport)
{
    EditGui gui;
    CGUIEditBox* box = gui.box(L"ab");
    gui.press(KEY_RETURN);
    EXPECT_EQ(gui.events->take(), "E");
    gui.press(KEY_HOME);
    // With the cursor at 0 there is nothing to remove, yet the change is still reported.
    gui.press(KEY_BACKSPACE);
    EXPECT_STREQ(box->getText(), L"ab");
    EXPECT_EQ(gui.events->take(), "C");
    gui.press(KEY_DELETE);
    EXPECT_STREQ(box->getText(), L"b");
    box->setMultiLine(true);
    gui.press(KEY_RETURN);
    EXPECT_STREQ(box->getText(), L"\nb");

    gui.events->take();
    SEvent escape = keyEvent(KEY_ESCAPE);
    // Calls the box directly, so the result is its own answer and not that of the environment's
    // dispatch; false leaves the key to others.
    EXPECT_FALSE(box->OnEvent(escape));
    SEvent f1 = keyEvent(KEY_F1);
    EXPECT_FALSE(box->OnEvent(f1));
    SEvent controlB = keyEvent(KEY_B, false, true);
    EXPECT_FALSE(box->OnEvent(controlB));
    EXPECT_STREQ(box->getText(), L"\nb");
}

TEST(EditBox, APasswordIsMaskedInOneLineAndNeverSaved)
{
    EditGui gui;
    CGUIEditBox* box = gui.box(L"abc");
    box->setMultiLine(true);
    box->setPasswordBox(true, L'#');
    EXPECT_FALSE(box->isMultiLineEnabled());
    box->setWordWrap(true);
    // Forgets earlier draws, so the first entry comes from the frame drawn next.
    gui.font->drawn.clear();
    gui.environment->drawAll();
    ASSERT_FALSE(gui.font->drawn.empty());
    EXPECT_STREQ(gui.font->drawn[0].text.chars(), L"###") << "wrapping again leaves one masked line";

    auto attributes = adopt(io::createAttributes(nullptr));
    box->serializeAttributes(attributes.get());
    EXPECT_TRUE(attributes->getStringW("Caption").empty());
    attributes->setStringW("PasswordChar", L"");
    CGUIEditBox* loaded = gui.box(nullptr);
    loaded->deserializeAttributes(attributes.get());
    EXPECT_TRUE(loaded->isPasswordBox());
    loaded->setText(L"x");
    gui.font->drawn.clear();
    loaded->draw();
    ASSERT_FALSE(gui.font->drawn.empty());
    EXPECT_STREQ(gui.font->drawn[0].text.chars(), L"*");
}

TEST(EditBox, AWrappedLineBreakStillCountsAsAPosition)
{
    EditGui gui;
    CGUIEditBox* box = gui.box(L"ab\ncd");
    box->setWordWrap(true);
    EXPECT_EQ(linesOf(box), (std::vector<std::wstring>{L"abcd"}));
    // The fourth glyph on screen is the d, after the line break the text still holds.
    gui.post(mouseEvent(MOUSE_LEFT_PRESSED, 15, 15));
    gui.release(15, 15);
    // On screen the d has index 3, but in the text it is at 4, after a, b, the break and c. Using
    // the screen index as the position would put the X before the c.
    gui.type(L"X");
    EXPECT_STREQ(box->getText(), L"ab\ncXd");
    gui.press(KEY_END);
    gui.type(L"!");
    EXPECT_STREQ(box->getText(), L"ab\ncXd!");
}

// Keeps the clipboard in memory, where a test can read it or plant raw bytes. The interface's copy
// method is const, hence the mutable string; the pointer given out for pasting holds only until
// that string changes.
class Clipboard : public IOSServices
{
public:
    const core::stringc& getOperatingSystemVersion() const override { return version_; }
    void copyToClipboard(const c8* text) const override { held = text; }
    const c8* getTextFromClipboard() const override { return held.c_str(); }
    bool getProcessorCount(u32&) const override { return false; }
    bool getMemorySize(u32&, u32&) const override { return false; }
    mutable std::string held;

private:
    core::stringc version_;
};

// The clipboard holds UTF-8 whatever the locale; pasted bytes that form no UTF-8 stand for themselves.
TEST(EditBox, TheClipboardKeepsEveryCharacterInAnyLocale)
{
    // Copied into a string, because later setlocale calls may overwrite the buffer it returns.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "de_DE.UTF-8"})
    {
        // "C" is always there; the decimal-comma locale is there where the test dependencies are installed.
        if (!std::setlocale(LC_ALL, locale))
        {
            EXPECT_STRNE(locale, "C");
            continue;
        }
        auto clipboard = makeRef<Clipboard>();
        auto driver = makeRef<ImageDriver>();
        auto environment = adopt(createGUIEnvironment(nullptr, driver.get(), clipboard.get()));
        IGUIEditBox* box = environment->addEditBox(L"Gr\u00fc\u00dfe \u65e5\u672c \u03a9 \U0001F600!", {0, 0, 200, 30});
        environment->setFocus(box);
        const auto press = [&](EKeyCode code, bool shift = false, bool control = false)
        { environment->postEventFromUser(keyEvent(code, shift, control)); };
        // The literal is split after \x9f because a hex escape takes every hex digit that follows,
        // and the e would become part of it.
        const std::string utf8 = "Gr\xc3\xbc\xc3\x9f"
                                 "e \xe6\x97\xa5\xe6\x9c\xac \xce\xa9 \xf0\x9f\x98\x80";
        press(KEY_END);
        press(KEY_LEFT);
        // Marks everything before the "!", so the cut leaves that alone with the cursor at 0, and
        // pasting there restores the whole text.
        press(KEY_HOME, true, true);
        press(KEY_C, false, true);
        EXPECT_EQ(clipboard->held, utf8) << locale;
        clipboard->held.clear();
        press(KEY_X, false, true);
        EXPECT_EQ(clipboard->held, utf8) << locale;
        EXPECT_STREQ(box->getText(), L"!") << locale;
        press(KEY_V, false, true);
        EXPECT_STREQ(box->getText(), L"Gr\u00fc\u00dfe \u65e5\u672c \u03a9 \U0001F600!") << locale;

        // \xe9 is followed by a space and the last \xe2 by nothing, and \xc0\xaf is an overlong
        // form, so these four bytes become one character each. Only \xe2\x82\xac decodes, to the
        // euro sign.
        clipboard->held = "caf\xe9 \xe2\x82\xac \xc0\xaf\xe2";
        press(KEY_A, false, true);
        press(KEY_V, false, true);
        EXPECT_STREQ(box->getText(), L"caf\u00e9 \u20ac \u00c0\u00af\u00e2") << locale;
    }
    // The locale belongs to the whole process, so it is put back for the tests that run later.
    std::setlocale(LC_ALL, previous.c_str());
}

} // namespace
