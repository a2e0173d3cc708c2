#pragma once

#include "kel/core/SColor.h"
#include "kel/gui/IGUIButton.h"
#include "kel/gui/IGUIEditBox.h"
#include "kel/gui/IGUISpinBox.h"

namespace kel::gui
{

class CGUISpinBox : public IGUISpinBox
{
public:
    CGUISpinBox(const wchar* text, bool border, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                const core::recti& rectangle);

    IGUIEditBox* getEditBox() const override { return editBox_.get(); }
    void setValue(f32 value) override;
    f32 getValue() const override;
    void setRange(f32 min, f32 max) override;
    f32 getMin() const override { return rangeMin_; }
    f32 getMax() const override { return rangeMax_; }
    void setStepSize(f32 step = 1.0f) override { stepSize_ = step; }
    f32 getStepSize() const override { return stepSize_; }
    void setDecimalPlaces(s32 places) override;
    void clampValueToRange() override;

    bool OnEvent(const SEvent& event) override;
    void draw() override;
    void setText(const wchar* text) override;
    const wchar* getText() const override { return editBox_->getText(); }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    /// More places than this add nothing a float can hold.
    static constexpr s32 MaxDecimalPlaces = 64;

private:
    /// The value as the text would show it.
    core::stringw format(f32 value) const;
    /// The text brought inside the range: the bound it passed by more than a millionth, else itself.
    core::stringw clamped(const core::stringw& text) const;
    void updateButtonSprites();

    RefPtr<IGUIEditBox> editBox_;
    RefPtr<IGUIButton> upButton_;
    RefPtr<IGUIButton> downButton_;
    video::SColor currentIconColor_{0xFFFFFFFF};
    f32 stepSize_ = 1.0f;
    f32 rangeMin_ = -3.4028235e38f;
    f32 rangeMax_ = 3.4028235e38f;
    s32 decimalPlaces_ = -1;
};

} // namespace kel::gui
