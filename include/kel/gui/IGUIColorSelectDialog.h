#pragma once

#include "kel/core/SColor.h"
#include "kel/gui/IGUIElement.h"

namespace kel::gui
{

/// A colour in the hue, saturation, luminance model.
struct SHslColor
{
    /// Degrees, 0 to 360.
    f32 Hue = 0.f;
    /// Percent, 0 to 100.
    f32 Saturation = 0.f;
    /// Percent, 0 to 100.
    f32 Luminance = 0.f;
};

/// A framed, draggable dialog with a hue ring and spin boxes for alpha, red, green, blue, hue, saturation and
/// luminance; changing one model recomputes the other. OK reports `GUI_EVENT_FILE_SELECTED` and Cancel or the
/// close button `GUI_EVENT_FILE_DIALOG_CANCELLED` to the parent, after which the dialog removes itself.
class IGUIColorSelectDialog : public IGUIElement
{
public:
    using IGUIElement::IGUIElement;

    /// The colour the spin boxes show, in whole steps.
    virtual video::SColor getColor() const = 0;
    virtual SHslColor getColorHSL() const = 0;
};

} // namespace kel::gui
