/*
 * Runs the GUI as the root of its own element tree. Input enters at postEventFromUser: a mouse
 * event first updates what lies under the pointer, then goes to the focused element, or to the
 * hovered one when nothing has the focus; keys go to the focus, and an unused Tab moves it.
 * drawAll fits the root to the screen, draws the tree and then updates the tooltip. The add calls
 * attach a new element to a parent and hand out a pointer without a reference. Handlers can change
 * focus, hover and tree during an event, so references are held across such calls.
 */
#include "CGUIEnvironment.h"

#include "BuiltInFont.h"
#include "CDefaultGUIElementFactory.h"
#include "CGUIFont.h"
#include "CGUIImageList.h"
#include "CGUISkin.h"
#include "CGUISpriteBank.h"
#include "controls/CGUIButton.h"
#include "controls/CGUICheckBox.h"
#include "controls/CGUIComboBox.h"
#include "controls/CGUIContextMenu.h"
#include "controls/CGUIEditBox.h"
#include "controls/CGUIImage.h"
#include "controls/CGUIInOutFader.h"
#include "controls/CGUIMenu.h"
#include "controls/CGUIModalScreen.h"
#include "controls/CGUIScrollBar.h"
#include "controls/CGUISpinBox.h"
#include "controls/CGUIStaticText.h"
#include "controls/CGUIToolBar.h"
#include "core/COwnerHandle.h"
#include "core/LoadBoundary.h"
#include "dialogs/CGUIColorSelectDialog.h"
#include "dialogs/CGUIFileOpenDialog.h"
#include "dialogs/CGUIMessageBox.h"
#include "kel/core/Logging.h"
#include "kel/core/SystemClock.h"
#include "kel/gui/IGUIBitmapFont.h"
#include "views/CGUIListBox.h"
#include "views/CGUIMeshViewer.h"
#include "views/CGUITabControl.h"
#include "views/CGUITable.h"
#include "views/CGUITreeView.h"
#include "views/CGUIWindow.h"

namespace kel::gui
{

namespace
{

core::recti screenRectOf(const video::IVideoDriver* driver)
{
    // Without a driver the root is an empty rectangle at the origin, and followScreenSize leaves
    // it alone.
    if (!driver)
        return {0, 0, 0, 0};
    const core::dimension2du size = driver->getScreenSize();
    return {0, 0, s32(size.Width), s32(size.Height)};
}

/// A new element, held while its add call finishes it; its constructor attached it to its parent. Memory that
/// runs out before the call is done takes it out again, so that a failed add call leaves nothing attached.
template <class Element>
class CAttached
{
public:
    explicit CAttached(Element* created) : element_(adopt(created)) {}
    ~CAttached()
    {
        // The count is compared with the one taken when the holder was made, not with zero. An add
        // call that runs while another exception is already unwinding sees 1 at both points and
        // counts as finished; 0 then 1 means that this call failed.
        if (std::uncaught_exceptions() > exceptions_)
        {
            // Destructors are noexcept by default, so an exception that left this one would end
            // the program.
            try
            {
                element_->remove();
            }
            catch (const std::bad_alloc&) // the parent found no memory to let it go: it stays there
            {
            }
        }
    }
    CAttached(const CAttached&) = delete;
    CAttached& operator=(const CAttached&) = delete;

    Element* get() const { return element_.get(); }
    Element* operator->() const { return element_.get(); }
    operator Element*() const { return element_.get(); }

private:
    RefPtr<Element> element_;
    int exceptions_ = std::uncaught_exceptions();
};

template <class Element>
CAttached<Element> attached(Element* created)
{
    // The holder is built directly in the caller's variable, which is why it can be returned
    // although copying is deleted, and why its destructor runs once.
    return CAttached<Element>(created);
}

/// The finished element for the caller, held by its parent alone; null when a handler removed it while it was
/// being made, which would leave the caller a pointer to nothing.
template <class Element>
Element* handOut(const CAttached<Element>& element)
{
    // The caller's holder still has its reference here, so the element can be asked for its parent
    // even after a handler removed it.
    return element->getParent() ? element.get() : nullptr;
}

// The result is the receiver's own answer. setFocus and removeFocus read true as a refusal; the
// hover events ignore it.
bool sendGUIEvent(IGUIElement* receiver, IGUIElement* caller, IGUIElement* other, EGUIEventType type)
{
    return receiver->OnEvent(makeGUIEvent(caller, other, type));
}

} // namespace

CGUIEnvironment::CGUIEnvironment(io::IFileSystem* fileSystem, video::IVideoDriver* driver, IOSServices* osServices)
    : IGUIElement(GUI_ELEMENT_ROOT, nullptr, nullptr, 0, screenRectOf(driver)),
      driver_(driver),
      fileSystem_(fileSystem),
      osServices_(osServices)
{
    // The order of these steps matters: the factory is built on the handle, and createSkin takes
    // its font from getBuiltInFont, so the built-in font has to be loaded before the skin is made.
    environment_ = makeRef<CGUIEnvironmentHandle>(this);
    registerGUIElementFactory(adopt(new CDefaultGUIElementFactory(environment_.get())).get());
    loadBuiltInFont();
    // createSkin returns a reference that the caller owns, so it is adopted rather than counted a
    // second time.
    skin_ = adopt(createSkin(GUI_SKIN_WINDOWS_METALLIC));
    setTabGroup(true);
}

CGUIEnvironment::~CGUIEnvironment()
{
    // The slots that refer to elements are emptied before the children go, so that none of them
    // keeps an element past the loop below.
    hold(hoveredNoSubelement_, nullptr);
    hold(hovered_, nullptr);
    focus_ = nullptr;
    toolTip_.element = nullptr;
    skin_ = nullptr;
    // The elements go first, while everything they may ask the environment for is still there.
    while (!children_.empty())
        removeChild(children_.back().get());
    fonts_.clear();
    spriteBanks_.clear();
    // Elements and factories the application still holds find no environment from here on.
    environment_->release();
}

core::recti CGUIEnvironment::screenRect() const { return screenRectOf(driver_.get()); }

void CGUIEnvironment::hold(SHeld& slot, IGUIElement* element)
{
    slot.element = element;
    // A reference to the root held by the root itself would keep its count above zero, and the
    // environment would not be destroyed. The raw pointer still names it, so comparisons with
    // `this` work.
    slot.reference = element == this ? nullptr : element;
}

void CGUIEnvironment::followScreenSize()
{
    if (!driver_)
        return;
    const core::dimension2du size = driver_->getScreenSize();
    const core::vector2di corner(s32(size.Width), s32(size.Height));
    // Nothing is recalculated while the size stays the same. When a screen of 800 x 600 becomes
    // 1024 x 768, the corner (1024, 768) goes into the desired, absolute and clipping rectangles
    // before the tree is updated.
    if (absoluteRect_.LowerRightCorner != corner)
    {
        desiredRect_.LowerRightCorner = corner;
        absoluteRect_ = desiredRect_;
        absoluteClippingRect_ = desiredRect_;
        updateAbsolutePosition();
    }
}

void CGUIEnvironment::drawAll()
{
    // The size is matched before drawing, so that this frame and the placing of a tooltip, which
    // reads absoluteRect_, use the current screen.
    followScreenSize();
    RefPtr<IGUIElement> self(this);
    // The elements take the skin as they draw; a call made from inside a draw call may set another, and the one
    // that they hold stays, with its fonts and sprites, until the frame is drawn.
    const RefPtr<IGUISkin> skin = skin_;
    // The tip is a child of the root like other elements; raising it each frame keeps it above
    // those added or raised since.
    if (toolTip_.element)
        bringToFront(toolTip_.element.get());
    draw();
    // This runs after the draw, so a tooltip made here is first seen in the next frame.
    OnPostRender(SystemClock::getTime());
}

// True means that the focus was set; false means that the element already had it or that a handler
// refused by absorbing an event. The old element is asked first, then the new one, and focus_ is
// written only after both have let the change pass.
bool CGUIEnvironment::setFocus(IGUIElement* element)
{
    if (element == focus_.get())
        return false;
    // Focusing the root means clearing the focus. The equality test comes before this, so focusing
    // the root while nothing is focused still returns true.
    if (element == this)
        element = nullptr;
    const RefPtr<IGUIElement> self(this);
    // Taken before the first event goes out, because the handler of the old element may remove the
    // new one from the tree.
    RefPtr<IGUIElement> next(element);
    if (RefPtr<IGUIElement> old = focus_)
        if (sendGUIEvent(old.get(), old.get(), element, GUI_EVENT_FOCUS_LOST))
            return false;
    // focus_ is read afresh for this event, since the handler of the first one may have changed
    // it.
    if (next && sendGUIEvent(next.get(), next.get(), focus_.get(), GUI_EVENT_FOCUSED))
        return false;
    focus_ = std::move(next);
    return true;
}

// The focused element can refuse by absorbing the focus-lost event, and the result is then false.
// With nothing focused the call succeeds at once.
bool CGUIEnvironment::removeFocus(IGUIElement* element)
{
    if (!focus_)
        return true;
    const RefPtr<IGUIElement> self(this);
    if (element == focus_.get())
    {
        RefPtr<IGUIElement> old = focus_;
        if (sendGUIEvent(old.get(), old.get(), nullptr, GUI_EVENT_FOCUS_LOST))
            return false;
    }
    focus_ = nullptr;
    return true;
}

void CGUIEnvironment::forgetUnbuilt(const IGUIElement* element)
{
    // The element's reference dies with it, not through a drop.
    if (focus_.get() == element)
    {
        [[maybe_unused]] IGUIElement* gone = focus_.release();
    }
}

void CGUIEnvironment::clear()
{
    const RefPtr<IGUIElement> self(this);
    // The slot is emptied directly instead of through removeFocus: no focus-lost event is sent, so
    // no handler can refuse.
    focus_ = nullptr;
    // A slot that names the root may stay as it is, because the root outlives the clearing.
    if (hovered_.element != this)
        hold(hovered_, nullptr);
    if (hoveredNoSubelement_.element != this)
        hold(hoveredNoSubelement_, nullptr);
    // The list is read again on each pass, as a removal may change it further. The loop relies on
    // remove() taking the element out of children_; an override that left it attached would keep
    // the loop running.
    while (!children_.empty())
        children_.back()->remove();
}

void CGUIEnvironment::updateHoveredElement(core::vector2di position)
{
    // These copies carry references, so the element being left can still be told after the slots
    // have moved on, even if nothing else holds it.
    const SHeld previous = hovered_;
    const SHeld previousNoSubelement = hoveredNoSubelement_;
    lastHoveredMousePosition_ = position;

    IGUIElement* hovered = getElementFromPoint(position);
    if (toolTip_.element && hovered == toolTip_.element.get())
    {
        // The tip moves away from under the pointer and shows again at once at the new place.
        removeToolTip();
        hovered = getElementFromPoint(position);
    }
    IGUIElement* owner = hovered;
    // A sub-element counts as a part of what contains it: the owner is the nearest ancestor, or
    // the element itself, that is not a sub-element. The tooltip belongs to this owner.
    while (owner && owner->isSubElement())
        owner = owner->getParent();
    // Both slots are set before any event is sent, so a handler that looks at the environment
    // finds the new state.
    hold(hovered_, hovered);
    hold(hoveredNoSubelement_, owner);

    if (hovered != previous.element)
    {
        if (previous.element)
            sendGUIEvent(previous.element, previous.element, nullptr, GUI_EVENT_LEFT);
        // The handler above may have replaced the hovered element; tell the one this event found.
        if (hovered)
            sendGUIEvent(hovered, hovered, hovered, GUI_EVENT_HOVERED);
    }
    // Only a change of owner restarts the waiting time. Moving between parts of one owner keeps
    // enterTime, and so does removing the tip from under the pointer, which is why that tip can
    // return in the next updateToolTip.
    if (owner != previousNoSubelement.element)
    {
        removeToolTip();
        if (owner)
            toolTip_.enterTime = SystemClock::getTime();
    }
}

void CGUIEnvironment::removeToolTip()
{
    // Moving the reference out empties the slot before remove() runs, so code reached from the
    // removal finds no tooltip to remove again.
    if (RefPtr<IGUIStaticText> tip = std::move(toolTip_.element))
        tip->remove();
}

void CGUIEnvironment::updateToolTip(u32 timeMs)
{
    IGUIElement* owner = hoveredNoSubelement_.element;
    IGUISkin* skin = skin_.get();
    IGUIFont* font = skin ? skin->getFont(GUI_FONT_TOOLTIP) : nullptr;
    // A tip is due when the pointer has stayed with one owner for launchTime, or when a tip was
    // last visible at least relaunchTime but less than launchTime ago. With a launchTime of 1000
    // and a relaunchTime of 500, say, an owner entered 600 ms after a tip went gets its own
    // without the full wait; after 1200 ms the full wait applies.
    const bool rested = timeMs - toolTip_.enterTime >= toolTip_.launchTime;
    const bool quickAgain = toolTip_.shownBefore && timeMs - toolTip_.lastTime >= toolTip_.relaunchTime &&
                            timeMs - toolTip_.lastTime < toolTip_.launchTime;
    // The root gets no tip. A font is found only through a skin, so testing the font also covers
    // the uses of the skin below.
    if (!toolTip_.element && owner && owner != this && (rested || quickAgain) && !owner->getToolTipText().empty() &&
        font)
    {
        const core::stringw& text = owner->getToolTipText();
        core::dimension2di size(font->getDimension(text.chars()));
        size.Width += 2 * skin->getSize(GUI_SIZE_TEXT_DISTANCE_X);
        size.Height += 2 * skin->getSize(GUI_SIZE_TEXT_DISTANCE_Y);
        const core::vector2di mouse = lastHoveredMousePosition_;
        // The tip lies above the pointer, with its lower edge two pixels over it. For a pointer at
        // (100, 50) and a size of 84 x 16, margins included, the rectangle is (100, 33, 184, 48).
        core::recti rect(mouse.X, mouse.Y - size.Height - 1, mouse.X + size.Width, mouse.Y - 2);
        const core::recti& screen = absoluteRect_;
        // A tip larger than the screen in either direction cannot be fitted and stays where it is.
        if (rect.getWidth() <= screen.getWidth() && rect.getHeight() <= screen.getHeight())
        {
            // First the tip is pulled left and up, then pushed right and down. On a screen 160
            // pixels wide, a tip from 100 to 184 shifts by -24 and spans 76 to 160. Near the upper
            // edge the push down can lay the tip over the pointer; updateHoveredElement deals with
            // that case.
            core::vector2di shift(std::min(0, screen.LowerRightCorner.X - rect.LowerRightCorner.X),
                                  std::min(0, screen.LowerRightCorner.Y - rect.LowerRightCorner.Y));
            rect += shift;
            rect += core::vector2di(std::max(0, screen.UpperLeftCorner.X - rect.UpperLeftCorner.X),
                                    std::max(0, screen.UpperLeftCorner.Y - rect.UpperLeftCorner.Y));
        }
        IGUIStaticText* tip = addStaticText(text.chars(), rect, true, true, this, -1, true);
        // Null means that a handler took the label away while it was being made.
        if (!tip)
            return;
        tip->setOverrideColor(skin->getColor(GUI_COLOR_TOOL_TIP));
        tip->setBackgroundColor(skin->getColor(GUI_COLOR_TOOL_TIP_BACKGROUND));
        tip->setOverrideFont(font);
        // As a sub-element the tip does not become a tooltip owner itself: the walk in
        // updateHoveredElement goes on to its parent.
        tip->setSubElement(true);
        toolTip_.element = tip;
        // The text may wrap within the label's width, so the height is read from the label after
        // its font is set. The upper left corner stays and the lower edge moves.
        core::recti placed = tip->getRelativePosition();
        placed.LowerRightCorner.Y = placed.UpperLeftCorner.Y + tip->getTextHeight();
        tip->setRelativePosition(placed);
    }
    if (toolTip_.element && toolTip_.element->isVisible())
    {
        // Refreshed as long as the tip is visible, so once the tip goes this is when it was last
        // seen, which is where the short relaunch wait starts.
        toolTip_.lastTime = timeMs;
        toolTip_.shownBefore = true;
        // The hover slot can keep an owner alive after it has left the tree, so a missing parent
        // has to be tested as well as a missing or hidden owner.
        if (!owner || !owner->isVisible() || !owner->getParent())
            removeToolTip();
    }
}

bool CGUIEnvironment::postMouseEvent(const SEvent& event)
{
    RefPtr<IGUIElement> self(this);
    updateHoveredElement({event.MouseInput.X, event.MouseInput.Y});
    // A copy, because the handlers below may move the hover; the event still goes to the element
    // that was under the pointer when it arrived.
    SHeld hovered = hovered_;

    // A press on the focused element leaves the focus alone, and so does a press that hits no
    // element while something is focused. A press on the bare root clears the focus through
    // setFocus.
    if (event.MouseInput.Event == MOUSE_LEFT_PRESSED &&
        (!focus_ || (hovered.element && hovered.element != focus_.get())))
        setFocus(hovered.element);

    if (RefPtr<IGUIElement> focus = focus_)
    {
        if (focus->OnEvent(event))
            return true;
        // An element that keeps the focus shuts out the hovered one, even when it made no use of
        // the event. The hovered element is tried only if nothing was focused or the handler gave
        // the focus up.
        if (focus_)
            return false;
    }
    return hovered.element ? hovered.element->OnEvent(event) : false;
}

bool CGUIEnvironment::postKeyEvent(const SEvent& event)
{
    RefPtr<IGUIElement> self(this);
    if (RefPtr<IGUIElement> focus = focus_)
        if (focus->OnEvent(event))
            return true;
    // Reached only if the focused element did not absorb the key. Shift reverses the direction and
    // Control steps between tab groups instead of single elements.
    if (event.KeyInput.Key == KEY_TAB && event.KeyInput.PressedDown)
    {
        IGUIElement* next = getNextTabElement(event.KeyInput.Shift, event.KeyInput.Control);
        // The result of setFocus is passed on, so a Tab whose focus change was refused counts as
        // unused.
        if (next && next != focus_.get())
            return setFocus(next);
    }
    return false;
}

bool CGUIEnvironment::postEventFromUser(const SEvent& event)
{
    switch (event.EventType)
    {
    case EVENT_MOUSE_INPUT:
        return postMouseEvent(event);
    case EVENT_KEY_INPUT:
        return postKeyEvent(event);
    // Other event types do not drive the GUI; false leaves them to the caller.
    default:
        return false;
    }
}

IGUIElement* CGUIEnvironment::getNextTabElement(bool reverse, bool group)
{
    IGUIElement* start = this;
    // Stays -1 when no tab order can be taken from the focus, such as when nothing is focused.
    s32 startOrder = -1;
    if (IGUIElement* focus = focus_.get())
    {
        IGUIElement* tabGroup = focus->getTabGroup();
        // Stepping between groups starts at the order of the focused element's group and searches
        // from the root. Stepping between elements searches inside that group only.
        if (group && tabGroup)
            startOrder = tabGroup->getTabOrder();
        else if (!group && !focus->isTabGroup())
        {
            IGUIElement* element = focus;
            startOrder = element->getTabOrder();
            // A focused element without a tab order borrows that of the nearest ancestor with one:
            // orders of -1, -1 and 4 on the way up give 4. The climb ends at the top of the tree
            // even if nothing was found.
            while (startOrder == -1 && element->getParent())
            {
                element = element->getParent();
                startOrder = element->getTabOrder();
            }
            if (tabGroup)
                start = tabGroup;
        }
        else if (!group && tabGroup)
            start = tabGroup;
    }
    IGUIElement* first = nullptr;
    IGUIElement* closest = nullptr;
    start->getNextElement(startOrder, reverse, group, first, closest, false);
    if (closest)
        return closest;
    if (first)
        return first;
    // In group mode the root stands for no other group, and postKeyEvent clears the focus by
    // passing it to setFocus. Otherwise null leaves the focus where it is.
    return group ? this : nullptr;
}

bool CGUIEnvironment::OnEvent(const SEvent& event)
{
    if (!userReceiver_)
        return false;
    // Raw mouse and key input is not passed to the user's receiver from here; false reports it as
    // unused to whoever posted it.
    if (event.EventType == EVENT_MOUSE_INPUT || event.EventType == EVENT_KEY_INPUT)
        return false;
    // Events that the root raises about itself, such as its own hover events, are not reported to
    // the user.
    if (event.EventType == EVENT_GUI && event.GUIEvent.Caller == this)
        return false;
    return userReceiver_->OnEvent(event);
}

void CGUIEnvironment::OnPostRender(u32 timeMs)
{
    updateToolTip(timeMs);
    IGUIElement::OnPostRender(timeMs);
}

IGUIButton* CGUIEnvironment::addButton(const core::recti& rectangle, IGUIElement* parent, s32 id, const wchar* text,
                                       const wchar* toolTipText)
{
    // The usual course of an add call: the element is made under the given parent or the root, set
    // up while the holder guards it, and handed out without a reference for the caller. A caller
    // that wants to keep it past its removal has to grab one.
    const auto button = attached(new CGUIButton(this, parentOrRoot(parent), id, rectangle));
    if (text)
        button->setText(text);
    if (toolTipText)
        button->setToolTipText(toolTipText);
    return handOut(button);
}

IGUIScrollBar* CGUIEnvironment::addScrollBar(bool horizontal, const core::recti& rectangle, IGUIElement* parent, s32 id)
{
    return handOut(attached(new CGUIScrollBar(horizontal, this, parentOrRoot(parent), id, rectangle)));
}

IGUIImage* CGUIEnvironment::addImage(video::ITexture* image, core::vector2di position, bool useAlphaChannel,
                                     IGUIElement* parent, s32 id, const wchar* text)
{
    // Without a texture the image has no area. A 64 x 32 texture at (10, 20) gives the rectangle
    // (10, 20, 74, 52).
    core::dimension2di size(0, 0);
    if (image)
        size = core::dimension2di(image->getOriginalSize());
    auto* element = addImage(core::recti(position, size), parent, id, text, useAlphaChannel);
    if (image)
        element->setImage(image);
    return element;
}

IGUIImage* CGUIEnvironment::addImage(const core::recti& rectangle, IGUIElement* parent, s32 id, const wchar* text,
                                     bool useAlphaChannel)
{
    const auto element = attached(new CGUIImage(this, parentOrRoot(parent), id, rectangle));
    if (text)
        element->setText(text);
    if (useAlphaChannel)
        element->setUseAlphaChannel(true);
    return handOut(element);
}

IGUICheckBox* CGUIEnvironment::addCheckBox(bool checked, const core::recti& rectangle, IGUIElement* parent, s32 id,
                                           const wchar* text)
{
    const auto box = attached(new CGUICheckBox(checked, this, parentOrRoot(parent), id, rectangle));
    if (text)
        box->setText(text);
    return handOut(box);
}

IGUIStaticText* CGUIEnvironment::addStaticText(const wchar* text, const core::recti& rectangle, bool border,
                                               bool wordWrap, IGUIElement* parent, s32 id, bool fillBackground)
{
    const auto label =
        attached(new CGUIStaticText(text, border, this, parentOrRoot(parent), id, rectangle, fillBackground));
    label->setWordWrap(wordWrap);
    return handOut(label);
}

void CGUIEnvironment::registerGUIElementFactory(IGUIElementFactory* factory) { factories_.add(factory); }

IGUIElementFactory* CGUIEnvironment::getGUIElementFactory(u32 index) const { return factories_.get(index); }

IGUIElement* CGUIEnvironment::addGUIElement(const c8* typeName, IGUIElement* parent)
{
    const RefPtr<IGUIElement> self(this);
    // The factories are asked in turn and the first element made wins, so a later factory gets
    // only the names that the earlier ones return null for.
    for (IGUIElementFactory* factory : factories_)
        if (IGUIElement* element = factory->addGUIElement(typeName, parent ? parent : this))
            return element;
    return nullptr;
}

// Null is handled by the code here: updateToolTip makes no new tip, addMessageBox returns null and
// addListBox turns to the built-in font for its sprites.
void CGUIEnvironment::setSkin(IGUISkin* skin) { skin_ = skin; }

IGUISkin* CGUIEnvironment::createSkin(EGUISkinType type)
{
    auto skin = makeRef<CGUISkin>(type, driver_.get());
    IGUIFont* font = getBuiltInFont();
    if (font)
        skin->setFont(font);
    // A font of another kind has no sprite bank to offer, and the skin is then given null.
    auto* bitmapFont = font && font->getType() == GUI_FONT_TYPE_BITMAP ? dynamic_cast<IGUIBitmapFont*>(font) : nullptr;
    skin->setSpriteBank(bitmapFont ? bitmapFont->getSpriteBank() : nullptr);
    return skin.release();
}

void CGUIEnvironment::loadBuiltInFont()
{
    auto file = adopt(io::createMemoryReadFile(BuiltInFontImage, s32(BuiltInFontImageSize), DefaultFontName, false));
    auto font = makeRef<CGUIFont>(this, DefaultFontName);
    // On failure nothing is registered and the environment goes on; getBuiltInFont then gives the
    // first font added later, or null until there is one.
    if (!font->load(file.get()))
    {
        Logging::log("Error: Could not load built-in Font. Did you compile without the BMP loader?", LOG_ERROR);
        return;
    }
    fonts_.add(DefaultFontName, font.get());
    builtInFont_ = font.get();
}

IGUIFont* CGUIEnvironment::getBuiltInFont() const
{
    // removeFont may have taken the built-in font out, so the pointer is used only while the list
    // still contains it. Otherwise the first registered font stands in.
    return fonts_.contains(builtInFont_) ? builtInFont_ : fonts_.first();
}

IGUIFont* CGUIEnvironment::addFont(const io::path& name, IGUIFont* font)
{
    if (!font)
        return nullptr;
    // A name that is taken keeps its font: the caller gets the registered one back, not the one
    // passed in.
    if (IGUIFont* registered = fonts_.find(name))
        return registered;
    fonts_.add(name, font);
    return font;
}

void CGUIEnvironment::removeFont(IGUIFont* font)
{
    if (font)
        fonts_.remove(font);
}

RefPtr<IGUIFont> CGUIEnvironment::loadXMLFont(const io::path& fileName)
{
    auto reader = adopt(fileSystem_->openXMLReader(fileName));
    if (!reader)
        return nullptr;
    while (reader->read())
    {
        if (reader->getNodeType() != io::XML_NODE_ELEMENT || std::wstring_view(reader->getNodeName()) != L"font")
            continue;
        // A missing type attribute reads as an empty string, which matches neither kind.
        const std::wstring_view type(reader->getAttributeValueOrEmpty(L"type"));
        if (type == L"vector")
            Logging::log("Unable to load font, XML vector fonts are not supported yet", fileName, LOG_ERROR);
        else if (type == L"bitmap")
        {
            // Texture names are looked for beside the description, which also works inside an archive.
            auto font = makeRef<CGUIFont>(this, fileName);
            if (font->loadFontXML(reader.get(), fileSystem_->getDirectoryPart(fileName), fileName))
                return font;
        }
        // Only the first font element counts. A vector font, an unknown type or a failed load ends
        // the search with null, and findOrLoadFont then tries the file as an image.
        break;
    }
    return nullptr;
}

IGUIFont* CGUIEnvironment::getFont(const io::path& fileName)
{
    const RefPtr<IGUIElement> self(this);
    return core::guardLoad(fileName, [&] { return findOrLoadFont(fileName); });
}

IGUIFont* CGUIEnvironment::findOrLoadFont(const io::path& fileName)
{
    // The list is asked before the file system, so the built-in font is found under its name
    // although no such file need exist.
    if (IGUIFont* registered = fonts_.find(fileName))
        return registered;
    if (!fileSystem_ || !fileSystem_->fileExists(fileName))
    {
        Logging::log("Could not load font because the file does not exist", fileName, LOG_ERROR);
        return nullptr;
    }
    RefPtr<IGUIFont> font = loadXMLFont(fileName);
    if (!font)
    {
        auto imageFont = makeRef<CGUIFont>(this, fileName);
        if (!imageFont->load(fileName))
            return nullptr;
        font = RefPtr<IGUIFont>(std::move(imageFont));
    }
    // The local reference ends with this method, so the one in the list keeps the returned font
    // alive. A failed load is not registered and is tried again on the next call.
    fonts_.add(fileName, font.get());
    return font.get();
}

IGUISpriteBank* CGUIEnvironment::getSpriteBank(const io::path& fileName)
{
    const RefPtr<IGUIElement> self(this);
    if (IGUISpriteBank* bank = spriteBanks_.find(fileName))
        return bank;
    if (fileSystem_ && !fileSystem_->fileExists(fileName) && fileName != DefaultFontName)
        Logging::log("Could not load sprite bank because the file does not exist", fileName, LOG_DEBUG);
    return nullptr;
}

IGUISpriteBank* CGUIEnvironment::addEmptySpriteBank(const io::path& name)
{
    // Unlike addFont, a taken name gives null and not the registered entry, so a bank returned
    // from here is new.
    if (spriteBanks_.find(name))
        return nullptr;
    auto bank = makeRef<CGUISpriteBank>(this);
    spriteBanks_.add(name, bank.get());
    return bank.get();
}

IGUIImageList* CGUIEnvironment::createImageList(video::ITexture* texture, core::dimension2di imageSize,
                                                bool useAlphaChannel)
{
    auto list = makeRef<CGUIImageList>(driver_.get());
    if (!list->createImageList(texture, imageSize, useAlphaChannel))
        return nullptr;
    // The caller owns this reference and has to drop it; after a failure above, the unfinished
    // list goes with the local reference.
    return list.release();
}

IGUIEnvironment* createGUIEnvironment(io::IFileSystem* fileSystem, video::IVideoDriver* driver, IOSServices* osServices)
{
    return new CGUIEnvironment(fileSystem, driver, osServices);
}

} // namespace kel::gui

namespace kel::gui
{

IGUIEditBox* CGUIEnvironment::addEditBox(const wchar* text, const core::recti& rectangle, bool border,
                                         IGUIElement* parent, s32 id)
{
    return handOut(attached(new CGUIEditBox(text, border, this, parentOrRoot(parent), id, rectangle)));
}

IGUIInOutFader* CGUIEnvironment::addInOutFader(const core::recti* rectangle, IGUIElement* parent, s32 id)
{
    // The driver is asked for the current size because the root's own rectangle follows a resize
    // only at the next drawAll.
    const core::recti area = rectangle ? *rectangle : screenRect();
    return handOut(attached(new CGUIInOutFader(this, parentOrRoot(parent), id, area)));
}

IGUIElement* CGUIEnvironment::addModalScreen(IGUIElement* parent)
{
    return handOut(attached(new CGUIModalScreen(this, parentOrRoot(parent), -1)));
}

IGUIToolBar* CGUIEnvironment::addToolBar(IGUIElement* parent, s32 id)
{
    return handOut(attached(new CGUIToolBar(this, parentOrRoot(parent), id, {0, 0, 10, 10})));
}

IGUISpinBox* CGUIEnvironment::addSpinBox(const wchar* text, const core::recti& rectangle, bool border,
                                         IGUIElement* parent, s32 id)
{
    return handOut(attached(new CGUISpinBox(text, border, this, parentOrRoot(parent), id, rectangle)));
}

IGUIContextMenu* CGUIEnvironment::addContextMenu(const core::recti& rectangle, IGUIElement* parent, s32 id)
{
    return handOut(attached(new CGUIContextMenu(this, parentOrRoot(parent), id, rectangle, true, true)));
}

// Puts a modal screen under the element's parent and moves the element into it, giving parent,
// screen, element. An element that a handler has already removed gets no screen, and handOut
// returns null for it.
void CGUIEnvironment::makeModal(IGUIElement* element)
{
    // The screen goes where the element stands now: a handler may have taken its parent away meanwhile.
    if (IGUIElement* parent = element->getParent())
        attached(new CGUIModalScreen(this, parent, -1))->addChild(element);
}

IGUIWindow* CGUIEnvironment::addWindow(const core::recti& rectangle, bool modal, const wchar* text, IGUIElement* parent,
                                       s32 id)
{
    const auto window = attached(new CGUIWindow(this, parentOrRoot(parent), id, rectangle));
    if (text)
        window->setText(text);
    if (modal)
        makeModal(window);
    return handOut(window);
}

void CGUIEnvironment::makeDialogModal(IGUIElement* element)
{
    // A dialog placed directly in a modal screen is modal already and gets no second one around
    // it.
    if (const IGUIElement* parent = element->getParent(); parent && parent->getType() != GUI_ELEMENT_MODAL_SCREEN)
        makeModal(element);
}

IGUIWindow* CGUIEnvironment::addMessageBox(const wchar* caption, const wchar* text, bool modal, s32 flags,
                                           IGUIElement* parent, s32 id, video::ITexture* image)
{
    if (!skin_)
        return nullptr;
    // The box takes the focus as it is made; an add that fails gives it back.
    const auto focus = keepFocusOnUnwind();
    IGUIElement* owner = parentOrRoot(parent);
    const core::dimension2di size = owner->getAbsolutePosition().getSize();
    // The box starts as a 2 x 2 rectangle in the middle of its parent: in one of 640 x 480 it
    // begins at (319, 239).
    const core::vector2di at((size.Width - 2) / 2, (size.Height - 2) / 2);
    // Declared after `focus`, so on a failure this holder is destroyed first: the box leaves its
    // parent before the focus is given back.
    const auto box =
        attached(new CGUIMessageBox(this, caption, text, flags, owner, id, {at, core::dimension2di(2, 2)}, image));
    if (modal)
        makeModal(box);
    return handOut(box);
}

IGUIColorSelectDialog* CGUIEnvironment::addColorSelectDialog(const wchar* title, bool modal, IGUIElement* parent,
                                                             s32 id)
{
    const auto dialog = attached(new CGUIColorSelectDialog(title, this, parentOrRoot(parent), id));
    if (modal)
        makeDialogModal(dialog);
    return handOut(dialog);
}

IGUIFileOpenDialog* CGUIEnvironment::addFileOpenDialog(const wchar* title, bool modal, IGUIElement* parent, s32 id,
                                                       bool restoreWorkingDirectory, const c8* startDirectory)
{
    // The dialog goes to its start folder before it builds its parts.
    return keepingWorkingDirectory(
        [&]
        {
            const auto dialog = attached(
                new CGUIFileOpenDialog(title, this, parentOrRoot(parent), id, restoreWorkingDirectory, startDirectory));
            if (modal)
                makeDialogModal(dialog);
            return handOut(dialog);
        });
}

IGUIContextMenu* CGUIEnvironment::addMenu(IGUIElement* parent, s32 id)
{
    IGUIElement* owner = parentOrRoot(parent);
    // Only the owner's size is used; the rectangle starts at (0, 0) because it is relative to the
    // owner.
    const core::dimension2di size = owner->getAbsolutePosition().getSize();
    return handOut(attached(new CGUIMenu(this, owner, id, {0, 0, size.Width, size.Height})));
}

IGUIListBox* CGUIEnvironment::addListBox(const core::recti& rectangle, IGUIElement* parent, s32 id, bool drawBackground)
{
    const auto list = attached(new CGUIListBox(this, parentOrRoot(parent), id, rectangle, true, drawBackground, false));
    // The skin's sprites come first, then those of the built-in font if it is a bitmap font. With
    // neither, the list is given a null bank.
    IGUISpriteBank* bank = skin_ ? skin_->getSpriteBank() : nullptr;
    if (!bank)
        if (IGUIFont* font = getBuiltInFont(); font && font->getType() == GUI_FONT_TYPE_BITMAP)
            bank = static_cast<IGUIBitmapFont*>(font)->getSpriteBank();
    list->setSpriteBank(bank);
    return handOut(list);
}

IGUIComboBox* CGUIEnvironment::addComboBox(const core::recti& rectangle, IGUIElement* parent, s32 id)
{
    return handOut(attached(new CGUIComboBox(this, parentOrRoot(parent), id, rectangle)));
}

IGUITabControl* CGUIEnvironment::addTabControl(const core::recti& rectangle, IGUIElement* parent, bool fillBackground,
                                               bool border, s32 id)
{
    return handOut(attached(new CGUITabControl(this, parentOrRoot(parent), rectangle, fillBackground, border, id)));
}

IGUITab* CGUIEnvironment::addTab(const core::recti& rectangle, IGUIElement* parent, s32 id)
{
    return handOut(attached(new CGUITab(-1, this, parentOrRoot(parent), rectangle, id)));
}

IGUITable* CGUIEnvironment::addTable(const core::recti& rectangle, IGUIElement* parent, s32 id, bool drawBackground)
{
    return handOut(attached(new CGUITable(this, parentOrRoot(parent), id, rectangle, true, drawBackground, false)));
}

IGUITreeView* CGUIEnvironment::addTreeView(const core::recti& rectangle, IGUIElement* parent, s32 id,
                                           bool drawBackground, bool scrollBarVertical, bool scrollBarHorizontal)
{
    const auto tree = attached(new CGUITreeView(this, parentOrRoot(parent), id, rectangle, true, drawBackground,
                                                scrollBarVertical, scrollBarHorizontal));
    // This is the built-in font or the one standing in for it, and null when no font is
    // registered.
    tree->setIconFont(getBuiltInFont());
    return handOut(tree);
}

IGUIMeshViewer* CGUIEnvironment::addMeshViewer(const core::recti& rectangle, IGUIElement* parent, s32 id,
                                               const wchar* text)
{
    const auto viewer = attached(new CGUIMeshViewer(this, parentOrRoot(parent), id, rectangle));
    if (text)
        viewer->setText(text);
    return handOut(viewer);
}

} // namespace kel::gui
