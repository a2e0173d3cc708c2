/*
 * Lays out and runs a window with a message, an optional icon and up to four answer buttons. The
 * Answers table ties each flag to its button slot, key, caption, event and attribute name, and the
 * other methods loop over it. refreshControls creates, moves or removes the child elements to
 * match flags_, messageText_ and iconTexture_, so it runs again whenever these are loaded. A
 * click, or a key pressed and released, leads through OnEvent to complete, which reports the
 * answer to the parent and removes the box.
 */
#include "gui/dialogs/CGUIMessageBox.h"

#include "gui/ElementEnvironment.h"
#include "kel/gui/EMessageBoxFlags.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUISkin.h"
#include "kel/io/IAttributes.h"

#include <algorithm>

namespace kel::gui
{

// One row per answer drives the layout, the keys, the clicks and the attributes; the rows stand in button
// order, left to right.
struct CGUIMessageBox::SAnswer
{
    // Index into buttons_; the button there is null while its flag is not set.
    size_t slot;
    EMessageBoxFlag flag;
    EKeyCode key;
    EGUIDefaultText text;
    EGUIEventType event;
    const c8* attribute;
};

namespace
{

constexpr size_t OkSlot = 0, CancelSlot = 1, YesSlot = 2, NoSlot = 3;

} // namespace

CGUIMessageBox::CGUIMessageBox(IGUIEnvironment* environment, const wchar* caption, const wchar* text, s32 flags,
                               IGUIElement* parent, s32 id, const core::recti& rectangle, video::ITexture* image)
    : CGUIWindow(environment, parent, id, rectangle),
      iconTexture_(image),
      flags_(flags),
      messageText_(text ? text : L"")
{
    // The base constructor has set up a plain window, so the type is replaced here.
    type_ = GUI_ELEMENT_MESSAGE_BOX;
    // The fields keep both buttons alive; they are never drawn.
    restoreButton_->remove();
    minimizeButton_->remove();
    if (caption)
        setText(caption);
    // The focus goes straight to the box, so that the element that loses it is told where it goes: a popup
    // that the box opens in (a context menu, a combo box's list) stays open, as the focus stays in its tree.
    setFocus(*this, this);
    // Runs after setFocus, because it hands the focus on to a button when the box already has it.
    refreshControls();
}

const CGUIMessageBox::SAnswer CGUIMessageBox::Answers[4] = {
    {OkSlot, MESSAGEBOX_FLAG_OK, KEY_RETURN, GUI_TEXT_MESSAGE_BOX_OKAY, GUI_EVENT_MESSAGEBOX_OK, "OkayButton"},
    {CancelSlot, MESSAGEBOX_FLAG_CANCEL, KEY_ESCAPE, GUI_TEXT_MESSAGE_BOX_CANCEL, GUI_EVENT_MESSAGEBOX_CANCEL,
     "CancelButton"},
    {YesSlot, MESSAGEBOX_FLAG_YES, KEY_Y, GUI_TEXT_MESSAGE_BOX_YES, GUI_EVENT_MESSAGEBOX_YES, "YesButton"},
    {NoSlot, MESSAGEBOX_FLAG_NO, KEY_N, GUI_TEXT_MESSAGE_BOX_NO, GUI_EVENT_MESSAGEBOX_NO, "NoButton"},
};

// Returns null when the answer has no button, which callers take to mean that the answer is not
// offered.
IGUIButton* CGUIMessageBox::buttonOf(const SAnswer& answer) const
{
    // Escape also answers through the close button while it is shown.
    if (answer.slot == CancelSlot && !buttons_[CancelSlot] && closeButton_->isVisible())
        return closeButton_.get();
    return buttons_[answer.slot].get();
}

const CGUIMessageBox::SAnswer* CGUIMessageBox::answerForKey(EKeyCode key) const
{
    // A key counts only while its button exists: Y does nothing in a box that has just OK.
    for (const SAnswer& answer : Answers)
        if (answer.key == key)
            return buttonOf(answer) ? &answer : nullptr;
    return nullptr;
}

void CGUIMessageBox::refreshControls()
{
    IGUIEnvironment* environment = getEnvironment();
    IGUISkin* skin = environment ? environment->getSkin() : nullptr;
    // Sizes and captions come from the skin, so without one nothing is built or moved.
    if (!skin)
        return;
    const s32 bh = skin->getSize(GUI_SIZE_BUTTON_HEIGHT);
    const s32 bw = skin->getSize(GUI_SIZE_BUTTON_WIDTH);
    const s32 gap = skin->getSize(GUI_SIZE_WINDOW_BUTTON_WIDTH);
    const s32 th = gap + 2;
    const s32 brd = skin->getSize(GUI_SIZE_MESSAGE_BOX_GAP_SPACE);

    const core::recti textArea(brd, th + brd, brd + skin->getSize(GUI_SIZE_MESSAGE_BOX_MAX_TEXT_WIDTH),
                               th + brd + skin->getSize(GUI_SIZE_MESSAGE_BOX_MAX_TEXT_HEIGHT));
    if (!staticText_)
    {
        staticText_ = RefPtr<IGUIStaticText>(
            environment->addStaticText(messageText_.chars(), textArea, false, false, this, -1, false));
        staticText_->setWordWrap(true);
        staticText_->setSubElement(true);
    }
    else
    {
        // The text goes back to the largest area before it is measured; otherwise the smaller area
        // of the last layout would decide where lines wrap.
        staticText_->setRelativePosition(textArea);
        staticText_->setText(messageText_.chars());
    }

    s32 textHeight = staticText_->getTextHeight();
    s32 textWidth = staticText_->getTextWidth() + 6;
    const core::dimension2di iconSize = iconTexture_ ? core::dimension2di(s32(iconTexture_->getOriginalSize().Width),
                                                                          s32(iconTexture_->getOriginalSize().Height))
                                                     : core::dimension2di(0, 0);
    // The 6 extra pixels are added in both cases: with a minimum of 100, a text 80 wide gives 86
    // and is then raised to 106.
    if (textWidth < skin->getSize(GUI_SIZE_MESSAGE_BOX_MIN_TEXT_WIDTH))
        textWidth = skin->getSize(GUI_SIZE_MESSAGE_BOX_MIN_TEXT_WIDTH) + 6;
    // The maximum is applied last, so it wins over a larger minimum.
    textHeight = std::max(textHeight, skin->getSize(GUI_SIZE_MESSAGE_BOX_MIN_TEXT_HEIGHT));
    textHeight = std::min(textHeight, skin->getSize(GUI_SIZE_MESSAGE_BOX_MAX_TEXT_HEIGHT));

    const s32 contentHeight = std::max(textHeight, iconSize.Height) + brd;
    s32 contentWidth = 0;
    if (iconTexture_)
    {
        core::vector2di at(brd, th + brd);
        // The lower of icon and text is centred on the higher one: an icon 32 high beside text 60
        // high moves down by 14. textY below handles the opposite case.
        if (iconSize.Height < textHeight)
            at.Y += (textHeight - iconSize.Height) / 2;
        if (!icon_)
        {
            icon_ = RefPtr<IGUIImage>(environment->addImage(iconTexture_.get(), at, true, this, -1, nullptr));
            icon_->setSubElement(true);
        }
        else
        {
            icon_->setImage(iconTexture_.get());
            icon_->setRelativePosition(core::recti(at, iconSize));
        }
        contentWidth += brd + iconSize.Width;
    }
    else if (icon_)
    {
        // Reached when an earlier layout had an icon and the texture has since been cleared.
        icon_->remove();
        icon_ = nullptr;
    }

    // contentWidth so far covers the icon and the gap before it. With a gap of 10, an icon 32 wide
    // and text 206 wide, the text starts at 52 and the content is 42 + 20 + 206 = 268 wide.
    const s32 textX = contentWidth + brd;
    const s32 textY = th + brd + (textHeight < iconSize.Height ? (iconSize.Height - textHeight) / 2 : 0);
    staticText_->setRelativePosition({textX, textY, textX + textWidth, textY + textHeight});
    contentWidth += 2 * brd + textWidth;

    s32 count = 0;
    for (const SAnswer& answer : Answers)
        count += (flags_ & answer.flag) ? 1 : 0;
    // Two buttons of 80 with gaps of 15 and borders of 10 need 160 + 20 + 15 = 195. The test on
    // count keeps a box without buttons from subtracting a gap.
    const s32 buttonsWidth = count * bw + 2 * brd + (count > 1 ? (count - 1) * gap : 0);
    const s32 buttonBandHeight = bh + 2 * brd;

    const s32 height = th + contentHeight + buttonBandHeight;
    const s32 width = std::max(contentWidth, buttonsWidth);
    const core::dimension2di parentSize = parent_ ? parent_->getAbsolutePosition().getSize() : core::dimension2di();
    // A box larger than its parent gets a negative offset and sticks out equally on both sides.
    const s32 left = (parentSize.Width - width) / 2, top = (parentSize.Height - height) / 2;
    setRelativePosition({left, top, left + width, top + height});

    const s32 buttonTop = th + contentHeight + brd;
    // Centres the row when the content is wider: 268 against 195 starts the first button at 10 +
    // 36 = 46.
    s32 buttonLeft = brd + (contentWidth > buttonsWidth ? (contentWidth - buttonsWidth) / 2 : 0);
    IGUIButton* focusCandidate = nullptr;
    for (const SAnswer& answer : Answers)
    {
        RefPtr<IGUIButton>& button = buttons_[answer.slot];
        if (flags_ & answer.flag)
        {
            const core::recti place(buttonLeft, buttonTop, buttonLeft + bw, buttonTop + bh);
            if (!button)
            {
                button = RefPtr<IGUIButton>(environment->addButton(place, this, -1, nullptr, nullptr));
                button->setSubElement(true);
            }
            else
                button->setRelativePosition(place);
            const wchar* caption = skin->getDefaultText(answer.text);
            button->setText(caption ? caption : L"");
            // The last button shown wins, so a box with OK and Cancel offers the focus to Cancel.
            focusCandidate = button.get();
            buttonLeft += bw + gap;
        }
        else if (button)
        {
            // Clearing the slot as well makes buttonOf treat the answer as not offered.
            button->remove();
            button = nullptr;
        }
    }
    if (focusCandidate && hasFocus(*this))
        setFocus(*this, focusCandidate);
}

bool CGUIMessageBox::complete(EGUIEventType type)
{
    // Holds the box until the method returns, as the parent's handler or remove() may drop the
    // last other reference.
    const RefPtr<IGUIElement> self(this);
    // The box is hidden and has given up the focus before the parent hears the answer, so the
    // handler can set a new focus without it being cleared afterwards.
    setVisible(false);
    setFocus(*this, nullptr);
    sendToParent(type);
    remove();
    return true;
}

bool CGUIMessageBox::OnEvent(const SEvent& event)
{
    if (!isEnabled())
        return CGUIWindow::OnEvent(event);
    if (event.EventType == EVENT_KEY_INPUT)
    {
        const EKeyCode key = event.KeyInput.Key;
        if (event.KeyInput.PressedDown)
        {
            // KEY_CODES_COUNT means that no key is armed. Escape during a held key takes the press
            // back: Y down, Escape down, Y up gives no answer, and the release of Escape gives
            // none either.
            if (key == KEY_ESCAPE && armedKey_ != KEY_CODES_COUNT)
            {
                for (size_t slot : {OkSlot, YesSlot, NoSlot})
                    if (buttons_[slot])
                        buttons_[slot]->setPressed(false);
                armedKey_ = KEY_CODES_COUNT;
            }
            else if (const SAnswer* answer = answerForKey(key))
            {
                // Pressing shows the button as pressed and arms the key; the answer is given on
                // release.
                buttonOf(*answer)->setPressed(true);
                armedKey_ = key;
            }
        }
        else if (armedKey_ != KEY_CODES_COUNT && key == armedKey_)
            if (const SAnswer* answer = answerForKey(key))
                return complete(answer->event);
        return CGUIWindow::OnEvent(event);
    }
    if (event.EventType == EVENT_GUI && event.GUIEvent.EventType == GUI_EVENT_BUTTON_CLICKED)
    {
        const IGUIElement* caller = event.GUIEvent.Caller;
        // Handled here before the window class sees the click, so closing reports a cancel even
        // when there is no Cancel button.
        if (caller == closeButton_.get())
            return complete(GUI_EVENT_MESSAGEBOX_CANCEL);
        for (const SAnswer& answer : Answers)
            if (caller && caller == buttons_[answer.slot].get())
                return complete(answer.event);
    }
    return CGUIWindow::OnEvent(event);
}

void CGUIMessageBox::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    CGUIWindow::serializeAttributes(out, options);
    // Each answer is saved as its own yes or no value, so the stored form does not depend on the
    // flag numbers.
    for (const SAnswer& answer : Answers)
        out->addBool(answer.attribute, (flags_ & answer.flag) != 0);
    out->addTexture("Texture", iconTexture_.get(), "");
    out->addStringW("MessageText", messageText_.chars());
}

void CGUIMessageBox::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    // Starts from no buttons, so answers that are not set in the attributes disappear from the
    // box.
    flags_ = 0;
    for (const SAnswer& answer : Answers)
        if (in->getBool(answer.attribute))
            flags_ |= answer.flag;
    iconTexture_ = RefPtr<video::ITexture>(in->getTexture("Texture"));
    messageText_ = in->getStringW("MessageText");
    CGUIWindow::deserializeAttributes(in, options);
    // Comes last, after the base class has read its own attributes, so the layout and the centred
    // position follow the loaded flags, text and icon.
    refreshControls();
}

} // namespace kel::gui
