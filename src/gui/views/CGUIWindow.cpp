/*
 * Runs a window with a title bar, three title buttons, dragging and a client area computed by the
 * skin. OnEvent sends interface events to onGUIEvent, which follows the focus and the close
 * button, and mouse events to onMouse, which drags the window; while the window is disabled both
 * go straight to the base class. Drawing first refreshes the client rectangle and the button
 * colours, because skin and enabled state may have changed since the last draw. The active flag,
 * set by focus events, only chooses colours.
 */
#include "gui/views/CGUIWindow.h"

#include "gui/ElementEnvironment.h"
#include "gui/dialogs/DialogFrame.h"

#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUIFont.h"
#include "kel/gui/IGUISkin.h"
#include "kel/gui/IGUISpriteBank.h"
#include "kel/io/IAttributes.h"

#include <utility>

namespace kel::gui
{

CGUIWindow::CGUIWindow(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle)
    : IGUIWindow(GUI_ELEMENT_WINDOW, environment, parent, id, rectangle)
{
    IGUISkin* skin = environment->getSkin();
    const s32 b = skin ? skin->getSize(GUI_SIZE_WINDOW_BUTTON_WIDTH) : 15;
    s32 x = relativeRect_.getWidth() - b - 4;
    // Refers to the member itself, so the loop below fills closeButton_ and the others directly.
    struct STitleButton
    {
        RefPtr<IGUIButton>& button;
        EGUIDefaultText tip;
        const wchar* fallback;
        bool visible;
    };
    const STitleButton buttons[] = {
        {closeButton_, GUI_TEXT_WINDOW_BUTTON_CLOSE, L"Close", true},
        {restoreButton_, GUI_TEXT_WINDOW_BUTTON_RESTORE, L"Restore", false},
        {minimizeButton_, GUI_TEXT_WINDOW_BUTTON_MINIMIZE, L"Minimize", false},
    };
    // The buttons are placed from right to left. In a window 200 wide with b = 15 they start at x
    // = 181, 164 and 147. Hidden ones keep their place, so showing one later needs no new layout.
    for (const STitleButton& each : buttons)
    {
        const wchar* tip = skin ? skin->getDefaultText(each.tip) : each.fallback;
        each.button = environment->addButton({x, 3, x + b, 3 + b}, this, -1, nullptr, tip);
        each.button->setVisible(each.visible);
        each.button->setSubElement(true);
        each.button->setTabStop(false);
        // The buttons keep their distance to the right and top edges.
        each.button->setAlignment(GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_UPPER_LEFT,
                                  GUI_ALIGNMENT_UPPER_LEFT);
        x -= b + 2;
    }
    setTabGroup(true);
    setTabStop(true);
    setTabOrder(-1);
    // Must come after the loop, as it uses all three buttons without a null check.
    updateTitleButtonSprites();
    computeClientRect();
}

void CGUIWindow::setDraggable(bool draggable)
{
    draggable_ = draggable;
    // A drag in progress ends at once instead of going on until the button is released.
    if (!draggable)
        dragging_ = false;
}

video::SColor CGUIWindow::symbolColor() const
{
    const IGUISkin* skin = skinOf(*this);
    return skin ? skin->getColor(isEnabled() ? GUI_COLOR_WINDOW_SYMBOL : GUI_COLOR_GRAY_WINDOW_SYMBOL)
                : video::SColor(0);
}

video::SColor CGUIWindow::borderColor() const
{
    const IGUISkin* skin = skinOf(*this);
    return skin ? skin->getColor(active_ ? GUI_COLOR_ACTIVE_BORDER : GUI_COLOR_INACTIVE_BORDER) : video::SColor(0);
}

void CGUIWindow::updateTitleButtonSprites()
{
    IGUISkin* skin = skinOf(*this);
    IGUISpriteBank* bank = skin ? skin->getSpriteBank() : nullptr;
    // Without a bank nothing changes, not even currentIconColor_, so draw tries again while that
    // differs from the wanted colour.
    if (!bank)
        return;
    // Remembered so that draw can tell when the buttons need a new colour.
    currentIconColor_ = symbolColor();
    const std::pair<IGUIButton*, EGUIDefaultIcon> icons[] = {{closeButton_.get(), GUI_ICON_WINDOW_CLOSE},
                                                             {restoreButton_.get(), GUI_ICON_WINDOW_RESTORE},
                                                             {minimizeButton_.get(), GUI_ICON_WINDOW_MINIMIZE}};
    for (const auto& [button, icon] : icons)
    {
        button->setSpriteBank(bank);
        for (EGUIButtonState state : {GUI_BUTTON_STATE_UP, GUI_BUTTON_STATE_DOWN})
            button->setSprite(state, s32(skin->getIcon(icon)), currentIconColor_);
    }
}

// Sets clientRect_ relative to the window's upper left corner. Without a background or a skin the
// whole window is client area.
void CGUIWindow::computeClientRect()
{
    IGUISkin* skin = skinOf(*this);
    if (!drawBackground_ || !skin)
    {
        clientRect_ = core::recti(0, 0, absoluteRect_.getWidth(), absoluteRect_.getHeight());
        return;
    }
    skin->draw3DWindowBackground(this, drawTitleBar_, borderColor(), absoluteRect_, &absoluteClippingRect_,
                                 &clientRect_);
    // The skin works in screen coordinates: for a window at (100, 50), a client area starting at
    // (101, 70) becomes one starting at (1, 20).
    clientRect_ -= absoluteRect_.UpperLeftCorner;
}

void CGUIWindow::draw()
{
    if (visible_)
        if (IGUISkin* skin = skinOf(*this))
        {
            computeClientRect();
            // The symbol colour depends on the enabled state and the skin, and neither announces a
            // change here, so it is compared at every draw.
            if (currentIconColor_ != symbolColor())
                updateTitleButtonSprites();
            if (drawBackground_)
            {
                // The returned rectangle is where the title goes; the offsets below move the text
                // in from its edges.
                core::recti title = skin->draw3DWindowBackground(this, drawTitleBar_, borderColor(), absoluteRect_,
                                                                 &absoluteClippingRect_);
                IGUIFont* font = skin->getFont(GUI_FONT_WINDOW);
                if (drawTitleBar_ && !text_.empty() && font)
                {
                    title.UpperLeftCorner.X += skin->getSize(GUI_SIZE_TITLE_BAR_TEXT_X);
                    title.UpperLeftCorner.Y += skin->getSize(GUI_SIZE_TITLE_BAR_TEXT_Y);
                    title.LowerRightCorner.X -= skin->getSize(GUI_SIZE_WINDOW_BUTTON_WIDTH) + 5;
                    font->draw(text_, title,
                               skin->getColor(active_ ? GUI_COLOR_ACTIVE_CAPTION : GUI_COLOR_INACTIVE_CAPTION), false,
                               true, &absoluteClippingRect_);
                }
            }
        }
    // Called for a hidden window or one without a skin too; the base class decides what happens
    // then.
    IGUIElement::draw();
}

bool CGUIWindow::OnEvent(const SEvent& event)
{
    if (isEnabled())
    {
        if (event.EventType == EVENT_GUI)
            return onGUIEvent(event);
        if (event.EventType == EVENT_MOUSE_INPUT)
            return onMouse(event.MouseInput);
    }
    return IGUIElement::OnEvent(event);
}

bool CGUIWindow::onGUIEvent(const SEvent& event)
{
    IGUIElement* caller = event.GUIEvent.Caller;
    switch (event.GUIEvent.EventType)
    {
    case GUI_EVENT_FOCUS_LOST:
        dragging_ = false;
        active_ = false;
        break;
    case GUI_EVENT_FOCUSED:
        // The window counts as active when the focus goes to it or to anything inside it, and
        // becomes inactive when it goes elsewhere.
        active_ = parent_ && caller && (caller == this || caller->isDescendantOf(this));
        if (active_)
            parent_->bringToFront(this);
        break;
    case GUI_EVENT_BUTTON_CLICKED:
        if (caller == closeButton_.get())
        {
            // Both the parent's handler and remove() may drop the last other reference to the
            // window.
            const RefPtr<IGUIElement> self(this);
            // A parent that handles the event by returning true keeps the window open; otherwise
            // the window removes itself.
            if (!parent_ || !sendToParent(GUI_EVENT_CLOSED))
                remove();
            return true;
        }
        break;
    default:
        break;
    }
    return IGUIElement::OnEvent(event);
}

bool CGUIWindow::onMouse(const SEvent::SMouseInput& mouse)
{
    const core::vector2di point(mouse.X, mouse.Y);
    switch (mouse.Event)
    {
    case MOUSE_LEFT_PRESSED:
        dragStart_ = point;
        // The press brings even a fixed window to the front, but starts a drag only if dragging is
        // allowed.
        dragging_ = draggable_;
        if (parent_)
            parent_->bringToFront(this);
        return true;
    case MOUSE_LEFT_RELEASED:
        dragging_ = false;
        return true;
    case MOUSE_MOVED:
        // The release may have happened where this window did not see it, so a move without the
        // button held ends the drag.
        if (!mouse.isLeftPressed())
        {
            dragging_ = false;
            break;
        }
        if (!dragging_)
            break;
        dragDialog(this, dragStart_, point);
        return true;
    default:
        break;
    }
    // Only the mouse part was passed in, so the event is rebuilt for the base class.
    SEvent event{};
    event.EventType = EVENT_MOUSE_INPUT;
    event.MouseInput = mouse;
    return IGUIElement::OnEvent(event);
}

void CGUIWindow::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addBool("IsDraggable", draggable_);
    out->addBool("DrawBackground", drawBackground_);
    out->addBool("DrawTitlebar", drawTitleBar_);
    // Visibility is asked of the buttons themselves, since the window keeps no flags for it. The
    // names must match those in deserializeAttributes.
    out->addBool("IsCloseVisible", closeButton_->isVisible());
    out->addBool("IsMinVisible", minimizeButton_->isVisible());
    out->addBool("IsRestoreVisible", restoreButton_->isVisible());
}

void CGUIWindow::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    // Drag and focus belong to the moment and are not stored, so a loaded window starts without
    // either.
    dragging_ = false;
    active_ = false;
    draggable_ = in->getBool("IsDraggable");
    drawBackground_ = in->getBool("DrawBackground");
    drawTitleBar_ = in->getBool("DrawTitlebar");
    closeButton_->setVisible(in->getBool("IsCloseVisible"));
    minimizeButton_->setVisible(in->getBool("IsMinVisible"));
    restoreButton_->setVisible(in->getBool("IsRestoreVisible"));
    // Comes last because the result depends on the background and title bar flags just read.
    computeClientRect();
}

} // namespace kel::gui
