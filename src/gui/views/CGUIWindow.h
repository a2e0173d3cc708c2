#pragma once

#include "kel/core/SColor.h"
#include "kel/gui/IGUIButton.h"
#include "kel/gui/IGUIWindow.h"

namespace kel::gui
{

class CGUIWindow : public IGUIWindow
{
public:
    /// `environment` must not be null: the title-bar buttons are made through it.
    CGUIWindow(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle);

    IGUIButton* getCloseButton() const override { return closeButton_.get(); }
    IGUIButton* getMinimizeButton() const override { return minimizeButton_.get(); }
    IGUIButton* getMaximizeButton() const override { return restoreButton_.get(); }
    bool isDraggable() const override { return draggable_; }
    void setDraggable(bool draggable) override;
    void setDrawBackground(bool draw) override { drawBackground_ = draw; }
    bool getDrawBackground() const override { return drawBackground_; }
    void setDrawTitlebar(bool draw) override { drawTitleBar_ = draw; }
    bool getDrawTitlebar() const override { return drawTitleBar_; }
    core::recti getClientRect() const override { return clientRect_; }

    bool OnEvent(const SEvent& event) override;
    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

protected:
    /// Gives the buttons the skin's icons in the colour for the enabled state; nothing without a sprite bank.
    void updateTitleButtonSprites();
    /// The area the skin leaves inside the frame, or the whole window without a background or skin.
    void computeClientRect();
    video::SColor symbolColor() const;
    /// The frame colour of the active or inactive state.
    video::SColor borderColor() const;

    RefPtr<IGUIButton> closeButton_;
    RefPtr<IGUIButton> minimizeButton_;
    RefPtr<IGUIButton> restoreButton_;
    core::recti clientRect_{0, 0, 0, 0};
    video::SColor currentIconColor_{0xFFFFFFFF};
    core::vector2di dragStart_{0, 0};
    bool dragging_ = false;
    bool draggable_ = true;
    bool drawBackground_ = true;
    bool drawTitleBar_ = true;
    bool active_ = false;

private:
    bool onMouse(const SEvent::SMouseInput& mouse);
    bool onGUIEvent(const SEvent& event);
};

} // namespace kel::gui
