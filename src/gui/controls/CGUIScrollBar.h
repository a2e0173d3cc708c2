#pragma once

#include "kel/core/SColor.h"
#include "kel/gui/IGUIButton.h"
#include "kel/gui/IGUIScrollBar.h"

#include <optional>

namespace kel::gui
{

class CGUIScrollBar : public IGUIScrollBar
{
public:
    CGUIScrollBar(bool horizontal, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                  const core::recti& rectangle, bool noClip = false);

    void setMax(s32 max) override;
    s32 getMax() const override { return max_; }
    void setMin(s32 min) override;
    s32 getMin() const override { return min_; }
    s32 getSmallStep() const override { return smallStep_; }
    void setSmallStep(s32 step) override { smallStep_ = step > 0 ? step : 10; }
    s32 getLargeStep() const override { return largeStep_; }
    void setLargeStep(s32 step) override { largeStep_ = step > 0 ? step : 50; }
    s32 getPos() const override { return pos_; }
    void setPos(s32 pos) override;

    bool OnEvent(const SEvent& event) override;
    void updateAbsolutePosition() override;
    void draw() override;
    void OnPostRender(u32 timeMs) override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    void refreshControls();
    /// The arrows work only over a range; the position stays inside it.
    void rangeChanged();
    s32 getPosFromMousePos(const core::vector2di& point) const;
    /// `pos_` moved by `step`, in 64 bits so that wide ranges do not wrap.
    void moveBy(s64 step);
    void changed() { sendToParent(GUI_EVENT_SCROLL_BAR_CHANGED); }
    /// Whether the event was used up, or nothing when it goes on to the parent.
    std::optional<bool> onMouse(const SEvent::SMouseInput& mouse);
    s32 thickness() const { return horizontal_ ? relativeRect_.getHeight() : relativeRect_.getWidth(); }
    s32 length() const { return horizontal_ ? relativeRect_.getWidth() : relativeRect_.getHeight(); }

    // Held, so that a button someone removes from the bar stays valid for it.
    RefPtr<IGUIButton> upButton_;
    RefPtr<IGUIButton> downButton_;
    core::recti sliderRect_{0, 0, 0, 0};
    bool dragging_ = false;
    bool horizontal_;
    bool draggedBySlider_ = false;
    bool trayClick_ = false;
    s32 pos_ = 0;
    s32 drawPos_ = 0;
    s32 drawHeight_ = 0;
    s32 min_ = 0;
    s32 max_ = 100;
    s32 smallStep_ = 10;
    s32 largeStep_ = 50;
    s32 desiredPos_ = 0;
    u32 lastChange_ = 0;
    video::SColor currentIconColor_;
};

} // namespace kel::gui
