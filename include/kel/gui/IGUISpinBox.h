#pragma once

#include "kel/gui/IGUIElement.h"

namespace kel::gui
{

class IGUIEditBox;

/// A number field: an edit box holding the value as text, with a button above and one below at its right
/// end that add and subtract a step. The value stays inside a range; every change by the buttons, the wheel or
/// typing is reported to the parent with `GUI_EVENT_SPINBOX_CHANGED`, also when the value did not change.
class IGUISpinBox : public IGUIElement
{
public:
    using IGUIElement::IGUIElement;

    /// The field holding the text; the application may edit it, and it is clamped at its next change.
    virtual IGUIEditBox* getEditBox() const = 0;
    /// Shows `value` with the current decimal places, brought inside the range.
    virtual void setValue(f32 value) = 0;
    /// The text read as a number ("." is the decimal point); 0 for text without leading digits.
    virtual f32 getValue() const = 0;
    /// Orders the bounds, rounds them to the shown decimals and clamps the value.
    virtual void setRange(f32 min, f32 max) = 0;
    virtual f32 getMin() const = 0;
    virtual f32 getMax() const = 0;
    /// Any value, also 0 or negative.
    virtual void setStepSize(f32 step = 1.0f) = 0;
    virtual f32 getStepSize() const = 0;
    /// Digits after the point; -1 (or any negative count) shows six. Rounds the range and rewrites the text.
    virtual void setDecimalPlaces(s32 places) = 0;
    /// Sets the value to the nearer bound when it lies outside the range by more than a millionth.
    virtual void clampValueToRange() = 0;
};

} // namespace kel::gui
