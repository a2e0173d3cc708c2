#pragma once

#include "kel/core/SColor.h"
#include "kel/core/dimension2d.h"
#include "kel/gui/IGUIElement.h"

namespace kel::gui
{

class IGUIFont;

/// A box of editable text: one line or several, wrapped or not, optionally masked as a password, with a
/// marking, a blinking cursor and scrolling that keeps the cursor in view. It tells its parent of edits with
/// `GUI_EVENT_EDITBOX_CHANGED`, of Enter with `GUI_EVENT_EDITBOX_ENTER` and of a new marking with
/// `GUI_EVENT_EDITBOX_MARKING_CHANGED`; the setters tell nothing.
class IGUIEditBox : public IGUIElement
{
public:
    using IGUIElement::IGUIElement;

    /// Held; null goes back to the skin's default font.
    virtual void setOverrideFont(IGUIFont* font = nullptr) = 0;
    virtual IGUIFont* getOverrideFont() const = 0;
    /// The override font, else the skin's default font, else null.
    virtual IGUIFont* getActiveFont() const = 0;
    /// Stores the colour and draws text and cursor in it from now on.
    virtual void setOverrideColor(video::SColor color) = 0;
    virtual video::SColor getOverrideColor() const = 0;
    virtual void enableOverrideColor(bool enable) = 0;
    virtual bool isOverrideColorEnabled() const = 0;
    virtual void setDrawBackground(bool draw) = 0;
    /// A box without a border uses its whole rectangle for the text.
    virtual void setDrawBorder(bool border) = 0;
    virtual void setTextAlignment(EGUIAlignment horizontal, EGUIAlignment vertical) = 0;
    /// Breaks lines at the box's width.
    virtual void setWordWrap(bool enable) = 0;
    virtual bool isWordWrapEnabled() const = 0;
    /// Line breaks in the text start new lines, and Enter types one.
    virtual void setMultiLine(bool enable) = 0;
    virtual bool isMultiLineEnabled() const = 0;
    /// Scrolls so that the cursor stays in view.
    virtual void setAutoScroll(bool enable) = 0;
    virtual bool isAutoScrollEnabled() const = 0;
    /// Shows every character as `passwordChar` in one line; a password is never copied nor saved.
    virtual void setPasswordBox(bool passwordBox, wchar passwordChar = L'*') = 0;
    virtual bool isPasswordBox() const = 0;
    /// The size of the laid-out text in pixels.
    virtual core::dimension2du getTextDimension() = 0;
    /// The most characters the text may hold; 0 for no limit. A longer text is cut.
    virtual void setMax(u32 max) = 0;
    virtual u32 getMax() const = 0;
};

} // namespace kel::gui
