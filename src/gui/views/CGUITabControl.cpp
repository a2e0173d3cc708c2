/*
 * Implements a tab page and the control that shows one page at a time beside a row of tab buttons.
 * The tab buttons are not elements: layoutRow works out their frames from the captions, and both
 * draw and getTabAt use it, so a click finds the tab drawn at that x. The tab list, the active
 * index and the first shown index belong together, and a change to the list ends with
 * updateScrollButtons. Pages are held both by the list and as children of the control, so a page
 * can leave the list and stay a child.
 */
#include "gui/views/CGUITabControl.h"

#include "gui/ElementEnvironment.h"
#include "kel/gui/IGUIButton.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUIFont.h"
#include "kel/gui/IGUISkin.h"
#include "kel/io/IAttributes.h"
#include "kel/video/IVideoDriver.h"

#include <algorithm>
#include <new>

namespace kel::gui
{

namespace
{

// A saved tab number only places the tab; beyond this many empty entries it is taken as "at the end".
constexpr s32 MaxTabNumber = 4096;
// The tallest row a file may ask for; more would overflow the placing of the pages.
constexpr s32 MaxTabHeight = 1 << 16;

} // namespace

CGUITab::CGUITab(s32 number, IGUIEnvironment* environment, IGUIElement* parent, const core::recti& rectangle, s32 id)
    : IGUITab(GUI_ELEMENT_TAB, environment, parent, id, rectangle),
      number_(number)
{
    if (IGUISkin* skin = skinOf(*this))
        textColor_ = skin->getColor(GUI_COLOR_BUTTON_TEXT);
}

// The flag marks the colour as chosen by the application, so refreshSkinTextColor leaves it alone
// from here on.
void CGUITab::setTextColor(video::SColor color)
{
    overrideTextColorEnabled_ = true;
    textColor_ = color;
}

// The control calls this for each tab button it draws, so a changed skin colour shows on the next
// draw.
void CGUITab::refreshSkinTextColor()
{
    IGUISkin* skin = skinOf(*this);
    if (skin && !overrideTextColorEnabled_)
        textColor_ = skin->getColor(GUI_COLOR_BUTTON_TEXT);
}

void CGUITab::draw()
{
    if (!visible_)
        return;
    IGUISkin* skin = skinOf(*this);
    // The background goes first, so that the children drawn by the base class lie over it.
    if (skin && drawBackground_)
        skin->draw2DRectangle(this, backColor_, absoluteRect_, &absoluteClippingRect_);
    IGUIElement::draw();
}

void CGUITab::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addInt("TabNumber", number_);
    out->addBool("DrawBackground", drawBackground_);
    out->addColor("BackColor", backColor_);
    out->addBool("OverrideTextColorEnabled", overrideTextColorEnabled_);
    out->addColor("TextColor", textColor_);
}

// Reads the page and then enters it into the tab control it is a child of. The number must be set
// before that, because addTab reads it to find the place.
void CGUITab::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    const s32 number = in->getInt("TabNumber");
    // A number outside -1 to 4096 becomes -1, which addTab takes as "at the end". For example 5000
    // turns into -1, while 3 stays 3.
    setNumber(number < -1 || number > MaxTabNumber ? -1 : number);
    setDrawBackground(in->getBool("DrawBackground"));
    setBackgroundColor(in->getColor("BackColor"));
    // Read first and put back afterwards, because setTextColor sets the flag to true even for a
    // colour that only came from the skin.
    const bool overrideColor = in->getBool("OverrideTextColorEnabled");
    setTextColor(in->getColor("TextColor"));
    overrideTextColorEnabled_ = overrideColor;
    if (parent_ && parent_->getType() == GUI_ELEMENT_TAB_CONTROL)
    {
        auto* control = static_cast<IGUITabControl*>(parent_);
        control->addTab(this);
        // A page saved as visible was the one shown, so it becomes the active tab. This also hides
        // the other pages.
        if (isVisible())
            control->setActiveTab(this);
    }
}

// The environment is used without a check and must not be null. A missing skin is allowed: the tab
// height then keeps its default and the scroll buttons get a null sprite bank.
CGUITabControl::CGUITabControl(IGUIEnvironment* environment, IGUIElement* parent, const core::recti& rectangle,
                               bool fillBackground, bool border, s32 id)
    : IGUITabControl(GUI_ELEMENT_TAB_CONTROL, environment, parent, id, rectangle),
      border_(border),
      fillBackground_(fillBackground)
{
    IGUISkin* skin = environment->getSkin();
    IGUISpriteBank* bank = nullptr;
    if (skin)
    {
        tabHeight_ = skin->getSize(GUI_SIZE_BUTTON_HEIGHT) + 2;
        bank = skin->getSpriteBank();
    }
    // Both buttons must exist before setTabVerticalAlignment below, since placeScrollButtons uses
    // them unchecked. The 10 by 10 rectangle is provisional, as that call sets the real one.
    for (RefPtr<IGUIButton>* button : {&scrollLeftButton_, &scrollRightButton_})
    {
        *button = environment->addButton({0, 0, 10, 10}, this, -1, nullptr, nullptr);
        (*button)->setSpriteBank(bank);
        (*button)->setVisible(false);
        (*button)->setSubElement(true);
        (*button)->setAlignment(GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_UPPER_LEFT,
                                GUI_ALIGNMENT_UPPER_LEFT);
        (*button)->setOverrideFont(environment->getBuiltInFont());
    }
    setTabVerticalAlignment(GUI_ALIGNMENT_UPPER_LEFT);
    refreshSprites();
}

CGUITabControl::~CGUITabControl() = default;

// Works out the page's place relative to the control, leaving out the row and the border. With a
// border, a size of 200 by 100 and a tab height of 32, a top row gives (1, 34) to (199, 98) and a
// bottom row gives (1, 1) to (199, 66).
core::recti CGUITabControl::pageRectangle() const
{
    const s32 w = absoluteRect_.getWidth(), h = absoluteRect_.getHeight();
    core::recti page(border_ ? 1 : 0, 0, border_ ? w - 1 : w, 0);
    if (topRow())
    {
        page.UpperLeftCorner.Y = tabHeight_ + 2;
        page.LowerRightCorner.Y = border_ ? h - 2 : h - 1;
    }
    else
    {
        page.UpperLeftCorner.Y = border_ ? 1 : 0;
        page.LowerRightCorner.Y = h - tabHeight_ - 2;
    }
    return page;
}

IGUITab* CGUITabControl::addTab(const wchar* caption, s32 id) { return insertTab(s32(tabs_.size()), caption, id); }

IGUITab* CGUITabControl::insertTab(s32 index, const wchar* caption, s32 id)
{
    // An index equal to the count is valid and appends, which is how addTab uses it.
    if (index < 0 || index > s32(tabs_.size()))
        return nullptr;
    // Kept for the failure path below, where removeChild may move the first shown tab through
    // eraseEntry.
    const s32 firstVisible = firstVisibleTab_;
    const auto tab = adopt<IGUITab>(new CGUITab(index, getEnvironment(), this, pageRectangle(), id));
    try
    {
        tab->setText(caption ? caption : L"");
        tab->setAlignment(GUI_ALIGNMENT_UPPER_LEFT, GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_UPPER_LEFT,
                          GUI_ALIGNMENT_LOWER_RIGHT);
        // A new page starts hidden. It is shown at once only when no tab was active before.
        tab->setVisible(false);
        tabs_.insert(tabs_.begin() + index, tab);
        if (activeTab_ == -1)
        {
            activeTab_ = 0;
            tab->setVisible(true);
        }
        else if (index <= activeTab_)
            // The active index keeps naming the page that is shown.
            ++activeTab_;
        renumber();
        updateScrollButtons();
    }
    catch (const std::bad_alloc&)
    {
        // Memory that runs out fails the whole call: the page goes again, and the control is as it was.
        removeChild(tab.get());
        firstVisibleTab_ = firstVisible;
        updateScrollButtons();
        throw;
    }
    return tab.get();
}

// Makes each page's own number match its place in the list again. Empty entries have no page to
// number and are skipped.
void CGUITabControl::renumber()
{
    for (u32 i = 0; i < tabs_.size(); ++i)
        if (tabs_[i])
            tabs_[i]->setNumber(s32(i));
}

void CGUITabControl::eraseEntry(u32 index)
{
    tabs_.erase(tabs_.begin() + index);
    const s32 count = s32(tabs_.size());
    // An index behind the erased entry moves down by one, then is held inside the list. With four
    // tabs and index 1 erased, 2 becomes 1. With index 3 erased, 3 is clamped to 2, the new last
    // tab. If index 2 itself is erased, it stays 2 and names the tab that followed.
    const auto follow = [&](s32& tab, s32 none)
    {
        if (tab > s32(index))
            --tab;
        tab = count == 0 ? none : std::clamp(tab, 0, count - 1);
    };
    // No active tab must stay -1; the clamp in follow would turn it into 0.
    if (activeTab_ >= 0)
        follow(activeTab_, -1);
    follow(firstVisibleTab_, 0);
}

// Shows the active page and hides every other one in the list. With an active index of -1 all of
// them are hidden.
void CGUITabControl::showActivePage()
{
    for (u32 i = 0; i < tabs_.size(); ++i)
        if (tabs_[i])
            tabs_[i]->setVisible(s32(i) == activeTab_);
}

// Another page may become the shown one here, but no GUI_EVENT_TAB_CHANGED is sent; that event
// comes from setActiveTab. An index outside the list is ignored.
void CGUITabControl::removeTab(s32 index)
{
    if (index < 0 || index >= s32(tabs_.size()))
        return;
    // The page stays a child for the caller, who holds the pointer that addTab returned and may remove it.
    eraseEntry(u32(index));
    renumber();
    showActivePage();
    updateScrollButtons();
}

void CGUITabControl::clear()
{
    tabs_.clear();
    activeTab_ = -1;
    firstVisibleTab_ = 0;
    // The pages stay children, as after removeTab.
    updateScrollButtons();
}

// Keeps the list in step when a child is removed directly, whether it is a tab page or some other
// element. insertTab also uses it to undo a failed insertion.
void CGUITabControl::removeChild(IGUIElement* child)
{
    // Keeps the child alive while the list and then the base class let go of it, so the pointer
    // stays valid for both steps.
    const RefPtr<IGUIElement> held(child);
    bool removed = false;
    // Runs backwards because eraseEntry moves the later entries down. The check for an empty entry
    // keeps a null child from matching one.
    for (u32 i = u32(tabs_.size()); i-- > 0;)
        if (tabs_[i] && tabs_[i].get() == child)
        {
            eraseEntry(i);
            removed = true;
        }
    if (removed)
    {
        renumber();
        showActivePage();
    }
    IGUIElement::removeChild(child);
    updateScrollButtons();
}

IGUITab* CGUITabControl::getTab(s32 index) const
{
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends:
    // -1 becomes 4294967295. An empty entry also gives null.
    return u32(index) < tabs_.size() ? tabs_[u32(index)].get() : nullptr;
}

// Returns false only for an index outside the list. Choosing the tab that is already active
// succeeds and sets the pages' visibility again, but sends no event.
bool CGUITabControl::setActiveTab(s32 index)
{
    if (u32(index) >= tabs_.size())
        return false;
    const bool changed = index != activeTab_;
    activeTab_ = index;
    showActivePage();
    if (changed)
    {
        // The receiver of the event may drop the last other reference to the control, so it is
        // held until the call returns. The index and the pages are already updated, so the
        // receiver sees the new state.
        const RefPtr<IGUIElement> self(this);
        sendToParent(GUI_EVENT_TAB_CHANGED);
    }
    return true;
}

bool CGUITabControl::setActiveTab(IGUITab* tab)
{
    // The test for null keeps a null argument from matching an empty entry.
    for (u32 i = 0; i < tabs_.size(); ++i)
        if (tabs_[i].get() == tab && tab)
            return setActiveTab(s32(i));
    return false;
}

// Enters an existing page at the number it carries, filling any gap with empty entries. With two
// entries, a page numbered 5 leaves 2 to 4 empty. A page numbered 1 takes that place, and the tab
// that was there goes to the end as number 2. Null, or a page already in the list, changes
// nothing.
void CGUITabControl::addTab(IGUITab* tab)
{
    if (!tab || std::any_of(tabs_.begin(), tabs_.end(), [tab](const RefPtr<IGUITab>& t) { return t.get() == tab; }))
        return;
    RefPtr<IGUITab> held(tab);
    const s32 asked = tab->getNumber();
    // A number that is negative or above the limit means the end of the list. The limit also
    // bounds how many empty entries one page can create.
    const u32 number = asked < 0 || asked > MaxTabNumber ? u32(tabs_.size()) : u32(asked);
    // The room for every entry comes first: memory that runs out leaves the list, the numbers and the pages as
    // they were. Placing the scroll buttons on top below takes none.
    const bool taken = number < tabs_.size() && tabs_[number];
    tabs_.reserve(std::max<size_t>(tabs_.size(), number + 1) + (taken ? 1 : 0));
    if (s32(number) != asked)
        tab->setNumber(s32(number));
    while (number >= tabs_.size())
        tabs_.emplace_back();
    if (RefPtr<IGUITab> previous = tabs_[number])
    {
        tabs_.push_back(previous);
        previous->setNumber(s32(tabs_.size()) - 1);
    }
    tabs_[number] = held;
    if (activeTab_ == -1)
        activeTab_ = s32(number);
    // The index is the same as before, so this call only sets the visibility of the pages and
    // sends no event.
    if (s32(number) == activeTab_)
        setActiveTab(activeTab_);
    // A control read from a file gets its tabs this way; the row must show whether they fit.
    updateScrollButtons();
}

IGUIFont* CGUITabControl::defaultFont() const
{
    IGUISkin* skin = skinOf(*this);
    return skin ? skin->getFont(GUI_FONT_DEFAULT) : nullptr;
}

s32 CGUITabControl::scrollLeftEdge() const { return scrollLeftButton_->getAbsolutePosition().UpperLeftCorner.X; }

// Gives the width of one button starting at pos: the caption plus the extra width, capped by the
// maximum. A caption of 60 with 20 extra gives 80, or 50 if the maximum is 50. Without a font the
// width is 0.
s32 CGUITabControl::measureTabWidth(s32 pos, IGUIFont* font, const wchar* caption, bool againstButtons) const
{
    if (!font)
        return 0;
    s32 w = s32(font->getDimension(caption).Width) + tabExtraWidth_;
    if (tabMaxWidth_ > 0 && w > tabMaxWidth_)
        w = tabMaxWidth_;
    const s32 edge = scrollLeftEdge();
    // A button that would reach the scroll buttons is shortened if a minimum still fits. With pos
    // 100, edge 150, width 80 and a minimum of 20, it becomes 48 and ends at 148, just inside
    // layoutRow's limit of 149. At pos 135 the minimum would end at 155, so the width stays 80 and
    // layoutRow leaves the tab out.
    if (againstButtons && scrollButtonsVisible_ && pos + w >= edge - 1)
    {
        s32 least = s32(font->getDimension(L"A").Width);
        if (tabExtraWidth_ > 0 && least < tabExtraWidth_)
            least = tabExtraWidth_;
        if (pos + least < edge - 1)
            w = edge - 2 - pos;
    }
    return w;
}

// Adds up the full widths from start on, without the shortening of measureTabWidth, and tells
// whether they pass the limit. The limit is the left scroll button or the control's right edge. On
// a control from 0 to 200, three tabs of 70 end at 212 and overflow. Without a font or tabs
// nothing does.
bool CGUITabControl::tabsOverflow(s32 start, bool againstButtons) const
{
    const s32 count = s32(tabs_.size());
    if (start >= count)
        start = count - 1;
    start = std::max(start, 0);
    IGUIFont* font = defaultFont();
    if (!font || count == 0)
        return false;
    s32 pos = absoluteRect_.UpperLeftCorner.X + 2;
    const s32 edge = scrollLeftEdge();
    for (s32 i = start; i < count; ++i)
    {
        const IGUITab* tab = tabs_[u32(i)].get();
        s32 w = s32(font->getDimension(tab ? tab->getText() : L"").Width) + tabExtraWidth_;
        if (tabMaxWidth_ > 0 && w > tabMaxWidth_)
            w = tabMaxWidth_;
        pos += w;
        if (againstButtons ? pos >= edge - 1 : pos > absoluteRect_.LowerRightCorner.X)
            return true;
    }
    return false;
}

// Frames follow each other without gaps, starting 2 pixels inside the control. The first tab that
// does not fit ends the row, even if a later one is narrower. Empty entries get a button too, so
// that indexes keep matching the list.
std::vector<CGUITabControl::SButton> CGUITabControl::layoutRow(IGUIFont* font, s32 rowTop, s32 rowBottom,
                                                               bool& cut) const
{
    std::vector<SButton> buttons;
    cut = false;
    s32 pos = absoluteRect_.UpperLeftCorner.X + 2;
    const s32 edge = scrollLeftEdge();
    for (s32 i = std::max(firstVisibleTab_, 0); i < s32(tabs_.size()); ++i)
    {
        const IGUITab* tab = tabs_[u32(i)].get();
        const s32 w = measureTabWidth(pos, font, tab ? tab->getText() : L"", true);
        if (scrollButtonsVisible_ && pos + w >= edge - 1)
        {
            cut = true;
            break;
        }
        buttons.push_back({i, core::recti(pos, rowTop, pos + w, rowBottom)});
        pos += w;
    }
    return buttons;
}

// Takes absolute coordinates and returns an index into the list, or -1 when the point hits no
// button.
s32 CGUITabControl::getTabAt(s32 x, s32 y) const
{
    if (!skinOf(*this))
        return -1;
    const core::recti& a = absoluteRect_;
    const core::recti row = topRow() ? core::recti(a.UpperLeftCorner.X, a.UpperLeftCorner.Y + 2, a.LowerRightCorner.X,
                                                   a.UpperLeftCorner.Y + 2 + tabHeight_)
                                     : core::recti(a.UpperLeftCorner.X, a.LowerRightCorner.Y - tabHeight_,
                                                   a.LowerRightCorner.X, a.LowerRightCorner.Y);
    if (x < row.UpperLeftCorner.X || x > row.LowerRightCorner.X || y < row.UpperLeftCorner.Y ||
        y > row.LowerRightCorner.Y || firstVisibleTab_ >= s32(tabs_.size()))
        return -1;
    bool cut = false;
    // Neighbouring frames share an edge, and the earlier one wins. With frames from 2 to 82 and 82
    // to 152, x = 82 gives the first tab.
    for (const SButton& button : layoutRow(defaultFont(), row.UpperLeftCorner.Y, row.LowerRightCorner.Y, cut))
        if (button.frame.UpperLeftCorner.X <= x && x <= button.frame.LowerRightCorner.X)
            return button.index;
    return -1;
}

// A negative height becomes 0. The rectangles of pages already in the list are not set here;
// setTabVerticalAlignment does that.
void CGUITabControl::setTabHeight(s32 height)
{
    tabHeight_ = std::max(height, 0);
    placeScrollButtons();
    updateScrollButtons();
}

void CGUITabControl::setTabVerticalAlignment(EGUIAlignment alignment)
{
    // Stored first, because topRow decides from it where the buttons and the pages go.
    verticalAlignment_ = alignment;
    placeScrollButtons();
    updateScrollButtons();
    const core::recti page = pageRectangle();
    for (const RefPtr<IGUITab>& tab : tabs_)
        if (tab)
            tab->setRelativePosition(page);
}

void CGUITabControl::setTabExtraWidth(s32 width)
{
    tabExtraWidth_ = std::max(width, 0);
    updateScrollButtons();
}

// Shows the scroll buttons when the whole row overflows the control, and also while the row is
// scrolled, so that the user can always get back to the first tab. Call it after any change to the
// tabs, their widths or the control's size.
void CGUITabControl::updateScrollButtons()
{
    // The pointers are null until the constructor has made both buttons.
    if (!scrollLeftButton_ || !scrollRightButton_)
        return;
    scrollButtonsVisible_ = tabsOverflow(0, false) || firstVisibleTab_ > 0;
    scrollLeftButton_->setVisible(scrollButtonsVisible_);
    scrollRightButton_->setVisible(scrollButtonsVisible_);
    // Drawn over the pages; moving them to the top relinks their entries and takes no memory.
    const bool onTop = children_.size() >= 2 && children_.back() == scrollRightButton_ &&
                       *std::prev(children_.end(), 2) == scrollLeftButton_;
    // This also runs on every position update, so the children are relinked only if the order is
    // wrong. The right button must come last, hence the left one is moved first.
    if (!onTop)
    {
        bringToFront(scrollLeftButton_.get());
        bringToFront(scrollRightButton_.get());
    }
}

// Places both buttons side by side near the right end, centred on the row. With a skin width of
// 15, a tab height of 32 and a control width of 200, the offset is 37 and x is 162. The left
// button then spans 162 to 177 and the right one 178 to 193. In a top row both span y from 3 to
// 33.
void CGUITabControl::placeScrollButtons()
{
    const s32 height = tabHeight_ < 0 ? tabHeight_ : tabHeight_ - 2;
    s32 width = 16, step = 17, offset = 40;
    if (IGUISkin* skin = skinOf(*this))
    {
        width = std::min(skin->getSize(GUI_SIZE_WINDOW_BUTTON_WIDTH), tabHeight_);
        step = width + 1;
        offset = s32(f32(width) * 2.5f);
    }
    const s32 x = relativeRect_.getWidth() - offset - 1;
    const s32 y =
        topRow() ? tabHeight_ / 2 + 2 - height / 2 : relativeRect_.getHeight() - tabHeight_ / 2 - height / 2 - 2;
    const EGUIAlignment vertical = topRow() ? GUI_ALIGNMENT_UPPER_LEFT : GUI_ALIGNMENT_LOWER_RIGHT;
    // Both horizontal edges follow the control's right side, so the buttons stay there when it is
    // resized. Vertically they follow the side the row is on.
    scrollLeftButton_->setAlignment(GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_LOWER_RIGHT, vertical, vertical);
    scrollRightButton_->setAlignment(GUI_ALIGNMENT_LOWER_RIGHT, GUI_ALIGNMENT_LOWER_RIGHT, vertical, vertical);
    scrollLeftButton_->setRelativePosition({x, y, x + width, y + height});
    scrollRightButton_->setRelativePosition({x + step, y, x + step + width, y + height});
}

// Runs on every draw, so a changed skin or enabled state reaches the arrows without a separate
// notice. Both button states get the same icon.
void CGUITabControl::refreshSprites()
{
    IGUISkin* skin = skinOf(*this);
    if (!skin)
        return;
    const video::SColor color = skin->getColor(isEnabled() ? GUI_COLOR_WINDOW_SYMBOL : GUI_COLOR_GRAY_WINDOW_SYMBOL);
    for (EGUIButtonState state : {GUI_BUTTON_STATE_UP, GUI_BUTTON_STATE_DOWN})
    {
        scrollLeftButton_->setSprite(state, s32(skin->getIcon(GUI_ICON_CURSOR_LEFT)), color, false);
        scrollRightButton_->setSprite(state, s32(skin->getIcon(GUI_ICON_CURSOR_RIGHT)), color, false);
    }
}

void CGUITabControl::scrollTabsLeft()
{
    if (firstVisibleTab_ > 0)
        --firstVisibleTab_;
    updateScrollButtons();
}

void CGUITabControl::scrollTabsRight()
{
    // Scrolls only while a later tab exists and the tabs from the first shown one on reach the
    // scroll buttons. The last tab therefore never leaves the row.
    if (firstVisibleTab_ < s32(tabs_.size()) - 1 && tabsOverflow(firstVisibleTab_, true))
        ++firstVisibleTab_;
    updateScrollButtons();
}

bool CGUITabControl::OnEvent(const SEvent& event)
{
    if (isEnabled())
    {
        if (event.EventType == EVENT_MOUSE_INPUT)
        {
            // The press is taken anywhere on the control, but the tab changes on release. A
            // release off the tab buttons goes on to the base class.
            if (event.MouseInput.Event == MOUSE_LEFT_PRESSED)
                return true;
            if (event.MouseInput.Event == MOUSE_LEFT_RELEASED)
            {
                const s32 index = getTabAt(event.MouseInput.X, event.MouseInput.Y);
                if (index >= 0)
                {
                    // The event sent from here may end the control's life, so no member is used
                    // after this call.
                    setActiveTab(index);
                    return true;
                }
            }
        }
        else if (event.EventType == EVENT_GUI && event.GUIEvent.EventType == GUI_EVENT_BUTTON_CLICKED)
        {
            // Only clicks of the control's own two buttons are consumed. Those of other buttons
            // are passed on to the base class.
            if (event.GUIEvent.Caller == scrollLeftButton_.get())
            {
                scrollTabsLeft();
                return true;
            }
            if (event.GUIEvent.Caller == scrollRightButton_.get())
            {
                scrollTabsRight();
                return true;
            }
        }
    }
    return IGUIElement::OnEvent(event);
}

void CGUITabControl::updateAbsolutePosition()
{
    // The base class goes first, because the overflow test measures against the new absolute
    // rectangle.
    IGUIElement::updateAbsolutePosition();
    updateScrollButtons();
}

// Draws the inactive tab buttons, then the active one over them, then the line along the row, the
// body and last the children. Without a font, nothing after the empty control's fill is drawn,
// children included.
void CGUITabControl::draw()
{
    if (!visible_)
        return;
    IGUISkin* skin = skinOf(*this);
    if (!skin)
        return;
    // Held for the draw: a call made from inside one of its draw calls may let go of the skin's font.
    const RefPtr<IGUIFont> font(skin->getFont(GUI_FONT_DEFAULT));
    video::IVideoDriver* driver = driverOf(*this);
    const core::recti* clip = &absoluteClippingRect_;
    const core::recti& a = absoluteRect_;
    const s32 left = a.UpperLeftCorner.X, right = a.LowerRightCorner.X;

    if (tabs_.empty() && driver)
        driver->draw2DRectangle(skin->getColor(GUI_COLOR_3D_HIGHLIGHT), a, clip);
    if (!font)
        return;

    const s32 rowTop = topRow() ? a.UpperLeftCorner.Y + 2 : a.LowerRightCorner.Y - tabHeight_ - 1;
    const s32 rowBottom = topRow() ? rowTop + tabHeight_ : a.LowerRightCorner.Y - 2;
    const auto captionOf = [](const IGUITab* tab) { return core::stringw(tab ? tab->getText() : L""); };
    const auto colorOf = [skin](const IGUITab* tab)
    { return tab ? tab->getTextColor() : skin->getColor(GUI_COLOR_BUTTON_TEXT); };

    bool cut = false;
    const SButton* active = nullptr;
    const std::vector<SButton> buttons = layoutRow(font.get(), rowTop, rowBottom, cut);
    // Each tab is taken anew and held while its button is drawn: a call made from inside a draw call may remove
    // tabs.
    const auto tabAt = [this](s32 index) { return u32(index) < tabs_.size() ? tabs_[u32(index)] : nullptr; };
    for (const SButton& button : buttons)
    {
        const RefPtr<IGUITab> tab = tabAt(button.index);
        // The list accepts any IGUITab, so only pages of this class can be asked to refresh their
        // colour.
        if (auto* own = dynamic_cast<CGUITab*>(tab.get()))
            own->refreshSkinTextColor();
        // Drawn after the loop, because its frame is 2 pixels wider on each side and must cover
        // its neighbours. The pointer stays valid, as the vector is not changed again.
        if (button.index == activeTab_)
        {
            active = &button;
            continue;
        }
        skin->draw3DTabButton(this, false, button.frame, clip, verticalAlignment_);
        // The caption is limited to both the button and the control's clip, so a long text does
        // not run into the next tab.
        core::recti textClip = button.frame;
        textClip.clipAgainst(*clip);
        font->draw(captionOf(tab.get()), button.frame, colorOf(tab.get()), true, true, &textClip);
    }

    // Looked up again, since the draw calls above may have removed it. It is null too when the
    // active tab is scrolled out of the row or its entry is empty; the line is then drawn
    // unbroken.
    const RefPtr<IGUITab> activeTab = active ? tabAt(active->index) : nullptr;
    if (activeTab)
    {
        const s32 al = active->frame.UpperLeftCorner.X, ar = active->frame.LowerRightCorner.X;
        const core::recti frame = topRow() ? core::recti(al - 2, rowTop - 2, ar + 2, rowBottom)
                                           : core::recti(al - 2, rowTop, ar + 2, rowBottom + 2);
        skin->draw3DTabButton(this, true, frame, clip, topRow() ? GUI_ALIGNMENT_UPPER_LEFT : verticalAlignment_);
        core::recti textClip = frame;
        textClip.clipAgainst(*clip);
        font->draw(captionOf(activeTab.get()), frame, colorOf(activeTab.get()), true, true, &textClip);
        const video::SColor line = skin->getColor(topRow() ? GUI_COLOR_3D_HIGHLIGHT : GUI_COLOR_3D_DARK_SHADOW);
        const s32 lineY = topRow() ? rowBottom - 1 : rowTop - 1;
        if (driver)
        {
            // Two pieces leave a gap at the active button, so that it looks joined to its page.
            // With a button from 82 to 152 in a control from 0 to 200, they run from 0 to 81 and
            // from 152 to 200.
            driver->draw2DRectangle(line, {left, lineY, al - 1, lineY + 1}, clip);
            driver->draw2DRectangle(line, {ar, lineY, right, lineY + 1}, clip);
        }
    }
    else if (driver)
    {
        const s32 lineY = topRow() ? rowBottom - 1 : rowTop - 1;
        driver->draw2DRectangle(skin->getColor(topRow() ? GUI_COLOR_3D_HIGHLIGHT : GUI_COLOR_3D_DARK_SHADOW),
                                {left, lineY, right, lineY + 1}, clip);
    }

    skin->draw3DTabBody(this, border_, fillBackground_, a, clip, tabHeight_, verticalAlignment_);
    // Set before the base class draws the children, so that the arrows show the state of this very
    // row. Right is enabled only if layoutRow had to leave out a tab.
    scrollLeftButton_->setEnabled(firstVisibleTab_ > 0);
    scrollRightButton_->setEnabled(cut);
    refreshSprites();
    IGUIElement::draw();
}

// The extra width and the scroll position are not written, so reading the attributes back does not
// restore them.
void CGUITabControl::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addInt("ActiveTab", activeTab_);
    out->addBool("Border", border_);
    out->addBool("FillBackground", fillBackground_);
    out->addInt("TabHeight", tabHeight_);
    out->addInt("TabMaxWidth", tabMaxWidth_);
    out->addEnumValue("TabVerticalAlignment", verticalAlignment_, GUIAlignmentNames);
}

void CGUITabControl::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    border_ = in->getBool("Border");
    fillBackground_ = in->getBool("FillBackground");
    // Cleared so that the index read below counts as new. If the list has no such entry yet,
    // setActiveTab refuses it and the value stays -1, and the first page entered through addTab
    // becomes active.
    activeTab_ = -1;
    setTabHeight(std::min(in->getInt("TabHeight"), MaxTabHeight));
    tabMaxWidth_ = in->getInt("TabMaxWidth");
    IGUIElement::deserializeAttributes(in, options);
    setActiveTab(in->getInt("ActiveTab"));
    // Comes last, because it places the scroll buttons and the pages by the border and the tab
    // height read above.
    setTabVerticalAlignment(EGUIAlignment(in->getEnumIndex("TabVerticalAlignment", GUIAlignmentNames)));
}

} // namespace kel::gui
