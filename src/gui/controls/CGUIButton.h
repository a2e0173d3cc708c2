#pragma once

#include "kel/gui/IGUIButton.h"
#include "kel/gui/IGUISpriteBank.h"
#include "kel/video/ITexture.h"

#include <array>
#include <optional>

namespace kel::gui
{

class CGUIButton : public IGUIButton
{
public:
    CGUIButton(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle,
               bool noClip = false);

    void setOverrideFont(IGUIFont* font = nullptr) override;
    IGUIFont* getOverrideFont() const override { return overrideFont_.get(); }
    IGUIFont* getActiveFont() const override;
    void setImage(video::ITexture* image = nullptr) override;
    void setImage(video::ITexture* image, const core::recti& sourceRect) override;
    void setPressedImage(video::ITexture* image = nullptr) override;
    void setPressedImage(video::ITexture* image, const core::recti& sourceRect) override;
    void setSpriteBank(IGUISpriteBank* bank = nullptr) override { spriteBank_ = bank; }
    void setSprite(EGUIButtonState state, s32 index, video::SColor color = video::SColor(255, 255, 255, 255),
                   bool loop = false) override;
    void setPushButton(bool isPushButton = true) override { pushButton_ = isPushButton; }
    void setPressed(bool pressed = true) override;
    bool isPressed() const override { return pressed_; }
    void setUseAlphaChannel(bool useAlphaChannel = true) override { useAlphaChannel_ = useAlphaChannel; }
    bool isAlphaChannelUsed() const override { return useAlphaChannel_; }
    bool isPushButton() const override { return pushButton_; }
    void setDrawBorder(bool border = true) override { drawBorder_ = border; }
    bool isDrawingBorder() const override { return drawBorder_; }
    void setScaleImage(bool scaleImage = true) override { scaleImage_ = scaleImage; }
    bool isScalingImage() const override { return scaleImage_; }

    bool OnEvent(const SEvent& event) override;
    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    struct SSprite
    {
        s32 index = -1;
        video::SColor color;
        bool loop = false;
    };

    bool onKey(const SEvent::SKeyInput& key);
    /// Whether the event was used up, or nothing when it goes on to the parent.
    std::optional<bool> onMouse(const SEvent::SMouseInput& mouse);
    void click() { sendToParent(GUI_EVENT_BUTTON_CLICKED); }
    void drawSprite(EGUIButtonState state, u32 startTime, const core::vector2di& centre);

    std::array<SSprite, GUI_BUTTON_STATE_COUNT> sprites_;
    RefPtr<IGUISpriteBank> spriteBank_;
    RefPtr<IGUIFont> overrideFont_;
    RefPtr<video::ITexture> image_;
    RefPtr<video::ITexture> pressedImage_;
    core::recti imageRect_{0, 0, 0, 0};
    core::recti pressedImageRect_{0, 0, 0, 0};
    u32 clickTime_ = 0;
    u32 hoverTime_ = 0;
    u32 focusTime_ = 0;
    bool pushButton_ = false;
    bool pressed_ = false;
    bool useAlphaChannel_ = false;
    bool drawBorder_ = true;
    bool scaleImage_ = false;
    // Return or Space is down: the keyboard's repeats of it change nothing.
    bool keyHeld_ = false;
};

} // namespace kel::gui
