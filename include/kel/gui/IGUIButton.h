#pragma once

#include "kel/core/SColor.h"
#include "kel/core/rect.h"
#include "kel/gui/IGUIElement.h"

namespace kel::video
{
class ITexture;
} // namespace kel::video

namespace kel::gui
{

class IGUIFont;
class IGUISpriteBank;

/// Which of a button's six sprites is meant.
enum EGUIButtonState : s32
{
    GUI_BUTTON_STATE_UP = 0,
    GUI_BUTTON_STATE_DOWN,
    GUI_BUTTON_STATE_MOUSE_OVER,
    GUI_BUTTON_STATE_MOUSE_OFF,
    GUI_BUTTON_STATE_FOCUSED,
    GUI_BUTTON_STATE_NOT_FOCUSED,
    GUI_BUTTON_STATE_COUNT
};

/// A button, pressed while the mouse or Return or Space holds it, or, as a push button, toggled by each click.
/// It reports a click to its parent with `GUI_EVENT_BUTTON_CLICKED`.
class IGUIButton : public IGUIElement
{
public:
    using IGUIElement::IGUIElement;

    /// Held; null goes back to the skin's button font.
    virtual void setOverrideFont(IGUIFont* font = nullptr) = 0;
    virtual IGUIFont* getOverrideFont() const = 0;
    /// The override font, else the skin's button font, else null.
    virtual IGUIFont* getActiveFont() const = 0;
    /// Held; the whole texture is the source. Also the pressed image while the button has none.
    virtual void setImage(video::ITexture* image = nullptr) = 0;
    /// As above with the part `sourceRect` of the texture, in pixels of its original size.
    virtual void setImage(video::ITexture* image, const core::recti& sourceRect) = 0;
    virtual void setPressedImage(video::ITexture* image = nullptr) = 0;
    virtual void setPressedImage(video::ITexture* image, const core::recti& sourceRect) = 0;
    /// Held; the source of the state sprites.
    virtual void setSpriteBank(IGUISpriteBank* bank = nullptr) = 0;
    /// The bank's sprite `index` for `state` (-1: none); without a bank only -1 is stored.
    virtual void setSprite(EGUIButtonState state, s32 index, video::SColor color = video::SColor(255, 255, 255, 255),
                           bool loop = false) = 0;
    virtual void setPushButton(bool isPushButton = true) = 0;
    virtual void setPressed(bool pressed = true) = 0;
    virtual bool isPressed() const = 0;
    virtual void setUseAlphaChannel(bool useAlphaChannel = true) = 0;
    virtual bool isAlphaChannelUsed() const = 0;
    virtual bool isPushButton() const = 0;
    virtual void setDrawBorder(bool border = true) = 0;
    virtual bool isDrawingBorder() const = 0;
    /// Stretches the image over the whole button.
    virtual void setScaleImage(bool scaleImage = true) = 0;
    virtual bool isScalingImage() const = 0;
};

} // namespace kel::gui
