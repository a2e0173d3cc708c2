#pragma once

#include "gui/dialogs/DialogFrame.h"
#include "kel/gui/IGUIButton.h"
#include "kel/gui/IGUIColorSelectDialog.h"
#include "kel/gui/IGUIImage.h"
#include "kel/gui/IGUISpinBox.h"
#include "kel/video/ITexture.h"

#include <array>

namespace kel::gui
{

/// A 350 x 300 dialog centred in its parent, which must exist; the hue ring is built once per video driver
/// and kept in its texture cache as "#colorring".
class CGUIColorSelectDialog : public IGUIColorSelectDialog
{
public:
    CGUIColorSelectDialog(const wchar* title, IGUIEnvironment* environment, IGUIElement* parent, s32 id);

    video::SColor getColor() const override;
    SHslColor getColorHSL() const override;
    bool OnEvent(const SEvent& event) override;
    void draw() override;

private:
    enum ESpin : size_t
    {
        SPIN_ALPHA,
        SPIN_RED,
        SPIN_GREEN,
        SPIN_BLUE,
        SPIN_HUE,
        SPIN_SATURATION,
        SPIN_LUMINANCE,
        SPIN_COUNT
    };

    /// The ring of hues at full saturation and half luminance, opaque between half and all of its radius.
    video::ITexture* createColorRingTexture(core::dimension2du size, u32 supersample);
    void updateHSLFromRGB();
    void updateRGBFromHSL();
    f32 value(ESpin which) const { return spinBoxes_[which]->getValue(); }
    /// Reports `type` to the parent, then removes the dialog.
    bool finish(EGUIEventType type);

    SDialogDrag drag_;
    RefPtr<IGUIButton> closeButton_;
    RefPtr<IGUIButton> okButton_;
    RefPtr<IGUIButton> cancelButton_;
    std::array<RefPtr<IGUISpinBox>, SPIN_COUNT> spinBoxes_;
    RefPtr<IGUIImage> ringImage_;
    RefPtr<video::ITexture> ringTexture_;
};

} // namespace kel::gui
