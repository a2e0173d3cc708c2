#pragma once

#include "kel/gui/IGUIElement.h"

namespace kel::gui
{

/// A box with a check mark and its caption; a click toggles it and reports `GUI_EVENT_CHECKBOX_CHANGED` to
/// the parent.
class IGUICheckBox : public IGUIElement
{
public:
    using IGUIElement::IGUIElement;

    /// Sends no event.
    virtual void setChecked(bool checked) = 0;
    virtual bool isChecked() const = 0;
};

} // namespace kel::gui
