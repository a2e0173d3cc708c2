/*
 * Drives the GUI controls through an environment and checks what they report, draw and save. Each
 * test builds its own ControlGui, which stops the clock at 10000. Input posted there reaches the
 * controls through the environment, and the events they send land in the panel's counts. Drawing
 * ends up in the lists of the font and the driver, which grow until a test clears them, so a
 * second frame is measured after a clear. Time moves when a test sets the clock or hands a time to
 * OnPostRender, so no test waits.
 */
#include "ControlFixtures.h"

#include "gui/controls/CGUIStaticText.h"
#include "kel/gui/IGUIButton.h"
#include "kel/gui/IGUICheckBox.h"
#include "kel/gui/IGUIEditBox.h"
#include "kel/gui/IGUIImage.h"
#include "kel/gui/IGUIInOutFader.h"
#include "kel/gui/IGUIScrollBar.h"
#include "kel/gui/IGUIStaticText.h"
#include "kel/gui/IGUIToolBar.h"
#include "kel/gui/IGUIWindow.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IFileSystem.h"

#include <gtest/gtest.h>

#include <climits>

using namespace kel;
using namespace kel::gui;
using namespace kel::gui::testing;

namespace
{

// The broken lines are not part of the IGUIStaticText interface, hence the unchecked downcast: the
// element passed in must really be a CGUIStaticText. The lines are copied to std::wstring so that
// whole lists can be compared with the expected ones.
std::vector<std::wstring> linesOf(IGUIStaticText* text)
{
    std::vector<std::wstring> lines;
    for (const core::stringw& line : static_cast<CGUIStaticText*>(text)->getBrokenText())
        lines.emplace_back(line.chars());
    return lines;
}

// One row of the line breaking table: a caption, the width of the element in pixels, the
// direction, and the lines expected in the order in which the control holds them.
struct SBreakCase
{
    const wchar* text;
    s32 width;
    bool rightToLeft;
    std::vector<std::wstring> lines;
};

// A break at a space drops the space, and "\r\n" counts as one break. A word wider than the
// element stays whole: 8 glyphs take 48 pixels against a width of 24. At a soft hyphen the line
// gains a visible "-" and the hyphen itself opens the next line: "x ab-" is 5 glyphs, exactly the
// 30 pixels available. From right to left the same lines are held in reverse order.
TEST(StaticText, BreaksLinesAtSpacesBreaksAndSoftHyphens)
{
    // Glyphs are 6 pixels wide, so a width of 18 holds three of them.
    const SBreakCase cases[] = {
        {L"", 18, false, {L""}},
        {L"aaa bbb", 18, false, {L"aaa", L"bbb"}},
        {L"aa b", 30, false, {L"aa b"}},
        {L"aa bbbbbbbb cc", 24, false, {L"aa", L"bbbbbbbb", L"cc"}},
        {L"x ab\u00ADcdef", 30, false, {L"x ab-", L"\u00ADcdef"}},
        {L"a\r\nb", 60, false, {L"a", L"b"}},
        {L"a\n\nb", 60, false, {L"a", L"", L"b"}},
        {L"aaa bbb", 18, true, {L"bbb", L"aaa"}},
        {L"a\nb", 60, true, {L"b", L"a"}},
        {L"a\r\nb", 60, true, {L"b", L"a"}},
    };
    for (const SBreakCase& c : cases)
    {
        // A GUI for each row, so no state of one case can reach the next.
        ControlGui gui;
        IGUIStaticText* text = gui.environment->addStaticText(nullptr, {0, 0, c.width, 50}, false, false, gui.panel);
        // Direction and caption are set while wrapping is still off, so the lines compared below
        // show that turning it on breaks a caption already there.
        text->setRightToLeft(c.rightToLeft);
        text->setText(c.text);
        text->setWordWrap(true);
        EXPECT_EQ(linesOf(text), c.lines) << "text of " << wcslen(c.text) << " characters in " << c.width;
        EXPECT_STREQ(text->getText(), c.text) << "breaking leaves the caption alone";
    }
}

// Uses an element 25 high that is too small for its text, so the expected positions are partly
// negative: text that does not fit is still aligned, not pushed back to the corner.
TEST(StaticText, LinesArePlacedByTheAlignment)
{
    ControlGui gui;
    IGUIStaticText* text = gui.environment->addStaticText(L"a b c", {0, 0, 6, 25}, false, true, gui.panel);
    ASSERT_EQ(linesOf(text).size(), 3u);
    // A width of 6 holds one glyph, so "a b c" becomes three lines of 10 pixels.
    EXPECT_EQ(text->getTextHeight(), 30);
    text->setTextAlignment(GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_CENTER);
    gui.environment->drawAll();
    ASSERT_EQ(gui.font->drawn.size(), 3u);
    // The middle of the element is 25 / 2 = 12 and half the text is 15, so the first line starts
    // at -3. Each line is 6 wide in a width of 6, which puts right-aligned text at x 0.
    EXPECT_EQ(gui.font->drawn[0].position.UpperLeftCorner, core::vector2di(0, 12 - 15));
    // The third line lies two line heights below the first, at 17.
    EXPECT_EQ(gui.font->drawn[2].position.UpperLeftCorner.Y, -3 + 20);

    gui.font->drawn.clear();
    text->setWordWrap(false);
    text->setTextAlignment(GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_LOWER_RIGHT);
    gui.environment->drawAll();
    ASSERT_EQ(gui.font->drawn.size(), 1u);
    // Unwrapped, the caption is one line of 5 glyphs, 30 pixels wide: aligned right and to the
    // bottom it starts at x -24 and y 15.
    EXPECT_EQ(gui.font->drawn[0].position.UpperLeftCorner, core::vector2di(6 - 30, 25 - 10));
}

// The lines depend on several keys at once: the caption, the width, the wrapping and the
// direction. Lines broken before the last of them was read would be out of date.
TEST(StaticText, AReadLabelBreaksWithAllItsKeysRead)
{
    ControlGui gui;
    IGUIStaticText* text = gui.environment->addStaticText(L"aaa bbb", {0, 0, 18, 30}, false, false, gui.panel);
    text->setRightToLeft(true);
    text->setWordWrap(true);
    auto attributes = adopt(io::createAttributes(nullptr));
    text->serializeAttributes(attributes.get());

    // At this width of 100 the 42 pixels of the caption would fit on one line, so the two lines
    // expected below also need the width of 18 from the attributes.
    IGUIStaticText* loaded = gui.environment->addStaticText(nullptr, {0, 0, 100, 100}, false, false, gui.panel);
    loaded->deserializeAttributes(attributes.get());
    EXPECT_EQ(linesOf(loaded), (std::vector<std::wstring>{L"bbb", L"aaa"}));
}

// A press takes the focus and holds the button down; the click is sent by the release, provided it
// falls inside the button.
TEST(Button, TheMouseClicksOnAReleaseInsideAfterAPress)
{
    ControlGui gui;
    IGUIButton* button = gui.environment->addButton({10, 10, 60, 30}, gui.panel, 1, L"OK");
    EXPECT_TRUE(gui.click(20, 20));
    EXPECT_EQ(gui.panel->count(GUI_EVENT_BUTTON_CLICKED), 1);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(gui.environment->getFocus(), button);

    gui.post(mouseEvent(MOUSE_LEFT_PRESSED, 20, 20));
    EXPECT_TRUE(button->isPressed());
    gui.release(200, 200);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(gui.panel->count(GUI_EVENT_BUTTON_CLICKED), 1) << "released outside: no click";

    // A press outside while the button holds the focus gives the focus up and is not used, nor handed to the
    // parent: the environment passes it on to what lies under the mouse.
    const s32 passedBefore = gui.panel->passedInput;
    // Calls the button directly, since posting the event would let the environment send it on and
    // hide what the button itself returned. The button still has the focus from the press before.
    EXPECT_FALSE(button->OnEvent(mouseEvent(MOUSE_LEFT_PRESSED, 300, 300)));
    EXPECT_EQ(gui.environment->getFocus(), nullptr);
    EXPECT_EQ(gui.panel->passedInput, passedBefore);

    button->setEnabled(false);
    gui.click(20, 20);
    EXPECT_EQ(gui.panel->count(GUI_EVENT_BUTTON_CLICKED), 1);
    EXPECT_GT(gui.panel->passedInput, 0) << "a disabled button hands its input on";
}

// The key-down presses the button and the key-up clicks it. Escape in between ends the press, so
// the key-up that follows finds nothing to click and is left to the parent.
TEST(Button, ReturnClicksOnItsReleaseAndEscapeCancels)
{
    ControlGui gui;
    IGUIButton* button = gui.environment->addButton({10, 10, 60, 30}, gui.panel);
    gui.environment->setFocus(button);
    gui.key(KEY_RETURN);
    EXPECT_TRUE(button->isPressed());
    gui.key(KEY_RETURN, false);
    EXPECT_EQ(gui.panel->count(GUI_EVENT_BUTTON_CLICKED), 1);

    gui.key(KEY_SPACE);
    EXPECT_TRUE(gui.key(KEY_ESCAPE));
    EXPECT_FALSE(button->isPressed());
    const s32 passed = gui.panel->passedInput;
    gui.key(KEY_SPACE, false);
    EXPECT_EQ(gui.panel->count(GUI_EVENT_BUTTON_CLICKED), 1);
    EXPECT_EQ(gui.panel->passedInput, passed + 1) << "the key-up after Escape goes on";

    // Losing the focus releases a pressed button without a click.
    gui.key(KEY_SPACE);
    gui.environment->setFocus(nullptr);
    EXPECT_FALSE(button->isPressed());
}

// A push button changes its state on the first key-down and reports the click on the key-up,
// whether it was switched on or off.
TEST(Button, APushButtonTogglesOncePerKeyHoldAndClicksEitherWay)
{
    ControlGui gui;
    IGUIButton* button = gui.environment->addButton({10, 10, 60, 30}, gui.panel);
    button->setPushButton(true);
    gui.environment->setFocus(button);
    // A held key repeats its key-down.
    gui.key(KEY_RETURN);
    gui.key(KEY_RETURN);
    gui.key(KEY_RETURN);
    EXPECT_TRUE(button->isPressed());
    gui.key(KEY_RETURN, false);
    EXPECT_EQ(gui.panel->count(GUI_EVENT_BUTTON_CLICKED), 1);
    // After the key-up a new key-down counts as a new hold, so it switches the button back.
    gui.key(KEY_RETURN);
    EXPECT_FALSE(button->isPressed());
    gui.key(KEY_RETURN, false);
    EXPECT_EQ(gui.panel->count(GUI_EVENT_BUTTON_CLICKED), 2);

    gui.click(20, 20);
    EXPECT_TRUE(button->isPressed());
    gui.environment->setFocus(nullptr);
    EXPECT_TRUE(button->isPressed()) << "a push button keeps its state without the focus";
    gui.click(20, 20);
    EXPECT_FALSE(button->isPressed());
    // Two clicks came from the keyboard and two from the mouse, one of each pair switching the
    // button on and the other off.
    EXPECT_EQ(gui.panel->count(GUI_EVENT_BUTTON_CLICKED), 4);
}

TEST(Button, ImagesAreCentredAndPressedOnesKeepTheirPart)
{
    ControlGui gui;
    auto sheet = makeRef<SizedTexture>("sheet", core::dimension2du(64, 64));
    IGUIButton* button = gui.environment->addButton({0, 0, 100, 30}, gui.panel);
    button->setImage(sheet.get(), {16, 0, 32, 16});
    gui.environment->drawAll();
    ASSERT_EQ(gui.driver->images.size(), 1u);
    // The 16 by 16 part is centred in 100 by 30: x is 50 - 8 = 42 and y is 15 - 8 = 7.
    EXPECT_EQ(gui.driver->images[0].destination, core::recti(42, 7, 58, 23));
    EXPECT_EQ(gui.driver->images[0].source, core::recti(16, 0, 32, 16));

    // No pressed image was set, so the pressed button has to fall back to the normal image
    // together with its source rectangle.
    button->setPressed(true);
    gui.driver->images.clear();
    gui.environment->drawAll();
    ASSERT_EQ(gui.driver->images.size(), 1u);
    EXPECT_EQ(gui.driver->images[0].source, core::recti(16, 0, 32, 16)) << "not the whole sheet";
    EXPECT_EQ(gui.driver->images[0].destination.UpperLeftCorner, core::vector2di(43, 8)) << "the pressed offset";

    // A file without a rectangle shows the whole texture.
    auto stripped = adopt(io::createAttributes(nullptr));
    stripped->addBool("Visible", true);
    stripped->addRect("Rect", core::recti(0, 0, 100, 30));
    stripped->addTexture("Image", sheet.get());
    IGUIButton* loaded = gui.environment->addButton({0, 0, 100, 30}, gui.panel);
    loaded->deserializeAttributes(stripped.get());
    gui.driver->images.clear();
    // Draws the loaded button alone; drawAll would also record the image of the first button.
    loaded->draw();
    ASSERT_EQ(gui.driver->images.size(), 1u);
    EXPECT_EQ(gui.driver->images[0].source, core::recti(0, 0, 64, 64));
}

// The thumb is 20 wide and its centre runs from x 30 to x 70, so 40 pixels stand for the whole
// range of 0 to 100. Dragging from 30 to 50 is 20 of those 40 pixels, the position 50.
TEST(ScrollBar, TheThumbRunsBetweenTheArrowsAndFollowsADrag)
{
    ControlGui gui;
    IGUIScrollBar* bar = gui.environment->addScrollBar(true, {0, 0, 100, 20}, gui.panel);
    gui.environment->drawAll();
    // At 0 the thumb covers x 20 to 40: a press there drags it.
    SEvent press = mouseEvent(MOUSE_LEFT_PRESSED, 30, 10);
    press.MouseInput.ButtonStates = MOUSE_BUTTON_LEFT;
    EXPECT_TRUE(gui.post(press));
    SEvent move = mouseEvent(MOUSE_MOVED, 50, 10);
    // The move reports the left button as held, as a real mouse does in the middle of a drag.
    move.MouseInput.ButtonStates = MOUSE_BUTTON_LEFT;
    gui.post(move);
    EXPECT_EQ(bar->getPos(), 50);
    EXPECT_EQ(gui.panel->count(GUI_EVENT_SCROLL_BAR_CHANGED), 1);
    // The drag keeps the mouse when it leaves the bar: neither the move nor the release goes on to the parent.
    const s32 passedBefore = gui.panel->passedInput;
    move.MouseInput.Y = 100;
    EXPECT_FALSE(gui.post(move));
    EXPECT_FALSE(gui.release(50, 100));
    EXPECT_EQ(bar->getPos(), 50);
    EXPECT_EQ(gui.panel->passedInput, passedBefore);

    // A press on the tray walks toward the mouse by one large step every 200 ms.
    bar->setPos(0);
    bar->setLargeStep(30);
    gui.environment->drawAll();
    // 65 lies 35 pixels beyond the start of the run: 35 * 100 / 40 is 87.5, cut to 87.
    press.MouseInput.X = 65; // the position 87
    gui.post(press);
    EXPECT_EQ(bar->getPos(), 0);
    // The press alone moves nothing; the first frame after it takes a step at once. The next step
    // needs more than 200 ms: 10300 is exactly 200 after 10100 and too early, 10301 is enough. The
    // third step would reach 90 but stops at the mouse's 87, where the bar then stays.
    for (const auto& [time, position] : {std::pair{10100u, 30}, {10300u, 30}, {10301u, 60}, {10502u, 87}, {10703u, 87}})
    {
        // The time is handed over directly, so the steps follow these values and not the stopped
        // clock.
        bar->OnPostRender(time);
        EXPECT_EQ(bar->getPos(), position) << "at " << time;
    }
}

TEST(ScrollBar, KeysWheelAndRanges)
{
    ControlGui gui;
    IGUIScrollBar* bar = gui.environment->addScrollBar(false, {0, 0, 20, 200}, gui.panel);
    gui.environment->setFocus(bar);
    // The bar is at its minimum, so the key is used up although the position cannot move, and no
    // event is sent.
    EXPECT_TRUE(gui.key(KEY_UP));
    EXPECT_EQ(gui.panel->count(GUI_EVENT_SCROLL_BAR_CHANGED), 0) << "nothing changed";
    gui.key(KEY_PAGE_DOWN);
    EXPECT_EQ(bar->getPos(), 50);
    gui.key(KEY_END);
    EXPECT_EQ(bar->getPos(), 100);
    // Page down and End each changed the position and reported it once.
    EXPECT_EQ(gui.panel->count(GUI_EVENT_SCROLL_BAR_CHANGED), 2);

    bar->setPos(0);
    SEvent wheel = mouseEvent(MOUSE_WHEEL, 5, 100);
    wheel.MouseInput.Wheel = 1;
    gui.post(wheel);
    EXPECT_EQ(bar->getPos(), 0);
    // The count rises from 2 to 3 by the wheel alone, which also shows that setPos before it sent
    // no event.
    EXPECT_EQ(gui.panel->count(GUI_EVENT_SCROLL_BAR_CHANGED), 3) << "the wheel always reports";

    // A maximum below the minimum pulls the minimum down with it, leaving a range of one value
    // that the position must follow.
    bar->setMax(-5);
    EXPECT_EQ(bar->getMin(), -5);
    EXPECT_EQ(bar->getPos(), -5);
    // Steps of zero or less are not taken over; the bar goes back to its defaults of 10 and 50.
    bar->setSmallStep(0);
    bar->setLargeStep(-1);
    EXPECT_EQ(bar->getSmallStep(), 10);
    EXPECT_EQ(bar->getLargeStep(), 50);

    // Arrows someone took away stay the bar's own to enable and disable.
    while (!bar->getChildren().empty())
        bar->getChildren().front()->remove();
    // The range opens to -5 to 200 and closes again, which makes the bar update its arrows both
    // ways after they have left its children.
    bar->setMax(200);
    bar->setMax(-5);

    // The widest range neither wraps nor leaves its bounds.
    bar->setMin(INT_MIN);
    // This range spans 2^32 - 1, more than an s32 can hold, so differences and steps have to be
    // worked out without s32 overflow.
    bar->setMax(INT_MAX);
    bar->setPos(INT_MAX);
    // A small step from INT_MAX would overflow; the position has to stop at the bound instead.
    // Page up from INT_MIN below is the same case at the other end.
    gui.key(KEY_DOWN);
    EXPECT_EQ(bar->getPos(), INT_MAX);
    bar->setPos(INT_MIN);
    gui.key(KEY_PAGE_UP);
    EXPECT_EQ(bar->getPos(), INT_MIN);
    // Placing the thumb scales the position by the range, so a frame is drawn with the widest
    // range as well.
    gui.environment->drawAll();
}

// A toggle needs a press and a release that both belong to the box; a release elsewhere or Escape
// in between leaves the state alone. The box gives up the focus after a click, so the keyboard
// part has to set it again.
TEST(CheckBox, AClickInsideTogglesAndGivesUpTheFocus)
{
    ControlGui gui;
    IGUICheckBox* box = gui.environment->addCheckBox(false, {10, 10, 110, 40}, gui.panel, -1, L"Sound");
    gui.click(20, 20);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(gui.panel->count(GUI_EVENT_CHECKBOX_CHANGED), 1);
    EXPECT_EQ(gui.environment->getFocus(), nullptr);

    gui.post(mouseEvent(MOUSE_LEFT_PRESSED, 20, 20));
    gui.release(300, 300);
    EXPECT_TRUE(box->isChecked());

    gui.environment->setFocus(box);
    gui.key(KEY_SPACE);
    gui.key(KEY_SPACE, false);
    EXPECT_FALSE(box->isChecked());
    gui.key(KEY_SPACE);
    gui.key(KEY_ESCAPE);
    gui.key(KEY_SPACE, false);
    EXPECT_FALSE(box->isChecked());
    // One event came from the mouse click and one from the first press of the space bar; the two
    // cancelled attempts sent none.
    EXPECT_EQ(gui.panel->count(GUI_EVENT_CHECKBOX_CHANGED), 2);

    box->setChecked(true);
    EXPECT_EQ(gui.panel->count(GUI_EVENT_CHECKBOX_CHANGED), 2) << "the setter reports nothing";

    gui.font->drawn.clear();
    gui.environment->drawAll();
    ASSERT_EQ(gui.font->drawn.size(), 1u);
    EXPECT_EQ(gui.font->drawn[0].position.UpperLeftCorner.X, 10 + 18 + 5);
}

TEST(CheckBox, WithoutAParentItNeverToggles)
{
    ControlGui gui;
    IGUICheckBox* box = gui.environment->addCheckBox(false, {10, 10, 110, 40}, gui.panel);
    // Removing the box makes its parent let go of it, so this reference keeps it alive for the
    // events below.
    const RefPtr<IGUICheckBox> held(box);
    box->remove();
    box->OnEvent(mouseEvent(MOUSE_LEFT_PRESSED, 20, 20));
    box->OnEvent(mouseEvent(MOUSE_LEFT_RELEASED, 20, 20));
    EXPECT_FALSE(box->isChecked());
}

// The element takes its size from the texture when created, 64 by 32 at (10, 10). It is then
// resized to 40 by 40 to tell the modes apart: unscaled, the picture keeps its own size and
// reaches past the element; scaled, it fills the element.
TEST(Image, DrawsAtItsOwnSizeOrScaled)
{
    ControlGui gui;
    auto picture = makeRef<SizedTexture>("picture", core::dimension2du(64, 32));
    IGUIImage* image = gui.environment->addImage(picture.get(), {10, 10}, true, gui.panel);
    EXPECT_EQ(image->getRelativePosition(), core::recti(10, 10, 74, 42));
    image->setRelativePosition({10, 10, 50, 50});
    gui.environment->drawAll();
    ASSERT_EQ(gui.driver->images.size(), 1u);
    EXPECT_EQ(gui.driver->images[0].destination, core::recti(10, 10, 74, 42));
    image->setScaleImage(true);
    gui.driver->images.clear();
    gui.environment->drawAll();
    EXPECT_EQ(gui.driver->images[0].destination, core::recti(10, 10, 50, 50));

    // Setting the texture already shown must neither leak a reference nor lose one. Letting go of
    // the old texture before taking the new one could destroy it when the image is its last owner.
    const s32 references = picture->getReferenceCount();
    image->setImage(picture.get());
    EXPECT_EQ(picture->getReferenceCount(), references);
}

TEST(InOutFader, FadesOverItsTimeAndAFadeInEndsItself)
{
    ControlGui gui;
    IGUIInOutFader* fader = gui.environment->addInOutFader(nullptr, gui.panel);
    // Without a rectangle the fader covers its whole parent.
    EXPECT_EQ(fader->getRelativePosition(), core::recti(0, 0, 640, 480));
    fader->setColor(video::SColor(255, 255, 0, 0));
    // The alpha given is not kept in the current colour: the fader starts transparent, and the
    // fades drive the alpha.
    EXPECT_EQ(fader->getColor(), video::SColor(0, 255, 0, 0));
    // Moves the clock, draws the fader alone and returns the alpha of the rectangle it drew. -1
    // means that nothing was drawn, which differs from drawing with alpha 0.
    const auto alphaAt = [&](u32 time) -> s32
    {
        SystemClock::setTime(time);
        gui.driver->rectangles.clear();
        fader->draw();
        return gui.driver->rectangles.empty() ? -1 : s32(gui.driver->rectangles.back().first.getAlpha());
    };
    // A fade starts at the clock's current time, so the clock is set before the fade is begun.
    SystemClock::setTime(5000);
    fader->fadeIn(1000);
    EXPECT_EQ(alphaAt(5000), 255);
    // Half of 255 is 127.5, rounded up to 128.
    EXPECT_EQ(alphaAt(5500), 128);
    // At exactly 1000 ms the fade still counts as running and draws alpha 0; it ends one
    // millisecond later.
    EXPECT_EQ(alphaAt(6000), 0);
    EXPECT_FALSE(fader->isReady());
    EXPECT_EQ(alphaAt(6001), -1) << "a finished fade in draws nothing";
    EXPECT_TRUE(fader->isReady());

    SystemClock::setTime(5000);
    fader->fadeOut(1000);
    EXPECT_EQ(alphaAt(5000), 0);
    EXPECT_EQ(alphaAt(5500), 128);
    EXPECT_EQ(alphaAt(9000), 255) << "a finished fade out stays";

    // A file keeps the colour it was given, and a loaded fader fades with it.
    fader->setColor(video::SColor(255, 0, 0, 255));
    auto attributes = adopt(io::createAttributes(nullptr));
    fader->serializeAttributes(attributes.get());
    IGUIInOutFader* loaded = gui.environment->addInOutFader(nullptr, gui.panel);
    loaded->deserializeAttributes(attributes.get());
    EXPECT_EQ(loaded->getColor(), video::SColor(0, 0, 0, 255));
    SystemClock::setTime(5000);
    loaded->setVisible(true);
    loaded->fadeOut(100);
    SystemClock::setTime(5100);
    gui.driver->rectangles.clear();
    loaded->draw();
    ASSERT_FALSE(gui.driver->rectangles.empty());
    // The blue comes from the attributes and the full alpha from the finished fade out.
    EXPECT_EQ(gui.driver->rectangles.back().first, video::SColor(255, 0, 0, 255));
}

// Compares the two runs step by step instead of with fixed values. With the later start, the end
// of the fade wraps to a small number below the start, so comparing plain times would end the fade
// at once; the unsigned difference from the start stays right.
TEST(InOutFader, AFadeAcrossTheClocksWrapRunsItsTime)
{
    // The same fade in and fade out, once far from the wrap and once started half a second before it.
    struct SSeen
    {
        s32 alpha;
        bool ready;
    };
    const auto fade = [](bool in, u32 start)
    {
        ControlGui gui;
        IGUIInOutFader* fader = gui.environment->addInOutFader(nullptr, gui.panel);
        // Set after the GUI is built, because its constructor puts the clock at 10000.
        SystemClock::setTime(start);
        in ? fader->fadeIn(1000) : fader->fadeOut(1000);
        std::vector<SSeen> seen;
        // The steps surround the two places where something changes: 499 to 501 lie around the
        // wrap, 1000 and 1001 around the end of the fade.
        for (u32 ms : {0u, 250u, 499u, 500u, 501u, 750u, 1000u, 1001u, 3000u})
        {
            // Unsigned addition wraps as the clock does: from 0xFFFFFFFF - 499, adding 499 gives
            // 0xFFFFFFFF and adding 500 gives 0.
            SystemClock::setTime(start + ms);
            gui.driver->rectangles.clear();
            fader->draw();
            seen.push_back({gui.driver->rectangles.empty() ? -1 : s32(gui.driver->rectangles.back().first.getAlpha()),
                            fader->isReady()});
        }
        return seen;
    };
    for (const bool in : {true, false})
    {
        const std::vector<SSeen> far = fade(in, 5000), wrapping = fade(in, 0xFFFFFFFFu - 499u);
        for (size_t i = 0; i < far.size(); ++i)
        {
            EXPECT_EQ(wrapping[i].alpha, far[i].alpha) << in << " step " << i;
            EXPECT_EQ(wrapping[i].ready, far[i].ready) << in << " step " << i;
        }
    }
}

TEST(ModalScreen, KeepsTheFocusAndTheInputAndBlinksAfterAClickBeside)
{
    ControlGui gui;
    IGUIButton* outside = gui.environment->addButton({500, 400, 600, 450}, gui.panel);
    IGUIElement* modal = gui.environment->addModalScreen(gui.panel);
    EXPECT_EQ(modal->getRelativePosition(), core::recti(0, 0, 640, 480));
    IGUIButton* inside = gui.environment->addButton({100, 100, 200, 130}, modal);
    gui.environment->setFocus(inside);

    // The blink is timed from the click, so the clock is set first: the frames below are looked
    // for 10, 60 and 300 ms after it.
    SystemClock::setTime(990);
    // The point lies on the outside button, yet the modal screen covers it, so that button neither
    // clicks nor gets the focus.
    gui.click(550, 420);
    EXPECT_EQ(gui.environment->getFocus(), inside) << "the click beside goes back to the child";
    EXPECT_EQ(gui.panel->count(GUI_EVENT_BUTTON_CLICKED), 0);
    EXPECT_FALSE(gui.environment->setFocus(outside));
    EXPECT_EQ(gui.environment->getFocus(), inside);

    // Counts the rectangles drawn exactly one pixel around the inside button, which mark the
    // blink; other rectangles the screen may draw do not count.
    const auto framesAt = [&](u32 time)
    {
        SystemClock::setTime(time);
        gui.driver->rectangles.clear();
        modal->draw();
        return std::count_if(gui.driver->rectangles.begin(), gui.driver->rectangles.end(),
                             [](const auto& drawn) { return drawn.second == core::recti(99, 99, 201, 131); });
    };
    EXPECT_EQ(framesAt(1000), 0);
    EXPECT_EQ(framesAt(1050), 1);
    EXPECT_EQ(framesAt(1290), 0);

    const s32 passed = gui.panel->passedInput;
    EXPECT_TRUE(gui.key(KEY_X)) << "no key reaches what lies below";
    EXPECT_GT(gui.panel->passedInput, passed) << "but the parent hears of it";

    inside->setVisible(false);
    EXPECT_FALSE(modal->isVisible());
    inside->setVisible(true);
    // The screen goes when its last child is removed, so it has to be held here for its parent to
    // be asked afterwards.
    const RefPtr<IGUIElement> held(modal);
    inside->remove();
    EXPECT_EQ(modal->getParent(), nullptr) << "the screen leaves with its last child";
}

// A modal window or message box opened inside an existing modal window's screen gets a screen of its own inside
// the first: the outer screen shows while one of its children does, and the inner one is among them.
TEST(ModalScreen, AScreenInsideAnotherShowsWhileItsChildDoesWhenTheFirstWindowGoes)
{
    using Open = IGUIWindow* (*)(IGUIEnvironment&, IGUIElement*);
    // Both ways of opening the second window have the same signature, so captureless lambdas fit
    // one function pointer type and the body below runs unchanged for each.
    const std::pair<const char*, Open> seconds[] = {
        {"window",
         [](IGUIEnvironment& gui, IGUIElement* parent) {
             return gui.addWindow({300, 300, 400, 400}, true, L"second", parent);
         }},
        {"message box", [](IGUIEnvironment& gui, IGUIElement* parent)
         { return gui.addMessageBox(L"second", L"text", true, MESSAGEBOX_FLAG_OK, parent); }},
    };
    for (const auto& [kind, open] : seconds)
        for (const bool close : {false, true})
        {
            ControlGui gui;
            IGUIWindow* first = gui.environment->addWindow({10, 10, 110, 110}, true, L"first", gui.panel);
            // A modal window is not put straight into the parent given but into a screen made for
            // it, so its parent is that screen.
            IGUIElement* outer = first->getParent();
            IGUIWindow* second = open(*gui.environment, outer);
            IGUIElement* inner = second->getParent();
            ASSERT_EQ(inner->getType(), GUI_ELEMENT_MODAL_SCREEN) << kind;
            ASSERT_EQ(inner->getParent(), outer) << kind;

            // Keeps the outer screen valid for the checks even if removing the first window took
            // it out of the tree.
            const RefPtr<IGUIElement> held(outer);
            if (close)
                first->remove();
            else
                first->setVisible(false);
            EXPECT_TRUE(outer->isVisible()) << kind;
            EXPECT_TRUE(inner->isVisible()) << kind;
            gui.driver->rectangles.clear();
            gui.environment->drawAll();
            EXPECT_FALSE(gui.driver->rectangles.empty()) << kind << ": the second one is drawn";
            EXPECT_TRUE(gui.key(KEY_X)) << kind << ": the input stays modal";

            // The second window was the last thing showing: hiding it hides the inner screen, and
            // that in turn leaves the outer one without a visible child.
            second->setVisible(false);
            EXPECT_FALSE(inner->isVisible()) << kind;
            EXPECT_FALSE(outer->isVisible()) << kind;
            gui.driver->rectangles.clear();
            gui.environment->drawAll();
            EXPECT_TRUE(gui.driver->rectangles.empty()) << kind;
            // With both screens hidden nothing uses the key up any more; the panel counts it but
            // returns false.
            EXPECT_FALSE(gui.key(KEY_X)) << kind;
        }
}

// A new tool bar goes below the full-width elements at the top of its parent, here a text 30 high
// and then the first bar.
TEST(ToolBar, StacksBelowTheBarsAndLinesUpItsButtons)
{
    ControlGui gui;
    gui.environment->addStaticText(L"menu", {0, 0, 640, 30}, false, false);
    gui.environment->addInOutFader();
    const s32 height = gui.environment->getSkin()->getSize(GUI_SIZE_MENU_HEIGHT);
    IGUIToolBar* first = gui.environment->addToolBar();
    EXPECT_EQ(first->getRelativePosition(), core::recti(0, 30, 640, 30 + height)) << "a full-screen fader is no bar";
    IGUIToolBar* second = gui.environment->addToolBar();
    EXPECT_EQ(second->getRelativePosition(), core::recti(0, 30 + height, 640, 30 + 2 * height));

    auto icon = makeRef<SizedTexture>("icon", core::dimension2du(16, 16));
    // Buttons start at x 8 and y 2 with a gap of 3 between them, each 8 wider and 6 higher than
    // its content. The 16 by 16 icon gives 24 by 22, ending at 32. Five glyphs give 38 by 16 from
    // 35 to 73. A button without content is 1 by 1, at 76.
    EXPECT_EQ(first->addButton(-1, nullptr, nullptr, icon.get())->getRelativePosition(), core::recti(8, 2, 32, 24));
    EXPECT_EQ(first->addButton(-1, L"abcde")->getRelativePosition(), core::recti(35, 2, 73, 18));
    EXPECT_EQ(first->addButton()->getRelativePosition(), core::recti(76, 2, 77, 3));

    // Under a parent away from the screen's origin the bar still stacks.
    IGUIElement* panel = gui.environment->addStaticText(L"", {100, 100, 400, 400}, false, false);
    // The first bar in the panel takes its top, so the next one is expected one bar height down,
    // measured from the panel and not from the screen.
    gui.environment->addToolBar(panel);
    EXPECT_EQ(gui.environment->addToolBar(panel)->getRelativePosition().UpperLeftCorner, core::vector2di(0, height));

    EXPECT_TRUE(gui.post(mouseEvent(MOUSE_LEFT_PRESSED, 300, 40))) << "a press between buttons is used up";
}

// The tip is a child of the root, so counting the root's children tells whether one is showing.
TEST(ToolTips, ShowAboveThePointerAfterTheMouseRested)
{
    ControlGui gui;
    gui.environment->addButton({100, 100, 200, 130}, gui.panel, -1, L"Go", L"Start it");
    gui.environment->addButton({300, 0, 400, 30}, gui.panel, -1, L"Other", L"Too");
    IGUIElement* root = gui.environment->getRootGUIElement();
    const size_t children = root->getChildren().size();

    // 700 ms after the clock's start: an earlier tip would relaunch quickly, but none was shown yet.
    SystemClock::setTime(700);
    gui.post(mouseEvent(MOUSE_MOVED, 150, 110));
    // The mouse has to rest for 1000 ms: 999 is one too few.
    root->OnPostRender(700 + 999);
    EXPECT_EQ(root->getChildren().size(), children);
    root->OnPostRender(700 + 1000);
    ASSERT_EQ(root->getChildren().size(), children + 1);
    IGUIElement* tip = root->getChildren().back().get();
    EXPECT_STREQ(tip->getText(), L"Start it");
    // 8 glyphs and the skin's text distances on each side; then only as high as its one line.
    const s32 dx = gui.environment->getSkin()->getSize(GUI_SIZE_TEXT_DISTANCE_X);
    const s32 dy = gui.environment->getSkin()->getSize(GUI_SIZE_TEXT_DISTANCE_Y);
    // The tip ends one pixel above the pointer's y of 110. Its place is worked out from the height
    // with the text distances, though the tip itself is then just 10 high.
    const s32 top = 110 - (10 + 2 * dy) - 1;
    EXPECT_EQ(tip->getRelativePosition(), core::recti(150, top, 150 + 48 + 2 * dx, top + 10));

    // Near the top of the screen the tip is moved down inside it; after one was shown, the next one comes
    // 500 ms after the last frame that showed one.
    SystemClock::setTime(1800);
    gui.post(mouseEvent(MOUSE_MOVED, 310, 5));
    EXPECT_EQ(root->getChildren().size(), children) << "leaving the owner removes the tip";
    root->OnPostRender(1700 + 499);
    EXPECT_EQ(root->getChildren().size(), children);
    // The frame at 1700 was the last to show a tip, so 2200 is enough although the mouse came to
    // rest at 1800, just 400 ms earlier.
    root->OnPostRender(1700 + 500);
    ASSERT_EQ(root->getChildren().size(), children + 1);
    // Above a pointer at y 5 the tip would start at a negative y, so it is moved down to 0.
    EXPECT_EQ(root->getChildren().back()->getRelativePosition().UpperLeftCorner, core::vector2di(310, 0));
}

// Saves, clears, loads and saves again, then compares the two files byte by byte. Most properties
// are set to unusual values, because one lost in loading would otherwise come back as its default
// and go unnoticed.
TEST(ControlFiles, EveryControlSurvivesSaveClearLoadSave)
{
    ControlGui gui;
    auto fileSystem = adopt(io::createFileSystem());
    // The fixture's own environment has no file system, so a second one is made with it over the
    // same driver.
    auto environment = adopt(createGUIEnvironment(fileSystem.get(), gui.driver.get(), nullptr));
    IGUIButton* button = environment->addButton({1, 2, 30, 40}, nullptr, 3, L"Press", L"tip");
    button->setPushButton(true);
    button->setPressed(true);
    button->setScaleImage(true);
    environment->addCheckBox(true, {5, 5, 80, 20}, nullptr, 4, L"Check");
    IGUIScrollBar* bar = environment->addScrollBar(true, {0, 50, 200, 70}, nullptr, 5);
    bar->setMin(-20);
    bar->setPos(7);
    bar->setLargeStep(33);
    IGUIStaticText* text = environment->addStaticText(L"Some words\nin lines", {0, 80, 100, 140}, true, true);
    text->setTextAlignment(GUI_ALIGNMENT_CENTER, GUI_ALIGNMENT_LOWER_RIGHT);
    text->setOverrideColor(video::SColor(0xFF112233));
    text->setRightToLeft(true);
    IGUIImage* image = environment->addImage({0, 150, 40, 190}, nullptr, 6, L"", false);
    image->setColor(video::SColor(0x80FF0000));
    IGUIToolBar* bar2 = environment->addToolBar();
    bar2->addButton(9, L"Tool", L"Use it");
    environment->addInOutFader()->setColor(video::SColor(0xFF00FF00));
    environment->addCheckBox(false, {300, 300, 400, 320}, environment->addModalScreen());
    IGUIEditBox* edit = environment->addEditBox(L"two\nlines", {10, 200, 200, 240});
    edit->setMultiLine(true);
    edit->setMax(40);
    edit->setTextAlignment(GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_UPPER_LEFT);

    // Writes the GUI into a fixed buffer of 131072 bytes and cuts it to the position reached, so
    // no trailing zeros enter the comparison. The buffer has to hold the whole file.
    const auto save = [&]
    {
        std::string bytes(1 << 17, '\0');
        auto file = adopt(fileSystem->openMemoryWriteFile(bytes.data(), s32(bytes.size()), "gui.xml", false));
        EXPECT_TRUE(environment->saveGUI(file.get()));
        bytes.resize(size_t(file->getPos()));
        return bytes;
    };
    const std::string first = save();
    // Without this the loaded controls would join the old ones. None of the control pointers above
    // is used from here on.
    environment->clear();
    // The file reads from the string's own memory, so the string has to outlive it.
    auto file = adopt(fileSystem->openMemoryReadFile(first.data(), s32(first.size()), "gui.xml", false));
    ASSERT_TRUE(environment->loadGUI(file.get()));
    // Nine controls were put on the root; the tool bar's button and the check box on the modal
    // screen are children of those and do not count here.
    EXPECT_EQ(environment->getRootGUIElement()->getChildren().size(), 9u);
    EXPECT_EQ(save(), first);
}

} // namespace
