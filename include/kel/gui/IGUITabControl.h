#pragma once

#include "kel/gui/IGUIElement.h"

namespace kel::gui
{

class IGUITab;

/// A row of tab buttons along the top or bottom edge with the pages below or above it; only the active page
/// is visible. Every change of the active tab by index, tab or click is reported to the parent with
/// `GUI_EVENT_TAB_CHANGED`. The control holds a reference on each of its tabs.
class IGUITabControl : public IGUIElement
{
public:
    using IGUIElement::IGUIElement;

    /// A new hidden page filling the body, appended; the first page becomes active. Held by the control.
    /// Memory that runs out throws `std::bad_alloc`, with the control as it was; so do `insertTab` and the
    /// `addTab` of an existing tab.
    virtual IGUITab* addTab(const wchar* caption, s32 id = -1) = 0;
    /// As `addTab`, placed at `index`; null for an index below 0 or above the count.
    virtual IGUITab* insertTab(s32 index, const wchar* caption, s32 id = -1) = 0;
    /// Takes the tab out of the row; its page stays a child of the control, as it was shown or hidden, for the
    /// caller to remove or reuse. The active index follows its tab, else the nearest one. Nothing for an index
    /// outside the list.
    virtual void removeTab(s32 index) = 0;
    /// Takes every tab out of the row as `removeTab` does, leaving no tab active; the pages stay children.
    virtual void clear() = 0;
    virtual s32 getTabCount() const = 0;
    /// Null outside the list; entries left empty by `addTab` of a numbered tab are null too.
    virtual IGUITab* getTab(s32 index) const = 0;
    /// False for an index outside the list; true, without an event, when it is already active.
    virtual bool setActiveTab(s32 index) = 0;
    /// False when the tab is not in the list.
    virtual bool setActiveTab(IGUITab* tab) = 0;
    /// -1 when there is none.
    virtual s32 getActiveTab() const = 0;
    /// The index of the button under the screen point, or -1.
    virtual s32 getTabAt(s32 x, s32 y) const = 0;
    /// Pixels; negative values count as 0. The pages keep their rectangles.
    virtual void setTabHeight(s32 height) = 0;
    virtual s32 getTabHeight() const = 0;
    /// The widest a button may be, in pixels; 0 or less means no limit.
    virtual void setTabMaxWidth(s32 width) = 0;
    virtual s32 getTabMaxWidth() const = 0;
    /// `GUI_ALIGNMENT_UPPER_LEFT` puts the row at the top; every other value at the bottom.
    virtual void setTabVerticalAlignment(EGUIAlignment alignment) = 0;
    virtual EGUIAlignment getTabVerticalAlignment() const = 0;
    /// Pixels added to each caption's width; negative values count as 0.
    virtual void setTabExtraWidth(s32 width) = 0;
    virtual s32 getTabExtraWidth() const = 0;
    /// Puts an existing tab at its own number (the end for -1), moving a tab already there to the end. Null
    /// and tabs already listed change nothing.
    virtual void addTab(IGUITab* tab) = 0;
};

} // namespace kel::gui
