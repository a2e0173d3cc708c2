#pragma once

#include "kel/gui/IGUIElement.h"

namespace kel::video
{
class ITexture;
} // namespace kel::video

namespace kel::gui
{

class IGUIButton;

/// A bar across the top of its parent, below the bars already there, holding a row of buttons.
class IGUIToolBar : public IGUIElement
{
public:
    using IGUIElement::IGUIElement;

    /// A button after the last one, as large as its image or text; held by the bar, no reference for the
    /// caller. Memory that runs out throws `std::bad_alloc`, with the bar as it was.
    virtual IGUIButton* addButton(s32 id = -1, const wchar* text = nullptr, const wchar* toolTipText = nullptr,
                                  video::ITexture* image = nullptr, video::ITexture* pressedImage = nullptr,
                                  bool isPushButton = false, bool useAlphaChannel = false) = 0;
};

} // namespace kel::gui
