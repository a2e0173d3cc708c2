#pragma once

#include "kel/core/SColor.h"
#include "kel/gui/IGUIElement.h"

namespace kel::gui
{

/// One page of a tab control: a plain element holding the page's own elements, whose text is the caption of
/// its button.
class IGUITab : public IGUIElement
{
public:
    using IGUIElement::IGUIElement;

    /// The index in its tab control; -1 while no control has placed it.
    virtual s32 getNumber() const = 0;
    virtual void setNumber(s32 number) = 0;
    /// Whether the page is filled with the background colour.
    virtual void setDrawBackground(bool draw = true) = 0;
    virtual bool isDrawingBackground() const = 0;
    virtual void setBackgroundColor(video::SColor color) = 0;
    virtual video::SColor getBackgroundColor() const = 0;
    /// Fixes the caption colour; from then on it no longer follows the skin.
    virtual void setTextColor(video::SColor color) = 0;
    virtual video::SColor getTextColor() const = 0;
};

} // namespace kel::gui
