#pragma once

#include "kel/core/SColor.h"
#include "kel/gui/IGUIElement.h"

namespace kel::gui
{

class IGUIFont;

/// A label: its caption in one line or broken into lines that fit its width, aligned in its rectangle, over an
/// optional background and inside an optional sunken border. It takes no input of its own.
class IGUIStaticText : public IGUIElement
{
public:
    using IGUIElement::IGUIElement;

    /// Held; null goes back to the skin's default font. The lines are broken again.
    virtual void setOverrideFont(IGUIFont* font = nullptr) = 0;
    virtual IGUIFont* getOverrideFont() const = 0;
    /// The override font, else the skin's default font, else null.
    virtual IGUIFont* getActiveFont() const = 0;
    /// Stores the colour and draws the text in it from now on.
    virtual void setOverrideColor(video::SColor color) = 0;
    virtual video::SColor getOverrideColor() const = 0;
    virtual void enableOverrideColor(bool enable) = 0;
    virtual bool isOverrideColorEnabled() const = 0;
    /// Keeps this colour instead of the skin's, and turns the background on.
    virtual void setBackgroundColor(video::SColor color) = 0;
    virtual void setDrawBackground(bool draw) = 0;
    virtual video::SColor getBackgroundColor() const = 0;
    virtual bool isDrawBackgroundEnabled() const = 0;
    virtual void setDrawBorder(bool draw) = 0;
    virtual bool isDrawBorderEnabled() const = 0;
    /// `upperLeft` (or `scale`) is left or top, `lowerRight` right or bottom, `center` centred.
    virtual void setTextAlignment(EGUIAlignment horizontal, EGUIAlignment vertical) = 0;
    /// Stores the switch and breaks the lines again, even when it did not change.
    virtual void setWordWrap(bool enable) = 0;
    virtual bool isWordWrapEnabled() const = 0;
    /// In pixels of the active font; 0 without one.
    virtual s32 getTextHeight() const = 0;
    virtual s32 getTextWidth() const = 0;
    /// Clips the text to the element; off lets it spill over.
    virtual void setTextRestrainedInside(bool restrain) = 0;
    virtual bool isTextRestrainedInside() const = 0;
    /// Breaks lines scanning from the end of the text, for text stored in visual order.
    virtual void setRightToLeft(bool rightToLeft) = 0;
    virtual bool isRightToLeft() const = 0;
};

} // namespace kel::gui
