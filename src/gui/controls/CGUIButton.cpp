#include "gui/controls/CGUIButton.h"

#include "gui/ElementEnvironment.h"
#include "kel/core/SystemClock.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUIFont.h"
#include "kel/gui/IGUISkin.h"
#include "kel/io/IAttributes.h"
#include "kel/video/IVideoDriver.h"

namespace kel::gui
{

namespace
{

core::recti wholeTexture(const video::ITexture& texture)
{
    const auto& size = texture.getOriginalSize();
    return core::recti(0, 0, s32(size.Width), s32(size.Height));
}

bool isPressKey(EKeyCode key) { return key == KEY_RETURN || key == KEY_SPACE; }

} // namespace

CGUIButton::CGUIButton(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle,
                       bool noClip)
    : IGUIButton(GUI_ELEMENT_BUTTON, environment, parent, id, rectangle)
{
    setNotClipped(noClip);
    setTabStop(true);
    setTabOrder(-1);
}

void CGUIButton::setOverrideFont(IGUIFont* font)
{
    if (overrideFont_.get() != font)
        overrideFont_ = font;
}

IGUIFont* CGUIButton::getActiveFont() const
{
    if (overrideFont_)
        return overrideFont_.get();
    IGUISkin* skin = skinOf(*this);
    return skin ? skin->getFont(GUI_FONT_BUTTON) : nullptr;
}

void CGUIButton::setImage(video::ITexture* image)
{
    image_ = image;
    if (image)
        imageRect_ = wholeTexture(*image);
    if (!pressedImage_)
        setPressedImage(image_.get());
}

void CGUIButton::setImage(video::ITexture* image, const core::recti& sourceRect)
{
    const bool pressedFollows = !pressedImage_;
    setImage(image);
    imageRect_ = sourceRect;
    // A pressed image that this call made shows the same part of the texture, not the whole sheet.
    if (pressedFollows && image)
        pressedImageRect_ = sourceRect;
}

void CGUIButton::setPressedImage(video::ITexture* image)
{
    pressedImage_ = image;
    if (image)
        pressedImageRect_ = wholeTexture(*image);
}

void CGUIButton::setPressedImage(video::ITexture* image, const core::recti& sourceRect)
{
    setPressedImage(image);
    pressedImageRect_ = sourceRect;
}

void CGUIButton::setSprite(EGUIButtonState state, s32 index, video::SColor color, bool loop)
{
    if (state < 0 || state >= GUI_BUTTON_STATE_COUNT)
        return;
    if (spriteBank_)
        sprites_[state] = {index, color, loop};
    else
        sprites_[state].index = -1;
}

void CGUIButton::setPressed(bool pressed)
{
    if (pressed_ == pressed)
        return;
    clickTime_ = SystemClock::getTime();
    pressed_ = pressed;
}

bool CGUIButton::OnEvent(const SEvent& event)
{
    if (!isEnabled())
        return IGUIElement::OnEvent(event);
    const RefPtr<IGUIElement> self(this);
    switch (event.EventType)
    {
    case EVENT_KEY_INPUT:
        return onKey(event.KeyInput) || IGUIElement::OnEvent(event);
    case EVENT_GUI:
        if (event.GUIEvent.Caller == this)
        {
            switch (event.GUIEvent.EventType)
            {
            case GUI_EVENT_FOCUS_LOST:
                if (!pushButton_)
                    setPressed(false);
                keyHeld_ = false;
                focusTime_ = SystemClock::getTime();
                break;
            case GUI_EVENT_FOCUSED:
                focusTime_ = SystemClock::getTime();
                break;
            case GUI_EVENT_HOVERED:
            case GUI_EVENT_LEFT:
                hoverTime_ = SystemClock::getTime();
                break;
            default:
                break;
            }
        }
        return IGUIElement::OnEvent(event);
    case EVENT_MOUSE_INPUT:
        if (const std::optional<bool> used = onMouse(event.MouseInput))
            return *used;
        return IGUIElement::OnEvent(event);
    default:
        return IGUIElement::OnEvent(event);
    }
}

// A held Return or Space repeats its key-down; a push button toggles once per hold and clicks on the release,
// whichever way it went.
bool CGUIButton::onKey(const SEvent::SKeyInput& key)
{
    if (key.PressedDown && isPressKey(key.Key))
    {
        if (!keyHeld_)
        {
            keyHeld_ = true;
            setPressed(pushButton_ ? !pressed_ : true);
        }
        return true;
    }
    if (key.PressedDown && key.Key == KEY_ESCAPE && !pushButton_ && pressed_)
    {
        setPressed(false);
        keyHeld_ = false;
        return true;
    }
    if (!key.PressedDown && isPressKey(key.Key) && keyHeld_)
    {
        keyHeld_ = false;
        if (pushButton_)
        {
            click();
            return true;
        }
        if (pressed_)
        {
            setPressed(false);
            click();
            return true;
        }
    }
    return false;
}

std::optional<bool> CGUIButton::onMouse(const SEvent::SMouseInput& mouse)
{
    const bool inside = absoluteClippingRect_.isPointInside({mouse.X, mouse.Y});
    switch (mouse.Event)
    {
    case MOUSE_LEFT_PRESSED:
        // A press elsewhere only gives the focus up; the environment then hands it to what lies under it.
        if (hasFocus(*this) && !inside)
        {
            removeFocus(*this);
            return false;
        }
        if (!pushButton_)
            setPressed(true);
        setFocus(*this, this);
        return true;
    case MOUSE_LEFT_RELEASED:
    {
        const bool wasPressed = pressed_;
        if (!inside)
        {
            if (!pushButton_)
                setPressed(false);
            return true;
        }
        if (!pushButton_)
        {
            setPressed(false);
            if (wasPressed)
                click();
        }
        else
        {
            setPressed(!wasPressed);
            if (pressed_ != wasPressed)
                click();
        }
        return true;
    }
    default:
        return std::nullopt;
    }
}

void CGUIButton::drawSprite(EGUIButtonState state, u32 startTime, const core::vector2di& centre)
{
    const SSprite& sprite = sprites_[state];
    if (sprite.index != -1)
        spriteBank_->draw2DSprite(u32(sprite.index), centre, &absoluteClippingRect_, sprite.color, startTime,
                                  SystemClock::getTime(), sprite.loop, true);
}

void CGUIButton::draw()
{
    // Its own sprite bank would still draw once the environment is gone.
    IGUIEnvironment* environment = getEnvironment();
    if (!visible_ || !environment)
        return;
    IGUISkin* skin = environment->getSkin();
    video::IVideoDriver* driver = environment->getVideoDriver();
    const core::vector2di centre((absoluteRect_.UpperLeftCorner.X + absoluteRect_.LowerRightCorner.X) / 2,
                                 (absoluteRect_.UpperLeftCorner.Y + absoluteRect_.LowerRightCorner.Y) / 2);
    const auto drawImage = [&](video::ITexture* texture, const core::recti& source, core::vector2di corner)
    {
        if (!texture || !driver)
            return;
        // Held for the call: the driver may call out to the application, which may give the button another
        // image.
        const RefPtr<video::ITexture> held(texture);
        const core::recti target = scaleImage_
                                       ? absoluteRect_
                                       : core::recti(corner, core::dimension2di(source.getWidth(), source.getHeight()));
        driver->draw2DImage(texture, target, source, &absoluteClippingRect_, nullptr, useAlphaChannel_);
    };
    if (!pressed_)
    {
        if (drawBorder_ && skin)
            skin->draw3DButtonPaneStandard(this, absoluteRect_, &absoluteClippingRect_);
        drawImage(image_.get(), imageRect_,
                  centre - core::vector2di(imageRect_.getWidth() / 2, imageRect_.getHeight() / 2));
    }
    else
    {
        if (drawBorder_ && skin)
            skin->draw3DButtonPanePressed(this, absoluteRect_, &absoluteClippingRect_);
        core::vector2di corner =
            centre - core::vector2di(pressedImageRect_.getWidth() / 2, pressedImageRect_.getHeight() / 2);
        if (skin && pressedImage_ == image_ && pressedImageRect_ == imageRect_)
            corner += core::vector2di(skin->getSize(GUI_SIZE_BUTTON_PRESSED_IMAGE_OFFSET_X),
                                      skin->getSize(GUI_SIZE_BUTTON_PRESSED_IMAGE_OFFSET_Y));
        drawImage(pressedImage_.get(), pressedImageRect_, corner);
    }
    if (spriteBank_)
    {
        drawSprite(pressed_ ? GUI_BUTTON_STATE_DOWN : GUI_BUTTON_STATE_UP, clickTime_, centre);
        drawSprite(environment->hasFocus(this) ? GUI_BUTTON_STATE_FOCUSED : GUI_BUTTON_STATE_NOT_FOCUSED, focusTime_,
                   centre);
        if (isEnabled())
            drawSprite(environment->getHovered() == this ? GUI_BUTTON_STATE_MOUSE_OVER : GUI_BUTTON_STATE_MOUSE_OFF,
                       hoverTime_, centre);
    }
    if (!text_.empty() && skin)
    {
        core::recti textRect = absoluteRect_;
        if (pressed_)
            textRect.UpperLeftCorner += core::vector2di(skin->getSize(GUI_SIZE_BUTTON_PRESSED_TEXT_OFFSET_X),
                                                        skin->getSize(GUI_SIZE_BUTTON_PRESSED_TEXT_OFFSET_Y));
        if (IGUIFont* font = getActiveFont())
            font->draw(text_, textRect, skin->getColor(isEnabled() ? GUI_COLOR_BUTTON_TEXT : GUI_COLOR_GRAY_TEXT), true,
                       true, &absoluteClippingRect_);
    }
    IGUIElement::draw();
}

void CGUIButton::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addBool("PushButton", pushButton_);
    if (pushButton_)
        out->addBool("Pressed", pressed_);
    out->addTexture("Image", image_.get());
    out->addRect("ImageRect", imageRect_);
    out->addTexture("PressedImage", pressedImage_.get());
    out->addRect("PressedImageRect", pressedImageRect_);
    out->addBool("UseAlphaChannel", isAlphaChannelUsed());
    out->addBool("Border", isDrawingBorder());
    out->addBool("ScaleImage", isScalingImage());
}

void CGUIButton::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    pushButton_ = in->getBool("PushButton");
    pressed_ = pushButton_ && in->getBool("Pressed");
    // A missing rectangle means the whole texture, not an empty part of it.
    const auto readImage = [in](const c8* textureKey, const c8* rectKey, auto setWhole, auto setPart)
    {
        video::ITexture* texture = in->getTexture(textureKey);
        const core::recti rect = in->getRect(rectKey);
        if (in->hasAttribute(rectKey) && rect.isValid())
            setPart(texture, rect);
        else
            setWhole(texture);
    };
    readImage(
        "Image", "ImageRect", [this](video::ITexture* t) { setImage(t); },
        [this](video::ITexture* t, const core::recti& r) { setImage(t, r); });
    readImage(
        "PressedImage", "PressedImageRect", [this](video::ITexture* t) { setPressedImage(t); },
        [this](video::ITexture* t, const core::recti& r) { setPressedImage(t, r); });
    setDrawBorder(in->getBool("Border"));
    setUseAlphaChannel(in->getBool("UseAlphaChannel"));
    setScaleImage(in->getBool("ScaleImage"));
    updateAbsolutePosition();
}

} // namespace kel::gui
