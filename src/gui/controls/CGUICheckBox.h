#pragma once

#include "kel/gui/IGUICheckBox.h"

namespace kel::gui
{

class CGUICheckBox : public IGUICheckBox
{
public:
    CGUICheckBox(bool checked, IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle);

    void setChecked(bool checked) override { checked_ = checked; }
    bool isChecked() const override { return checked_; }

    bool OnEvent(const SEvent& event) override;
    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    bool onInput(const SEvent& event);
    /// Without a parent nothing would hear of it, so the box does not change either.
    void toggle();

    u32 checkTime_ = 0;
    bool pressed_ = false;
    bool checked_;
};

} // namespace kel::gui
